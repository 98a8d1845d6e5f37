#pragma once

#include <QCoroTask>

class AgentBridge;
class AppLock;
class LeakScanner;
class VaultStore;

// The application's start-up, once per process on the main thread: the vault is loaded when
// the lock is open, then the services start in their fixed order. Only the services that
// exist so far take part: the agent bridge, then the leak scanner's timer (whatever the
// "scanEnabled" setting says: the runs honour it).
namespace Startup {

QCoro::Task<> run(AppLock &lock, VaultStore &store, AgentBridge &bridge, LeakScanner &scanner);

} // namespace Startup
