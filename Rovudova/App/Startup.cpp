#include "Startup.h"

#include "AgentBridge.h"
#include "AppLock.h"
#include "VaultStore.h"

namespace Startup {

QCoro::Task<> run(AppLock &lock, VaultStore &store, AgentBridge &bridge)
{
    static bool started = false;
    if (started)
        co_return;
    started = true;
    if (!lock.isLocked())
        co_await store.load();
    bridge.start();
}

} // namespace Startup
