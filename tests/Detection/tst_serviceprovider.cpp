#include "Detection/ServiceProvider.h"
#include "FakeKeys.h"
#include "Support/IcuRegex.h"

#include <QTest>

using namespace FakeKeys;

class TestServiceProvider : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void catalogue();
    void prefixesAndPatterns();
    void hostTable();
    void forValue_data();
    void forValue();
    void forHost_data();
    void forHost();
    void forID();
    void equalityAndHash();
};

void TestServiceProvider::catalogue()
{
    const QList<ServiceProvider> &all = ServiceProvider::all();
    const QStringList ids = {"anthropic", "openai",      "github", "stripe", "aws",      "google",
                             "slack",     "shopify",     "huggingface", "npm", "gitlab", "sendgrid",
                             "resend",    "cloudflare",  "vercel", "ssh"};
    const QList<int> prefixCounts = {1, 3, 5, 5, 2, 1, 3, 4, 1, 1, 1, 1, 1, 0, 0, 1};
    QCOMPARE(all.size(), 16);
    for (int i = 0; i < all.size(); ++i) {
        const ServiceProvider &p = all.at(i);
        QCOMPARE(p.id, ids.at(i));
        QCOMPARE(p.prefixes.size(), prefixCounts.at(i));
        QCOMPARE(p.pattern.has_value(), i < 13);
        if (i < 15) {
            QVERIFY2(p.rotateURL && p.rotateURL->isValid() && p.rotateURL->scheme() == u"https", qPrintable(p.id));
        } else {
            QVERIFY(!p.rotateURL);
        }
    }
    QCOMPARE(ServiceProvider::forID(QStringLiteral("openai"))->envName, QStringLiteral("OPENAI_API_KEY"));
    QCOMPARE(ServiceProvider::forID(QStringLiteral("github"))->kind, SecretKind::token);
    QCOMPARE(ServiceProvider::forID(QStringLiteral("ssh"))->kind, SecretKind::sshKey);
    QCOMPARE(ServiceProvider::forID(QStringLiteral("google"))->name, QStringLiteral("Google / Gemini"));

    // Every shipped pattern compiles, in both forms.
    QCOMPARE(ServiceProvider::anchoredPatterns().size(), 13);
    QCOMPARE(ServiceProvider::searchPatterns().size(), 13);
    for (const auto &search : ServiceProvider::searchPatterns())
        QVERIFY(!ServiceProvider::searchLiterals(search.provider.id).isEmpty());
}

void TestServiceProvider::prefixesAndPatterns()
{
    // The lengths and roles the catalogue promises for each issuer's published prefixes.
    auto lengths = [](const QString &id) {
        QList<qsizetype> out;
        // A range over a member of the returned temporary would outlive it.
        const ServiceProvider provider = *ServiceProvider::forID(id);
        for (const QString &prefix : provider.prefixes)
            out.append(prefix.size());
        return out;
    };
    QCOMPARE(lengths("anthropic"), (QList<qsizetype>{7}));
    QCOMPARE(lengths("openai"), (QList<qsizetype>{8, 11, 3}));
    QCOMPARE(lengths("github"), (QList<qsizetype>{11, 4, 4, 4, 4}));
    QCOMPARE(lengths("stripe"), (QList<qsizetype>{8, 8, 8, 8, 6}));
    QCOMPARE(lengths("aws"), (QList<qsizetype>{4, 4}));
    QCOMPARE(lengths("google"), (QList<qsizetype>{4}));
    QCOMPARE(lengths("slack"), (QList<qsizetype>{5, 5, 5}));
    QCOMPARE(lengths("shopify"), (QList<qsizetype>{6, 6, 6, 6}));
    QCOMPARE(lengths("huggingface"), (QList<qsizetype>{3}));
    QCOMPARE(lengths("npm"), (QList<qsizetype>{4}));
    QCOMPARE(lengths("gitlab"), (QList<qsizetype>{6}));
    QCOMPARE(lengths("sendgrid"), (QList<qsizetype>{3}));
    QCOMPARE(lengths("resend"), (QList<qsizetype>{3}));
    QCOMPARE(ServiceProvider::forID("ssh")->prefixes, QStringList{QStringLiteral("-----BEGIN")});
    const QStringList openai = ServiceProvider::forID("openai")->prefixes;
    QVERIFY(openai.at(0).startsWith(openai.at(2)) && openai.at(1).startsWith(openai.at(2)));

    // Unanchored, an exact-length pattern still finds its key inside a longer run.
    const IcuRegex &aws = *ServiceProvider::searchPatterns().at(4).regex;
    QCOMPARE(ServiceProvider::searchPatterns().at(4).provider.id, QStringLiteral("aws"));
    const auto match = aws.firstMatch(QStringLiteral("id ") + FakeKeys::aws() + QStringLiteral("XYZ9"));
    QVERIFY(match);
    QCOMPARE(match->captured(), FakeKeys::aws());
}

