// The application in a desktop's tray, on a private X server with a tray host (trayer): the
// icon is embedded and shows the vault's level, a click opens its menu, closing the window
// leaves the application running behind the icon, and quitting from the menu ends it with the
// agent socket removed, as Ctrl+Q in the window does. Without a tray host, closing the window
// ends the application.
// Screenshots land in build/tests/uishots/ for a person to look at.

#include "../SeededVault.h"
#include "../XvfbServer.h"

#include "Model/Exposure.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

XvfbServer *display = nullptr;

QString dataFolder() { return qEnvironmentVariable("XDG_DATA_HOME") + u"/Rovudova"_s; }
QString configFolder() { return qEnvironmentVariable("XDG_CONFIG_HOME") + u"/Rovudova"_s; }
QString agentSocket() { return dataFolder() + u"/cy.sock"_s; }

// xdotool on the test's display; its standard output.
QString xdotool(const QStringList &arguments)
{
    QProcess process;
    process.setProcessEnvironment(display->environment());
    process.start(u"xdotool"_s, arguments);
    process.waitForFinished(10000);
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

QStringList visibleWindows(const QString &name)
{
    const QString found = xdotool({u"search"_s, u"--onlyvisible"_s, u"--name"_s, name});
    return found.isEmpty() ? QStringList() : found.split(u'\n');
}

// Asks a window to close as a window manager's close button does (WM_DELETE_WINDOW).
bool closeWindow(const QString &windowId)
{
    xcb_connection_t *connection = xcb_connect(qPrintable(display->display()), nullptr);
    if (xcb_connection_has_error(connection))
        return false;
    const auto atom = [connection](const char *name) {
        xcb_intern_atom_reply_t *reply
            = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : XCB_ATOM_NONE;
        free(reply);
        return value;
    };
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = windowId.toUInt();
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, event.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
    xcb_flush(connection);
    xcb_disconnect(connection);
    return true;
}

// The seeded vault: one key whose value was seen in an agent's history, the key in the key file.
bool seedExposedVault()
{
    // The disk the application sees is the roomy one tests/isolated.sh gives, however full the
    // test machine's is: no low-disk card, a second window named after the application.
    const QVariantMap settings{
        {u"requireUnlock"_s, false}, {u"quickGuideSeen"_s, true}, {u"app.language"_s, u"vi"_s}, {u"theme"_s, u"light"_s}};
    Secret secret;
    secret.id = QUuid::createUuid();
    secret.name = u"OpenAI production"_s;
    secret.envName = u"OPENAI_API_KEY"_s;
    // A made-up value of the right shape (fake key).
    secret.value = u"sk-proj-FAKEfakeFAKEfakeFAKEfakeFAKEfake0000"_s;
    Exposure exposure;
    exposure.id = QUuid::createUuid();
    exposure.source = u"claude"_s;
    exposure.location = u"~/.claude/projects/demo.jsonl"_s;
    exposure.fingerprint = secret.fingerprint();
    secret.exposures = {exposure};
    return seedVault(configFolder(), dataFolder(), settings, {secret});
}

void removeEverything()
{
    QDir(dataFolder()).removeRecursively();
    QDir(configFolder()).removeRecursively();
}

// Where the tray host shows a pixel of `colour`, in screen coordinates.
std::optional<QPoint> findColour(const QImage &image, const QRect &area, const QColor &colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (qAbs(pixel.red() - colour.red()) < 12 && qAbs(pixel.green() - colour.green()) < 12
                && qAbs(pixel.blue() - colour.blue()) < 12)
                return QPoint(x, y);
        }
    }
    return std::nullopt;
}

int changedPixels(const QImage &before, const QImage &after, const QRect &area)
{
    int changed = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            changed += before.pixel(x, y) != after.pixel(x, y);
    }
    return changed;
}

QImage screenshot(const QString &name)
{
    const QImage image = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    QDir().mkpath(QStringLiteral(UISHOTS_DIR));
    image.save(QStringLiteral(UISHOTS_DIR "/%1.png").arg(name));
    return image;
}

struct App {
    QProcess process;
    bool start()
    {
        // The steps of its exit are logged: one that hangs says where.
        QProcessEnvironment environment = display->environment();
        environment.insert(u"QT_LOGGING_RULES"_s, u"com.zureriziv.rovudova.exit.debug=true"_s);
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QStringLiteral(ROVUDOVA_PATH), {});
        return process.waitForStarted();
    }
    ~App()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
};

const QColor alertRed(255, 77, 79);

} // namespace

