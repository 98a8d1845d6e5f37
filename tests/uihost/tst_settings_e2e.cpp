// The settings tab's right column end to end, on a UI test host whose browser bridge listens on
// its socket in the host's data folder: the browser switch off closes the socket, takes the
// browsers' host manifests away and is stored, on opens it again; a manifest that cannot be
// written is shown in the browser section; "English" redraws the whole screen in English at
// once; "Xem hướng dẫn nhanh" presents the quick guide. Screenshots light and dark, in both
// languages.

#include "UiHost.h"

#include "Support/UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>

namespace {

QJsonObject settingsOf(const QJsonObject &state) { return state.value(QLatin1String("settings")).toObject(); }
QJsonObject browserOf(const QJsonObject &state) { return settingsOf(state).value(QLatin1String("browser")).toObject(); }
QString browserStatus(UiHost &host) { return browserOf(host.ask(QStringLiteral("state"))).value(QLatin1String("status")).toString(); }

QString socketOf(const UiHost &host) { return host.dataHome() + QStringLiteral("/Rovudova/browser.sock"); }

// What the bridge answers a status request from an unpaired extension: its status line, or
// empty when nothing listens.
QByteArray statusAnswer(const QString &socketPath)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(3000))
        return {};
    const QByteArray body = "{}";
    socket.write("POST /status HTTP/1.1\r\nOrigin: chrome-extension://abc\r\nContent-Type: application/json\r\n"
                 "Content-Length: "
                 + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    QByteArray reply;
    while (socket.waitForReadyRead(3000))
        reply += socket.readAll();
    return reply.left(reply.indexOf("\r\n"));
}

