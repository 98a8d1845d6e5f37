/*
 * Holds a single current toast, which show() replaces and a timer clears once its lifetime has
 * passed.
 */
#include "Toaster.h"

#include <QCoreApplication>
#include <QTimer>

Toaster::Toaster(std::chrono::milliseconds lifetime, QObject *parent)
    : QObject(parent)
    , m_lifetime(lifetime)
{
}

Toaster &Toaster::shared()
{
    // Call first when the application object exists: it becomes the parent and deletes the toaster
    // with itself.
    static Toaster *instance = new Toaster(defaultLifetime, QCoreApplication::instance());
    return *instance;
}

void Toaster::show(const QString &text, const QString &icon)
{
    // A fresh id even for the same text, so an earlier toast's timer can't cut this one short.
    const Toast toast{QUuid::createUuid(), text, icon};
    m_current = toast;
    Q_EMIT currentChanged();
    // Timers are never cancelled: an expired timer whose toast was replaced finds another id.
    QTimer::singleShot(m_lifetime, this, [this, id = toast.id] {
        if (m_current.id == id) {
            m_current = {};
            Q_EMIT currentChanged();
        }
    });
}

bool Toast::isDangerIcon(const QString &icon)
{
    return icon.contains(QLatin1String("exclamationmark")) || icon.contains(QLatin1String("xmark"))
        || icon.contains(QLatin1String("slash"));
}