class TestTrayHost : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { removeEverything(); }

    void livesInTheTray()
    {
        QProcess trayer;
        trayer.setProcessEnvironment(display->environment());
        trayer.start(u"trayer"_s, {u"--edge"_s, u"top"_s, u"--align"_s, u"right"_s, u"--widthtype"_s, u"pixel"_s,
                                   u"--width"_s, u"120"_s, u"--height"_s, u"32"_s, u"--SetDockType"_s, u"false"_s,
                                   u"--SetPartialStrut"_s, u"false"_s});
        QVERIFY(trayer.waitForStarted());
        const auto stopTrayer = qScopeGuard([&trayer] {
            trayer.terminate();
            trayer.waitForFinished(5000);
        });
        QVERIFY(QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 20000));
        const QRect trayArea(1400 - 120, 0, 120, 32);

        QVERIFY(seedExposedVault());
        App app;
        QVERIFY(app.start());
        QVERIFY(QTest::qWaitFor([] { return QFileInfo::exists(agentSocket()); }, 30000));
        QVERIFY(QTest::qWaitFor([] { return !visibleWindows(u"^Rovudova$"_s).isEmpty(); }, 20000));

        // The icon is embedded in the tray, and the exposed key turns its dot red.
        std::optional<QPoint> dot;
        QVERIFY(QTest::qWaitFor([&] { return (dot = findColour(screenshot(u"tray-alert"_s), trayArea, alertRed)).has_value(); },
                                20000));
        // The dot sits in the lower right of the picture: aim at its middle.
        const QPoint icon = *dot - QPoint(6, 4);

        // Hovering shows the level's label.
        xdotool({u"mousemove"_s, QString::number(icon.x()), QString::number(icon.y())});
        QTest::qWait(1500);
        screenshot(u"tray-tooltip"_s);

        // A click opens the menu under the icon: once the screen there is at rest (a window that
        // just opened may still be drawing), the click changes it by far more than a tooltip or
        // a blinking cursor would.
        const QRect below(900, 32, 500, 400);
        QImage before;
        const auto openMenu = [&] {
            before = screenshot(u"tray-before-click"_s);
            const bool atRest = QTest::qWaitFor([&] {
                const QImage next = screenshot(u"tray-before-click"_s);
                const bool still = changedPixels(before, next, below) < 500;
                before = next;
                return still;
            }, 10000);
            xdotool({u"mousemove"_s, QString::number(icon.x()), QString::number(icon.y()), u"click"_s, u"1"_s});
            return atRest && QTest::qWaitFor([&] { return changedPixels(before, screenshot(u"tray-menu"_s), below) > 5000; }, 10000);
        };
        xdotool({u"mousemove"_s, u"700"_s, u"900"_s});
        QTest::qWait(800);
        QVERIFY(openMenu());
        QTest::qWait(300);
        screenshot(u"tray-menu"_s);
        xdotool({u"key"_s, u"Escape"_s});
        QVERIFY(QTest::qWaitFor([&] { return changedPixels(before, screenshot(u"tray-menu-closed"_s), below) < 500; }, 10000));

        // Closing the window leaves the application running behind its icon.
        const QStringList windows = visibleWindows(u"^Rovudova$"_s);
        QCOMPARE(windows.size(), 1);
        // Asked again while the window is there: a busy window may miss the first request.
        QVERIFY(QTest::qWaitFor([&] {
            if (visibleWindows(u"^Rovudova$"_s).isEmpty())
                return true;
            closeWindow(windows.first());
            QTest::qWait(1000);
            return visibleWindows(u"^Rovudova$"_s).isEmpty();
        }, 30000));
        QTest::qWait(500);
        QCOMPARE(app.process.state(), QProcess::Running);
        QVERIFY(QFileInfo::exists(agentSocket()));

        // "Mở Rovudova", the third entry, opens a new window; the keys go to the menu once it is
        // drawn.
        QVERIFY(openMenu());
        xdotool({u"key"_s, u"--delay"_s, u"80"_s, u"Down"_s, u"Down"_s, u"Down"_s, u"Return"_s});
        QVERIFY(QTest::qWaitFor([] { return !visibleWindows(u"^Rovudova$"_s).isEmpty(); }, 10000));

        // "Thoát Rovudova", the last entry, ends the application and removes the agent socket.
        QVERIFY(openMenu());
        xdotool({u"key"_s, u"--delay"_s, u"80"_s, u"Up"_s, u"Return"_s});
        QVERIFY(app.process.waitForFinished(20000));
        QCOMPARE(app.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.process.exitCode(), 0);
        QVERIFY(!QFileInfo::exists(agentSocket()));
    }

    // Without a tray host, closing the window ends the application; Ctrl+Q in the window ends
    // it with or without one. Either way the agent socket is gone.
    void quittingFromTheWindow_data()
    {
        QTest::addColumn<bool>("ctrlQ");
        QTest::newRow("closing the window") << false;
        QTest::newRow("Ctrl+Q") << true;
    }

    void quittingFromTheWindow()
    {
        QFETCH(bool, ctrlQ);
        QVERIFY(QTest::qWaitFor([] { return !QSystemTrayIcon::isSystemTrayAvailable(); }, 10000));
        QVERIFY(seedExposedVault());
        App app;
        QVERIFY(app.start());
        QVERIFY(QTest::qWaitFor([] { return QFileInfo::exists(agentSocket()); }, 30000));
        QStringList windows;
        QVERIFY(QTest::qWaitFor([&] { return !(windows = visibleWindows(u"^Rovudova$"_s)).isEmpty(); }, 20000));
        // Asked again while the window is there: a window still starting up may miss the first.
        QVERIFY(QTest::qWaitFor([&] {
            if (ctrlQ) {
                xdotool({u"windowfocus"_s, u"--sync"_s, windows.first()});
                xdotool({u"key"_s, u"ctrl+q"_s});
            } else {
                closeWindow(windows.first());
            }
            return app.process.waitForFinished(1000);
        }, 60000));
        QCOMPARE(app.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.process.exitCode(), 0);
        QVERIFY(!QFileInfo::exists(agentSocket()));
    }
};

int main(int argc, char *argv[])
{
    XvfbServer server;
    if (!server.start()) {
        std::fprintf(stderr, "tst_trayhost: no X server: %s\n", qPrintable(server.error()));
        return 1;
    }
    server.useInThisProcess();
    display = &server;
    QApplication app(argc, argv);
    TestTrayHost test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_trayhost.moc"
