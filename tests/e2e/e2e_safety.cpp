// The Safety tab in the application's window, through the UI test host on a private X server:
// the hero and the sections of a vault with every kind of trouble, a row's "Rotate" and a
// press on a row, and pictures wide and narrow, light and dark, in Vietnamese and English,
// which land in build/tests/uishots/ for a person to look at.

#include "../uihost/UiHost.h"

#include "Model/Exposure.h"
#include "Model/Secret.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QTest>

namespace {

constexpr qint64 day = 24 * 3600;

Secret key(const QString &name, const QString &envName, const QString &value)
{
    Secret s;
    s.id = QUuid::createUuid();
    s.name = name;
    s.envName = envName;
    s.kind = SecretKind::apiKey;
    s.value = value;
    return s;
}

void expose(Secret &s, const QString &source)
{
    Exposure exposure;
    exposure.id = QUuid::createUuid();
    exposure.source = source;
    exposure.location = QStringLiteral("~/.history/") + source;
    exposure.fingerprint = s.fingerprint();
    s.exposures.append(exposure);
}

// Newest first in the store: exposed, overdue, expired, expiring, three keys sharing a value.
VaultFile seeded()
{
    // The host runs on the real clock.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<Secret> keys;
    // Made-up values of the right shapes (fake keys).
    Secret openai = key(QStringLiteral("OpenAI production"), QStringLiteral("OPENAI_API_KEY"), QStringLiteral("sk-proj-FAKEfakeFAKEfake0201"));
    expose(openai, QStringLiteral("Shell"));
    expose(openai, QStringLiteral("Codex"));
    Secret aws = key(QStringLiteral("AWS staging"), QStringLiteral("AWS_ACCESS_KEY_ID"), QStringLiteral("AKIAFAKEFAKEFAKE0202"));
    aws.rotateEveryDays = 30;
    aws.rotatedAt = now.addSecs(-45 * day);
    Secret slack = key(QStringLiteral("Slack bot"), QStringLiteral("SLACK_BOT_TOKEN"), QStringLiteral("xoxb-FAKEfakeFAKEfake0203"));
    slack.expiresAt = now.addSecs(-2 * day);
    Secret server = key(QStringLiteral("Server password"), QString(), QStringLiteral("FAKE-server-0204"));
    server.kind = SecretKind::password;
    server.expiresAt = now.addSecs(3 * day + 3600);
    keys = {openai, aws, slack, server};
    for (const QString &name : {QStringLiteral("Resend dev"), QStringLiteral("Resend staging"), QStringLiteral("Resend prod")})
        keys.append(key(name, QStringLiteral("RESEND_API_KEY"), QStringLiteral("re_FAKEfakeFAKEfake0205")));
    // Newest first: the dates that order the store.
    for (int i = 0; i < keys.size(); ++i) {
        keys[i].createdAt = now.addSecs(-60 * day);
        keys[i].updatedAt = now.addSecs(-60 * i);
        if (keys[i].rotateEveryDays)
            continue;
        keys[i].rotatedAt = now.addSecs(-60 * day);
    }
    VaultFile vault;
    vault.items = keys;
    vault.teams = QList<Team>();
    return vault;
}

QJsonObject safetyOf(const QJsonObject &state) { return state.value(QLatin1String("safety")).toObject(); }

QString shotPath(const QString &name)
{
    QDir().mkpath(QStringLiteral(UISHOTS_DIR));
    return QStringLiteral(UISHOTS_DIR "/safety-") + name + QStringLiteral(".png");
}

} // namespace

class TestSafetyE2E : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_x.start(), qPrintable(m_x.error())); }
    void screenshots_data() { addThemeAndLanguageRows(); }
    void screenshots();
    void rotateAndOpen();

private:
    bool shot(UiHost &host, const QString &name)
    {
        // The shot waits for the tip's entrance and the layout's change to end.
        const QString file = shotPath(name);
        QFile::remove(file);
        return host.ask(QStringLiteral("shot ") + file).value(QLatin1String("ok")).toBool() && !QImage(file).isNull();
    }
    static bool onSafety(const QJsonObject &state)
    {
        return state.value(QLatin1String("tab")).toString() == QLatin1String("safety") && !safetyOf(state).isEmpty();
    }

    XvfbServer m_x;
};