// The manifest through which Chromium starts the relay, as the host wrote it under `configHome`.
QJsonObject chromiumManifest(const QString &configHome)
{
    QFile file(configHome + QStringLiteral("/chromium/NativeMessagingHosts/com.zureriziv.rovudova.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

class TestSettingsE2E : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_x.start(), qPrintable(m_x.error())); }

    void rightColumn_data() { addThemeAndLanguageRows(); }

    void rightColumn()
    {
        QFETCH(QString, theme);
        QFETCH(QString, language);
        UiHost::Options options;
        options.settings = {{QStringLiteral("theme"), theme}, {QStringLiteral("app.language"), language},
                            {QStringLiteral("quickGuideSeen"), true}};
        options.arguments = {QStringLiteral("-tab"), QStringLiteral("settings")};
        // Chromium's folder exists, Brave's does not: only Chromium gets a manifest.
        QTemporaryDir configHome;
        QVERIFY(QDir().mkpath(configHome.filePath(QStringLiteral("chromium"))));
        options.hostArguments = {QStringLiteral("--browser-bridge"), configHome.path()};
        UiHost host(m_x, options);
        QVERIFY(host.waitForReady());
        QVERIFY(host.waitFor([](const QJsonObject &state) { return browserOf(state).value(QLatin1String("on")).toBool(); }));
        const QString socket = socketOf(host);
        QVERIFY(QTest::qWaitFor([&] { return statusAnswer(socket).startsWith("HTTP/1.1 401"); }, 10000));
        const QString listening = browserStatus(host);
        QCOMPARE(listening, language == QLatin1String("vi") ? QStringLiteral("Chỉ trình duyệt của bạn trên máy này")
                                                           : QStringLiteral("Only your browsers on this computer"));
        const QJsonObject manifest = chromiumManifest(configHome.path());
        QCOMPARE(manifest.value(QLatin1String("name")).toString(), QStringLiteral("com.zureriziv.rovudova"));
        QVERIFY(manifest.value(QLatin1String("path")).toString().endsWith(QLatin1String("/rovudova-browser-relay")));
        QCOMPARE(manifest.value(QLatin1String("allowed_origins")).toArray().size(), 1);
        QVERIFY(!QFileInfo::exists(configHome.filePath(QStringLiteral("BraveSoftware"))));
        takeShot(host, QStringLiteral("settings-trailing"), theme, language);

        // Off: the socket closes, the browsers can no longer start the relay, and the choice
        // is stored.
        QCOMPARE(host.ask(QStringLiteral("click settings.browserSwitch")).value(QLatin1String("ok")).toBool(), true);
        QVERIFY(host.waitFor([](const QJsonObject &state) { return !browserOf(state).value(QLatin1String("on")).toBool(); }));
        QCOMPARE(statusAnswer(socket), QByteArray());
        QVERIFY(chromiumManifest(configHome.path()).isEmpty());
        {
            UserDefaults stored(host.root() + QStringLiteral("/config/settings.json"));
            QCOMPARE(stored.boolOrDefault(QStringLiteral("browserBridgeOn"), true), false);
        }
        takeShot(host, QStringLiteral("settings-browser-off"), theme, language);
        // On: it answers again.
        QCOMPARE(host.ask(QStringLiteral("click settings.browserSwitch")).value(QLatin1String("ok")).toBool(), true);
        QVERIFY(QTest::qWaitFor([&] { return statusAnswer(socket).startsWith("HTTP/1.1 401"); }, 10000));
        QCOMPARE(browserStatus(host), listening);
        QVERIFY(!chromiumManifest(configHome.path()).isEmpty());

        // "English": every text of the screen at once, the section's texts made in code too. In
        // a short window the choice lies below the fold; the page built in the new language
        // stays scrolled to it.
        QVERIFY(host.ask(QStringLiteral("resize 1040 560")).value(QLatin1String("ok")).toBool());
        const auto bottomOf = [&host] {
            const QJsonObject segment = host.ask(QStringLiteral("locate settings.language.en"));
            return segment.value(QLatin1String("y")).toDouble() + segment.value(QLatin1String("height")).toDouble();
        };
        QVERIFY2(bottomOf() > 560, "the language choice shows without scrolling");
        QCOMPARE(host.ask(QStringLiteral("click settings.language.en")).value(QLatin1String("ok")).toBool(), true);
        QVERIFY(host.waitFor([](const QJsonObject &state) {
            const QJsonObject settings = settingsOf(state);
            return settings.value(QLatin1String("language")).toObject().value(QLatin1String("value")).toString() == QLatin1String("en")
                && settings.value(QLatin1String("hotKeyTitle")).toString() == QLatin1String("Quick save shortcut Ctrl+Alt+K")
                && browserOf(state).value(QLatin1String("status")).toString()
                       == QLatin1String("Only your browsers on this computer")
                && settings.value(QLatin1String("lockTitle")).toString() == QLatin1String("Lock with your computer password");
        }));
        {
            UserDefaults stored(host.root() + QStringLiteral("/config/settings.json"));
            QCOMPARE(stored.stringOrDefault(QStringLiteral("app.language")), QStringLiteral("en"));
        }
        QVERIFY(host.settle());
        QVERIFY2(bottomOf() <= 560, "the page built in English starts at its top");
        takeShot(host, QStringLiteral("settings-english"), theme, language);

        // "Xem hướng dẫn nhanh": the guide is presented.
        QCOMPARE(host.ask(QStringLiteral("click settings.guide")).value(QLatin1String("ok")).toBool(), true);
        QVERIFY(host.waitFor([](const QJsonObject &state) {
            return state.value(QLatin1String("router")).toObject().value(QLatin1String("showGuide")).toBool()
                && state.value(QLatin1String("guide")).isObject();
        }));
        takeShot(host, QStringLiteral("settings-guide"), theme, language);
        QCOMPARE(host.quit(), 0);
    }

    // A browser folder in which no manifest can be made: the section says so, in the user's
    // language, while the socket still listens for the browsers that can reach it.
    void unwritableManifestShown_data() { addThemeAndLanguageRows(); }

    void unwritableManifestShown()
    {
        QFETCH(QString, theme);
        QFETCH(QString, language);
        QTemporaryDir configHome;
        QVERIFY(QDir().mkpath(configHome.filePath(QStringLiteral("chromium"))));
        QFile blocker(configHome.filePath(QStringLiteral("chromium/NativeMessagingHosts")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        UiHost::Options options;
        options.settings = {{QStringLiteral("theme"), theme}, {QStringLiteral("app.language"), language},
                            {QStringLiteral("quickGuideSeen"), true}};
        options.arguments = {QStringLiteral("-tab"), QStringLiteral("settings")};
        options.hostArguments = {QStringLiteral("--browser-bridge"), configHome.path()};
        UiHost host(m_x, options);
        QVERIFY(host.waitForReady());
        const QString expected = language == QLatin1String("vi") ? QStringLiteral("Trình duyệt không gọi được Rovudova: ")
                                                                 : QStringLiteral("Browsers cannot reach Rovudova: ");
        // The switch turns on before the bridge has tried the manifests: wait for the line that
        // reports their failure, not the first state that says "on".
        QVERIFY(host.waitFor([&expected](const QJsonObject &state) {
            const QJsonObject browser = browserOf(state);
            return browser.value(QLatin1String("on")).toBool() && browser.value(QLatin1String("status")).toString().startsWith(expected);
        }));
        QVERIFY(statusAnswer(socketOf(host)).startsWith("HTTP/1.1 401"));
        takeShot(host, QStringLiteral("settings-browser-manifest"), theme, language);
        QCOMPARE(host.quit(), 0);
    }

private:
    XvfbServer m_x;
};

QTEST_MAIN(TestSettingsE2E)
#include "tst_settings_e2e.moc"
