/*
 * Derives the panel's whole appearance from a snapshot of the scanner, the vault store's counts
 * and the current time. Every relevant signal ends in refresh(), which rebuilds one Face that the
 * getters then read; store changes that can alter the findings per source recount them first.
 * Requests such as scan, stop and skip go to the scanner without touching the face, so their
 * effect appears once the scanner reports a change. The chip rules are free functions shared by
 * the model and by the QML singleton, which looks the state up by name.
 */
#include "Screens/Safety/LeakScanPanelModel.h"

#include "App/AppServices.h"
#include "Core/AppLanguage.h"
#include "Core/MinuteTick.h"
#include "Suggestions/SuggestionCards.h"
#include "Support/Async.h"
#include "Support/Clock.h"
#include "Support/Localization.h"
#include "Vault/VaultStore.h"

#include <cmath>
#include <variant>

namespace {

using Kind = LeakScan::SourceState::Kind;

// The one condition behind both the mark and the tap, so a chip showing the skip button is exactly
// a chip whose tap does not open findings.
bool offersSkip(Kind kind, bool hover) { return hover && (kind == Kind::pending || kind == Kind::scanning); }

} // namespace

// -- the chip's rules -----------------------------------------------------------------------

namespace SourceChipRules {

QString helpText(const QString &name, const LeakScan::SourceState &state)
{
    switch (state.kind) {
    // The new files are mentioned from one upwards; at 0 the text ends after the word for clean.
    case Kind::clean:
        // The count of new files is said in the chosen language too, not only the sentence
        // around it.
        return Tr::text("%@: sạch%@", name, state.count >= 1 ? Tr::count(" · %n tệp mới", nullptr, state.count) : QString());
    case Kind::found:
        return Tr::text("%@: %lld phát hiện", name, state.count);
    case Kind::pending:
        return Tr::text("%@: đang chờ — rê chuột để bỏ qua", name);
    case Kind::scanning:
        return Tr::text("%@: đang quét", name);
    case Kind::missing:
        return Tr::text("%@: chưa cài", name);
    case Kind::skipped:
        return Tr::text("%@: đã bỏ qua", name);
    }
    // The switch names its kinds without a default, so this is reached only by a value outside
    // them.
    return name;
}

QString mark(const Kind &kind, bool hover)
{
    // Comes before the switch because hovering replaces the dotted or spinner mark with the skip
    // button.
    if (offersSkip(kind, hover))
        return QStringLiteral("skip");
    switch (kind) {
    case Kind::clean:
        return QStringLiteral("check");
    case Kind::found:
        return QStringLiteral("badge");
    case Kind::pending:
        return QStringLiteral("dotted");
    case Kind::scanning:
        return QStringLiteral("spinner");
    case Kind::skipped:
        return QStringLiteral("skipped");
    case Kind::missing:
        break;
    }
    return QStringLiteral("none");
}

bool tapOpens(const Kind &kind, bool hover) { return !offersSkip(kind, hover); }

} // namespace SourceChipRules

QString SourceChipLook::mark(const QString &state, bool hover) const
{
    const std::optional<LeakScan::SourceState> named = LeakScan::SourceState::fromName(state);
    // A name that matches no state gets no mark.
    return named ? SourceChipRules::mark(named->kind, hover) : QStringLiteral("none");
}

bool SourceChipLook::tapOpens(const QString &state, bool hover) const
{
    const std::optional<LeakScan::SourceState> named = LeakScan::SourceState::fromName(state);
    // A name that matches no state still lets the tap open, since there is no skip button to
    // protect.
    return !named || SourceChipRules::tapOpens(named->kind, hover);
}

// -- the model --------------------------------------------------------------------------------

LeakScanPanelModel::LeakScanPanelModel(QObject *parent)
    : LeakScanPanelModel(AppServices::current(), parent)
{
}

