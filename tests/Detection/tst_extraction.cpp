#include "Detection/Detection.h"
#include "Detection/KeySearch.h"
#include "FakeKeys.h"

#include <QRandomGenerator>
#include <QTest>
#include <QtConcurrent/QtConcurrentMap>

using namespace FakeKeys;

namespace {
const QString keyNote = QStringLiteral("Đã tách key ra khỏi đoạn văn bản");
const QString headerNote = QStringLiteral("Đã tách token từ header của lệnh");
const QString passwordNote = QStringLiteral("Đã tách mật khẩu từ lệnh / URL");
const QString fieldNote = QStringLiteral("Đã tách giá trị từ đoạn cấu hình");
QString envNote(const QString &name) { return QStringLiteral("Đã tách giá trị của ") + name; }
QString providerID(const Detection &d) { return d.provider ? d.provider->id : QString(); }

// What a test compares of a detection, readable in a failure message without printing values.
struct Found {
    QString value;
    QString provider;
    QString envName;
    double confidence;
    QString firstNote;
};
Found found(const Detection &d)
{
    return {d.value, providerID(d), d.envName.value_or(QString()), d.confidence, d.notes.value(0)};
}

bool sameDetections(const QList<Detection> &a, const QList<Detection> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!(a.at(i) == b.at(i)) || a.at(i).confidence != b.at(i).confidence || a.at(i).kind != b.at(i).kind)
            return false;
    return true;
}

// A realistic fake agent history: commands, code, prose and a few keys.
QStringList trickyTexts()
{
    return {
        "curl -H \"Authorization: Bearer " + filler(40) + "\" https://api.fake.test/v1",
        "curl -u fakeuser:Fake-Pass-2024 https://fake.test/api",
        "-u admin:Fake-Pass-2024 at the start",
        "x-u admin:Fake-Pass-2024 is not an option",
        "\t-u 'admin:Fake-Pass-2024'",
        "connect postgres://app:Fake-Db-Pass-99@db.fake.test:5432/app",
        "1+git+ssh://git:Fake-Pass-1234@host and Ax+http://u:Fake-Pass-5678@h",
        "://nouser:Fake-Pass-1234@host",
        "PAẞWORD=Fake-Db-Pass-99 and pa\u00DFword: Fake-Db-Pass-98",
        "to\u212Aen: " + filler(20) + " \u017Fecret=" + filler(21),
        "'token'='" + filler(22) + "' \"api_key\": \"" + filler(23) + "\"",
        "aFOO_KEY=" + filler(24) + " _FOO_KEY=" + filler(25) + " FOO_KEY_TOKEN=" + filler(26),
        "X-API-Key: " + filler(27) + "\nprivate-token: " + filler(28) + "\nX-Shopify-Access-Token: " + shopify(),
        "keys " + openaiPlain() + openaiProject() + " " + githubClassic() + githubClassic() + " " + anthropic(),
        "BEARER " + filler(30) + " basic " + filler(31) + " Token " + filler(32),
        "client-secret = " + filler(33) + "; secretkey=" + filler(34) + "&auth_token=" + filler(35),
        "visit https://GitHub.com and http://platform.openai.com/x then https://github.com",
        "export OPENAI_API_KEY=" + openaiProject() + "\nexport DB_PASSWORD=hunter2-fake\n",
        "{\"type\":\"tool_use\",\"input\":{\"command\":\"STRIPE_SECRET_KEY=" + stripeLive() + " npm test\"}}",
    };
}
} // namespace

Q_DECLARE_METATYPE(Found)

class TestExtraction : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void recognisableTextIsOneDetection();
    void keyInProse();
    void keyFoundTwiceIsReturnedOnce();
    void refreshTokenNeedsAHost();
    void commands_data();
    void commands();
    void dotenvBlock();
    void jsonSnippet();
    void placeholdersRefused_data();
    void placeholdersRefused();
    void cleaningOfCandidates_data();
    void cleaningOfCandidates();
    void hostFromTheText();
    void equalConfidenceKeepsDiscoveryOrder();
    void analyze();
    void parsePairs();
    void parsePairsJson();
    void pairMatchesAreIcus();
    void normalizedEnvNames_data();
    void normalizedEnvNames();
    void placeholderTest_data();
    void placeholderTest();
    void prefilterFindsWhatIcuFinds();
    void sameResultsFromEightThreads();
};

