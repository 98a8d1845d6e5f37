#include "Support/Async.h"

#include <QTest>
#include <QTimer>

using namespace std::chrono_literals;

class Emitter : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void done(int value);
};

// Coroutines take their inputs as parameters: a capturing lambda coroutine would read its
// captures from a lambda object that is gone once the coroutine first suspends.
QCoro::Task<int> waitForDone(Emitter *emitter, std::chrono::milliseconds timeout)
{
    const auto value = co_await Async::signal(emitter, &Emitter::done, timeout);
    co_return value.value_or(-1);
}

// Async::sleep is what is tested here: the pause is the point, not a wait for an event.
QCoro::Task<> sleepThenSet(bool *flag)
{
    co_await Async::sleep(20ms);
    *flag = true;
}

class TestAsync : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void waitingLetsTheEventLoopRun();
    void timeoutGivesNothing();
    void startedTaskRunsToItsEnd();
};

void TestAsync::waitingLetsTheEventLoopRun()
{
    // The answer comes only from the main thread's own event loop, after several turns of it:
    // the task's wait must keep serving other work (no count of ticks against the clock, which
    // a loaded machine breaks).
    Emitter emitter;
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (++ticks == 5)
            Q_EMIT emitter.done(42);
    });
    ticker.start(5ms);

    QCOMPARE(QCoro::waitFor(waitForDone(&emitter, 5s)), 42);
}

void TestAsync::timeoutGivesNothing()
{
    Emitter emitter;
    QCOMPARE(QCoro::waitFor(waitForDone(&emitter, 50ms)), -1);
}

void TestAsync::startedTaskRunsToItsEnd()
{
    bool finished = false;
    Async::start(sleepThenSet(&finished));
    QVERIFY(!finished);
    QTRY_VERIFY_WITH_TIMEOUT(finished, 2000);
}

QTEST_GUILESS_MAIN(TestAsync)
#include "tst_async.moc"
