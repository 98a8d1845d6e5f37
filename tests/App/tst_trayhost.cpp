// The application in a desktop's tray, on a private X server with a tray host (trayer): the
// icon is embedded and shows the vault's level, hovering shows its label, a click opens its
// menu, closing the window leaves the application running behind the icon, and quitting from
// the menu ends it with the agent socket removed, as Ctrl+Q in the window does. Without a tray
// host, closing the window ends the application.
// The test waits for what the application says on its log as its label, menu and window come
// and go, and for its exit's steps. Screenshots land in build/tests/uishots/ for a person to
// look at.

#include "../SeededVault.h"
#include "../XvfbServer.h"

#include "Model/Exposure.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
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

// Asks a window to close as a window manager's close button does (WM_DELETE_WINDOW); true once
// the X server sent the request on.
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
    // Checked, so that the server has carried it out before the connection closes: a request
    // flushed just before a disconnect is dropped when the server sees the hang-up with it.
    xcb_generic_error_t *error = xcb_request_check(
        connection, xcb_send_event_checked(connection, 0, event.window, XCB_EVENT_MASK_NO_EVENT,
                                           reinterpret_cast<const char *>(&event)));
    free(error);
    xcb_disconnect(connection);
    return !error;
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

// The application, with the lines of its log as they come (passed on to the test's output).
class App {
public:
    bool start()
    {
        // Its menu, label and window say when they come and go, and its exit logs each step: one
        // that hangs says where.
        QProcessEnvironment environment = display->environment();
        environment.insert(u"QT_LOGGING_RULES"_s,
                           u"com.zureriziv.rovudova.shell.debug=true;com.zureriziv.rovudova.exit.debug=true"_s);
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        QObject::connect(&m_process, &QProcess::readyReadStandardError, &m_process, [this] { read(); });
        m_process.start(QStringLiteral(ROVUDOVA_PATH), {});
        return m_process.waitForStarted();
    }

    ~App()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    QProcess &process() { return m_process; }

    // Waits for the next line holding `text`, after the one last waited for; the line, or
    // nothing once `timeout` ms passed or the application ended without it (why() says so).
    std::optional<QString> next(const QString &text, int timeout = 20000)
    {
        m_awaited = text;
        std::optional<QString> found;
        if (!QTest::qWaitFor([&] {
            const bool ended = m_process.state() == QProcess::NotRunning;
            read();
            for (; m_next < m_lines.size(); ++m_next) {
                if (m_lines.at(m_next).contains(text)) {
                    found = m_lines.at(m_next++);
                    return true;
                }
            }
            return ended;
        }, timeout))
            return std::nullopt;
        return found;
    }

    // What the last wait was for and what the application said last.
    QString why() const
    {
        return u"waited for a line with \"%1\"; %2; its last lines:\n%3"_s.arg(
            m_awaited, m_process.state() == QProcess::NotRunning ? u"the application ended"_s : u"it runs"_s,
            m_lines.mid(qMax(0, int(m_lines.size()) - 12)).join(u'\n'));
    }

private:
    void read()
    {
        const QByteArray bytes = m_process.readAllStandardError();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        m_partial += bytes;
        qsizetype end;
        while ((end = m_partial.indexOf('\n')) >= 0) {
            m_lines.append(QString::fromUtf8(m_partial.left(end)));
            m_partial.remove(0, end + 1);
        }
    }

    QProcess m_process;
    QByteArray m_partial;
    QStringList m_lines;
    qsizetype m_next = 0;
    QString m_awaited;
};

