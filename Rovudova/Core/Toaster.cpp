/*
 * Holds one toast and clears it when a one-shot timer runs out; show() and the timeout both report
 * through currentChanged.
 */
#include "Core/Toaster.h"

#include "Platform/Timer/BootClockTimer.h"

Toaster::Toaster(std::chrono::milliseconds lifetime, QObject *parent)
    : Toaster(std::make_unique<BootClockTimer>(), lifetime, parent)
{
}

Toaster::Toaster(std::unique_ptr<OneShotTimer> timer, std::chrono::milliseconds lifetime, QObject *parent)
    : QObject(parent)
    , m_lifetime(lifetime)
    , m_timer(std::move(timer))
{
    connect(m_timer.get(), &OneShotTimer::timeout, this, [this] {
        m_current = {};
        Q_EMIT currentChanged();
    });
}

Toaster::~Toaster() = default;

void Toaster::show(const QString &text, const QString &icon)
{
    // The fresh id makes the toast non-null, which isShowing() relies on, and keeps two toasts
    // with equal text and icon from comparing equal.
    m_current = Toast{QUuid::createUuid(), text, icon};
    Q_EMIT currentChanged();
    // A replaced toast's lifetime no longer counts: the timer starts over for the new one.
    m_timer->start(m_lifetime);
}

bool Toast::isDangerIcon(const QString &icon)
{
    // Matches any part of the name, so "xmark.circle" counts too.
    return icon.contains(QLatin1String("exclamationmark")) || icon.contains(QLatin1String("xmark"))
        || icon.contains(QLatin1String("slash"));
}
