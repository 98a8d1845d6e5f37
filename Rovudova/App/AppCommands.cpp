#include "AppCommands.h"

#include "AppLock.h"
#include "AppServices.h"
#include "VaultStore.h"

AppCommands::AppCommands(QObject *parent)
    : AppCommands(AppServices::current(), parent)
{
}

AppCommands::AppCommands(AppServices &services, QObject *parent)
    : QObject(parent)
    , m_services(services)
{
}

void AppCommands::lockNow() { lockVault(m_services); }

void AppCommands::lockVault(AppServices &services)
{
    services.lock.lockNow();
    services.store.unload();
}
