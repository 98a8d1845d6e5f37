#pragma once

#include <QCoroSignal>
#include <QCoroTask>
#include <QCoroTimer>
#include <QTimer>

#include <chrono>
#include <optional>

// The one way to wait on the main thread without blocking it: a QCoro::Task that co_awaits.
// While a task waits, the event loop runs other work; the task resumes on the thread it
// started on.
//
//   QCoro::Task<> Foo::refresh() {
//       auto reply = co_await Async::signal(job, &Job::finished, 5s);
//       if (!reply) { ...timed out...; co_return; }
//   }
//
// A task started and not awaited runs to its end on its own (fire and forget); use
// Async::start to say so where it happens.
namespace Async {

// Waits for `signal` of `object`; std::nullopt when `timeout` passes first.
template <typename Object, typename Signal>
auto signal(Object *object, Signal &&sig, std::chrono::milliseconds timeout)
{
    return qCoro(object, std::forward<Signal>(sig), timeout);
}

// Lets the event loop run for `duration`, then resumes.
inline QCoro::Task<> sleep(std::chrono::milliseconds duration)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(duration);
    co_await timer;
}

// Starts a task whose result nobody awaits; it keeps running until it finishes.
template <typename T>
void start(QCoro::Task<T> &&task)
{
    // A QCoro task runs eagerly and frees itself when it ends, even when its handle is dropped.
    QCoro::Task<T> dropped = std::move(task);
}

} // namespace Async