void TestExtraction::recognisableTextIsOneDetection()
{
    const QList<Detection> key = Detection::extract("  " + anthropic() + "\n", QStringLiteral("github.com"));
    QCOMPARE(key.size(), 1);
    QCOMPARE(providerID(key.at(0)), QStringLiteral("anthropic"));
    QCOMPARE(key.at(0).confidence, 0.95);

    // A JSON Web Token has no provider: the caller's host supplies it.
    const QList<Detection> token = Detection::extract(jwt(), QStringLiteral("github.com"));
    QCOMPARE(token.size(), 1);
    QCOMPARE(providerID(token.at(0)), QStringLiteral("github"));
    QCOMPARE(token.at(0).notes, QStringList{"Đoán là GitHub vì copy từ github.com"});
    QCOMPARE(token.at(0).kind, SecretKind::token);
    QCOMPARE(token.at(0).confidence, 0.85);
}

void TestExtraction::keyInProse()
{
    const QList<Detection> found = Detection::extract("Your new key is " + openaiProject() + ". Keep it safe!");
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.at(0).value, openaiProject());
    QCOMPARE(providerID(found.at(0)), QStringLiteral("openai"));
    QCOMPARE(found.at(0).envName, std::optional<QString>("OPENAI_API_KEY"));
    QCOMPARE(found.at(0).confidence, 0.95);
    QCOMPARE(found.at(0).notes, QStringList{keyNote});
}

void TestExtraction::keyFoundTwiceIsReturnedOnce()
{
    const QList<Detection> found = Detection::extract("export MY_OPENAI_KEY=" + openaiProject() + "\nnpm run dev");
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.at(0).notes, QStringList{keyNote});
    QCOMPARE(found.at(0).envName, std::optional<QString>("OPENAI_API_KEY"));
}

void TestExtraction::refreshTokenNeedsAHost()
{
    const QString text = "the refresh value " + githubRefresh() + " expires in 8 hours";
    const QList<Detection> plain = Detection::extract(text);
    QCOMPARE(plain.size(), 1);
    QVERIFY(!plain.at(0).provider);
    QCOMPARE(plain.at(0).confidence, 0.95);

    const QList<Detection> hinted = Detection::extract(text, QStringLiteral("github.com"));
    QCOMPARE(providerID(hinted.at(0)), QStringLiteral("github"));
    QCOMPARE(hinted.at(0).notes, (QStringList{keyNote, "Đoán là GitHub vì copy từ github.com"}));
    QCOMPARE(hinted.at(0).confidence, 0.95);
}

