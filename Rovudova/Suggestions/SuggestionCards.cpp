/*
 * Turns each kind of panel card into the texts, icon, tint and view to draw. notice() is the entry
 * point: it visits the card variant and fills a NoticeContent, taking a detected key's texts from
 * suggestionTexts(), which names the key with keyLabel(). No card state is kept between calls, so
 * a caller that wants the texts in a new language calls notice() again. textsFixedAtShow() tells
 * that caller which cards to leave alone at a language switch.
 */
#include "Suggestions/SuggestionCards.h"

#include "Model/MaskedPreview.h"
#include "Model/SecretKind.h"
#include "Support/InterfaceLanguage.h"
#include "Support/Localization.h"
#include "Support/Overloaded.h"

#include <QLocale>

#include <array>

namespace {

// Not looked up: the separator the cards put between parts.
const QString separator = QStringLiteral(" · ");

// Lowers everything first, then raises each word's first letter. Consecutive spaces give empty
// words, which are skipped because they have no first character, and the join puts the spaces
// back.
QString capitalizedWords(const QString &text)
{
    QStringList words = text.toLower().split(QLatin1Char(' '));
    for (QString &word : words) {
        if (!word.isEmpty())
            word[0] = word[0].toUpper();
    }
    return words.join(QLatin1Char(' '));
}

// Shared by the five kinds drawn in the browser view: pairing, saved password, password to save,
// team invitation and downloaded file. Only the symbol and the texts differ between them; the
// argument order follows NoticeContent's fields.
NoticeContent browser(const QString &symbol, QString title, QString detail, QString primary, QString secondary)
{
    return NoticeContent{NoticeView::browser, NoticeTint::normal, NoticeIcon::symbol, symbol,
                         std::move(title), std::move(detail), std::move(primary), std::move(secondary)};
}

} // namespace

