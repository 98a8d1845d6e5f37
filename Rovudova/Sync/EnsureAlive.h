#pragma once

#include "Cloud/CloudTypes.h"

#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QString>

#include <coroutine>
#include <utility>

// A coroutine of a QObject may resume after its object was destroyed while it waited (the
// object's owner went away with the call pending). Each one holds a QPointer to its object and
// looks after every await: a gone object ends the call as a cancelled one, and nothing of it
// is touched any more.
namespace SyncCalls {

// The error such a call ends with; `what` names the object ("the team service").
inline ck::CloudError goneError(const QString &what)
{
    return ck::CloudError(ck::ErrorCode::OperationCancelled, what + QStringLiteral(" went away"));
}

template <typename T>
void ensureAlive(const QPointer<T> &self, const QString &what)
{
    if (!self)
        throw goneError(what);
}

// The calls of one object that wait for the one before them to end, in the order they came. A
// waiting call is resumed when that call ends (wake); if the object is destroyed first, it is
// resumed from the event loop once the object is gone, and its ensureAlive ends it as
// cancelled. A signal of the object would never come then, and the call would stay suspended
// for good, its frame and whatever it holds leaked.
class Waiters {
public:
    Waiters() = default;
    Waiters(const Waiters &) = delete;
    Waiters &operator=(const Waiters &) = delete;
    ~Waiters()
    {
        QCoreApplication *app = QCoreApplication::instance();
        for (const std::coroutine_handle<> waiter : std::exchange(m_waiting, {}))
            if (app)
                QMetaObject::invokeMethod(app, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
    }

    // co_await: suspends until wake() or the end of this object. Touches nothing on resuming.
    auto wait()
    {
        struct Awaiter {
            Waiters &waiters;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<> waiter) { waiters.m_waiting.append(waiter); }
            void await_resume() const noexcept {}
        };
        return Awaiter{*this};
    }

    // Resumes the call that waited longest, now.
    void wake()
    {
        if (!m_waiting.isEmpty())
            m_waiting.takeFirst().resume();
    }

private:
    QList<std::coroutine_handle<>> m_waiting;
};

} // namespace SyncCalls