void TestExtraction::commands_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Found>("expected");

    const QString token = filler(40);
    QTest::newRow("curl bearer header")
        << "curl -s -H \"Authorization: Bearer " + token + "\" https://api.fake.test/v1/items"
        << Found{token, "", "", 0.85, headerNote};
    QTest::newRow("api key header")
        << "curl https://api.fake.test -H 'x-api-key: " + token + "'" << Found{token, "", "X_API_KEY", 0.85, headerNote};
    QTest::newRow("provider key in a header")
        << "curl -H 'Private-Token: " + gitlab() + "' https://gitlab.fake.test" << Found{gitlab(), "gitlab", "GITLAB_TOKEN", 0.95, keyNote};
    QTest::newRow("curl -u") << "curl -u fakeuser:Fake-Pass-2024 https://fake.test/api"
                             << Found{"Fake-Pass-2024", "", "", 0.8, passwordNote};
    QTest::newRow("url with credentials") << "connect with postgres://app:Fake-Db-Pass-99@db.fake.test:5432/app please"
                                          << Found{"Fake-Db-Pass-99", "", "", 0.8, passwordNote};
    QTest::newRow("password variable") << "export DB_PASSWORD=Fake-Db-Pass && ./run.sh"
                                       << Found{"Fake-Db-Pass", "", "DB_PASSWORD", 0.8, envNote("DB_PASSWORD")};
    QTest::newRow("key variable") << "FAKE_API_KEY=" + filler(24) + " ./run.sh" << Found{filler(24), "", "FAKE_API_KEY", 0.85, envNote("FAKE_API_KEY")};
    // The identifier and address filters do not apply to assignments.
    QTest::newRow("identifier in a variable") << "SERVICE_TOKEN=read_user_profile_settings ./run.sh"
                                              << Found{"read_user_profile_settings", "", "SERVICE_TOKEN", 0.85, envNote("SERVICE_TOKEN")};
    QTest::newRow("field token has no name") << "auth:\n  token: " + token + "\n" << Found{token, "", "", 0.85, fieldNote};
    QTest::newRow("field client-secret") << "client-secret = " + token << Found{token, "", "CLIENT_SECRET", 0.85, fieldNote};
    QTest::newRow("token scheme") << "git config http.extraheader 'token " + token + "'" << Found{token, "", "", 0.85, headerNote};
}

void TestExtraction::commands()
{
    QFETCH(QString, text);
    QFETCH(Found, expected);
    const QList<Detection> results = Detection::extract(text);
    QCOMPARE(results.size(), 1);
    const Found got = found(results.at(0));
    QVERIFY2(got.value == expected.value, "value");
    QCOMPARE(got.provider, expected.provider);
    QCOMPARE(got.envName, expected.envName);
    QCOMPARE(got.confidence, expected.confidence);
    QCOMPARE(got.firstNote, expected.firstNote);
}

void TestExtraction::dotenvBlock()
{
    const QString text = "# fake settings for the tests\n"
                         "OPENAI_API_KEY=" + openaiProject() + "\n"
                         "DB_PASSWORD=hunter2-fake\n"
                         "STRIPE_SECRET_KEY=\"" + stripeLive() + "\"\n"
                         "LOG_LEVEL=debug\n";
    const QList<Detection> results = Detection::extract(text);
    QCOMPARE(results.size(), 3);
    QCOMPARE(providerID(results.at(0)), QStringLiteral("openai"));
    QCOMPARE(providerID(results.at(1)), QStringLiteral("stripe"));
    QCOMPARE(results.at(1).value, stripeLive());
    QCOMPARE(results.at(2).value, QStringLiteral("hunter2-fake"));
    QCOMPARE(results.at(2).envName, std::optional<QString>("DB_PASSWORD"));
    QCOMPARE(results.at(2).notes.value(0), envNote("DB_PASSWORD"));
    QCOMPARE(results.at(2).confidence, 0.8);
}

void TestExtraction::jsonSnippet()
{
    const QString text = "{\"name\": \"demo\", \"api_key\": \"" + filler(32) + "\", \"password\": \"Fake!Pass9wXz\", \"retries\": 3}";
    const QList<Detection> results = Detection::extract(text);
    QCOMPARE(results.size(), 2);
    QCOMPARE(results.at(0).value, filler(32));
    QCOMPARE(results.at(0).envName, std::optional<QString>("API_KEY"));
    QCOMPARE(results.at(0).confidence, 0.85);
    QCOMPARE(results.at(0).notes.value(0), fieldNote);
    QCOMPARE(results.at(1).value, QStringLiteral("Fake!Pass9wXz"));
    QCOMPARE(results.at(1).envName, std::optional<QString>("PASSWORD"));
    QCOMPARE(results.at(1).kind, SecretKind::password);
    QCOMPARE(results.at(1).confidence, 0.8);
}