void TestServiceProvider::hostTable()
{
    const auto &table = ServiceProvider::hostTable();
    QCOMPARE(table.size(), 20);
    QStringList order;
    QHash<QString, int> counts;
    for (const auto &[host, id] : table) {
        QCOMPARE(host, host.toLower());
        QVERIFY(ServiceProvider::forID(id));
        if (order.isEmpty() || order.constLast() != id)
            order.append(id);
        ++counts[id];
    }
    QCOMPARE(order, (QStringList{"openai", "anthropic", "github", "stripe", "aws", "google", "slack", "shopify",
                                 "huggingface", "npm", "gitlab", "sendgrid", "resend", "cloudflare", "vercel"}));
    QCOMPARE(counts.value("anthropic"), 3);
    QCOMPARE(counts.value("aws"), 2);
    QCOMPARE(counts.value("google"), 2);
    QCOMPARE(counts.value("shopify"), 2);
}

void TestServiceProvider::forValue_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("provider"); // empty: none

    QTest::newRow("anthropic") << anthropic() << "anthropic";
    QTest::newRow("openai project") << openaiProject() << "openai";
    QTest::newRow("openai service account") << openaiServiceAccount() << "openai";
    QTest::newRow("openai plain") << openaiPlain() << "openai";
    QTest::newRow("github fine-grained") << githubFineGrained() << "github";
    QTest::newRow("github classic") << githubClassic() << "github";
    QTest::newRow("github oauth") << githubOAuth() << "github";
    QTest::newRow("stripe live") << stripeLive() << "stripe";
    QTest::newRow("stripe restricted test") << stripeRestrictedTest() << "stripe";
    QTest::newRow("stripe webhook") << stripeWebhook() << "stripe";
    QTest::newRow("aws") << aws() << "aws";
    QTest::newRow("aws temporary") << awsTemporary() << "aws";
    QTest::newRow("google") << google() << "google";
    QTest::newRow("slack bot") << slackBot() << "slack";
    QTest::newRow("slack user") << slackUser() << "slack";
    QTest::newRow("shopify") << shopify() << "shopify";
    QTest::newRow("huggingface") << huggingface() << "huggingface";
    QTest::newRow("npm") << npm() << "npm";
    QTest::newRow("gitlab") << gitlab() << "gitlab";
    QTest::newRow("sendgrid") << sendgrid() << "sendgrid";
    QTest::newRow("resend") << resend() << "resend";
    QTest::newRow("pem private key") << pemPrivateKey() << "ssh";
    QTest::newRow("pem private key, CRLF") << QString(pemPrivateKey()).replace("\n", "\r\n") << "ssh";

    QTest::newRow("inner space") << anthropic().insert(20, u' ') << "";
    QTest::newRow("inner tab") << openaiPlain().insert(10, u'\t') << "";
    QTest::newRow("inner line break") << githubClassic().insert(10, u'\n') << "";
    // 29 characters after the Anthropic prefix fail its pattern but are 33 after OpenAI's.
    QTest::newRow("short anthropic is openai") << QStringLiteral("sk-ant-") + filler(29) << "openai";
    QTest::newRow("shorter anthropic is nothing") << QStringLiteral("sk-ant-") + filler(27) << "";
    QTest::newRow("slack app-level token") << slackApp() << "";
    QTest::newRow("github refresh token") << githubRefresh() << "";
    QTest::newRow("aws one short") << aws().chopped(1) << "";
    QTest::newRow("google one long") << google() + QStringLiteral("x") << "";
    QTest::newRow("shopify not hex") << QStringLiteral("shpat_") + filler(32) << "";
    QTest::newRow("pem certificate") << pemCertificate() << "";
    QTest::newRow("lower-case label") << QStringLiteral("-----BEGIN private key-----\nabc") << "";
    QTest::newRow("cloudflare-looking") << filler(40) << "";
    QTest::newRow("empty") << QString() << "";
}

