// The start-up's steps in their fixed order, once per process; the global hot key's
// registration rules over a fake desktop.

#include "App/Startup.h"
#include "Platform/HotKey/GlobalHotKey.h"
#include "Support/Async.h"
#include "Support/UserDefaults.h"

#include "../PostedCalls.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <random>

namespace {

// An awaited step that lets the event loop turn before it is done, as a real one would (the
// pause is the step's own work, not a wait for an event).
QCoro::Task<> slowStep(QStringList *log, QString name)
{
    co_await Async::sleep(std::chrono::milliseconds(5));
    log->append(name);
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void stepsRunInTheirOrderOnce()
    {
        QList<Startup::Step> steps;
        for (int i = 0; i < Startup::stepCount; ++i)
            steps.append(Startup::Step(i));
        QList<Startup::Step> scrambled = steps;
        std::shuffle(scrambled.begin(), scrambled.end(), std::mt19937(22));
        std::reverse(scrambled.begin(), scrambled.end());

        Startup startup;
        QStringList log;
        for (const Startup::Step step : scrambled) {
            const QString name = Startup::name(step);
            if (int(step) % 2)
                startup.setAsyncStep(step, [&log, name] { return slowStep(&log, name); });
            else
                startup.setStep(step, [&log, name] { log.append(name); });
        }
        // Setting a step again replaces it.
        startup.setStep(Startup::Step::hotKey, [&log] { log.append(QStringLiteral("hotKey")); });

        QVERIFY(!startup.hasRun());
        QCoro::waitFor(startup.run());
        QCOMPARE(log, (QStringList{QStringLiteral("notificationHandler"), QStringLiteral("notificationCategories"),
                                   QStringLiteral("cloudSync"), QStringLiteral("agentBridge"), QStringLiteral("browserBridge"),
                                   QStringLiteral("hotKey"), QStringLiteral("clipboardWatcher"),
                                   QStringLiteral("downloadsWatcher"), QStringLiteral("leakScanner"),
                                   QStringLiteral("diskMonitor"), QStringLiteral("notificationCheck")}));
        QVERIFY(startup.hasRun());

        // A second call, as the root view of a window opened again makes: nothing runs.
        log.clear();
        QCoro::waitFor(startup.run());
        QCOMPARE(log, QStringList());
    }

    // Two windows' root views awaiting at once: the second returns at once, the first runs
    // every step.
    void aCallWhileRunningRunsNothing()
    {
        Startup startup;
        QStringList log;
        startup.setAsyncStep(Startup::Step::cloudSync, [&log] { return slowStep(&log, QStringLiteral("cloudSync")); });
        startup.setStep(Startup::Step::diskMonitor, [&log] { log.append(QStringLiteral("diskMonitor")); });
        QCoro::Task<> first = startup.run();
        QCoro::waitFor(startup.run());
        QCOMPARE(log, QStringList());
        QCoro::waitFor(std::move(first));
        QCOMPARE(log, (QStringList{QStringLiteral("cloudSync"), QStringLiteral("diskMonitor")}));
    }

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

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
