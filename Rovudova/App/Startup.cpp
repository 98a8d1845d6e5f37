/*
 * Keeps one slot per step, indexed by the step's enum value, and works through the slots in that
 * order. Filling a slot as a plain call empties its awaited side, and the other way round.
 */
#include "App/Startup.h"

void Startup::setStep(Step step, std::function<void()> action)
{
    m_steps[size_t(step)] = Action{std::move(action), {}};
}

void Startup::setAsyncStep(Step step, std::function<QCoro::Task<>()> action)
{
    m_steps[size_t(step)] = Action{{}, std::move(action)};
}

QCoro::Task<> Startup::run()
{
    if (m_started)
        co_return;
    // Set before the first step runs, so a call that comes while a step is still awaited returns
    // at once.
    m_started = true;
    // Slots are read one by one: a step set during the run takes part only if its turn is still to
    // come.
    for (size_t i = 0; i < m_steps.size(); ++i) {
        // A copy: a step may set steps again while the start-up waits on it.
        const Action action = m_steps[i];
        if (action.now)
            action.now();
        else if (action.awaited)
            co_await action.awaited();
    }
}

QString Startup::name(Step step)
{
    switch (step) {
    case Step::notificationHandler: return QStringLiteral("notificationHandler");
    case Step::notificationCategories: return QStringLiteral("notificationCategories");
    case Step::cloudSync: return QStringLiteral("cloudSync");
    case Step::agentBridge: return QStringLiteral("agentBridge");
    case Step::browserBridge: return QStringLiteral("browserBridge");
    case Step::hotKey: return QStringLiteral("hotKey");
    case Step::clipboardWatcher: return QStringLiteral("clipboardWatcher");
    case Step::downloadsWatcher: return QStringLiteral("downloadsWatcher");
    case Step::leakScanner: return QStringLiteral("leakScanner");
    case Step::diskMonitor: return QStringLiteral("diskMonitor");
    case Step::notificationCheck: return QStringLiteral("notificationCheck");
    }
    return {};
}