void TestSafetyE2E::screenshots()
{
    QFETCH(QString, theme);
    QFETCH(QString, language);
    const VaultFile vault = seeded();
    const QVariantMap settings{{QStringLiteral("theme"), theme}, {QStringLiteral("app.language"), language},
                               {QStringLiteral("quickGuideSeen"), true}};
    UiHost host(m_x, {QStringLiteral("allow"), settings, vault, {QStringLiteral("-tab"), QStringLiteral("safety")}});
    QVERIFY(host.waitForReady());
    QVERIFY(host.waitFor(onSafety));

    const QJsonObject safety = safetyOf(host.ask(QStringLiteral("state")));
    const bool vi = language == QLatin1String("vi");
    const QJsonObject hero = safety.value(QLatin1String("hero")).toObject();
    QCOMPARE(hero.value(QLatin1String("title")).toString(), vi ? QStringLiteral("1 key bị lộ") : QStringLiteral("Exposed keys: 1"));
    QCOMPARE(hero.value(QLatin1String("subtitle")).toString(),
             vi ? QStringLiteral("7 khoá · 3 an toàn") : QStringLiteral("7 keys · 3 safe"));
    QCOMPARE(hero.value(QLatin1String("style")).toString(), QStringLiteral("Danger"));
    QCOMPARE(hero.value(QLatin1String("mood")).toString(), QStringLiteral("Worried"));
    QCOMPARE(jsonStrings(safety.value(QLatin1String("exposed"))), QStringList{QStringLiteral("OpenAI production")});
    QCOMPARE(jsonStrings(safety.value(QLatin1String("rotate"))),
             (QStringList{QStringLiteral("AWS staging"), QStringLiteral("Slack bot"), QStringLiteral("Server password")}));
    QCOMPARE(jsonStrings(safety.value(QLatin1String("duplicates"))),
             QStringList{QStringLiteral("Resend dev · Resend staging · Resend prod")});
    QCOMPARE(safety.value(QLatin1String("allClear")).toBool(), false);
    QCOMPARE(safety.value(QLatin1String("tip")).toObject().value(QLatin1String("hidden")).toBool(), false);

    const QString suffix = theme + QLatin1Char('-') + language;
    QVERIFY(host.ask(QStringLiteral("resize 1100 860")).value(QLatin1String("ok")).toBool());
    QVERIFY(shot(host, QStringLiteral("wide-") + suffix));
    QVERIFY(host.ask(QStringLiteral("resize 700 900")).value(QLatin1String("ok")).toBool());
    QVERIFY(shot(host, QStringLiteral("narrow-") + suffix));
    QCOMPARE(host.quit(), 0);
}

void TestSafetyE2E::rotateAndOpen()
{
    const VaultFile vault = seeded();
    const QString openai = vault.items.at(0).id.toString(QUuid::WithoutBraces);
    const QString aws = vault.items.at(1).id.toString(QUuid::WithoutBraces);
    const QVariantMap settings{{QStringLiteral("app.language"), QStringLiteral("vi")}, {QStringLiteral("quickGuideSeen"), true}};
    UiHost host(m_x, {QStringLiteral("allow"), settings, vault, {QStringLiteral("-tab"), QStringLiteral("safety")}});
    QVERIFY(host.waitForReady());
    QVERIFY(host.waitFor(onSafety));
    QVERIFY(host.ask(QStringLiteral("resize 1100 860")).value(QLatin1String("ok")).toBool());
    QVERIFY(host.settle());

    // "Rotate" on the exposed key's row: its sheet, and the router left alone.
    QCOMPARE(host.ask(QStringLiteral("click safety.row.") + openai + QStringLiteral(".rotate")).value(QLatin1String("ok")).toBool(), true);
    QVERIFY(host.waitFor([](const QJsonObject &state) {
        return safetyOf(state).value(QLatin1String("rotating")).toString() == QLatin1String("OpenAI production");
    }));
    QJsonObject state = host.ask(QStringLiteral("state"));
    QCOMPARE(state.value(QLatin1String("tab")).toString(), QStringLiteral("safety"));
    QVERIFY(state.value(QLatin1String("router")).toObject().value(QLatin1String("selectedSecret")).isNull());
    QVERIFY(shot(host, QStringLiteral("rotate-sheet")));
    // Escape closes the sheet, and with it the screen's state.
    const QByteArray window = host.focusMainWindow();
    QVERIFY(!window.isEmpty());
    QVERIFY(host.xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("Escape")}));
    QVERIFY(host.waitFor([](const QJsonObject &state) { return safetyOf(state).value(QLatin1String("rotating")).toString().isEmpty(); }));
    QVERIFY(host.settle());

    // A press on the overdue key's row: the vault tab with that key selected.
    QCOMPARE(host.ask(QStringLiteral("click safety.row.") + aws).value(QLatin1String("ok")).toBool(), true);
    QVERIFY(host.waitFor([&](const QJsonObject &state) {
        return state.value(QLatin1String("tab")).toString() == QLatin1String("vault")
               && state.value(QLatin1String("router")).toObject().value(QLatin1String("selectedSecret")).toString() == aws;
    }));
    QVERIFY(shot(host, QStringLiteral("opened-in-vault")));
    QCOMPARE(host.quit(), 0);
}

QTEST_GUILESS_MAIN(TestSafetyE2E)

#include "e2e_safety.moc"