void TestExtraction::placeholdersRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("your-api-key") << "export OPENAI_API_KEY=your-api-key-here && npm start";
    QTest::newRow("xxxx") << "api_key: xxxxxxxxxxxxxxxxxxxxxxxx1234 in the docs";
    QTest::newRow("sk-...example...") << "set OPENAI_API_KEY=sk-...example... first";
    QTest::newRow("sk example words") << "use sk-proj-EXAMPLE_EXAMPLE_EXAMPLE_EXAMPLE_KEY in the docs";
    QTest::newRow("angle brackets") << "curl -H 'X-API-Key: <your-openai-key-goes-here>' https://fake.test";
    QTest::newRow("variable") << "api_key: $OPENAI_API_KEY_FROM_ENV here";
    QTest::newRow("template") << "token: {{ secrets.FAKE_TOKEN }} here";
    QTest::newRow("masked") << "Authorization: Bearer sk-proj-****************************************";
    QTest::newRow("masked with bullets") << "password: Fake••••••••Pass here";
    QTest::newRow("process.env") << "const key = { apiKey: process.env.OPENAI_API_KEY_VALUE }";
    QTest::newRow("five characters") << "curl -u user:ab12) https://fake.test";
    QTest::newRow("low entropy key variable") << "MY_API_KEY=aaaaaaaabbbb ./run";
    QTest::newRow("identifier in a header") << "curl -H 'Authorization: Bearer read_user_profile_settings' x";
    QTest::newRow("address in a field") << "api_key: https://fake.test/keys/0123456789";
}

void TestExtraction::placeholdersRefused()
{
    QFETCH(QString, text);
    const QList<Detection> results = Detection::extract(text);
    QVERIFY2(results.isEmpty(), qPrintable(QString::number(results.size())));
}

void TestExtraction::cleaningOfCandidates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value");
    QTest::newRow("continued line") << "FAKE_API_KEY=" + filler(24) + "\\\n  ./run" << filler(24);
    QTest::newRow("closing parenthesis") << "login(password=Fake!Pass9wXz)" << QStringLiteral("Fake!Pass9wXz");
    QTest::newRow("comma") << "FAKE_TOKEN=" + filler(24) + ", next" << filler(24);
}

void TestExtraction::cleaningOfCandidates()
{
    QFETCH(QString, text);
    QFETCH(QString, value);
    const QList<Detection> results = Detection::extract(text);
    QCOMPARE(results.size(), 1);
    QVERIFY2(results.at(0).value == value, "cleaned value");
}

void TestExtraction::hostFromTheText()
{
    const QString text = "From https://Dashboard.Stripe.com/apikeys\nSECRET_TOKEN=" + filler(30) + "\n";
    QCOMPARE(Detection::hostFromText(text), std::optional<QString>("Dashboard.Stripe.com"));
    const QList<Detection> results = Detection::extract(text);
    QCOMPARE(results.size(), 1);
    QCOMPARE(providerID(results.at(0)), QStringLiteral("stripe"));
    QCOMPARE(results.at(0).envName, std::optional<QString>("SECRET_TOKEN"));
    QCOMPARE(results.at(0).notes.constLast(), QStringLiteral("Đoán là Stripe vì copy từ Dashboard.Stripe.com"));

    QCOMPARE(Detection::hostFromText("see https://fake.test and http://huggingface.co/settings"),
             std::optional<QString>("huggingface.co"));
    QVERIFY(!Detection::hostFromText("see https://fake.test/ and ftp://github.com"));
    // A host given by the caller wins over the text.
    QCOMPARE(providerID(Detection::extract(text, QStringLiteral("vercel.com")).at(0)), QStringLiteral("vercel"));
}

void TestExtraction::equalConfidenceKeepsDiscoveryOrder()
{
    // Provider phase before command phase; within it catalogue order, then text order.
    const QString text = "first " + githubClassic() + " then " + openaiProject() + " and " + openaiPlain()
                       + "\nexport DB_PASSWORD=Fake-Db-Pass\nAPP_TOKEN=" + filler(40);
    const QList<Detection> results = Detection::extract(text);
    QStringList order;
    for (const Detection &d : results)
        order.append(d.envName.value_or(QString()) + QStringLiteral("@") + QString::number(d.confidence));
    QCOMPARE(order, (QStringList{"OPENAI_API_KEY@0.95", "OPENAI_API_KEY@0.95", "GITHUB_TOKEN@0.95", "APP_TOKEN@0.85",
                                 "DB_PASSWORD@0.8"}));
    QCOMPARE(results.at(0).value, openaiProject());
}

