#include "Platform/Timer/BootClockTimer.h"

#include "Support/Logging.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sys/timerfd.h>
#include <unistd.h>

BootClockTimer::BootClockTimer(QObject *parent)
    : OneShotTimer(parent)
    , m_fd(::timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC))
{
    if (m_fd < 0) {
        qCWarning(lcApp) << "no boot-time timer:" << std::strerror(errno);
        return;
    }
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &BootClockTimer::expire);
}

BootClockTimer::~BootClockTimer()
{
    if (m_fd >= 0) {
        // The notifier must let go of the descriptor before it is closed.
        delete m_notifier;
        ::close(m_fd);
    }
}

void BootClockTimer::start(std::chrono::milliseconds delay)
{
    if (m_fd < 0)
        return;
    // A zero it_value would disarm the timer: the shortest delay is one nanosecond.
    const auto nanoseconds = std::max<std::chrono::nanoseconds::rep>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(delay).count(), 1);
    itimerspec when{};
    when.it_value.tv_sec = time_t(nanoseconds / 1'000'000'000);
    when.it_value.tv_nsec = long(nanoseconds % 1'000'000'000);
    if (::timerfd_settime(m_fd, 0, &when, nullptr) != 0) {
        qCWarning(lcApp) << "cannot arm the boot-time timer:" << std::strerror(errno);
        return;
    }
    m_active = true;
}

void BootClockTimer::stop()
{
    m_active = false;
    if (m_fd < 0)
        return;
    const itimerspec disarmed{};
    ::timerfd_settime(m_fd, 0, &disarmed, nullptr);
    // An expiry that came before the disarming stays readable: take it away.
    std::uint64_t expirations = 0;
    [[maybe_unused]] const ssize_t ignored = ::read(m_fd, &expirations, sizeof expirations);
}

void BootClockTimer::expire()
{
    std::uint64_t expirations = 0;
    if (::read(m_fd, &expirations, sizeof expirations) != ssize_t(sizeof expirations) || !m_active)
        return;
    m_active = false;
    Q_EMIT timeout();
}
