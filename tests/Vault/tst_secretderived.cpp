#include "Model/Fingerprint.h"
#include "Model/MaskedPreview.h"
#include "Model/Secret.h"
#include "Model/SecretHealth.h"
#include "Support/Clock.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestSecretDerived : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shortFingerprints_data();
    void shortFingerprints();
    void secretFingerprint();
    void activeExposures();
    void health_data();
    void health();
    void rotationFollowsTheTimeZone();
    void rotationEndFarAndNear();
    void healthReadsTheInjectedClock();
    void labelsAndColours();
    void derivedEnvName_data();
    void derivedEnvName();
    void effectiveEnvName();
    void envVarsAndSecretValues();
    void matchesHost_data();
    void matchesHost();
    void loginSiteForms_data();
    void loginSiteForms();
    void matchesSite_data();
    void matchesSite();
    void maskedPreview_data();
    void maskedPreview();
};

namespace {

const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
const qint64 day = 86400;

SecretField field(const QString &envName, const QString &value, bool isSecret)
{
    return SecretField{QUuid::createUuid(), u"label"_s, envName, value, isSecret};
}

Exposure exposure(const QString &fingerprint, bool dismissed = false)
{
    return Exposure{QUuid::createUuid(), u"Claude Code"_s, u"/tmp/x"_s, now, fingerprint, dismissed};
}

Secret secret(const QString &value = u"sk-proj-0123456789"_s)
{
    Secret s;
    s.id = QUuid::createUuid();
    s.name = u"OpenAI key"_s;
    s.value = value;
    s.rotatedAt = now.addSecs(-day);
    return s;
}

} // namespace

void TestSecretDerived::shortFingerprints_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fingerprint");
    QTest::newRow("abc") << u"abc"_s << u"ba7816bf8f01cfea"_s;
    QTest::newRow("empty") << QString() << u"e3b0c44298fc1c14"_s;
    // UTF-8 bytes as they are: composed and decomposed forms differ.
    QTest::newRow("composed") << u"\u00E1"_s << Fingerprint::hexPrefix(Fingerprint::sha256("\xC3\xA1"), 8);
    QTest::newRow("decomposed") << u"a\u0301"_s << Fingerprint::hexPrefix(Fingerprint::sha256("a\xCC\x81"), 8);
    QTest::newRow("untrimmed") << u" abc"_s << Fingerprint::hexPrefix(Fingerprint::sha256(" abc"), 8);
}

void TestSecretDerived::shortFingerprints()
{
    QFETCH(QString, text);
    QFETCH(QString, fingerprint);
    QCOMPARE(shortFingerprint(text), fingerprint);
    QCOMPARE(fingerprint.size(), 16);
    QCOMPARE(fingerprint, fingerprint.toLower());
    QVERIFY(shortFingerprint(u"\u00E1"_s) != shortFingerprint(u"a\u0301"_s));
}

void TestSecretDerived::secretFingerprint()
{
    Secret s = secret(u"abc"_s);
    QCOMPARE(s.fingerprint(), u"ba7816bf8f01cfea"_s);
    s.fields = QList<SecretField>{};
    QCOMPARE(s.fingerprint(), u"ba7816bf8f01cfea"_s);
    s.fields = QList<SecretField>{field(u"REGION"_s, u"eu"_s, false), field(u"X"_s, QString(), true)};
    QCOMPARE(s.fingerprint(), u"ba7816bf8f01cfea"_s);

    s.fields->append(field(u"B"_s, u"second"_s, true));
    QCOMPARE(s.fingerprint(), shortFingerprint(u"abc\u0001second"_s));
    s.fields->append(field(u"C"_s, u"third"_s, true));
    QCOMPARE(s.fingerprint(), shortFingerprint(u"abc\u0001second\u0001third"_s));
    // The order of secret fields counts.
    std::swap((*s.fields)[2], (*s.fields)[3]);
    QCOMPARE(s.fingerprint(), shortFingerprint(u"abc\u0001third\u0001second"_s));
}

