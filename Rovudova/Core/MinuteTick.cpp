/*
 * Emits ticked() a minute after the last tick, by restarting a one-shot timer in tick().
 */
#include "Core/MinuteTick.h"

#include "Platform/Timer/OneShotTimer.h"

#include <chrono>

using namespace std::chrono_literals;

MinuteTick::MinuteTick(std::unique_ptr<OneShotTimer> timer, QObject *parent)
    : QObject(parent)
    , m_timer(std::move(timer))
{
    connect(m_timer.get(), &OneShotTimer::timeout, this, &MinuteTick::tick);
    m_timer->start(1min);
}

MinuteTick::~MinuteTick() = default;

void MinuteTick::tick()
{
    // Restarted before the signal, so slow slots do not push back the next tick.
    m_timer->start(1min);
    Q_EMIT ticked();
}
