#pragma once

#include <QCoroTask>
#include <QString>

#include <array>
#include <functional>

// The application's start-up, once per object (the program has one) on the main thread, which
// the main window's root view awaits after it loaded the vault: the services start in a fixed
// order, one named step each. Each service fills its own step where the program is put together; a step left
// empty is passed over, so services that do not exist yet simply take no part. Setting a step
// again replaces it. A step never stops the start-up: its failures stay with its service.
//
//   Startup startup;
//   startup.setStep(Startup::Step::agentBridge, [&bridge] { bridge.start(); });
//   startup.setAsyncStep(Startup::Step::notificationCheck, [&] { return check(center); });
//   co_await startup.run();          // later calls return at once
class Startup final {
public:
    // In the order they run.
    enum class Step {
        // Clicks on notifications reach the notification handler.
        notificationHandler,
        // The suggestions' notification category and its button.
        notificationCategories,
        cloudSync,
        agentBridge,
        browserBridge,
        hotKey,
        clipboardWatcher,
        downloadsWatcher,
        leakScanner,
        diskMonitor,
        // Whether a notification server answers; logged and kept for the settings screen.
        notificationCheck,
    };
    static constexpr int stepCount = int(Step::notificationCheck) + 1;

    void setStep(Step step, std::function<void()> action);
    // `action` makes the task that the start-up awaits before the next step. It must not be
    // a lambda coroutine that captures: hand the captures to a coroutine function as parameters.
    void setAsyncStep(Step step, std::function<QCoro::Task<>()> action);

    // The first call does the work; every later one returns at once.
    QCoro::Task<> run();
    bool hasRun() const { return m_started; }

    static QString name(Step step);

private:
    struct Action {
        std::function<void()> now;
        std::function<QCoro::Task<>()> awaited;
    };

    std::array<Action, stepCount> m_steps;
    bool m_started = false;
};
