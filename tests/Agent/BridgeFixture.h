#pragma once

#include "../SocketExchange.h"
#include "Agent/AgentBridge.h"
#include "Core/Toaster.h"
#include "FakeAuthenticator.h"
#include "Platform/Process/FakeProcessTable.h"
#include "Platform/Process/ProcFsProcessTable.h"
#include "Vault/AppLock.h"
#include "VaultStoreFixture.h"

#include <QCoroTask>
#include <QTest>

#include <future>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// An agent bridge over a vault store in a temporary folder, with a lock that is open, an
// authenticator that answers yes until told otherwise, a clock that stands still and the
// real process table.
struct BridgeFixture : VaultStoreFixture {
    FakeAuthenticator authenticator;
    AppLock lock{*defaults, clock, authenticator};
    Toaster toaster;
    // The system's own, unless the test hands in a fake.
    ProcFsProcessTable systemProcesses;
    const ProcessTable &processes;
    std::unique_ptr<AgentBridge> bridge;

    explicit BridgeFixture(const ProcessTable *processes = nullptr)
        : processes(processes ? *processes : systemProcesses)
    {
        lock.setLocked(false);
        load();
        bridge = std::make_unique<AgentBridge>(
            AgentBridge::Places{socketPath(), QStringLiteral("/opt/rovudova/bin"), dir.filePath(QStringLiteral("cy")),
                                dir.filePath(QStringLiteral("home")), dir.filePath(QStringLiteral("root"))},
            services());
    }

    // The collaborators, for another bridge over the same store.
    AgentBridge::Services services() { return {*defaults, clock, lock, *store, processes, toaster}; }

    QString socketPath() const { return dir.filePath(QStringLiteral("cy.sock")); }

    Secret add(const QString &name, const QString &envName, const QString &value, QList<SecretField> fields = {})
    {
        Secret secret;
        secret.id = QUuid::createUuid();
        secret.name = name;
        secret.envName = envName;
        secret.value = value;
        if (!fields.isEmpty())
            secret.fields = fields;
        return *store->add(secret);
    }

    // The caller of the tests: one process of /usr/bin/claude.
    static AgentCaller claude() { return {QStringLiteral("claude"), QStringLiteral("/usr/bin/claude"), 4242, 1000}; }

    QString command(const QString &line, const AgentCaller &caller = claude())
    {
        return QCoro::waitFor(bridge->handleCommand(line, caller));
    }
};

inline SecretField field(const QString &label, const QString &envName, const QString &value)
{
    return SecretField{QUuid::createUuid(), label, envName, value, true};
}

// Connects, sends `bytes` (optionally in pieces with pauses) and reads until the server
// closes, on a thread of its own while the test's event loop serves the bridge.
inline std::future<Exchange> startExchange(const QString &path, QList<QByteArray> pieces,
                                           std::chrono::milliseconds pause = {}, bool read = true)
{
    return std::async(std::launch::async, [path = QFile::encodeName(path), pieces, pause, read] {
        Exchange result;
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
            ::close(fd);
            return result;
        }
        talk(fd, pieces, pause, false, read, result);
        return result;
    });
}

inline Exchange finish(std::future<Exchange> &future, int timeoutMs = 30000)
{
    if (!QTest::qWaitFor([&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                         timeoutMs))
        return {};
    return future.get();
}

inline Exchange exchange(const QString &path, const QByteArray &bytes)
{
    std::future<Exchange> future = startExchange(path, {bytes});
    return finish(future);
}