void TestExtraction::analyze()
{
    // Eleven characters or fewer: never extracted; the host hint applies.
    const Detection shortText = Detection::analyze(QStringLiteral("hello world"), QStringLiteral("github.com"));
    QCOMPARE(providerID(shortText), QStringLiteral("github"));
    // Longer, nothing found: the detection as it is, without the hint.
    const Detection nothing = Detection::analyze(QStringLiteral("hello world!"), QStringLiteral("github.com"));
    QVERIFY(!nothing.provider);
    QCOMPARE(nothing.value, QStringLiteral("hello world!"));
    // A command: the best key in it.
    const Detection best = Detection::analyze("curl -u fakeuser:Fake-Pass-2024 -H 'X-API-Key: " + filler(40) + "' x");
    QCOMPARE(best.value, filler(40));
    QCOMPARE(best.confidence, 0.85);
    // A key as it is.
    QCOMPARE(Detection::analyze(githubClassic()).value, githubClassic());
}

void TestExtraction::parsePairs()
{
    const QString text = "# fake settings\n"
                         "export OPENAI_API_KEY=\"" + openaiProject() + "\"\n"
                         "  Db_Password = 'Fake-Db-Pass-99'  \r\n"
                         "EMPTY=\n" // must not take the next line as its value
                         "NEXT_ONE=after-empty\n"
                         "openai_api_key=second-one-is-dropped\n"
                         "REF=$OTHER_VALUE\n"
                         "MODE=dev\n"
                         "url: https://fake.test/path,\n";
    const QList<Detection::Pair> pairs = Detection::parsePairs(text);
    QStringList names;
    for (const auto &pair : pairs)
        names.append(pair.name);
    QCOMPARE(names, (QStringList{"OPENAI_API_KEY", "DB_PASSWORD", "NEXT_ONE", "MODE", "URL"}));
    QVERIFY(pairs.at(0).value == openaiProject());
    QCOMPARE(pairs.at(1).value, QStringLiteral("Fake-Db-Pass-99"));
    QCOMPARE(pairs.at(2).value, QStringLiteral("after-empty"));
    QCOMPARE(pairs.at(3).value, QStringLiteral("dev"));
    QCOMPARE(pairs.at(4).value, QStringLiteral("https://fake.test/path"));
    QVERIFY(Detection::parsePairs(QStringLiteral("no pairs here")).isEmpty());
}

void TestExtraction::parsePairsJson()
{
    const QString text = "{\"apiKey\":\"" + filler(20) + "\",\"id\":\"abcdef\",\"db\":{\"password\":\"Fake!Pass9wXz\"},\"x\":\"abcd\","
                         "\"short\":\"abc\",\"ref\":\"$HOME/x\",\"apikey\":\"second-is-dropped\"}";
    const QList<Detection::Pair> pairs = Detection::parsePairs(text);
    QCOMPARE(pairs, (QList<Detection::Pair>{{"APIKEY", filler(20)}, {"ID", "abcdef"}, {"PASSWORD", "Fake!Pass9wXz"}}));
}

