// The settings tab's right column end to end, on a UI test host whose browser bridge listens on
// 127.0.0.1:47811 (the test holds that port's lock): the browser switch off closes the port and
// is stored, on opens it again; "English" redraws the whole screen in English at once; "Xem
// hướng dẫn nhanh" presents the quick guide. Screenshots light and dark, in both languages.

#include "UiHost.h"

#include "UserDefaults.h"

#include <QJsonObject>
#include <QTcpSocket>
#include <QTest>

namespace {

constexpr quint16 kPort = 47811;

QJsonObject settingsOf(const QJsonObject &state) { return state.value(QLatin1String("settings")).toObject(); }
QJsonObject browserOf(const QJsonObject &state) { return settingsOf(state).value(QLatin1String("browser")).toObject(); }

// What the bridge answers a status request from an unpaired extension: its status line, or
// empty when nothing listens.
QByteArray statusAnswer()
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, kPort);
    if (!socket.waitForConnected(3000))
        return {};
    const QByteArray body = "{}";
    socket.write("POST /status HTTP/1.1\r\nHost: 127.0.0.1:47811\r\nOrigin: chrome-extension://abc\r\n"
                 "Content-Type: application/json\r\nContent-Length: "
                 + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    QByteArray reply;
    while (socket.waitForReadyRead(3000))
        reply += socket.readAll();
    return reply.left(reply.indexOf("\r\n"));
}

// Whether a connection to the port is refused.
bool refused()
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, kPort);
    socket.waitForConnected(3000);
    return socket.error() == QAbstractSocket::ConnectionRefusedError;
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
        options.hostArguments = {QStringLiteral("--browser-bridge"), QString::number(kPort)};
        UiHost host(m_x, options);
        QVERIFY(host.waitForReady());
        QVERIFY(host.waitFor([](const QJsonObject &state) { return browserOf(state).value(QLatin1String("on")).toBool(); }));
        QVERIFY(QTest::qWaitFor([] { return statusAnswer().startsWith("HTTP/1.1 401"); }, 10000));
        const QString listening = browserOf(host.ask(QStringLiteral("state"))).value(QLatin1String("status")).toString();
        QCOMPARE(listening, language == QLatin1String("vi") ? QStringLiteral("Chỉ nghe trên máy này (127.0.0.1)")
                                                           : QStringLiteral("Listening on this computer only (127.0.0.1)"));
        QTest::qWait(300);
        takeShot(host, QStringLiteral("settings-trailing"), theme, language);

        // Off: the port closes and the choice is stored.
        QCOMPARE(host.ask(QStringLiteral("click settings.browserSwitch")).value(QLatin1String("ok")).toBool(), true);
        QVERIFY(host.waitFor([](const QJsonObject &state) { return !browserOf(state).value(QLatin1String("on")).toBool(); }));
        QVERIFY(refused());
        {
            UserDefaults stored(host.root() + QStringLiteral("/config/settings.json"));
            QCOMPARE(stored.boolOrDefault(QStringLiteral("browserBridgeOn"), true), false);
        }
        QTest::qWait(300);
        takeShot(host, QStringLiteral("settings-browser-off"), theme, language);
        // On: it answers again.
        QCOMPARE(host.ask(QStringLiteral("click settings.browserSwitch")).value(QLatin1String("ok")).toBool(), true);
        QVERIFY(QTest::qWaitFor([] { return statusAnswer().startsWith("HTTP/1.1 401"); }, 10000));
        QCOMPARE(browserOf(host.ask(QStringLiteral("state"))).value(QLatin1String("status")).toString(), listening);

        // "English": every text of the screen at once, the section's texts made in code too.
        QCOMPARE(host.ask(QStringLiteral("click settings.language.en")).value(QLatin1String("ok")).toBool(), true);
        QVERIFY(host.waitFor([](const QJsonObject &state) {
            const QJsonObject settings = settingsOf(state);
            return settings.value(QLatin1String("language")).toObject().value(QLatin1String("value")).toString() == QLatin1String("en")
                && settings.value(QLatin1String("hotKeyTitle")).toString() == QLatin1String("Quick save shortcut Ctrl+Alt+K")
                && browserOf(state).value(QLatin1String("status")).toString()
                       == QLatin1String("Listening on this computer only (127.0.0.1)")
                && settings.value(QLatin1String("lockTitle")).toString() == QLatin1String("Lock with computer password");
        }));
        {
            UserDefaults stored(host.root() + QStringLiteral("/config/settings.json"));
            QCOMPARE(stored.stringOrDefault(QStringLiteral("app.language")), QStringLiteral("en"));
        }
        QTest::qWait(300);
        takeShot(host, QStringLiteral("settings-english"), theme, language);

        // "Xem hướng dẫn nhanh": the guide is presented.
        QCOMPARE(host.ask(QStringLiteral("click settings.guide")).value(QLatin1String("ok")).toBool(), true);
        QVERIFY(host.waitFor([](const QJsonObject &state) {
            return state.value(QLatin1String("router")).toObject().value(QLatin1String("showGuide")).toBool()
                && state.value(QLatin1String("guide")).isObject();
        }));
        QTest::qWait(600);
        takeShot(host, QStringLiteral("settings-guide"), theme, language);
        QCOMPARE(host.quit(), 0);
    }

private:
    XvfbServer m_x;
};

QTEST_MAIN(TestSettingsE2E)
#include "tst_settings_e2e.moc"
