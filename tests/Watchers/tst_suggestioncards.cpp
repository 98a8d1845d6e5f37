// What the suggestion panel's cards say: the detected key's title and detail, the leaked keys'
// and the full disk's texts, the browser cards' sentences, in both languages where a value is
// formatted.

#include "Core/AppLanguage.h"
#include "Model/MaskedPreview.h"
#include "Model/SecretKind.h"
#include "Suggestions/SuggestionCards.h"

#include <QTest>

namespace {

// The word "cardValue" sits in the middle of the key so that suggestionTexts() can search for it
// and prove that the detail does not give the key away.
const QString value = QStringLiteral("sk-proj-cardValue0123456789abcdefghij");

// Fills a Detection by hand instead of running the detector, so a row can leave out the name,
// provider or environment name on its own and see which one the label falls back to.
Detection detection(std::optional<QString> name, std::optional<QString> provider, std::optional<QString> envName,
                    SecretKind kind = SecretKind::apiKey)
{
    Detection d;
    d.value = value;
    d.kind = kind;
    d.name = std::move(name);
    d.envName = std::move(envName);
    // Without a provider name the field stays unset, which differs from a provider with an empty
    // name. With one, the first field is its lower-case form, "openai" for "OpenAI", and the kind
    // is the detection's own.
    if (provider)
        d.provider = ServiceProvider{provider->toLower(), *provider, {}, kind, {}, {}, {}};
    return d;
}

} // namespace

// Needed for these types to be used as QTest columns; PanelCard lets a single column hold the
// different card contents.
Q_DECLARE_METATYPE(Detection)
Q_DECLARE_METATYPE(SecretSuggestion)
Q_DECLARE_METATYPE(PanelCard)

