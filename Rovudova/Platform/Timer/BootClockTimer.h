#pragma once

#include "Platform/Timer/OneShotTimer.h"

class QSocketNotifier;

// OneShotTimer on Linux: a timerfd on CLOCK_BOOTTIME, watched by the event loop.
class BootClockTimer final : public OneShotTimer {
    Q_OBJECT
public:
    explicit BootClockTimer(QObject *parent = nullptr);
    ~BootClockTimer() override;

    void start(std::chrono::milliseconds delay) override;
    void stop() override;
    bool isActive() const override { return m_active; }

private:
    void expire();

    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    bool m_active = false;
};
