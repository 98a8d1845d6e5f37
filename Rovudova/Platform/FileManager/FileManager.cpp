/*
 * Creates the shared D-Bus file manager on the first call.
 */
#include "Platform/FileManager/FileManager.h"

#include "Platform/FileManager/DBusFileManager.h"

FileManager &FileManager::shared()
{
    static DBusFileManager instance(QDBusConnection::sessionBus());
    return instance;
}
