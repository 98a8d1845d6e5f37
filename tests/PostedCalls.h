#pragma once

#include <QObject>
#include <QTest>
#include <QTimer>

// Returns once every call made to run on a later turn of this thread's event loop before this
// one (a queued call, a zero timer) has run: the point where code that defers its work has
// acted, so a check that it did nothing may be made. Work that waits for something else (a
// reply, a timer with a delay) is not covered. False when the loop never got there.
inline bool postedCallsRan(int timeout = 10000)
{
    QObject context;
    bool ran = false;
    // A queued call first (they run in the order posted), then a zero timer (timers due at
    // once run in the order started).
    QMetaObject::invokeMethod(&context, [&context, &ran] {
        QTimer::singleShot(0, &context, [&ran] { ran = true; });
    }, Qt::QueuedConnection);
    return QTest::qWaitFor([&ran] { return ran; }, timeout);
}
