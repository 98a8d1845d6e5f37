// The global hot key's registration rules over a fake desktop: the setting, a press acting
// on a later turn of the event loop, off and on again, a combination another program holds.

#include "Platform/HotKey/GlobalHotKey.h"
#include "Support/UserDefaults.h"

#include "../PostedCalls.h"

#include <QTemporaryDir>
#include <QTest>

class TestGlobalHotKey : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hotKeyRegistration_data()
    {
        QTest::addColumn<QVariant>("setting");
        QTest::addColumn<bool>("registered");
        QTest::newRow("missing") << QVariant() << true;
        QTest::newRow("true") << QVariant(true) << true;
        QTest::newRow("false") << QVariant(false) << false;
        QTest::newRow("a text") << QVariant(QStringLiteral("false")) << true;
    }

    void hotKeyRegistration()
    {
        QFETCH(QVariant, setting);
        QFETCH(bool, registered);
        QTemporaryDir dir;
        UserDefaults defaults(dir.filePath(QStringLiteral("settings.json")));
        if (setting.isValid())
            QVERIFY(defaults.setValue(QStringLiteral("hotKeyOn"), setting));
        FakeHotKeyBackend desktop;
        int presses = 0;
        GlobalHotKey hotKey(defaults, desktop, [&presses] { ++presses; });

        hotKey.registerKey();
        hotKey.registerKey();
        QCOMPARE(hotKey.isRegistered(), registered);
        QCOMPARE(desktop.registrations, registered ? 1 : 0);
        QCOMPARE(desktop.handlersInstalled, registered ? 1 : 0);
        QCOMPARE(hotKey.handlerInstalled(), registered);

        // A press acts on a later turn of the event loop, once.
        desktop.press();
        QCOMPARE(presses, 0);
        QTRY_COMPARE(presses, registered ? 1 : 0);
        QVERIFY(postedCallsRan());
        QCOMPARE(presses, registered ? 1 : 0);
    }

    // Off and on again: the key is given back and taken again, with the one handler.
    void offAndOnAgain()
    {
        QTemporaryDir dir;
        UserDefaults defaults(dir.filePath(QStringLiteral("settings.json")));
        FakeHotKeyBackend desktop;
        int presses = 0;
        GlobalHotKey hotKey(defaults, desktop, [&presses] { ++presses; });
        // Unregistering what is not registered gives nothing back.
        hotKey.unregisterKey();
        QCOMPARE(desktop.unregistrations, 0);

        hotKey.registerKey();
        QVERIFY(defaults.setValue(QStringLiteral("hotKeyOn"), false));
        hotKey.unregisterKey();
        QVERIFY(!hotKey.isRegistered());
        QCOMPARE(desktop.unregistrations, 1);
        QVERIFY(hotKey.handlerInstalled());
        desktop.press();
        QVERIFY(postedCallsRan());
        QCOMPARE(presses, 0);

        QVERIFY(defaults.setValue(QStringLiteral("hotKeyOn"), true));
        hotKey.registerKey();
        QVERIFY(hotKey.isRegistered());
        QCOMPARE(desktop.registrations, 2);
        QCOMPARE(desktop.handlersInstalled, 1);
        desktop.press();
        QTRY_COMPARE(presses, 1);
    }

    // A combination held by another program leaves the key unregistered; the next attempt
    // tries again.
    void refusedThenTriedAgain()
    {
        QTemporaryDir dir;
        UserDefaults defaults(dir.filePath(QStringLiteral("settings.json")));
        FakeHotKeyBackend desktop;
        desktop.refuse = true;
        GlobalHotKey hotKey(defaults, desktop, [] {});
        hotKey.registerKey();
        QVERIFY(!hotKey.isRegistered());
        QVERIFY(hotKey.handlerInstalled());
        desktop.refuse = false;
        hotKey.registerKey();
        QVERIFY(hotKey.isRegistered());
        QCOMPARE(desktop.handlersInstalled, 1);
    }
};

QTEST_GUILESS_MAIN(TestGlobalHotKey)
#include "tst_globalhotkey.moc"
