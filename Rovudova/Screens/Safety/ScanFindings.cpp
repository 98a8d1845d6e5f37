/*
 * Turns the raw values of a scan and of a key suggestion into the short texts, symbol names and
 * tone words a screen shows. The functions hold no state and call each other just for shared
 * wording: a record's line includes the duration text, and a tile's letter is cut from the
 * detection's title. Where several facts compete, the order of the tests decides, so the first
 * match wins and the last return covers what is left.
 */
#include "Screens/Safety/ScanFindings.h"

#include "Suggestions/SuggestionCards.h"
#include "Support/Localization.h"
#include "Support/Text.h"

#include <QFileInfo>

#include <cmath>

namespace ScanFindings {

QString scanDurationText(double seconds)
{
    // Written as a negated test so that NaN, which fails every comparison, lands here with the
    // negative values and never reaches the cast below.
    if (!(seconds >= 1))
        return Tr::tr("< 1 giây");
    const auto whole = qint64(std::trunc(seconds));
    if (seconds < 60)
        return Tr::text("%lld giây", whole);
    // There is no hour step: 3725.8 is cut to 3725 and reads 62 minutes 5 seconds, and exactly 60
    // reads 1 minute 0 seconds.
    return Tr::text("%lld phút %lld giây", whole / 60, whole % 60);
}

Badge recordBadge(const ScanRecord &record)
{
    qint64 exposed = 0;
    qint64 unsaved = 0;
    for (const ScanRecord::Finding &finding : record.findings)
        ++(finding.kind == ScanRecord::Finding::Kind::exposed ? exposed : unsaved);
    // Just one group is named: 2 exposed and 5 unsaved give the exposed text with 2. A stopped run
    // that found something shows its findings, not that it stopped.
    if (exposed > 0)
        return {Tr::text("%lld bị lộ", exposed), QStringLiteral("exposed")};
    if (unsaved > 0)
        return {Tr::text("%lld chưa lưu", unsaved), QStringLiteral("unsaved")};
    if (record.stopped)
        return {Tr::tr("Đã dừng"), QStringLiteral("stopped")};
    return {Tr::tr("Sạch"), QStringLiteral("clean")};
}

Status sourceStatus(const ScanRecord::SourceResult &source)
{
    if (source.state == QLatin1String("clean"))
        return {source.count < 1 ? Tr::tr("Sạch") : Tr::count("Sạch · %n tệp", nullptr, source.count),
                QStringLiteral("checkmark.circle.fill"), QStringLiteral("accent")};
    if (source.state == QLatin1String("found"))
        return {Tr::text("%lld phát hiện", source.count), QStringLiteral("exclamationmark.triangle.fill"),
                QStringLiteral("danger")};
    if (source.state == QLatin1String("skipped"))
        return {Tr::tr("Đã bỏ qua"), QStringLiteral("forward.end.fill"), QStringLiteral("muted")};
    // Any state text not matched above, the empty one included, ends here.
    return {Tr::tr("Chưa cài"), QString(), QStringLiteral("muted")};
}

bool matchesSource(const ScanSource &source, const QString &recorded)
{
    return recorded == source.name || recorded == source.shortName();
}

QString revealPath(const QString &location, const QString &home)
{
    // With a home of /home/a, "~/.env" becomes "/home/a/.env"; a "~" further along the path is
    // left alone.
    if (location.startsWith(QLatin1Char('~')))
        return home + location.mid(1);
    return location;
}

QString originText(const SecretSuggestion::Origin &origin)
{
    if (const auto *history = std::get_if<SecretSuggestion::AgentHistory>(&origin))
        return history->source + QStringLiteral(" · ") + history->location;
    if (const auto *file = std::get_if<SecretSuggestion::DownloadedFile>(&origin))
        return Tr::text("Tệp tải về · %@", QFileInfo(file->path).fileName());
    if (const auto *agent = std::get_if<SecretSuggestion::Agent>(&origin))
        return Tr::text("%@ gửi qua MCP", agent->name);
    // An origin that holds none of the three alternatives above is worded as a clipboard copy.
    return Tr::tr("Vừa copy vào clipboard");
}

QString detectionTitle(const Detection &detection)
{
    return detection.provider ? detection.provider->name : SecretKinds::label(detection.kind);
}

QString tileLetter(const Detection &detection)
{
    return Text::prefix(detectionTitle(detection), 1);
}

QString kindSymbol(SecretKind kind)
{
    switch (kind) {
    case SecretKind::apiKey:
        return QStringLiteral("key.fill");
    case SecretKind::token:
        return QStringLiteral("ticket.fill");
    case SecretKind::password:
        return QStringLiteral("ellipsis.rectangle.fill");
    case SecretKind::sshKey:
        return QStringLiteral("terminal.fill");
    // Leaves the switch for the shared lock symbol, which also serves a value outside the listed
    // kinds.
    case SecretKind::other:
        break;
    }
    return QStringLiteral("lock.fill");
}

QString modeText(bool manual) { return manual ? Tr::tr("Thủ công") : Tr::tr("Tự động"); }

QString recordLine(const ScanRecord &record)
{
    return Tr::count("%n tệp · %@ · %@", nullptr, record.files, SuggestionCards::byteCount(record.bytes),
                    scanDurationText(record.duration));
}

} // namespace ScanFindings