void TestSecretDerived::activeExposures()
{
    Secret s = secret();
    const QString current = s.fingerprint();
    s.exposures = {exposure(current), exposure(current, true), exposure(u"0000000000000000"_s)};
    QCOMPARE(s.activeExposures(), QList<Exposure>{s.exposures.at(0)});
    QCOMPARE(s.health(now, QTimeZone::utc()), Health::exposed);

    // A new value retires every earlier exposure without deleting it.
    s.value = u"sk-proj-rotated-value"_s;
    QVERIFY(s.activeExposures().isEmpty());
    QCOMPARE(s.exposures.size(), 3);
    QCOMPARE(s.health(now, QTimeZone::utc()), Health::safe);
    // ...unless another condition holds.
    s.expiresAt = now.addSecs(-1);
    QCOMPARE(s.health(now, QTimeZone::utc()), Health::expired);
}

void TestSecretDerived::health_data()
{
    QTest::addColumn<bool>("exposed");
    QTest::addColumn<qint64>("expiresIn");     // seconds from now; INT64_MIN: no expiry
    QTest::addColumn<qint64>("rotateEvery");   // days; -1000: no rotation
    QTest::addColumn<qint64>("rotatedBefore"); // seconds before now
    QTest::addColumn<int>("level");

    const qint64 none = std::numeric_limits<qint64>::min();
    const qint64 noRotation = -1000;
    QTest::newRow("nothing") << false << none << noRotation << day << 0;
    QTest::newRow("exposed and expired") << true << qint64(-1) << noRotation << day << 4;
    QTest::newRow("expired and rotation due") << false << qint64(-1) << qint64(1) << 2 * day << 3;
    QTest::newRow("due and expiring within 7 days") << false << 6 * day << qint64(1) << 2 * day << 2;
    QTest::newRow("expires in 6 days") << false << 6 * day << noRotation << day << 1;
    QTest::newRow("expires in 8 days") << false << 8 * day << noRotation << day << 0;
    QTest::newRow("expired a second ago") << false << qint64(-1) << noRotation << day << 3;
    QTest::newRow("expires now: not yet expired") << false << qint64(0) << noRotation << day << 1;
    QTest::newRow("expires in exactly 7 days") << false << 7 * day << noRotation << day << 0;
    QTest::newRow("expires in 7 days less a second") << false << 7 * day - 1 << noRotation << day << 1;
    QTest::newRow("every 0 days, rotated in the past") << false << none << qint64(0) << qint64(1) << 2;
    QTest::newRow("every 0 days, rotated now") << false << none << qint64(0) << qint64(0) << 0;
    QTest::newRow("every 30 days, rotated 29 days ago") << false << none << qint64(30) << 29 * day << 0;
    QTest::newRow("every 30 days, due exactly now") << false << none << qint64(30) << 30 * day << 0;
    QTest::newRow("every 30 days, due a second ago") << false << none << qint64(30) << 30 * day + 1 << 2;
    QTest::newRow("negative period goes back") << false << none << qint64(-1) << qint64(0) << 2;
    QTest::newRow("period beyond the calendar") << false << none << std::numeric_limits<qint64>::max() << 10 * day << 0;
    QTest::newRow("period far before the calendar") << false << none << std::numeric_limits<qint64>::min() + 1 << qint64(0) << 0;
}

void TestSecretDerived::health()
{
    QFETCH(bool, exposed);
    QFETCH(qint64, expiresIn);
    QFETCH(qint64, rotateEvery);
    QFETCH(qint64, rotatedBefore);
    QFETCH(int, level);

    Secret s = secret();
    if (exposed)
        s.exposures = {exposure(s.fingerprint())};
    if (expiresIn != std::numeric_limits<qint64>::min())
        s.expiresAt = now.addSecs(expiresIn);
    if (rotateEvery != -1000)
        s.rotateEveryDays = rotateEvery;
    s.rotatedAt = now.addSecs(-rotatedBefore);
    QCOMPARE(s.health(now, QTimeZone::utc()), level);
}

