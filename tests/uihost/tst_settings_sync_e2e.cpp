// The settings tab end to end: two UI test hosts of one account (the login's local account)
// on one cloud database. The first holds two keys and the account's key; the second waits for
// it, takes a recovery code made on the first through its "Nhập mã…" sheet, and then holds
// both keys. The first's cloud switch stops and starts its sync and is stored.

#include "UiHost.h"

#include "Model/Secret.h"
#include "Model/VaultFile.h"
#include "Support/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

Secret key(const QString &name, const QString &envName, const QString &value)
{
    Secret secret;
    secret.id = QUuid::createUuid();
    secret.name = name;
    secret.envName = envName;
    secret.value = value; // made up
    return secret;
}

QJsonObject settingsOf(const QJsonObject &state) { return state.value(QLatin1String("settings")).toObject(); }

QString syncCase(const QJsonObject &state)
{
    return state.value(QLatin1String("sync")).toObject().value(QLatin1String("case")).toString();
}

QStringList keyNames(const QJsonObject &cloud)
{
    QStringList names;
    for (const QJsonValue &entry : cloud.value(QLatin1String("keys")).toArray())
        names.append(entry.toObject().value(QLatin1String("name")).toString());
    names.sort();
    return names;
}

} // namespace

class TestSettingsSync : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_x.start(), qPrintable(m_x.error())); }

    void codeFromOneComputerToAnother_data() { addThemeAndLanguageRows(); }

    void codeFromOneComputerToAnother()
    {
        QFETCH(QString, theme);
        QFETCH(QString, language);
        QTemporaryDir cloud;
        const QString store = cloud.filePath(QStringLiteral("cloud.sqlite"));
        const QStringList arguments{QStringLiteral("-tab"), QStringLiteral("settings")};

        VaultFile vault;
        vault.items = {key(QStringLiteral("OpenAI"), QStringLiteral("OPENAI_API_KEY"), QStringLiteral("sk-FAKEfakeFAKEfake0001")),
                       key(QStringLiteral("GitHub"), QStringLiteral("GITHUB_TOKEN"), QStringLiteral("ghp_FAKEfakeFAKEfake0002"))};
        UiHost first(m_x, UiHost::cloudOptions(store, theme, language, vault, arguments));
        QVERIFY(first.waitForReady());
        // The first computer of the account makes its key and sends both keys.
        QVERIFY(first.waitFor([](const QJsonObject &state) {
            return syncCase(state) == QLatin1String("idle")
                && settingsOf(state).value(QLatin1String("account")).toObject().value(QLatin1String("makeCode")).toBool();
        }));
        takeShot(first, QStringLiteral("settings-ready"), theme, language);

        // A code made on the screen shows in its sheet, once.
        QCOMPARE(first.ask(QStringLiteral("click settings.makeCode")).value(QLatin1String("ok")).toBool(), true);
        QVERIFY(first.waitFor([](const QJsonObject &state) { return settingsOf(state).value(QLatin1String("codeShown")).toBool(); }));
        takeShot(first, QStringLiteral("settings-code"), theme, language);
        QCOMPARE(first.ask(QStringLiteral("click settings.codeDone")).value(QLatin1String("ok")).toBool(), true);
        QVERIFY(first.waitFor([](const QJsonObject &state) { return !settingsOf(state).value(QLatin1String("codeShown")).toBool(); }));
        // The code the second computer gets (it replaces the one shown).
        const QString code = first.ask(QStringLiteral("cloud make-code")).value(QLatin1String("code")).toString();
        QCOMPARE(code.size(), 29);

        UiHost second(m_x, UiHost::cloudOptions(store, theme, language, std::nullopt, arguments));
        QVERIFY(second.waitForReady());
        QVERIFY(second.waitFor([](const QJsonObject &state) {
            return syncCase(state) == QLatin1String("waitingForKey")
                && settingsOf(state).value(QLatin1String("account")).toObject().value(QLatin1String("enterCode")).toBool();
        }));
        QVERIFY(keyNames(second.ask(QStringLiteral("cloud"))).isEmpty());
        takeShot(second, QStringLiteral("settings-waiting"), theme, language);

        // "Nhập mã…", the code typed as a person might, "Xác nhận". Keys go to the window with
        // the X focus.
        QVERIFY(!second.focusMainWindow().isEmpty());
        QCOMPARE(second.ask(QStringLiteral("click settings.enterCode")).value(QLatin1String("ok")).toBool(), true);
        QVERIFY(second.waitForFocus(QStringLiteral("settings.codeField")));
        QCOMPARE(second.ask(QStringLiteral("type ") + code.toLower().replace(QLatin1Char('-'), QLatin1Char(' ')))
                     .value(QLatin1String("ok")).toBool(), true);
        takeShot(second, QStringLiteral("settings-entry"), theme, language);
        QCOMPARE(second.ask(QStringLiteral("click settings.codeConfirm")).value(QLatin1String("ok")).toBool(), true);
        QVERIFY(second.waitFor([](const QJsonObject &state) {
            const QJsonObject settings = settingsOf(state);
            return !settings.value(QLatin1String("entry")).toObject().value(QLatin1String("shown")).toBool()
                && settings.value(QLatin1String("account")).toObject().value(QLatin1String("makeCode")).toBool();
        }));
        const QStringList both{QStringLiteral("GitHub"), QStringLiteral("OpenAI")};
        QVERIFY(QTest::qWaitFor([&] { return keyNames(second.ask(QStringLiteral("cloud sync"))) == both; }, 20000));
        QCOMPARE(second.ask(QStringLiteral("cloud")).value(QLatin1String("account")).toObject().value(QLatin1String("keyState")).toString(),
                 QStringLiteral("ready"));

        // The first's switch: off stops sync and is stored; on brings it back.
        QCOMPARE(first.ask(QStringLiteral("click settings.cloudSwitch")).value(QLatin1String("ok")).toBool(), true);
        QVERIFY(first.waitFor([](const QJsonObject &state) { return syncCase(state) == QLatin1String("off"); }));
        QCOMPARE(settingsOf(first.ask(QStringLiteral("state"))).value(QLatin1String("resync")).toObject().value(QLatin1String("enabled")).toBool(),
                 false);
        {
            UserDefaults stored(first.root() + QStringLiteral("/config/settings.json"));
            QCOMPARE(stored.boolOrDefault(QStringLiteral("iCloudSync"), true), false);
        }
        takeShot(first, QStringLiteral("settings-off"), theme, language);
        QCOMPARE(first.ask(QStringLiteral("click settings.cloudSwitch")).value(QLatin1String("ok")).toBool(), true);
        QVERIFY(first.waitFor([](const QJsonObject &state) { return syncCase(state) == QLatin1String("idle"); }));
        {
            UserDefaults stored(first.root() + QStringLiteral("/config/settings.json"));
            QCOMPARE(stored.boolOrDefault(QStringLiteral("iCloudSync"), false), true);
        }
        QCOMPARE(second.quit(), 0);
        QCOMPARE(first.quit(), 0);
    }

private:
    XvfbServer m_x;
};

QTEST_MAIN(TestSettingsSync)
#include "tst_settings_sync_e2e.moc"
