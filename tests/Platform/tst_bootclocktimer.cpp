// The one-shot timer on the boot-time clock: it fires once after its delay, can be stopped
// and started over, and may be restarted from its own timeout.

#include "Platform/Timer/BootClockTimer.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Returns once a witness timer on the same clock, started now with `delay`, has fired, and the
// event loop has then handled everything ready: a timer due no later than the witness that was
// still armed would have fired by then.
bool passedWitness(std::chrono::milliseconds delay)
{
    BootClockTimer witness;
    QSignalSpy fired(&witness, &OneShotTimer::timeout);
    witness.start(delay);
    if (!fired.wait(5000))
        return false;
    QCoreApplication::processEvents();
    return true;
}

} // namespace

class TestBootClockTimer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firesOnceAfterItsDelay()
    {
        BootClockTimer timer;
        QSignalSpy timeouts(&timer, &OneShotTimer::timeout);
        QElapsedTimer elapsed;
        elapsed.start();
        timer.start(50ms);
        QVERIFY(timer.isActive());
        QVERIFY(timeouts.wait(5000));
        QVERIFY(elapsed.elapsed() >= 50);
        QVERIFY(!timer.isActive());
        QVERIFY(passedWitness(100ms));
        QCOMPARE(timeouts.size(), 1);
    }

    void stoppedNeverFires()
    {
        BootClockTimer timer;
        QSignalSpy timeouts(&timer, &OneShotTimer::timeout);
        timer.start(20ms);
        timer.stop();
        QVERIFY(!timer.isActive());
        QVERIFY(passedWitness(100ms));
        QCOMPARE(timeouts.size(), 0);
    }

    // An expiry that was already due but not yet handled when the timer stopped is dropped.
    void stoppedAfterItRanOut()
    {
        BootClockTimer timer;
        QSignalSpy timeouts(&timer, &OneShotTimer::timeout);
        timer.start(1ms);
        // Time passes with the event loop held, as on a busy main thread: not a wait for an event.
        QThread::msleep(20);
        timer.stop();
        QVERIFY(passedWitness(50ms));
        QCOMPARE(timeouts.size(), 0);
    }

    void startingAgainStartsOver()
    {
        BootClockTimer timer;
        QSignalSpy timeouts(&timer, &OneShotTimer::timeout);
        timer.start(30ms);
        // Part of the first delay runs out with the loop turning: what the restart must discard.
        QTest::qWait(10);
        QElapsedTimer elapsed;
        elapsed.start();
        timer.start(200ms);
        QVERIFY(timeouts.wait(5000));
        QVERIFY(elapsed.elapsed() >= 200);
        QCOMPARE(timeouts.size(), 1);
    }

    void restartFromItsOwnTimeout()
    {
        BootClockTimer timer;
        int fired = 0;
        connect(&timer, &OneShotTimer::timeout, &timer, [&] {
            if (++fired < 3)
                timer.start(10ms);
        });
        timer.start(10ms);
        QTRY_COMPARE(fired, 3);
        QVERIFY(!timer.isActive());
    }
};

QTEST_GUILESS_MAIN(TestBootClockTimer)
#include "tst_bootclocktimer.moc"
