#pragma once

#include "Platform/Timer/OneShotTimer.h"

// A timer whose time passes only when the test says so.
class FakeOneShotTimer final : public OneShotTimer {
    Q_OBJECT
public:
    using OneShotTimer::OneShotTimer;

    void start(std::chrono::milliseconds delay) override
    {
        m_remaining = delay;
        m_active = true;
        ++m_starts;
    }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }

    // Lets `elapsed` pass; fires when the timer runs out within it.
    void advance(std::chrono::milliseconds elapsed)
    {
        if (!m_active)
            return;
        m_remaining -= elapsed;
        if (m_remaining <= std::chrono::milliseconds::zero()) {
            m_active = false;
            Q_EMIT timeout();
        }
    }

    // What is left of the delay while active.
    std::chrono::milliseconds remaining() const { return m_active ? m_remaining : std::chrono::milliseconds::zero(); }
    int starts() const { return m_starts; }

private:
    std::chrono::milliseconds m_remaining{};
    bool m_active = false;
    int m_starts = 0;
};
