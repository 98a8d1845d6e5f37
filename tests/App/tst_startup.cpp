// The start-up's steps in their fixed order, once per process.

#include "App/Startup.h"
#include "Support/Async.h"

#include <QCoroTask>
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
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
