// One language at a time: the window in the application's language on a desktop set to the
// other one (LANG and LC_ALL of the host) shows no text of the desktop's language on its main
// screens: the vault with a key's page, the key's editor with its date picker open, safety,
// agent, settings and teams. An English window may hold no Vietnamese letter; a Vietnamese one
// no word that only the English translations use (the English table's words less those of the
// Vietnamese texts, which keep "key", "rotate" and the products' names) and no English date
// word of the desktop's own formats.

#include "UiHost.h"

#include "Model/Exposure.h"
#include "Model/Secret.h"
#include "Model/Team.h"
#include "Model/VaultFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// The words of a text, lower-case, three letters or more; paths and links ("~/.claude/projects",
// "https://…/share/…") are names, not words of a language.
QSet<QString> wordsOf(const QString &text)
{
    static const QRegularExpression word(QStringLiteral("\\p{L}{3,}"));
    QSet<QString> out;
    for (const QString &part : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        if (part.contains(QLatin1Char('/')))
            continue;
        for (auto match = word.globalMatch(part); match.hasNext();)
            out.insert(match.next().captured().toLower());
    }
    return out;
}

// The words of the English table that no Vietnamese text uses, and the English date words that
// the desktop's formats would bring (no table holds them).
QSet<QString> englishOnlyWords()
{
    QFile file(QStringLiteral(TRANSLATIONS_EN));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QSet<QString> english;
    QSet<QString> vietnamese;
    QXmlStreamReader xml(&file);
    while (xml.readNextStartElement() || !xml.atEnd()) {
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("source"))
            vietnamese.unite(wordsOf(xml.readElementText()));
        else if (xml.name() == QLatin1String("translation") || xml.name() == QLatin1String("numerusform"))
            english.unite(wordsOf(xml.readElementText(QXmlStreamReader::IncludeChildElements)));
    }
    english.subtract(vietnamese);
    for (const char *date : {"ago", "yesterday", "tomorrow", "today", "january", "february", "march", "april", "june",
                             "july", "august", "september", "october", "november", "december", "monday", "tuesday",
                             "wednesday", "thursday", "friday", "saturday", "sunday"})
        english.insert(QString::fromLatin1(date));
    return english;
}

// Whether the text holds a letter only Vietnamese writes here: one with a mark (tones, breve,
// circumflex, horn) or đ. The mascot's name and the language's own name in the language
// choice are names, the same in every language.
bool hasVietnameseLetter(QString text)
{
    for (const QString &name : {QStringLiteral("Bé Chốt"), QStringLiteral("Tiếng Việt")})
        text.remove(name);
    for (const QChar ch : text.normalized(QString::NormalizationForm_D)) {
        if ((ch.unicode() >= 0x0300 && ch.unicode() <= 0x036F) || ch == QChar(0x0111) || ch == QChar(0x0110))
            return true;
    }
    return false;
}

// Keys with every date the screens word (an expiry, a reminder, a copy, an exposure) and one of
// a team, named without a word of either language.
VaultFile datedVault()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    Secret openai;
    openai.id = QUuid::createUuid();
    openai.name = QStringLiteral("OpenAI");
    openai.envName = QStringLiteral("OPENAI_API_KEY");
    // A made-up value of the right shape (fake key).
    openai.value = QStringLiteral("sk-proj-FAKEfakeFAKEfakeFAKEfakeFAKEfake0000");
    openai.expiresAt = now.addDays(40);
    openai.rotateEveryDays = 90;
    openai.lastCopiedAt = now.addSecs(-3 * 3600);
    Exposure exposure;
    exposure.id = QUuid::createUuid();
    exposure.source = QStringLiteral("claude");
    exposure.location = QStringLiteral("~/.claude/projects/demo.jsonl");
    exposure.fingerprint = openai.fingerprint();
    exposure.detectedAt = now.addDays(-2);
    openai.exposures = {exposure};
    Secret github;
    github.id = QUuid::createUuid();
    github.name = QStringLiteral("GitHub");
    github.envName = QStringLiteral("GITHUB_TOKEN");
    github.value = QStringLiteral("ghp_FAKEfakeFAKEfakeFAKEfakeFAKEfake0000");
    github.expiresAt = now.addDays(-3);
    Team team;
    team.zoneName = QStringLiteral("zone-backend");
    team.ownerName = QStringLiteral("_someone");
    team.name = QStringLiteral("Backend");
    team.canEdit = false;
    Secret shared;
    shared.id = QUuid::createUuid();
    shared.name = QStringLiteral("AWS");
    shared.envName = QStringLiteral("AWS_ACCESS_KEY_ID");
    shared.value = QStringLiteral("AKIAFAKEFAKEFAKEFAKE");
    shared.team = team.id();
    VaultFile vault;
    vault.items = {openai, github, shared};
    vault.teams = QList<Team>{team};
    return vault;
}

} // namespace