void TestSecretDerived::rotationFollowsTheTimeZone()
{
    // Berlin moves its clocks forward on 2024-03-31: one calendar day from noon on the 30th
    // is 23 hours there, 24 hours in UTC.
    const QTimeZone berlin("Europe/Berlin");
    QVERIFY(berlin.isValid());
    Secret s = secret();
    s.rotateEveryDays = 1;
    s.rotatedAt = QDateTime(QDate(2024, 3, 30), QTime(12, 0), berlin);
    const QDateTime afterTwentyThreeHours = s.rotatedAt.addSecs(23 * 3600 + 1);
    QCOMPARE(s.health(afterTwentyThreeHours, berlin), Health::rotationDue);
    QCOMPARE(s.health(afterTwentyThreeHours, QTimeZone::utc()), Health::safe);
}

// Whether a period has ended, read far from its end and close to it, is the calendar's answer
// in the zone: across Berlin's clock changes, in UTC, and across the day Samoa skipped.
void TestSecretDerived::rotationEndFarAndNear()
{
    const QList<QTimeZone> zones{QTimeZone("Europe/Berlin"), QTimeZone::utc(), QTimeZone("Pacific/Apia")};
    const QList<QDateTime> starts{QDateTime(QDate(2024, 3, 15), QTime(12, 0), Qt::UTC),
                                  QDateTime(QDate(2024, 10, 10), QTime(1, 30), Qt::UTC),
                                  QDateTime(QDate(2011, 12, 15), QTime(23, 30), Qt::UTC)};
    const QList<qint64> offsets{-5 * day, -3 * day - 1, -3 * day, -2 * day, -3600, -1, 0, 1, 3600, 2 * day, 3 * day, 3 * day + 1, 5 * day};
    for (const QTimeZone &zone : zones) {
        QVERIFY(zone.isValid());
        for (const QDateTime &start : starts) {
            Secret s = secret();
            s.rotateEveryDays = 30;
            s.rotatedAt = start;
            const QDateTime end = start.toTimeZone(zone).addDays(30);
            for (const qint64 offset : offsets) {
                const int expected = offset > 0 ? Health::rotationDue : Health::safe;
                QVERIFY2(s.health(end.addSecs(offset), zone) == expected,
                         qPrintable(u"%1 %2 %3"_s.arg(QString::fromUtf8(zone.id()), start.toString(Qt::ISODate)).arg(offset)));
            }
        }
    }
}

void TestSecretDerived::healthReadsTheInjectedClock()
{
    ManualClock clock(now);
    Secret s = secret();
    s.expiresAt = now.addSecs(10);
    QCOMPARE(s.health(clock, QTimeZone::utc()), Health::expiringSoon);
    clock.advanceSeconds(11);
    QCOMPARE(s.health(clock, QTimeZone::utc()), Health::expired);
}

void TestSecretDerived::labelsAndColours()
{
    QCOMPARE(healthLabel(4), u"Bị lộ · cần rotate"_s);
    QCOMPARE(healthLabel(3), u"Đã hết hạn"_s);
    QCOMPARE(healthLabel(2), u"Đến hạn rotate"_s);
    QCOMPARE(healthLabel(1), u"Sắp hết hạn"_s);
    QCOMPARE(healthLabel(0), u"An toàn"_s);
    QCOMPARE(healthColor(4, false), (Health::Rgb{255, 107, 107}));
    QCOMPARE(healthColor(4, true), (Health::Rgb{255, 123, 123}));
    QCOMPARE(healthColor(3, true), (Health::Rgb{255, 159, 67}));
    QCOMPARE(healthColor(2, false), (Health::Rgb{255, 159, 67}));
    QCOMPARE(healthColor(1, false), (Health::Rgb{255, 194, 75}));
    QCOMPARE(healthColor(0, true), (Health::Rgb{79, 209, 165}));

    QCOMPARE(SecretKinds::label(SecretKind::apiKey), u"API key"_s);
    QCOMPARE(SecretKinds::label(SecretKind::token), u"Token"_s);
    QCOMPARE(SecretKinds::label(SecretKind::password), u"Mật khẩu"_s);
    QCOMPARE(SecretKinds::label(SecretKind::sshKey), u"SSH / chứng chỉ"_s);
    QCOMPARE(SecretKinds::label(SecretKind::other), u"Khác"_s);
}

