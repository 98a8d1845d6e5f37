#pragma once

#include <QCoroTask>

class AgentBridge;
class AppLock;
class VaultStore;

// The application's start-up, once per process on the main thread: the vault is loaded when
// the lock is open, then the services start in their fixed order. Only the services that
// exist so far take part: the agent bridge.
namespace Startup {

QCoro::Task<> run(AppLock &lock, VaultStore &store, AgentBridge &bridge);

} // namespace Startup