class TestLanguageE2E : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_x.start(), qPrintable(m_x.error()));
        m_english = englishOnlyWords();
        QVERIFY2(m_english.size() > 100, "the English table was not read");
    }

    void noTextOfTheDesktopsLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("desktop");
        QTest::newRow("English on a Vietnamese desktop") << QStringLiteral("en") << QStringLiteral("vi_VN.UTF-8");
        QTest::newRow("Vietnamese on an English desktop") << QStringLiteral("vi") << QStringLiteral("en_US.UTF-8");
    }

    void noTextOfTheDesktopsLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, desktop);
        const bool english = language == QLatin1String("en");
        const VaultFile vault = datedVault();
        UiHost::Options options{QStringLiteral("allow"),
                                {{QStringLiteral("app.language"), language}, {QStringLiteral("quickGuideSeen"), true}},
                                vault,
                                {}};
        for (const char *name : {"LANG", "LC_ALL", "LC_MESSAGES", "LC_TIME", "LANGUAGE"})
            options.environment.insert(QString::fromLatin1(name), desktop);
        options.environment.insert(QStringLiteral("LANGUAGE"), desktop.section(QLatin1Char('.'), 0, 0));
        UiHost host(m_x, options);
        QVERIFY(host.waitForReady());
        QVERIFY(host.waitFor([](const QJsonObject &state) { return state.value(QLatin1String("screen")).toString() == QLatin1String("root"); }));

        QStringList foreign;
        const auto look = [&](const QString &screen) {
            QVERIFY(host.settle());
            const QJsonArray texts = host.ask(QStringLiteral("texts")).value(QLatin1String("texts")).toArray();
            QVERIFY2(texts.size() > 3, qPrintable(screen));
            for (const QJsonValue &value : texts) {
                const QString text = value.toString();
                const QSet<QString> words = wordsOf(text);
                if (english ? hasVietnameseLetter(text) : words.intersects(m_english))
                    foreign.append(screen + QStringLiteral(": ") + text);
            }
        };

        QVERIFY(host.ask(QStringLiteral("open OpenAI")).value(QLatin1String("ok")).toBool());
        QVERIFY(host.waitFor([](const QJsonObject &state) {
            return state.value(QLatin1String("vault")).toObject().value(QLatin1String("detail")).toString() == QLatin1String("OpenAI");
        }));
        look(QStringLiteral("vault"));
        QVERIFY(host.ask(QStringLiteral("edit OpenAI")).value(QLatin1String("ok")).toBool());
        QVERIFY(host.settle());
        QCOMPARE(host.ask(QStringLiteral("click expiryDateField")).value(QLatin1String("ok")).toBool(), true);
        QVERIFY(host.waitForAnswer(QStringLiteral("locate monthTitle"), [](const QJsonObject &title) { return !title.contains(QLatin1String("error")); }));
        look(QStringLiteral("editor"));
        QVERIFY(host.ask(QStringLiteral("detail")).value(QLatin1String("ok")).toBool());
        for (const char *tab : {"safety", "agent", "settings", "teams"}) {
            QCOMPARE(host.ask(QStringLiteral("click sidebar.%1").arg(QLatin1String(tab))).value(QLatin1String("ok")).toBool(), true);
            QVERIFY(host.waitFor([tab](const QJsonObject &state) { return state.value(QLatin1String("tab")).toString() == QLatin1String(tab); }));
            look(QLatin1String(tab));
        }
        QVERIFY2(foreign.isEmpty(), qPrintable(foreign.join(QLatin1Char('\n'))));
        QCOMPARE(host.quit(), 0);
    }

private:
    XvfbServer m_x;
    QSet<QString> m_english;
};

QTEST_GUILESS_MAIN(TestLanguageE2E)
#include "tst_language_e2e.moc"