void TestExtraction::pairMatchesAreIcus()
{
    // The hand-written matchers of parsePairs against the two expressions they stand for:
    // the same matches, groups and offsets over edge cases and random mixes of the pieces
    // that lines and members are made of, line breaks and blanks beyond ASCII included.
    QStringList texts = trickyTexts();
    const QString name64 = "N" + QString(63, u'a'), name65 = name64 + "b";
    texts += QStringList{
        "export = value-1", "export  FOO=bar", "exportFOO=bar", "export\tFOO = 'x' ,  ", "  \"KEY\" : \"value\",\n",
        "AB=\nCD=after", "AB= ,x", "AB=#x", "AB=x#y", "AB=x\r\nCD=y\rEF=z\u2028GH=w\u0085IJ=v\u000BKL=u\u000CMN=t",
        "AB=x y z   ", "AB=x\t\t,\t", "AB=x , y", "AB=x' tail", "AB='x\"", "AB=\u00A0x\u3000,\u3000", "AB=x\u2000y",
        name64 + "=x", name65 + "=x", "A=x", "9A=x", "_A=x", "A1=" + QString(2000, u' ') + "x" + QString(2000, u' '),
        "AB=x\U0001F600y", "AB=\U0001F600", "{\"ab\":\"abcd\"}", "{\"ab\":\"abc\"}", "{\"ab\" :\n \"\U0001F600\U0001F600ab\"}",
        "{\"ab\":\"\U0001F600ab\"}", "\"ab\"\"cd\":\"efgh\"", "\"" + name64 + "\":\"abcd\"", "\"" + name65 + "\":\"abcd\"",
        "\"ab\":\"ab\ncd\"", "\"ab\":\"abcd", "\"a\":\"abcd\"",
    };
    const QStringList pieces = {
        "export", "export ", " ", "  ", "\t", "\u00A0", "\u3000", "\n", "\r", "\r\n", "\u2028", "\u0085", "\u000B", "\u000C",
        "\"", "'", ":", "=", ",", "#", "$", "A", "ab", "NAME_1", "key", "x", "value", "abcd", "9", "_", "{", "}", "é",
        "\U0001F600", "\"ab\":", "\"NAME\": \"", "A=", "MY_KEY=", "name64", filler(8),
    };
    QRandomGenerator random(20261217);
    for (int t = 0; t < 600; ++t) {
        QString text;
        const int count = 3 + int(random.bounded(40));
        for (int i = 0; i < count; ++i) {
            const QString piece = pieces.at(random.bounded(int(pieces.size())));
            text += piece == u"name64" ? name64 : piece;
        }
        texts.append(text);
    }

    auto same = [](const QList<IcuRegex::Match> &a, const QList<IcuRegex::Match> &b) {
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i)
            if (a.at(i).start != b.at(i).start || a.at(i).end != b.at(i).end || a.at(i).groups != b.at(i).groups
                || a.at(i).groupStarts != b.at(i).groupStarts)
                return false;
        return true;
    };
    for (qsizetype t = 0; t < texts.size(); ++t) {
        const PairMatches byHand = pairMatches(texts.at(t)), icu = pairMatches(texts.at(t), false);
        QVERIFY2(same(byHand.lines, icu.lines), qPrintable(QStringLiteral("lines, text %1").arg(t)));
        QVERIFY2(same(byHand.members, icu.members), qPrintable(QStringLiteral("members, text %1").arg(t)));
    }
    // Not vacuous: both kinds were found.
    QCOMPARE(pairMatches("export  FOO=bar").lines.value(0).captured(1), QStringLiteral("FOO"));
    QCOMPARE(pairMatches("{\"ab\" :\n \"\U0001F600\U0001F600ab\"}").members.value(0).captured(2),
             QStringLiteral("\U0001F600\U0001F600ab"));
}

void TestExtraction::normalizedEnvNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("normalized");
    QTest::newRow("hyphens") << "client-secret" << "CLIENT_SECRET";
    QTest::newRow("dots and spaces") << "my.api  key" << "MY_API_KEY";
    QTest::newRow("runs collapse") << "--x--" << "_X_";
    QTest::newRow("leading digit") << "9lives" << "_9LIVES";
    QTest::newRow("sharp s") << "straße" << "STRASSE";
    QTest::newRow("vietnamese letters") << "khóa bí mật" << "KH_A_B_M_T";
    QTest::newRow("already fine") << "already_OK_1" << "ALREADY_OK_1";
    QTest::newRow("empty") << "" << "";
}

void TestExtraction::normalizedEnvNames()
{
    QFETCH(QString, name);
    QFETCH(QString, normalized);
    QCOMPARE(normalizedEnvName(name), normalized);
}