void TestSecretDerived::derivedEnvName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("envName");
    QTest::newRow("plain") << u"OpenAI key"_s << u"OPENAI_KEY"_s;
    QTest::newRow("accented letter") << u"Khoá API"_s << u"KHO_API"_s;
    QTest::newRow("accent decomposed") << u"Khoa\u0301 API"_s << u"KHO_API"_s;
    QTest::newRow("leading digit") << u"2FA code"_s << u"_2FA_CODE"_s;
    QTest::newRow("trailing punctuation") << u"my key!"_s << u"MY_KEY_"_s;
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("underscore runs") << u"__a  -- b__"_s << u"_A_B_"_s;
    QTest::newRow("sharp s upper-cases to SS") << u"straße"_s << u"STRASSE"_s;
    QTest::newRow("dotted i is not Turkish") << u"api"_s << u"API"_s;
    QTest::newRow("other digits kept") << u"key \u0661\u0662"_s << u"KEY_\u0661\u0662"_s;
    QTest::newRow("superscript and fraction") << u"x\u00B2\u00BD"_s << u"X\u00B2\u00BD"_s;
    QTest::newRow("roman numeral leads") << u"\u216B key"_s << u"_\u216B_KEY"_s;
    QTest::newRow("emoji") << u"🔑 prod"_s << u"_PROD"_s;
    QTest::newRow("only punctuation") << u"!!"_s << u"_"_s;
}

void TestSecretDerived::derivedEnvName()
{
    QFETCH(QString, name);
    QFETCH(QString, envName);
    QCOMPARE(Secret::derivedEnvName(name), envName);
}

void TestSecretDerived::effectiveEnvName()
{
    Secret s = secret();
    QCOMPARE(s.effectiveEnvName(), u"OPENAI_KEY"_s);
    s.envName = u"my var "_s;
    QCOMPARE(s.effectiveEnvName(), u"my var "_s);
}

void TestSecretDerived::envVarsAndSecretValues()
{
    Secret s = secret(u"primary"_s);
    s.envName = u"AWS_ACCESS_KEY_ID"_s;
    QCOMPARE(s.envVars(), (QList<EnvPair>{{u"AWS_ACCESS_KEY_ID"_s, u"primary"_s}}));
    QCOMPARE(s.secretValues(), QStringList{u"primary"_s});

    s.fields = QList<SecretField>{field(QString(), u"no name"_s, true), field(u"AWS_SECRET_ACCESS_KEY"_s, u"second"_s, true)};
    QCOMPARE(s.envVars(), (QList<EnvPair>{{u"AWS_ACCESS_KEY_ID"_s, u"primary"_s}, {u"AWS_SECRET_ACCESS_KEY"_s, u"second"_s}}));

    s.fields->append(field(u"REGION"_s, u"eu-west-1"_s, false));
    s.fields->append(field(u"EMPTY"_s, QString(), true));
    s.fields->append(field(u"AWS_ACCESS_KEY_ID"_s, u"dup"_s, false));
    QCOMPARE(s.envVars().size(), 4);
    QCOMPARE(s.envVars().at(2), (EnvPair{u"REGION"_s, u"eu-west-1"_s}));
    QCOMPARE(s.envVars().at(3), (EnvPair{u"AWS_ACCESS_KEY_ID"_s, u"dup"_s}));
    QCOMPARE(s.secretValues(), (QStringList{u"primary"_s, u"no name"_s, u"second"_s}));

    // The first pair is there even when everything is empty.
    Secret empty;
    QCOMPARE(empty.envVars(), (QList<EnvPair>{{QString(), QString()}}));
    QCOMPARE(empty.secretValues(), QStringList{QString()});
}

void TestSecretDerived::matchesHost_data()
{
    QTest::addColumn<QVariant>("website"); // invalid: absent
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("matches");
    QTest::newRow("same") << QVariant(u"github.com"_s) << u"github.com"_s << true;
    QTest::newRow("capitals") << QVariant(u"github.com"_s) << u"GitHub.COM"_s << true;
    QTest::newRow("stored in capitals") << QVariant(u"GitHub.com"_s) << u"github.com"_s << true;
    QTest::newRow("subdomain") << QVariant(u"github.com"_s) << u"gist.github.com"_s << true;
    QTest::newRow("parent domain") << QVariant(u"login.example.org"_s) << u"example.org"_s << true;
    QTest::newRow("same ending, no dot") << QVariant(u"github.com"_s) << u"notgithub.com"_s << false;
    QTest::newRow("absent") << QVariant() << u"github.com"_s << false;
    QTest::newRow("empty") << QVariant(QString()) << QString() << false;
    QTest::newRow("scheme stored") << QVariant(u"https://github.com"_s) << u"github.com"_s << false;
    QTest::newRow("not trimmed") << QVariant(u"github.com "_s) << u"github.com"_s << false;
    QTest::newRow("other site") << QVariant(u"gitlab.com"_s) << u"github.com"_s << false;
    QTest::newRow("canonical forms") << QVariant(u"c\u00E1.vn"_s) << u"ca\u0301.vn"_s << true;
}