namespace SuggestionCards {

QString keyLabel(const Detection &detection)
{
    // An empty text would leave the title without its subject: the next choice is taken.
    if (detection.name && !detection.name->isEmpty())
        return *detection.name;
    if (detection.provider && !detection.provider->name.isEmpty())
        return detection.provider->name;
    if (detection.envName && !detection.envName->isEmpty())
        return capitalizedWords(QString(*detection.envName).replace(QLatin1Char('_'), QLatin1Char(' ')));
    return SecretKinds::label(detection.kind);
}

Texts suggestionTexts(const SecretSuggestion &suggestion, int total)
{
    const QString label = keyLabel(suggestion.detection);
    Texts texts;
    // An agent without a name falls through to the copied-key title, so the title does not start
    // with a blank.
    if (const auto *agent = std::get_if<SecretSuggestion::Agent>(&suggestion.origin); agent && !agent->name.isEmpty())
        texts.title = Tr::text("%@ đề nghị lưu %@", agent->name, label);
    else if (std::holds_alternative<SecretSuggestion::DownloadedFile>(suggestion.origin))
        texts.title = Tr::text("Tệp key vừa tải về: %@", label);
    else
        texts.title = Tr::text("Vừa copy %@", label);

    if (const auto *file = std::get_if<SecretSuggestion::DownloadedFile>(&suggestion.origin)) {
        // The file's name and advice only: the value stays out of a card shown to whoever
        // looks at the screen.
        texts.detail = DownloadedFileCardContent{file->path}.fileName() + separator
            + Tr::tr("cất vào kho rồi xoá tệp cho an toàn");
    } else {
        // The value goes into the detail in masked form only; the environment name, when there is
        // one, follows after the separator.
        texts.detail = maskedPreview(suggestion.detection.value);
        if (suggestion.detection.envName)
            texts.detail += separator + *suggestion.detection.envName;
    }
    // The total includes the key on this card: a total of 3 adds "+2 key khác", and a total of 1
    // adds nothing.
    if (total > 1)
        texts.detail += separator + Tr::count("+%n key khác", nullptr, qint64(total - 1));
    return texts;
}

QString byteCount(qint64 bytes)
{
    // Any code other than "en" gives Vietnamese formatting, with a comma as the decimal separator.
    const QLocale locale(InterfaceLanguage::code() == QLatin1String("en") ? QLocale::English : QLocale::Vietnamese);
    // As file sizes are usually written: whole kilobytes, one decimal for megabytes, two above.
    int precision = 2;
    // The limits are decimal, to match the SI format below: 250,000,000 bytes takes one decimal
    // and reads "250.0 MB" in English, while 2,500,000,000 takes two and reads "2.50 GB".
    if (bytes < 1000 * 1000)
        precision = 0;
    else if (bytes < 1000 * 1000 * 1000)
        precision = 1;
    return locale.formattedDataSize(bytes, precision, QLocale::DataSizeSIFormat);
}

NoticeContent notice(const PanelCard &card)
{
    // Each alternative of PanelCard needs a lambda here: a new kind without one does not compile.
    return std::visit(
        Overloaded{
            [](const SuggestionCardContent &c) {
                const Texts texts = suggestionTexts(c.suggestion, c.total);
                return NoticeContent{NoticeView::suggestion, NoticeTint::normal, NoticeIcon::happyMascot, {},
                                     texts.title, texts.detail, Tr::tr("Lưu vào kho"), Tr::tr("Không phải key")};
            },
            [](const PairingCardContent &c) {
                return browser(QStringLiteral("puzzlepiece.extension.fill"),
                               Tr::text("%@ muốn kết nối Rovudova", c.browser),
                               Tr::text("ID tiện ích: %@ — chỉ cho phép nếu bạn vừa bấm Kết nối trong tiện ích Rovudova.",
                                        SuggestionPanel::originExtensionID(c.origin)),
                               Tr::tr("Cho phép"), Tr::tr("Từ chối"));
            },
            [](const PasswordSavedCardContent &c) {
                return browser(QStringLiteral("checkmark.seal.fill"), Tr::text("Đã lưu mật khẩu mới cho %@", c.host),
                               c.account.isEmpty() ? Tr::tr("Mật khẩu mạnh, chỉ nằm trên máy & đám mây của bạn.")
                                                   : c.account,
                               Tr::tr("Xem"), Tr::tr("Hoàn tác"));
            },
            [](const SavePasswordCardContent &c) {
                // An existing secret turns the offer into an update, which changes the symbol, the
                // title and the primary button together.
                const bool update = c.existing.has_value();
                return browser(update ? QStringLiteral("arrow.triangle.2.circlepath") : QStringLiteral("key.fill"),
                               update ? Tr::text("Cập nhật mật khẩu %@?", c.host) : Tr::text("Lưu mật khẩu cho %@?", c.host),
                               c.account.isEmpty() ? c.host : c.account + separator + c.host,
                               update ? Tr::tr("Cập nhật") : Tr::tr("Lưu"), Tr::tr("Để sau"));
            },
            [](const TeamInviteCardContent &) {
                return browser(QStringLiteral("person.2.fill"), Tr::tr("Lời mời vào nhóm Rovudova"),
                               Tr::tr("Link đám mây vừa copy. Vào nhóm để thấy key chung của nhóm."),
                               Tr::tr("Vào nhóm"), Tr::tr("Bỏ qua"));
            },
            [](const DiskLowCardContent &c) {
                return NoticeContent{NoticeView::diskLow, NoticeTint::warn, NoticeIcon::symbolOnWhite,
                                     QStringLiteral("internaldrive.fill"),
                                     Tr::text("Ổ đĩa sắp đầy — còn %@", byteCount(c.available)),
                                     Tr::tr("Lịch sử AI agent và bản ghi trình duyệt có thể chiếm vài GB."),
                                     Tr::tr("Dọn dẹp"), Tr::tr("Để sau")};
            },
            [](const DownloadedFileCardContent &c) {
                return browser(QStringLiteral("trash"), Tr::text("Đã cất key. Xoá %@ khỏi Downloads?", c.fileName()),
                               Tr::tr("Tệp vào Thùng rác, khôi phục được. Key giờ nằm an toàn trong kho."),
                               Tr::tr("Chuyển vào Thùng rác"), Tr::tr("Giữ tệp"));
            },
            [](const ExposureCardContent &c) {
                // One name is shown in full; any other number becomes a count.
                const QString title = c.names.size() == 1 ? Tr::text("%@ bị lộ — cần rotate", c.names.first())
                                                          : Tr::count("%n key bị lộ — cần rotate", nullptr, qint64(c.names.size()));
                // The detail lists at most two sources: with three, the third is left out without
                // a mark.
                return NoticeContent{NoticeView::exposure, NoticeTint::danger, NoticeIcon::worriedMascot, {}, title,
                                     Tr::text("Xuất hiện trong %@", c.sources.mid(0, 2).join(QStringLiteral(", "))),
                                     Tr::tr("Rotate ngay"), Tr::tr("Để sau")};
            },
        },
        card);
}

QString kindName(const PanelCard &card)
{
    // Indexed by card.index(), so the names must follow the order of the alternatives in
    // PanelCard. The array takes its size from the variant: too many names do not compile, but too
    // few leave a null pointer at the end.
    static const std::array<const char *, std::variant_size_v<PanelCard>> names{
        "suggestion", "pairing", "passwordSaved", "savePassword", "teamInvite", "diskLow", "downloadedFile", "exposure"};
    return QString::fromLatin1(names[card.index()]);
}

bool textsFixedAtShow(const PanelCard &card)
{
    // Lists the exceptions, so a new kind of card counts as fixed until it is added here.
    return !std::holds_alternative<SuggestionCardContent>(card) && !std::holds_alternative<ExposureCardContent>(card)
        && !std::holds_alternative<DiskLowCardContent>(card);
}

} // namespace SuggestionCards