class TestSuggestionCards : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rows walk down the order of preference: name, provider, environment name, kind. The
    // later rows leave out the better sources so that the next one has to be used.
    void keyLabel_data()
    {
        QTest::addColumn<Detection>("key");
        QTest::addColumn<QString>("label");
        const auto none = std::nullopt;
        // All three sources are set here, so the row shows that the name wins over the provider
        // and the environment name.
        QTest::newRow("name first") << detection(QStringLiteral("Prod DB"), QStringLiteral("OpenAI"), QStringLiteral("X_KEY")) << QStringLiteral("Prod DB");
        QTest::newRow("then the provider") << detection(none, QStringLiteral("OpenAI"), QStringLiteral("X_KEY")) << QStringLiteral("OpenAI");
        QTest::newRow("then the environment name as words") << detection(none, none, QStringLiteral("MY_SERVICE_TOKEN")) << QStringLiteral("My Service Token");
        // Words are split at the underscores and recased as a whole: "my" becomes "My" and "API"
        // becomes "Api", so capitals in the variable's name are not kept.
        QTest::newRow("mixed case environment name") << detection(none, none, QStringLiteral("my_API_key")) << QStringLiteral("My Api Key");
        // The optional holds a value here, but an empty one. It must count as missing, or the
        // label would be blank instead of "A B".
        QTest::newRow("an empty name is no name") << detection(QString(), none, QStringLiteral("A_B")) << QStringLiteral("A B");
        // The expected text comes from the label function itself, so the row survives a change of
        // wording. It uses token rather than the helper's default kind, which shows that the
        // detection's own kind is read.
        QTest::newRow("then the kind") << detection(none, none, none, SecretKind::token) << SecretKinds::label(SecretKind::token);
    }

    void keyLabel()
    {
        QFETCH(Detection, key);
        QFETCH(QString, label);
        QCOMPARE(SuggestionCards::keyLabel(key), label);
    }

    // The total counts the key on the card too, so a total of 3 reads "+2" and a total of 1 adds
    // nothing.
    void suggestionTexts_data()
    {
        QTest::addColumn<SecretSuggestion>("suggestion");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");
        // Two keys for the rows: "env" has only an environment name, which goes into both title
        // and detail, and "bare" has only a provider, which goes into the title alone.
        const Detection env = detection(std::nullopt, std::nullopt, QStringLiteral("MY_SERVICE_TOKEN"));
        const Detection bare = detection(std::nullopt, QStringLiteral("OpenAI"), std::nullopt);
        // Made by the function that masks keys elsewhere, so these rows test where the preview
        // stands and not how it is masked.
        const QString preview = maskedPreview(value);
        QTest::newRow("copied, with an environment name")
            << SecretSuggestion{env, SecretSuggestion::Clipboard{}} << 1 << QStringLiteral("Vừa copy My Service Token")
            << preview + QStringLiteral(" · MY_SERVICE_TOKEN");
        // With no environment name the count follows the preview directly: a total of 3 less the
        // key shown gives 2 more.
        QTest::newRow("copied with two more keys")
            << SecretSuggestion{bare, SecretSuggestion::Clipboard{}} << 3 << QStringLiteral("Vừa copy OpenAI")
            << preview + QStringLiteral(" · +2 key khác");
        QTest::newRow("an agent's")
            << SecretSuggestion{bare, SecretSuggestion::Agent{QStringLiteral("claude")}} << 1
            << QStringLiteral("claude đề nghị lưu OpenAI") << preview;
        // An empty agent name falls back to the wording for a copied key, so the title never
        // begins with a gap where the name should be.
        QTest::newRow("an agent without a name")
            << SecretSuggestion{bare, SecretSuggestion::Agent{QString()}} << 1 << QStringLiteral("Vừa copy OpenAI") << preview;
        // Neither the shell's name nor the history path is shown; the title is the one for a
        // copied key. Both additions appear in a fixed order, environment name first and then the
        // count, 2 - 1 = 1.
        QTest::newRow("an agent history")
            << SecretSuggestion{env, SecretSuggestion::AgentHistory{QStringLiteral("zsh"), QStringLiteral("~/.zsh_history")}} << 2
            << QStringLiteral("Vừa copy My Service Token") << preview + QStringLiteral(" · MY_SERVICE_TOKEN · +1 key khác");
        // The file's name and advice, never the value.
        QTest::newRow("a downloaded file")
            << SecretSuggestion{env, SecretSuggestion::DownloadedFile{QStringLiteral("/home/u/Downloads/prod.env")}} << 1
            << QStringLiteral("Tệp key vừa tải về: My Service Token")
            << QStringLiteral("prod.env · cất vào kho rồi xoá tệp cho an toàn");
    }

    void suggestionTexts()
    {
        QFETCH(SecretSuggestion, suggestion);
        QFETCH(int, total);
        QFETCH(QString, title);
        QFETCH(QString, detail);
        const SuggestionCards::Texts texts = SuggestionCards::suggestionTexts(suggestion, total);
        QCOMPARE(texts.title, title);
        QCOMPARE(texts.detail, detail);
        // Also covers rows whose expected detail is built from the preview: if masking let the
        // middle of the key through, the comparison above would still pass and this line would
        // fail.
        QVERIFY(!texts.detail.contains(QStringLiteral("cardValue")));
        // The card shows the same.
        const NoticeContent card = SuggestionCards::notice(SuggestionCardContent{suggestion, total});
        // Goes through notice() as well, so the card cannot drift from the texts that
        // suggestionTexts() gives for the same suggestion and total.
        QCOMPARE(card.title, title);
        QCOMPARE(card.detail, detail);
        QCOMPARE(card.icon, NoticeIcon::happyMascot);
    }

    void exposure_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");
        // A single leaked key is called by its name in the title.
        QTest::newRow("one name") << QStringList{QStringLiteral("OPENAI_KEY")} << QStringList{QStringLiteral("zsh")}
                                  << QStringLiteral("OPENAI_KEY bị lộ — cần rotate") << QStringLiteral("Xuất hiện trong zsh");
        // With several names the title gives their number instead, here 4. Of the five sources
        // only the first two are listed, in the order given, and nothing hints at the other three.
        QTest::newRow("four names, five sources")
            << QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}
            << QStringList{QStringLiteral("zsh"), QStringLiteral("Claude Code"), QStringLiteral("bash"), QStringLiteral("Codex"), QStringLiteral("fish")}
            << QStringLiteral("4 key bị lộ — cần rotate") << QStringLiteral("Xuất hiện trong zsh, Claude Code");
    }

    void exposure()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, sources);
        QFETCH(QString, title);
        QFETCH(QString, detail);
        const NoticeContent card = SuggestionCards::notice(ExposureCardContent{names, sources});
        QCOMPARE(card.title, title);
        QCOMPARE(card.detail, detail);
        // The tint, mascot and main button do not depend on the names or sources, so they are
        // checked here for both rows instead of in columns.
        QCOMPARE(card.tint, NoticeTint::danger);
        QCOMPARE(card.icon, NoticeIcon::worriedMascot);
        QCOMPARE(card.primary, QStringLiteral("Rotate ngay"));
    }

    void diskLow_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<qint64>("available");
        QTest::addColumn<QString>("title");
        // Sizes use decimal units: 2,345,678,901 / 1,000,000,000 is 2.3457, rounded to 2.35.
        // Vietnamese writes it with a decimal comma; units of 1024 would give about 2.18.
        QTest::newRow("vi") << QStringLiteral("vi") << qint64(2'345'678'901) << QStringLiteral("Ổ đĩa sắp đầy — còn 2,35 GB");
        QTest::newRow("en") << QStringLiteral("en") << qint64(2'345'678'901) << QStringLiteral("Disk almost full — 2.35 GB left");
        // Below a thousand million bytes the unit changes: 812,300,000 / 1,000,000 gives 812.3 MB
        // rather than 0.81 GB.
        QTest::newRow("en, megabytes") << QStringLiteral("en") << qint64(812'300'000) << QStringLiteral("Disk almost full — 812.3 MB left");
    }

    void diskLow()
    {
        QFETCH(QString, language);
        QFETCH(qint64, available);
        QFETCH(QString, title);
        LanguageSwitcher switcher;
        // Comes before notice(), because the title is put together in the language that is active
        // at that call.
        switcher.activate(language);
        const NoticeContent card = SuggestionCards::notice(DiskLowCardContent{available});
        QCOMPARE(card.title, title);
        QCOMPARE(card.tint, NoticeTint::warn);
        QCOMPARE(card.symbol, QStringLiteral("internaldrive.fill"));
    }

    // The contents are wrapped in PanelCard explicitly because a streamed value must have exactly
    // the column's type; QTest does not convert it.
    void browserCards_data()
    {
        QTest::addColumn<PanelCard>("card");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("primary");
        QTest::addColumn<QString>("secondary");
        // Any id will do, since the card's texts do not include it.
        const QUuid id = QUuid::createUuid();
        QTest::newRow("saved, with an account")
            << PanelCard(PasswordSavedCardContent{QStringLiteral("example.com"), QStringLiteral("me@example.com"), id})
            << QStringLiteral("checkmark.seal.fill") << QStringLiteral("Đã lưu mật khẩu mới cho example.com")
            << QStringLiteral("me@example.com") << QStringLiteral("Xem") << QStringLiteral("Hoàn tác");
        // An empty account would leave the detail line blank, so a general sentence takes its
        // place.
        QTest::newRow("saved, empty account")
            << PanelCard(PasswordSavedCardContent{QStringLiteral("example.com"), QString(), id})
            << QStringLiteral("checkmark.seal.fill") << QStringLiteral("Đã lưu mật khẩu mới cho example.com")
            << QStringLiteral("Mật khẩu mạnh, chỉ nằm trên máy & đám mây của bạn.") << QStringLiteral("Xem") << QStringLiteral("Hoàn tác");
        // No existing secret selects the wording for a new password. The accept callback may stay
        // empty, because building the texts does not run it.
        QTest::newRow("save a new one")
            << PanelCard(SavePasswordCardContent{QStringLiteral("example.com"), QStringLiteral("me"), std::nullopt, {}})
            << QStringLiteral("key.fill") << QStringLiteral("Lưu mật khẩu cho example.com?")
            << QStringLiteral("me · example.com") << QStringLiteral("Lưu") << QStringLiteral("Để sau");
        // A default Secret is enough: its presence, not its content, turns the card from saving to
        // updating. With an empty account the detail is the site alone, without a leading " · ".
        QTest::newRow("update an existing one")
            << PanelCard(SavePasswordCardContent{QStringLiteral("example.com"), QString(), Secret(), {}})
            << QStringLiteral("arrow.triangle.2.circlepath") << QStringLiteral("Cập nhật mật khẩu example.com?")
            << QStringLiteral("example.com") << QStringLiteral("Cập nhật") << QStringLiteral("Để sau");
        QTest::newRow("pairing")
            << PanelCard(PairingCardContent{QStringLiteral("Chromium"), QStringLiteral("chrome-extension://abcdef/")})
            << QStringLiteral("puzzlepiece.extension.fill") << QStringLiteral("Chromium muốn kết nối Rovudova")
            << QStringLiteral("ID tiện ích: abcdef — chỉ cho phép nếu bạn vừa bấm Kết nối trong tiện ích Rovudova.")
            << QStringLiteral("Cho phép") << QStringLiteral("Từ chối");
        // The link is not repeated in any of the card's texts.
        QTest::newRow("team invite")
            << PanelCard(TeamInviteCardContent{QUrl(QStringLiteral("https://cloud.example/share/1"))})
            << QStringLiteral("person.2.fill") << QStringLiteral("Lời mời vào nhóm Rovudova")
            << QStringLiteral("Link đám mây vừa copy. Vào nhóm để thấy key chung của nhóm.")
            << QStringLiteral("Vào nhóm") << QStringLiteral("Bỏ qua");
        // Only the last part of the path, "prod.env", reaches the title; the folder is not taken
        // from the path into the text.
        QTest::newRow("downloaded file")
            << PanelCard(DownloadedFileCardContent{QStringLiteral("/home/u/Downloads/prod.env")})
            << QStringLiteral("trash") << QStringLiteral("Đã cất key. Xoá prod.env khỏi Downloads?")
            << QStringLiteral("Tệp vào Thùng rác, khôi phục được. Key giờ nằm an toàn trong kho.")
            << QStringLiteral("Chuyển vào Thùng rác") << QStringLiteral("Giữ tệp");
    }

    void browserCards()
    {
        QFETCH(PanelCard, card);
        QFETCH(QString, symbol);
        QFETCH(QString, title);
        QFETCH(QString, detail);
        QFETCH(QString, primary);
        QFETCH(QString, secondary);
        const NoticeContent notice = SuggestionCards::notice(card);
        // These three values are shared by the cards in the table, which is why they are not
        // columns. A card added here with another tint or a mascot would need its own test.
        QCOMPARE(notice.view, NoticeView::browser);
        QCOMPARE(notice.icon, NoticeIcon::symbol);
        QCOMPARE(notice.tint, NoticeTint::normal);
        QCOMPARE(notice.symbol, symbol);
        QCOMPARE(notice.title, title);
        QCOMPARE(notice.detail, detail);
        QCOMPARE(notice.primary, primary);
        QCOMPARE(notice.secondary, secondary);
        // Holds for the cards in this table; the suggestion, exposure and disk cards are not asked
        // here.
        QVERIFY(SuggestionCards::textsFixedAtShow(card));
    }
};

// Runs with a core application only: the texts are plain values, so no window or display is
// needed.
QTEST_GUILESS_MAIN(TestSuggestionCards)
#include "tst_suggestioncards.moc"