// "X,Y WxH" as the application logs a place on the screen.
QRect placeIn(const QString &line)
{
    const QRegularExpressionMatch match = QRegularExpression(u"(\\d+),(\\d+) (\\d+)x(\\d+)"_s).match(line);
    if (!match.hasMatch())
        return {};
    return QRect(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(),
                 match.captured(4).toInt());
}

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
        QVERIFY2(app.next(u"the window shows its first frame"_s, 60000), qPrintable(app.why()));
        QVERIFY(QTest::qWaitFor([] { return QFileInfo::exists(agentSocket()); }, 30000));

        // The icon is embedded in the tray, and the exposed key turns its dot red.
        std::optional<QPoint> dot;
        QVERIFY(QTest::qWaitFor([&] { return (dot = findColour(screenshot(u"tray-alert"_s), trayArea, alertRed)).has_value(); },
                                20000));
        // The dot sits in the lower right of the picture: aim at its middle.
        const QPoint icon = *dot - QPoint(6, 4);

        // A picture once the application says what it drew is there: the area holds it when
        // most of it changed from `before`.
        const auto pictureOf = [](const QString &name, const QImage &before, const QRect &area) {
            return QTest::qWaitFor([&] { return changedPixels(before, screenshot(name), area) > area.width() * area.height() / 2; },
                                   10000);
        };

        // Hovering shows the level's label by the icon; the pointer leaving takes it away.
        const QImage beforeHover = screenshot(u"tray-before-hover"_s);
        xdotool({u"mousemove"_s, QString::number(icon.x()), QString::number(icon.y())});
        const std::optional<QString> label = app.next(u"the tooltip opens"_s);
        QVERIFY2(label, qPrintable(app.why()));
        QVERIFY2(label->endsWith(u"saying \"Rovudova: có key bị lộ\""_s), qPrintable(*label));
        QVERIFY(pictureOf(u"tray-tooltip"_s, beforeHover, placeIn(*label)));
        xdotool({u"mousemove"_s, u"700"_s, u"900"_s});
        QVERIFY2(app.next(u"the tooltip closes"_s), qPrintable(app.why()));

        // A click opens the menu under the icon; the keys typed from then on go to it.
        const QImage beforeMenu = screenshot(u"tray-before-click"_s);
        // The click once the screen under the tray is at rest: a window that just opened may
        // still be drawing, and a click then was seen to open nothing (not understood yet).
        const QRect below(900, 32, 500, 400);
        const auto openMenu = [&] {
            QImage last = screenshot(u"tray-before-click"_s);
            const bool atRest = QTest::qWaitFor([&] {
                const QImage next = screenshot(u"tray-before-click"_s);
                const bool still = changedPixels(last, next, below) < 500;
                last = next;
                return still;
            }, 10000);
            if (!atRest)
                qWarning() << "the screen under the tray does not come to rest";
            xdotool({u"mousemove"_s, QString::number(icon.x()), QString::number(icon.y()), u"click"_s, u"1"_s});
            std::optional<QString> line = app.next(u"the menu opens"_s);
            if (!line)
                qWarning().noquote() << "no menu; the pointer:" << xdotool({u"getmouselocation"_s})
                                     << "; the windows shown:" << xdotool({u"search"_s, u"--onlyvisible"_s, u"--name"_s, u".*"_s}).replace(u'\n', u' ');
            return line;
        };
        const std::optional<QString> menu = openMenu();
        QVERIFY2(menu, qPrintable(app.why()));
        QVERIFY(placeIn(*menu).intersects(QRect(icon.x() - 400, 0, 800, 400)));
        QVERIFY(pictureOf(u"tray-menu"_s, beforeMenu, placeIn(*menu)));
        xdotool({u"key"_s, u"Escape"_s});
        QVERIFY2(app.next(u"the menu closes"_s), qPrintable(app.why()));

        // Closing the window leaves the application running behind its icon.
        const QStringList windows = visibleWindows(u"^Rovudova$"_s);
        QCOMPARE(windows.size(), 1);
        QVERIFY(closeWindow(windows.first()));
        QVERIFY2(app.next(u"the main window closes"_s), qPrintable(app.why()));
        QVERIFY2(app.next(u"the application stays behind its tray icon"_s), qPrintable(app.why()));
        QCOMPARE(app.process().state(), QProcess::Running);
        QVERIFY(QFileInfo::exists(agentSocket()));
        QVERIFY(QTest::qWaitFor([] { return visibleWindows(u"^Rovudova$"_s).isEmpty(); }, 10000));

        // "Mở Rovudova", the third entry, opens a new window.
        QVERIFY2(openMenu(), qPrintable(app.why()));
        xdotool({u"key"_s, u"Down"_s, u"Down"_s, u"Down"_s, u"Return"_s});
        QVERIFY2(app.next(u"the menu closes"_s), qPrintable(app.why()));
        QVERIFY2(app.next(u"the window shows its first frame"_s), qPrintable(app.why()));
        QCOMPARE(visibleWindows(u"^Rovudova$"_s).size(), 1);

        // "Thoát Rovudova", the last entry, ends the application and removes the agent socket.
        QVERIFY2(openMenu(), qPrintable(app.why()));
        xdotool({u"key"_s, u"Up"_s, u"Return"_s});
        QVERIFY2(app.next(u"ending the instance lock, then the program"_s), qPrintable(app.why()));
        QVERIFY(app.process().waitForFinished(20000));
        QCOMPARE(app.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.process().exitCode(), 0);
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
        QVERIFY2(app.next(u"the window shows its first frame"_s, 60000), qPrintable(app.why()));
        QVERIFY(QTest::qWaitFor([] { return QFileInfo::exists(agentSocket()); }, 30000));
        const QStringList windows = visibleWindows(u"^Rovudova$"_s);
        QCOMPARE(windows.size(), 1);
        if (ctrlQ) {
            xdotool({u"windowfocus"_s, u"--sync"_s, windows.first()});
            xdotool({u"key"_s, u"ctrl+q"_s});
        } else {
            QVERIFY(closeWindow(windows.first()));
            QVERIFY2(app.next(u"no tray: the application ends"_s), qPrintable(app.why()));
        }
        QVERIFY2(app.next(u"ending the instance lock, then the program"_s), qPrintable(app.why()));
        QVERIFY(app.process().waitForFinished(20000));
        QCOMPARE(app.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.process().exitCode(), 0);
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
