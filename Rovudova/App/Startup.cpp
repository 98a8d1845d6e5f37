#include "Startup.h"

#include "AgentBridge.h"
#include "AppLock.h"
#include "LeakScanner.h"
#include "VaultStore.h"

namespace Startup {

QCoro::Task<> run(AppLock &lock, VaultStore &store, AgentBridge &bridge, LeakScanner &scanner)
{
    static bool started = false;
    if (started)
        co_return;
    started = true;
    if (!lock.isLocked())
        co_await store.load();
    bridge.start();
    scanner.startTimer();
}

} // namespace Startup
