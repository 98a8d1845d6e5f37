// Ctrl+Alt+K on a private X server, pressed with xdotool into the UI test host: a quick save
// of the text that xclip put on the clipboard, whatever the lock keys; nothing for other keys,
// with the setting off, or while unregistered; and a start while another client holds the
// combination.

#include "UiHost.h"

#include "Model/Fingerprint.h"
#include "Support/UserDefaults.h"

#include <QJsonObject>
#include <QScopeGuard>
#include <QTest>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace {

// The counter of quick saves that the host reports. A missing router or counter reads as 0, so a
// test waits for a known state of the host before it compares with 0.
int requests(const QJsonObject &state)
{
    return state.value(QLatin1String("router")).toObject().value(QLatin1String("quickSaveRequests")).toInt();
}

// The text itself is not compared, just its short fingerprint, which the tests set against
// shortFingerprint() of what they copied. Without a quick save in the state this is an empty
// string.
QString requestFingerprint(const QJsonObject &state)
{
    return state.value(QLatin1String("router"))
        .toObject()
        .value(QLatin1String("quickSave"))
        .toObject()
        .value(QLatin1String("textFingerprint"))
        .toString();
}

// False also when the state has no hotKey entry, so a wait for true covers a host that is still
// starting.
bool registered(const QJsonObject &state)
{
    return state.value(QLatin1String("hotKey")).toObject().value(QLatin1String("registered")).toBool();
}

} // namespace

// Each test function starts its own host, so request counts begin at 0 again, while the X server
// with its clipboard, lock keys and key grabs is shared by them all. A function therefore has to
// leave lock keys off and Ctrl+Alt+K free for the next one.
class TestHotKey : public QObject {
    Q_OBJECT

private:
    XvfbServer m_x;