void TestServiceProvider::forValue()
{
    QFETCH(QString, value);
    QFETCH(QString, provider);
    const auto found = ServiceProvider::forValue(value);
    QCOMPARE(found ? found->id : QString(), provider);
}

void TestServiceProvider::forHost_data()
{
    QTest::addColumn<std::optional<QString>>("host");
    QTest::addColumn<QString>("provider");

    QTest::newRow("exact") << std::optional<QString>("github.com") << "github";
    QTest::newRow("upper case") << std::optional<QString>("GitHub.COM") << "github";
    QTest::newRow("sub-domain") << std::optional<QString>("platform.openai.com") << "openai";
    QTest::newRow("assistant domain") << std::optional<QString>("claude.ai") << "anthropic";
    QTest::newRow("shop") << std::optional<QString>("my-store.myshopify.com") << "shopify";
    QTest::newRow("console") << std::optional<QString>("us-east-1.console.aws.amazon.com") << "aws";
    QTest::newRow("google studio") << std::optional<QString>("aistudio.google.com") << "google";
    QTest::newRow("google parent is not a row") << std::optional<QString>("google.com") << "";
    QTest::newRow("ends with, no dot") << std::optional<QString>("notgithub.com") << "";
    QTest::newRow("unknown") << std::optional<QString>("example.org") << "";
    QTest::newRow("empty") << std::optional<QString>("") << "";
    QTest::newRow("absent") << std::optional<QString>() << "";
}

void TestServiceProvider::forHost()
{
    QFETCH(std::optional<QString>, host);
    QFETCH(QString, provider);
    const auto found = ServiceProvider::forHost(host);
    QCOMPARE(found ? found->id : QString(), provider);
}

void TestServiceProvider::forID()
{
    QVERIFY(!ServiceProvider::forID(QStringLiteral("OpenAI")));
    QCOMPARE(ServiceProvider::forID(QStringLiteral("openai"))->name, QStringLiteral("OpenAI"));
    QVERIFY(!ServiceProvider::forID(QString()));
}

void TestServiceProvider::equalityAndHash()
{
    const ServiceProvider a = *ServiceProvider::forID("stripe");
    ServiceProvider b = a;
    QCOMPARE(a, b);
    QCOMPARE(qHash(a, 3), qHash(b, 3));
    b.rotateURL = QUrl(QStringLiteral("https://example.org/keys"));
    QVERIFY(a != b);
    b = a;
    b.rotateURL.reset();
    QVERIFY(a != b);
    b = a;
    b.prefixes.removeLast();
    QVERIFY(a != b);
    QVERIFY(*ServiceProvider::forID("openai") != *ServiceProvider::forID("anthropic"));
}

QTEST_GUILESS_MAIN(TestServiceProvider)
#include "tst_serviceprovider.moc"