// Delegates with no scanner, because the adapter is owned by this object and can be stored only
// once the delegated constructor has finished. The face is therefore derived twice when a scanner
// exists: first from the store alone, then with the scanner. The scanner inside m_services stays
// null on this path, so later code must use m_scanner.
LeakScanPanelModel::LeakScanPanelModel(AppServices &services, QObject *parent)
    : LeakScanPanelModel(Services{nullptr, services.store, services.store.clock(), {}, services.minuteTick,
                                  &services.language},
                         parent)
{
    if (services.scanner) {
        m_ownScanner = std::make_unique<LeakScannerPanelScanner>(*services.scanner);
        m_scanner = m_ownScanner.get();
        connect(m_scanner, &LeakScanPanelScanner::changed, this, &LeakScanPanelModel::refresh);
        refresh();
    }
}

LeakScanPanelModel::LeakScanPanelModel(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_scanner(m_services.scanner)
{
    VaultStore &store = m_services.store;
    // Items, suggestions and loading can alter the findings per source and go through
    // storeChanged(), which recounts. The alert count is read afresh by refresh() itself and needs
    // no recount.
    connect(&store, &VaultStore::itemsChanged, this, &LeakScanPanelModel::storeChanged);
    connect(&store, &VaultStore::suggestionsChanged, this, &LeakScanPanelModel::storeChanged);
    connect(&store, &VaultStore::alertCountChanged, this, &LeakScanPanelModel::refresh);
    connect(&store, &VaultStore::loadedChanged, this, &LeakScanPanelModel::storeChanged);
    if (m_services.language)
        connect(m_services.language, &LanguageSwitcher::languageChanged, this, &LeakScanPanelModel::refresh);
    if (m_scanner)
        connect(m_scanner, &LeakScanPanelScanner::changed, this, &LeakScanPanelModel::refresh);
    if (m_services.minutes)
        connect(m_services.minutes, &MinuteTick::ticked, this, &LeakScanPanelModel::refresh);
    // The counts must be ready before the first refresh, which passes them to derive().
    m_counts = exposureCounts(store);
    refresh();
}

LeakScanPanelModel::~LeakScanPanelModel() = default;

// Counts findings, not keys: a key with two active exposures in one source adds 2 there, and a
// pending suggestion from that source's agent history makes it 3. Suggestions of other origins are
// left out.
QHash<QString, qint64> LeakScanPanelModel::exposureCounts(const VaultStore &store)
{
    QHash<QString, qint64> counts;
    for (const Secret &secret : store.queries().items()) {
        for (const Exposure &exposure : secret.activeExposures())
            ++counts[exposure.source];
    }
    for (const SecretSuggestion &suggestion : store.queries().suggestions()) {
        if (const auto *history = std::get_if<SecretSuggestion::AgentHistory>(&suggestion.origin))
            ++counts[history->source];
    }
    return counts;
}

qint64 LeakScanPanelModel::sourceCount(const ScanSource &source, const QHash<QString, qint64> &counts)
{
    qint64 count = counts.value(source.name);
    const QString shortName = source.shortName();
    // A source whose two names are equal would otherwise be counted twice, turning 3 findings into
    // 6.
    if (shortName != source.name)
        count += counts.value(shortName);
    return count;
}

// Starts from the scanner's own entry for the source. Without an entry, a source the scanner has
// found counts as clean with 0 new files, and one it has not found as missing.
LeakScan::SourceState LeakScanPanelModel::chipState(const ScanSource &source, const LeakScanPanelScanner::State &scanner,
                                                    qint64 count)
{
    SourceState base;
    if (const auto entry = scanner.sourceStates.constFind(source.id); entry != scanner.sourceStates.cend())
        base = *entry;
    else
        base = scanner.foundSources.contains(source.id) ? SourceState::clean(0) : SourceState::missing();
    // During a manual run the scanner's live states are shown untouched, including pending and
    // scanning.
    if (scanner.isManualScan)
        return base;
    switch (base.kind) {
    case Kind::clean:
    case Kind::found:
        // The store's count takes over when there is one: a clean chip with 2 findings in the
        // store becomes found with 2. At 0 the base stays, and with it the number of new files of
        // a clean source.
        return count > 0 ? SourceState::found(count) : base;
    case Kind::pending:
    case Kind::scanning:
        // Outside a manual run a chip does not show waiting or scanning: it settles on found or
        // clean, so automatic runs cause no flicker of spinners.
        return count > 0 ? SourceState::found(count) : SourceState::clean(0);
    case Kind::missing:
    case Kind::skipped:
        break;
    }
    return base;
}

// Takes its state and the time as arguments and changes no member, so it can be tested without a
// scanner. The blocks below fill the face part by part; later ones read face.alert and face.found,
// so those must be set first.
LeakScanPanelModel::Face LeakScanPanelModel::derive(const LeakScanPanelScanner::State &s, int alertCount,
                                                    const QHash<QString, qint64> &counts, const QDateTime &now,
                                                    const QString &locale)
{
    Face face;
    const bool manual = s.isManualScan;
    const bool automatic = s.isScanning && !manual;

    // The order is the priority: missing access hides any run, and a run hides an earlier result.
    if (!s.hasAccess)
        face.state = QStringLiteral("noAccess");
    else if (manual)
        face.state = QStringLiteral("manualScan");
    else if (automatic)
        face.state = QStringLiteral("autoScan");
    else if (s.showResult)
        face.state = QStringLiteral("result");
    else
        face.state = QStringLiteral("idle");

    // A shown result with findings raises the alert whatever the store says. Otherwise a manual
    // run mutes it, and in the remaining cases the store's alert count decides.
    if (s.showResult && s.lastFoundTotal > 0)
        face.alert = true;
    else if (manual)
        face.alert = false;
    else
        face.alert = alertCount > 0;

    if (!s.hasAccess) {
        face.headline = Tr::tr("Chưa bật canh lịch sử agent");
    } else if (manual) {
        // Stays empty while no source is current or its id is not in the table; the headline then
        // has no name before the dots.
        QString name;
        if (s.currentSourceID) {
            if (const ScanSource *source = ScanSource::find(*s.currentSourceID))
                name = source->shortName();
        }
        face.headline = Tr::text("Đang quét %@…", name);
    } else if (s.showResult && s.lastFoundTotal < 1) {
        face.headline = Tr::tr("Sạch! Không key nào bị lộ");
    } else if (s.showResult) {
        face.headline = Tr::count("Tìm thấy %n vấn đề", nullptr, s.lastFoundTotal);
    } else if (alertCount < 1) {
        face.headline = Tr::tr("Đang canh — mọi thứ ổn");
    } else {
        face.headline = Tr::count("%n key đang bị lộ", nullptr, qint64(alertCount));
    }
    // A manual run keeps the calm headline colour even if the alert is raised.
    face.headlineDanger = face.alert && !manual;

    if (manual && s.currentFile)
        face.statusLine = *s.currentFile;
    else if (manual)
        face.statusLine = Tr::tr("Đang liệt kê tệp…");
    else if (s.hasAccess && s.lastScan)
        face.statusLine = Tr::text("Tự quét mỗi 2 phút · lần cuối %@", DateText::relative(*s.lastScan, now, locale));
    else if (s.hasAccess)
        face.statusLine = Tr::tr("Chưa quét lần nào");
    else
        face.statusLine = Tr::tr("Cấp quyền đọc thư mục Home một lần để bắt đầu.");
    face.statusMono = manual;

    // The live totals serve the run and the result shown after it. Otherwise the first history
    // entry supplies them, and with an empty history they keep the face's default of 0.
    if (manual || s.showResult) {
        face.files = s.liveFiles;
        face.bytes = s.liveBytes;
    } else if (!s.history.isEmpty()) {
        face.files = s.history.constFirst().files;
        face.bytes = s.history.constFirst().bytes;
    }
    // Three origins for one number: the running total, the finished run's total, or the store's
    // alert count when neither applies.
    if (manual)
        face.found = s.liveFound;
    else if (s.showResult)
        face.found = s.lastFoundTotal;
    else
        face.found = alertCount;
    face.foundHighlighted = face.found > 0;

    face.radarScanning = manual;
    // The radar is full for a shown result and empty at rest; an automatic run does not move it.
    face.radarProgress = manual ? s.progress : (s.showResult ? 1.0 : 0.0);
    face.radarAlert = face.alert;

    if (manual)
        face.border = QStringLiteral("mint");
    else if (face.alert)
        face.border = QStringLiteral("danger");
    else
        face.border = QStringLiteral("none");

    if (manual) {
        face.scanSymbol = QStringLiteral("stop.fill");
        // Truncated, not rounded: a progress of 0.999 reads 99%, so 100% appears only once the
        // progress reaches 1. The cast matches the %lld in the text.
        face.scanLabel = Tr::text("Dừng · %lld%%", qint64(std::trunc(s.progress * 100)));
    } else {
        face.scanSymbol = QStringLiteral("dot.radiowaves.left.and.right");
        face.scanLabel = s.showResult ? Tr::tr("Quét lại") : Tr::tr("Quét toàn bộ");
    }
    face.scanOutline = manual;
    // Only an automatic run disables the button; in a manual run it must stay enabled, as it is
    // then the stop button.
    face.scanEnabled = !automatic;
    face.historyEnabled = !s.history.isEmpty();
    face.autoScanBadge = automatic;

    // Both lists keep the table's order. A missing source gives only its short name, so it never
    // becomes a chip.
    for (const ScanSource &source : ScanSource::all()) {
        const SourceState state = chipState(source, s, sourceCount(source, counts));
        if (state.kind == Kind::missing)
            face.missing.append(source.shortName());
        else
            face.chips.append(Chip{source, state, SourceChipRules::helpText(source.name, state)});
    }
    return face;
}

void LeakScanPanelModel::storeChanged()
{
    m_counts = exposureCounts(m_services.store);
    refresh();
}

// Rebuilds the face from a fresh snapshot; without a scanner a default State stands in for it. The
// snapshot is kept because hasAccess() and isManualScan() read it directly.
void LeakScanPanelModel::refresh()
{
    m_scannerState = m_scanner ? m_scanner->state() : LeakScanPanelScanner::State{};
    // Taken before the face is replaced, as the comparison below needs the old chips. Emitting
    // chipsChanged() every time would make QML rebuild the chips at each progress report.
    const QList<Chip> chipsBefore = m_face.chips;
    m_face = derive(m_scannerState, m_services.store.alertCount(), m_counts, m_services.clock.now(), m_services.locale);
    Q_EMIT changed();
    if (m_face.chips != chipsBefore)
        Q_EMIT chipsChanged();
}

QString LeakScanPanelModel::filesText() const { return QString::number(m_face.files); }

QString LeakScanPanelModel::bytesText() const { return SuggestionCards::byteCount(m_face.bytes); }

QString LeakScanPanelModel::foundText() const { return QString::number(m_face.found); }

QVariant LeakScanPanelModel::chips() const
{
    QVariantList out;
    out.reserve(m_face.chips.size());
    for (const Chip &chip : m_face.chips) {
        // The host entry must be a non-const pointer for QML to call the model's methods, hence
        // the cast in this const getter.
        out.append(QVariantMap{
            {QStringLiteral("host"), QVariant::fromValue(const_cast<LeakScanPanelModel *>(this))},
            {QStringLiteral("id"), chip.source.id},
            {QStringLiteral("name"), chip.source.name},
            {QStringLiteral("shortName"), chip.source.shortName()},
            {QStringLiteral("icon"), chip.source.icon},
            {QStringLiteral("state"), chip.state.name()},
            {QStringLiteral("count"), chip.state.count},
            {QStringLiteral("helpText"), chip.helpText},
        });
    }
    return out;
}

QString LeakScanPanelModel::missingText() const
{
    return m_face.missing.isEmpty() ? QString() : Tr::count("+%n nguồn chưa cài", nullptr, qint64(m_face.missing.size()));
}

QString LeakScanPanelModel::missingToolTip() const { return m_face.missing.join(QStringLiteral(", ")); }

void LeakScanPanelModel::setOpenSource(const QString &id)
{
    // Setting the same value again is silent, which also ends the loop when a QML binding writes
    // back what it was just told.
    if (m_openSource == id)
        return;
    m_openSource = id;
    Q_EMIT openSourceChanged();
}

void LeakScanPanelModel::setShowHistory(bool show)
{
    if (m_showHistory == show)
        return;
    m_showHistory = show;
    Q_EMIT showHistoryChanged();
}

void LeakScanPanelModel::scanOrStop() { Async::start(scanOrStopTask()); }

QCoro::Task<> LeakScanPanelModel::scanOrStopTask()
{
    if (!m_scanner)
        co_return;
    // Asked from the scanner now, not taken from the snapshot of the last refresh. With a manual
    // scan that is still scanning, the click stops it; with one that no longer scans, it does
    // nothing; otherwise a run starts, and the task ends when that run does.
    const LeakScanPanelScanner::State state = m_scanner->state();
    if (state.isManualScan) {
        if (state.isScanning)
            m_scanner->stop();
        co_return;
    }
    co_await m_scanner->scan(true);
}

void LeakScanPanelModel::skip(const QString &id)
{
    // The chip keeps its state here until the scanner reports the skip.
    if (m_scanner)
        m_scanner->skip(id);
}

void LeakScanPanelModel::open(const QString &id)
{
    // An id outside the source table is ignored, so no findings sheet is requested for it;
    // setOpenSource() itself does not check.
    if (ScanSource::find(id))
        setOpenSource(id);
}

void LeakScanPanelModel::chooseHome()
{
    if (m_scanner)
        m_scanner->chooseHome();
}

void LeakScanPanelModel::revokeHome()
{
    if (!m_scanner)
        return;
    // Covers automatic runs as well as manual ones, since isScanning does not tell them apart.
    if (m_scanner->state().isScanning)
        m_scanner->stop();
    m_scanner->forgetHome();
}

QString LeakScanPanelModel::revokeTitle() const { return Tr::tr("Thu hồi quyền đọc thư mục Home"); }

QVariantMap LeakScanPanelModel::testState() const
{
    // Keyed by source id, so a test can look a chip up without knowing its position. Missing
    // sources are reported separately, by short name.
    QVariantMap chips;
    for (const Chip &chip : m_face.chips)
        chips.insert(chip.source.id, QVariantMap{{QStringLiteral("state"), chip.state.name()},
                                                 {QStringLiteral("count"), chip.state.count}});
    return {
        {QStringLiteral("state"), m_face.state},
        {QStringLiteral("headline"), m_face.headline},
        {QStringLiteral("statusLine"), m_face.statusLine},
        {QStringLiteral("alert"), m_face.alert},
        {QStringLiteral("border"), m_face.border},
        {QStringLiteral("files"), filesText()},
        {QStringLiteral("bytes"), bytesText()},
        {QStringLiteral("found"), foundText()},
        {QStringLiteral("radar"), QVariantMap{{QStringLiteral("scanning"), m_face.radarScanning},
                                              {QStringLiteral("progress"), m_face.radarProgress},
                                              {QStringLiteral("alert"), m_face.radarAlert}}},
        {QStringLiteral("scanButton"), QVariantMap{{QStringLiteral("label"), m_face.scanLabel},
                                                   {QStringLiteral("enabled"), m_face.scanEnabled}}},
        {QStringLiteral("historyEnabled"), m_face.historyEnabled},
        {QStringLiteral("autoScanBadge"), m_face.autoScanBadge},
        {QStringLiteral("chips"), chips},
        {QStringLiteral("missing"), m_face.missing},
        {QStringLiteral("openSource"), m_openSource.isEmpty() ? QVariant() : QVariant(m_openSource)},
        {QStringLiteral("showHistory"), m_showHistory},
    };
}