    // Runs a tool on the private display and waits up to 10 seconds; false when it fails to start,
    // times out, crashes or exits with a code other than 0. Null input leaves standard input
    // alone. Any other input is written and the channel then closed, because xclip reads until end
    // of file.
    bool run(const QString &program, const QStringList &arguments, const QByteArray &input = {})
    {
        QProcess process;
        process.setProcessEnvironment(m_x.environment());
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(program, arguments);
        if (!input.isNull()) {
            process.write(input);
            process.closeWriteChannel();
        }
        // xclip stays behind to serve the selection: only its first process ends.
        return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    bool copy(const QString &text)
    {
        return run(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard")}, text.toUtf8());
    }

    // Returns when xdotool has ended, which says nothing about whether the host has reacted yet.
    // Callers follow it with waitFor() for an expected request, or with xsync() and a state read
    // when none may come.
    bool press(const QString &keys) { return run(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}); }

private Q_SLOTS:
    // A failure here makes Qt Test skip the test functions, so none of them runs without a
    // display.
    void initTestCase()
    {
        QVERIFY2(m_x.start(), qPrintable(m_x.error()));
        // For the other client that holds the key.
        m_x.useInThisProcess();
    }

    void pressStartsAQuickSave()
    {
        UiHost host(m_x, {});
        QVERIFY(host.waitForReady());
        QVERIFY(host.waitFor([](const QJsonObject &state) { return registered(state); }));
        const QJsonObject hotKey = host.ask(QStringLiteral("state")).value(QLatin1String("hotKey")).toObject();
        QCOMPARE(hotKey.value(QLatin1String("handlerInstalled")).toBool(), true);

        // The window closed, as behind the tray icon: the key opens it again.
        const QString first = QStringLiteral("sk-proj-hotKeyFirst0123456789abcdefghijk");
        QVERIFY(copy(first));
        host.ask(QStringLiteral("close"));
        // The closed window must be seen before the press. Otherwise the wait below could be met
        // by the old window, not by one that the key opened.
        QVERIFY(host.waitFor([](const QJsonObject &state) { return !state.value(QLatin1String("window")).toBool(); }));
        QVERIFY(press(QStringLiteral("ctrl+alt+k")));
        QVERIFY(host.waitFor([](const QJsonObject &state) {
            return requests(state) == 1 && state.value(QLatin1String("window")).toBool();
        }));
        QCOMPARE(requestFingerprint(host.ask(QStringLiteral("state"))), shortFingerprint(first));

        // The lock keys change nothing.
        int expected = 1;
        // X matches a key grab against the exact modifier state, so Ctrl+Alt+K with Num Lock or
        // Caps Lock on is a different combination from the plain one. Each lock is tried alone,
        // then both together.
        const QList<QStringList> locks{{QStringLiteral("Num_Lock")}, {QStringLiteral("Caps_Lock")},
                                       {QStringLiteral("Num_Lock"), QStringLiteral("Caps_Lock")}};
        for (const QStringList &keys : locks) {
            // A different text for each row, such as "token-Num_Lock+Caps_Lock-0123456789abcdef",
            // so the fingerprint shows that this press read the new clipboard and did not repeat
            // the previous row's text.
            const QString text = QStringLiteral("token-%1-0123456789abcdef").arg(keys.join(QLatin1Char('+')));
            QVERIFY(copy(text));
            for (const QString &lock : keys)
                QVERIFY(press(lock));
            // Off again however this row ends: the X server outlives the test function.
            const auto unlock = qScopeGuard([&] {
                // A second press of a lock key turns it off. This runs at the end of each pass
                // too, so the next row starts with both locks off.
                for (const QString &lock : keys)
                    press(lock);
            });
            QVERIFY(press(QStringLiteral("ctrl+alt+k")));
            ++expected;
            QVERIFY2(host.waitFor([expected](const QJsonObject &state) { return requests(state) == expected; }),
                     qPrintable(keys.join(QLatin1Char('+'))));
            QCOMPARE(requestFingerprint(host.ask(QStringLiteral("state"))), shortFingerprint(text));
        }

        // Another key with the same modifiers does nothing; registering again changes nothing:
        // still one request per press, also while the application's own window has the focus.
        QProcess search;
        // run() gives back no output, and the window's number is needed here, so the search has a
        // process of its own.
        search.setProcessEnvironment(m_x.environment());
        search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                 QStringLiteral("--name"), QStringLiteral("^Rovudova$")});
        QVERIFY(search.waitForFinished(10000));
        // xdotool prints one window number a line; the first is taken. No match leaves an empty
        // string, which the next check catches.
        const QString window = QString::fromLatin1(search.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0).trimmed();
        QVERIFY(!window.isEmpty());
        QVERIFY(run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}));
        QVERIFY(press(QStringLiteral("ctrl+alt+j")));
        host.ask(QStringLiteral("hotkey on"));
        QVERIFY(press(QStringLiteral("ctrl+alt+k")));
        // The count so far: 1 from the first press, 4 after the three lock rows, 5 now. The press
        // of J must not have added to it.
        ++expected;
        QVERIFY(host.waitFor([expected](const QJsonObject &state) { return requests(state) == expected; }));
        // waitFor() is content as soon as the count is reached. The second look after xsync()
        // catches a surplus request, as a doubled registration would cause.
        QVERIFY(host.xsync());
        QCOMPARE(requests(host.ask(QStringLiteral("state"))), expected);

        // Off: the key does nothing. On again: one request per press, with the one handler.
        host.ask(QStringLiteral("hotkey off"));
        QVERIFY(!registered(host.ask(QStringLiteral("state"))));
        QVERIFY(press(QStringLiteral("ctrl+alt+k")));
        QVERIFY(host.xsync());
        // Still 5: the press while switched off added nothing. The press after switching on makes
        // it 6.
        QCOMPARE(requests(host.ask(QStringLiteral("state"))), expected);
        host.ask(QStringLiteral("hotkey on"));
        QVERIFY(registered(host.ask(QStringLiteral("state"))));
        QVERIFY(press(QStringLiteral("ctrl+alt+k")));
        ++expected;
        QVERIFY(host.waitFor([expected](const QJsonObject &state) { return requests(state) == expected; }));
        QVERIFY(host.xsync());
        QCOMPARE(requests(host.ask(QStringLiteral("state"))), expected);
        QCOMPARE(host.quit(), 0);
    }

    // The settings' switch: off, the key does nothing and the choice is stored; on again, one
    // request per press.
    void settingsSwitch()
    {
        // Starting on the settings tab puts the switch on screen, so that the click below can find
        // it.
        UiHost host(m_x, {QStringLiteral("allow"), {{QStringLiteral("quickGuideSeen"), true}}, std::nullopt,
                          {QStringLiteral("-tab"), QStringLiteral("settings")}});
        QVERIFY(host.waitForReady());
        QVERIFY(host.waitFor([](const QJsonObject &state) { return registered(state) && state.contains(QLatin1String("settings")); }));
        QVERIFY(copy(QStringLiteral("sk-proj-hotKeySwitch0123456789abcdefghij")));

        QCOMPARE(host.ask(QStringLiteral("click settings.hotKey")).value(QLatin1String("ok")).toBool(), true);
        QVERIFY(host.waitFor([](const QJsonObject &state) { return !registered(state); }));
        {
            // Read from the file on disk, not from the host. The fallback is true, so a choice
            // that was never stored fails the comparison.
            UserDefaults stored(host.root() + QStringLiteral("/config/settings.json"));
            QCOMPARE(stored.boolOrDefault(QStringLiteral("hotKeyOn"), true), false);
        }
        QVERIFY(press(QStringLiteral("ctrl+alt+k")));
        QVERIFY(host.xsync());
        QCOMPARE(requests(host.ask(QStringLiteral("state"))), 0);

        QCOMPARE(host.ask(QStringLiteral("click settings.hotKey")).value(QLatin1String("ok")).toBool(), true);
        QVERIFY(host.waitFor([](const QJsonObject &state) { return registered(state); }));
        // Two presses, counted 1 and then 2, show that the key keeps working after its first use.
        for (int expected = 1; expected <= 2; ++expected) {
            QVERIFY(press(QStringLiteral("ctrl+alt+k")));
            QVERIFY(host.waitFor([expected](const QJsonObject &state) { return requests(state) == expected; }));
        }
        QVERIFY(host.xsync());
        QCOMPARE(requests(host.ask(QStringLiteral("state"))), 2);
        QCOMPARE(host.quit(), 0);
    }

    void settingOffRegistersNothing()
    {
        UiHost host(m_x, {QStringLiteral("allow"), {{QStringLiteral("hotKeyOn"), false}}, std::nullopt, {}});
        QVERIFY(host.waitForReady());
        // There is no registration to wait for here, so the root screen serves as the sign that
        // the start has got far enough.
        QVERIFY(host.waitFor([](const QJsonObject &state) {
            return state.value(QLatin1String("screen")).toString() == QLatin1String("root");
        }));
        QVERIFY(copy(QStringLiteral("sk-proj-hotKeyOff0123456789abcdefghijklmn")));
        QVERIFY(press(QStringLiteral("ctrl+alt+k")));
        QVERIFY(host.xsync());
        const QJsonObject state = host.ask(QStringLiteral("state"));
        QVERIFY(!registered(state));
        // Tells a key that was never set up from one switched off later: with the setting off from
        // the start, not even the handler is installed.
        QCOMPARE(state.value(QLatin1String("hotKey")).toObject().value(QLatin1String("handlerInstalled")).toBool(), false);
        QCOMPARE(requests(state), 0);
        QCOMPARE(host.quit(), 0);
    }

    // Another client holds Ctrl+Alt+K from before the start: the application runs without the
    // key and says why once; once the other lets go, switching it on again takes it.
    void heldByAnotherClient()
    {
        int screenNumber = 0;
        // xcb_connect() reports failure through the connection's error state, so that is checked
        // as well as the pointer.
        xcb_connection_t *other = xcb_connect(qPrintable(m_x.display()), &screenNumber);
        QVERIFY(other && !xcb_connection_has_error(other));
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
        xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(other);
        // Keycodes depend on the server's keyboard mapping, so the code is looked up. The list
        // ends with XCB_NO_SYMBOL and belongs to the caller, hence the free() once the first code
        // is copied.
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, 0x006b);
        QVERIFY(codes && *codes != XCB_NO_SYMBOL);
        const xcb_keycode_t k = codes[0];
        std::free(codes);
        xcb_key_symbols_free(symbols);
        const quint16 modifiers = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
        // The checked request waits for the server's verdict, and null means no error. The grab is
        // thus in force before the host starts, and X refuses the same combination on the same
        // window to a second client.
        QVERIFY(!xcb_request_check(other, xcb_grab_key_checked(other, 1, root, modifiers, k, XCB_GRAB_MODE_ASYNC,
                                                               XCB_GRAB_MODE_ASYNC)));

        UiHost::Options options;
        // Needed for the log() count below.
        options.captureLog = true;
        UiHost host(m_x, options);
        QVERIFY(host.waitForReady());
        QVERIFY(host.waitFor([](const QJsonObject &state) {
            return state.value(QLatin1String("screen")).toString() == QLatin1String("root");
        }));
        QVERIFY(!registered(host.ask(QStringLiteral("state"))));
        QVERIFY(host.isRunning());
        QCOMPARE(host.log().count("another program holds it"), 1);

        // The server drops a client's grabs when its connection closes, which frees the
        // combination for the host's next attempt.
        xcb_disconnect(other);
        host.ask(QStringLiteral("hotkey on"));
        QVERIFY(registered(host.ask(QStringLiteral("state"))));
        QVERIFY(copy(QStringLiteral("sk-proj-hotKeyFreed0123456789abcdefghijk")));
        QVERIFY(press(QStringLiteral("ctrl+alt+k")));
        QVERIFY(host.waitFor([](const QJsonObject &state) { return requests(state) == 1; }));
        QCOMPARE(host.quit(), 0);
    }
};

// No GUI application in this process: the windows belong to the host, and the X server is not
// started until initTestCase().
QTEST_GUILESS_MAIN(TestHotKey)
#include "tst_hotkey.moc"
