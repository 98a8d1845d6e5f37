#include "FileManager.h"

#include "DBusFileManager.h"

FileManager &FileManager::shared()
{
    static DBusFileManager instance(QDBusConnection::sessionBus());
    return instance;
}
