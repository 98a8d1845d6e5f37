#pragma once

#include <QObject>

#include <chrono>

// A single-shot timer on a clock that keeps counting while the computer is suspended: a delay
// of 12 s that spans a suspend of an hour has passed when the computer wakes. Qt's own timers
// count only the time the computer is awake.
//
// Main thread only. timeout() is emitted from the event loop, never from inside start() or
// stop(), so a receiver may restart or stop the timer, or destroy its owner's state, freely.
class OneShotTimer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Arms the timer to fire once `delay` from now; an armed timer starts over.
    virtual void start(std::chrono::milliseconds delay) = 0;
    // Disarms it: a timeout that has not been emitted yet never is.
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

Q_SIGNALS:
    void timeout();
};