void TestExtraction::placeholderTest_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("placeholder");
    QTest::newRow("empty") << "" << true;
    QTest::newRow("dollar") << "$HOME" << true;
    QTest::newRow("angle") << "<key>" << true;
    QTest::newRow("template") << "{{ secrets.X }}" << true;
    QTest::newRow("percent") << "%API_KEY%" << true;
    QTest::newRow("your") << "your-api-key" << true;
    QTest::newRow("upper x") << "XXXXXXXXXXXX" << true;
    QTest::newRow("sk example") << "sk-...example..." << true;
    QTest::newRow("changeme") << "ChangeMe123" << true;
    QTest::newRow("bullets") << "Fake••••Key" << true;
    QTest::newRow("ellipsis") << "abc…" << true;
    QTest::newRow("name") << "API_KEY_NAME" << true;
    QTest::newRow("four distinct") << "abababcdcd" << true;
    QTest::newRow("random with a word and a digit") << filler(24) + "example" << false;
    QTest::newRow("random but masked") << filler(24) + "****" << true;
    QTest::newRow("a password") << "hunter2-fake" << false;
    QTest::newRow("word in capitals") << "Fake-UNDEFINED-9" << true;
    QTest::newRow("word across CR LF") << "nu\r\nll-Fake-9" << false;
    QTest::newRow("dotted capital I is no i") << "undef\u0130ned-Fake-9" << false;
    QTest::newRow("dotted capital I in a word") << "\u0130-Your-Fake" << true;
    QTest::newRow("CR LF counts once") << "abc\r\nabc" << true;
    QTest::newRow("five with CR LF") << "abcd\r\n" << false;
    QTest::newRow("capitals and CR LF") << "ABC\r\nDEF" << false;
    QTest::newRow("capitals beyond ASCII") << "ÀÉÎÕÜ_" << true;
}

void TestExtraction::placeholderTest()
{
    QFETCH(QString, value);
    QFETCH(bool, placeholder);
    QCOMPARE(isPlaceholder(value), placeholder);
}