void TestSecretDerived::matchesHost()
{
    QFETCH(QVariant, website);
    QFETCH(QString, host);
    QFETCH(bool, matches);
    Secret s = secret();
    if (website.isValid())
        s.website = website.toString();
    QCOMPARE(s.matchesHost(host), matches);
}

// A page's origin read, written back as a website and shown; "" where it is refused.
void TestSecretDerived::loginSiteForms_data()
{
    QTest::addColumn<QString>("origin");
    QTest::addColumn<QString>("website");
    QTest::addColumn<QString>("shown");
    QTest::newRow("https: a bare host") << u"https://example.com"_s << u"example.com"_s << u"example.com"_s;
    QTest::newRow("https, port 443 named") << u"https://example.com:443"_s << u"example.com"_s << u"example.com"_s;
    QTest::newRow("https, another port") << u"https://example.com:8443"_s << u"https://example.com:8443"_s
                                         << u"example.com:8443"_s;
    QTest::newRow("http") << u"http://example.com"_s << u"http://example.com"_s << u"example.com"_s;
    QTest::newRow("http, port 80 named") << u"http://example.com:80"_s << u"http://example.com"_s << u"example.com"_s;
    QTest::newRow("http, another port") << u"http://localhost:3000"_s << u"http://localhost:3000"_s
                                        << u"localhost:3000"_s;
    QTest::newRow("capitals") << u"HTTPS://Example.COM"_s << u"example.com"_s << u"example.com"_s;
    QTest::newRow("IPv6") << u"http://[::1]:8080"_s << u"http://[::1]:8080"_s << u"[::1]:8080"_s;
    QTest::newRow("an international name") << u"https://bücher.de"_s << u"xn--bcher-kva.de"_s
                                           << u"xn--bcher-kva.de"_s;
    QTest::newRow("a path") << u"https://example.com/login"_s << QString() << QString();
    QTest::newRow("a slash") << u"https://example.com/"_s << QString() << QString();
    QTest::newRow("a query") << u"https://example.com?a=1"_s << QString() << QString();
    QTest::newRow("user information") << u"https://ana@example.com"_s << QString() << QString();
    QTest::newRow("another scheme") << u"ftp://example.com"_s << QString() << QString();
    QTest::newRow("an extension") << u"chrome-extension://abcdef"_s << QString() << QString();
    QTest::newRow("no host") << u"https://"_s << QString() << QString();
    QTest::newRow("a bad port") << u"https://example.com:99999"_s << QString() << QString();
    QTest::newRow("a host alone") << u"example.com"_s << QString() << QString();
    QTest::newRow("empty") << QString() << QString() << QString();
}

void TestSecretDerived::loginSiteForms()
{
    QFETCH(QString, origin);
    QFETCH(QString, website);
    QFETCH(QString, shown);
    const std::optional<LoginSite> site = LoginSite::fromOrigin(origin);
    QCOMPARE(site.has_value(), !website.isEmpty());
    if (!site)
        return;
    QCOMPARE(site->website(), website);
    QCOMPARE(site->displayHost(), shown);
    // What is stored reads back as the same site.
    QCOMPARE(LoginSite::fromWebsite(website), site);
}

