/*
 * Holds the process-wide notification centre, created on the session bus at first use unless
 * setShared() supplied one before.
 */
#include "Platform/Notifications/DBusNotificationCenter.h"

namespace {
NotificationCenter *sharedCenter = nullptr;
}

NotificationCenter &NotificationCenter::shared()
{
    if (!sharedCenter)
        sharedCenter = new DBusNotificationCenter(QDBusConnection::sessionBus());
    return *sharedCenter;
}

void NotificationCenter::setShared(NotificationCenter *center)
{
    sharedCenter = center;
}