void TestExtraction::prefilterFindsWhatIcuFinds()
{
    // Every pattern, over hand-made edge cases and random mixes of the pieces keys and
    // commands are made of: the literal prefilter must find exactly what ICU's find finds.
    QStringList texts = trickyTexts();
    const QStringList pieces = {
        " ", "\n", "\t", "\"", "'", ":", "=", ": ", "=\"", "-u ", "://", "@", "/", ".", ",", ")", "\\",
        "token", "Token", "BEARER", "basic", "api_key", "apiKey", "client-secret", "PASSWORD", "pa\u00DFword", "to\u212Aen",
        "\u017Fecret", "x-api-key", "Private-Token", "SECRET", "FOO_", "_KEY", "MY_PAT", "CREDENTIALS", "KEY", "KEYKEY", "TOKEN", "PWD", "_", "9", "git+ssh", "postgres",
        "https", "http", "github.com", "sk-", "sk-ant-", "ghp_", "gh", "AKIA", "AIza", "xoxb-", "shpat_", "hf_", "npm_",
        "glpat-", "SG.", "re_", "whsec_", "0123456789", filler(12), filler(40), hexFiller(32), "Việt", "👍🏽", "e\u0301",
        // Values just short of and just long enough for each pattern's minimum, the characters
        // that end one, and white space beyond ASCII: what the checks before ICU read.
        "abcde", "abcdef", "abcdefg", "abcdefgh", filler(11), filler(15), filler(16), "http://", "https://", "s://", "u:",
        "`", ";", "&", "|", "<", "}", "\u000B", "\u0085", "\u00A0", "\u2028", "\u017F", "\u212A", "\U0001F600",
    };
    // Each command pattern with a value one character short of its minimum, and just long enough.
    const QList<std::tuple<QString, int, QString>> edges = {
        {"Authorization: Bearer ", 16, "\n"}, {"token\u00A0\t", 16, " x"}, {"x-api-key: ", 12, "'"}, {"Private-Token :\"", 12, "\""},
        {"export MY_KEY=", 8, ";"}, {"MY_KEY = '", 8, "'"}, {"KEY=", 8, ""}, {"A_CREDENTIALS=", 8, ""}, {"_PAT=", 8, ""},
        {"api_key: ", 8, ","}, {"\"secret\"='", 8, "'"}, {"curl -u user:", 6, " x"}, {" -u 'a:", 6, "'"}, {"x-u a:", 6, ""},
        {"git+ssh://u:", 6, "@host"}, {"https://u:", 6, "/@x"}, {"https://", 1, "/"}, {"http://", 0, "/"},
        // Each provider's shortest key, and one character less.
        {"sk-ant-", 30, ""}, {"x sk-", 32, " "}, {"github_pat_", 60, ""}, {"ghr_", 36, "_"}, {"sk_test_", 20, ""},
        {"AIza", 35, ""}, {"xoxp-", 20, ""}, {"hf_", 30, ""}, {"npm_", 36, ""}, {"glpat-", 20, ""}, {"re_abcdef_", 16, ""},
        {"re_" + filler(24), 0, "_" + filler(16)}, {"SG." + filler(22) + ".", 43, ""}, {"SG." + filler(21) + ".", 43, ""},
    };
    for (const auto &[head, minimum, tail] : edges) {
        for (const int length : {minimum - 1, minimum})
            texts.append(head + filler(std::max(length, 0)) + tail);
    }
    for (const int length : {15, 16}) {
        texts.append("ASIA" + upperFiller(length) + " AKIA" + upperFiller(length) + "a");
        texts.append("shpss_" + hexFiller(length * 2) + " shpat" + hexFiller(32));
    }
    QRandomGenerator random(20240501);
    for (int t = 0; t < 400; ++t) {
        QString text;
        const int count = 5 + int(random.bounded(40));
        for (int i = 0; i < count; ++i)
            text += pieces.at(random.bounded(int(pieces.size())));
        texts.append(text);
    }

    const KeyPatternSet &set = extractionPatternSet();
    for (const QString &text : texts) {
        const KeySearch filtered(set, text, true);
        const KeySearch plain(set, text, false);
        for (qsizetype p = 0; p < set.size(); ++p) {
            const QList<IcuRegex::Match> a = filtered.matches(p), b = plain.matches(p);
            bool same = a.size() == b.size();
            for (qsizetype i = 0; same && i < a.size(); ++i)
                same = a.at(i).start == b.at(i).start && a.at(i).end == b.at(i).end && a.at(i).groups == b.at(i).groups;
            QVERIFY2(same, qPrintable(QStringLiteral("pattern %1, text %2").arg(p).arg(texts.indexOf(text))));
        }
        QVERIFY(sameDetections(Detection::extract(text), Detection::extractUnfiltered(text)));
        QCOMPARE(Detection::confidenceOf(text), Detection::detect(text).confidence);
    }
}

void TestExtraction::sameResultsFromEightThreads()
{
    QStringList inputs = trickyTexts();
    inputs.append(anthropic());
    QList<QList<Detection>> expected;
    for (const QString &input : inputs)
        expected.append(Detection::extract(input));

    QList<QList<Detection::Pair>> expectedPairs;
    for (const QString &input : inputs)
        expectedPairs.append(Detection::parsePairs(input));

    QList<int> work;
    for (int round = 0; round < 40; ++round)
        for (int i = 0; i < inputs.size(); ++i)
            work.append(i);
    QThreadPool pool;
    pool.setMaxThreadCount(8);
    const QList<bool> same = QtConcurrent::blockingMapped(&pool, work, [&](int i) {
        return sameDetections(Detection::extract(inputs.at(i)), expected.at(i))
            && Detection::parsePairs(inputs.at(i)) == expectedPairs.at(i);
    });
    QVERIFY(!same.contains(false));
}

QTEST_GUILESS_MAIN(TestExtraction)
#include "tst_extraction.moc"