// A stored login against the page it might be offered to: scheme, host rule and port.
void TestSecretDerived::matchesSite_data()
{
    QTest::addColumn<QVariant>("website"); // invalid: absent
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("matches");
    const QVariant bare(u"example.com"_s);
    QTest::newRow("bare host: https") << bare << u"https://example.com"_s << true;
    QTest::newRow("bare host: a subdomain") << bare << u"https://login.example.com"_s << true;
    QTest::newRow("bare host: in capitals") << QVariant(u"Example.COM"_s) << u"https://example.com"_s << true;
    QTest::newRow("bare host: http") << bare << u"http://example.com"_s << false;
    QTest::newRow("bare host: http on any port") << bare << u"http://example.com:8080"_s << false;
    QTest::newRow("bare host: https on another port") << bare << u"https://example.com:8443"_s << false;
    QTest::newRow("bare host: a look-alike") << bare << u"https://notexample.com"_s << false;
    QTest::newRow("bare host holding a port") << QVariant(u"example.com:8443"_s) << u"https://example.com:8443"_s
                                              << false;
    QTest::newRow("http login: http") << QVariant(u"http://example.com"_s) << u"http://example.com"_s << true;
    QTest::newRow("http login: https") << QVariant(u"http://example.com"_s) << u"https://example.com"_s << false;
    QTest::newRow("http login: a subdomain") << QVariant(u"http://example.com"_s) << u"http://a.example.com"_s << true;
    QTest::newRow("port login: same port") << QVariant(u"http://localhost:3000"_s) << u"http://localhost:3000"_s
                                           << true;
    QTest::newRow("port login: another port") << QVariant(u"http://localhost:3000"_s) << u"http://localhost:3001"_s
                                              << false;
    QTest::newRow("port login: default port") << QVariant(u"http://localhost:3000"_s) << u"http://localhost"_s
                                              << false;
    QTest::newRow("port login: https") << QVariant(u"http://localhost:3000"_s) << u"https://localhost:3000"_s
                                       << false;
    QTest::newRow("https login on its port") << QVariant(u"https://example.com:8443"_s)
                                             << u"https://example.com:8443"_s << true;
    QTest::newRow("https origin stored as such") << QVariant(u"https://example.com"_s) << u"https://example.com"_s
                                                 << true;
    QTest::newRow("a stored path") << QVariant(u"https://example.com/login"_s) << u"https://example.com"_s << false;
    QTest::newRow("absent") << QVariant() << u"https://example.com"_s << false;
    QTest::newRow("empty") << QVariant(QString()) << u"https://example.com"_s << false;
}

void TestSecretDerived::matchesSite()
{
    QFETCH(QVariant, website);
    QFETCH(QString, page);
    QFETCH(bool, matches);
    Secret s = secret();
    if (website.isValid())
        s.website = website.toString();
    const std::optional<LoginSite> site = LoginSite::fromOrigin(page);
    QVERIFY(site);
    QCOMPARE(s.matchesSite(*site), matches);
}

void TestSecretDerived::maskedPreview_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("preview");
    const QString b = u"\u2022"_s;
    QTest::newRow("empty") << QString() << b.repeated(6);
    QTest::newRow("6 characters") << u"abcdef"_s << b.repeated(6);
    QTest::newRow("7 characters") << u"abcdefg"_s << b.repeated(7);
    QTest::newRow("10 characters") << u"abcdefghij"_s << b.repeated(10);
    QTest::newRow("11 characters") << u"abcdefghijk"_s << u"abcd"_s + b.repeated(6) + u"hijk"_s;
    QTest::newRow("trimmed first") << u"\n  abcdefghij \t"_s << b.repeated(10);
    QTest::newRow("PEM after white space")
        << u"\n  -----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXktdjE=\n"_s << u"-----BEGIN \u2026(khoá riêng)"_s;
    QTest::newRow("user-perceived characters")
        << u"👨‍👩‍👧e\u0301xyz1234567🇻🇳"_s << u"👨‍👩‍👧e\u0301xy"_s + b.repeated(6) + u"567🇻🇳"_s;
    QTest::newRow("7 emoji") << u"🔑🔑🔑🔑🔑🔑🔑"_s << b.repeated(7);
}

void TestSecretDerived::maskedPreview()
{
    QFETCH(QString, value);
    QFETCH(QString, preview);
    QCOMPARE(::maskedPreview(value), preview);
}

QTEST_GUILESS_MAIN(TestSecretDerived)
#include "tst_secretderived.moc"
