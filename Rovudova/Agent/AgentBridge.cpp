#include "Agent/AgentBridge.h"

#include "Agent/AgentConnection.h"
#include "Core/Toaster.h"
#include "Platform/Process/PeerCredentials.h"
#include "Platform/Process/UserSocket.h"
#include "Support/Clock.h"
#include "Support/Logging.h"
#include "Support/UserDefaults.h"
#include "Vault/AppLock.h"
#include "Vault/VaultStore.h"

#include <QThread>

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <utility>

namespace {

// The body of the accept thread. It knows the listening descriptor and the process table, and
// hands each connection of our own user to `deliver`; it touches nothing else. A connection
// of another user (or whose credentials cannot be read) is closed without a byte written.
// Returns 0 when stop() ended it, else the error that made it give up.
template <typename Deliver>
int acceptLoop(int listenFD, const ProcessTable &processes, Deliver deliver)
{
    const uid_t ownUser = ::getuid();
    bool starved = false;
    for (;;) {
        const int fd = ::accept4(listenFD, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            const int error = errno;
            // A client that gave up while waiting in the queue is no reason to stop.
            if (error == EINTR || error == ECONNABORTED)
                continue;
            // Out of descriptors or memory for a moment: the pending client stays queued and
            // is taken once something was freed.
            if (error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM) {
                // Once per shortage, not at every try.
                if (!std::exchange(starved, true))
                    qCInfo(lcAgent) << "accept waits: out of descriptors or memory" << error;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                continue;
            }
            // stop() shuts the socket down, which ends accept with EINVAL.
            return error == EINVAL ? 0 : error;
        }
        starved = false;
        const std::optional<PeerCredentials> peer = peerCredentials(fd);
        if (!peer || peer->uid != ownUser) {
            qCWarning(lcAgent) << "connection of another user refused";
            ::close(fd);
            continue;
        }
        deliver(fd, AgentCaller::identify(peer->pid, processes));
    }
}

// Closes a descriptor whose delivery never ran (the bridge went away first).
struct DescriptorInFlight {
    explicit DescriptorInFlight(int fd) : fd(fd) {}
    ~DescriptorInFlight()
    {
        if (fd >= 0)
            ::close(fd);
    }
    int take() { return std::exchange(fd, -1); }
    int fd;
};

} // namespace

AgentBridge::AgentBridge(Places places, Services services, QObject *parent)
    : QObject(parent)
    , m_places(std::move(places))
    , m_services(services)
{
}

AgentBridge::~AgentBridge()
{
    stop();
}

void AgentBridge::start()
{
    if (!m_services.defaults.boolOrDefault(QLatin1String(bridgeOnKey), true) || m_isRunning)
        return;
    const Result<int> listening = UserSocket::listen(m_places.socketPath, 8, false);
    if (!listening) {
        setLastError(listening.errorMessage());
        return;
    }
    const int fd = *listening;
    m_listenFD = fd;
    const quint64 run = ++m_run;
    setRunning(true);
    setLastError(std::nullopt);

    const ProcessTable &processes = m_services.processes;
    // The bridge outlives the thread (stop() waits for it), so delivering to it is safe.
    m_thread.reset(QThread::create([this, fd, run, &processes] {
        const int error = acceptLoop(fd, processes, [this](int client, AgentCaller caller) {
            auto descriptor = std::make_shared<DescriptorInFlight>(client);
            QMetaObject::invokeMethod(
                this, [this, descriptor, caller = std::move(caller)] { serve(descriptor->take(), caller); },
                Qt::QueuedConnection);
        });
        // The bridge must not go on saying it runs when nothing accepts any more.
        if (error != 0)
            QMetaObject::invokeMethod(this, [this, error, run] { acceptFailed(error, run); }, Qt::QueuedConnection);
    }));
    m_thread->setObjectName(QStringLiteral("cy-bridge"));
    m_thread->start();
}

void AgentBridge::stop()
{
    if (!m_isRunning)
        return;
    // Closing a listening socket does not wake a blocked accept on Linux; shutting it down
    // does. The accept thread then leaves its loop, and only after that is the descriptor
    // closed, so its number cannot be reused under the thread's feet.
    ::shutdown(m_listenFD, SHUT_RDWR);
    if (m_thread) {
        m_thread->wait();
        m_thread.reset();
    }
    UserSocket::close(std::exchange(m_listenFD, -1), m_places.socketPath);
    setRunning(false);
}

void AgentBridge::acceptFailed(int error, quint64 run)
{
    // The notice may arrive after the bridge was stopped and started again: it is about a
    // socket that is gone.
    if (run != m_run || !m_isRunning)
        return;
    qCWarning(lcAgent) << "accept failed; the bridge stopped:" << error;
    stop();
    setLastError(QStringLiteral("accept() lỗi %1").arg(error));
}

void AgentBridge::serve(int fd, const Caller &caller)
{
    if (fd >= 0)
        new AgentConnection(fd, caller, *this);
}

void AgentBridge::openMCPSession(int fd, const Caller &caller)
{
    if (m_mcpSessionHandler) {
        m_mcpSessionHandler(fd, caller);
        return;
    }
    qCInfo(lcAgent) << "MCP session asked for by" << caller.name << "- no MCP server runs";
    ::close(fd);
}

void AgentBridge::setRunning(bool running)
{
    if (m_isRunning == running)
        return;
    m_isRunning = running;
    Q_EMIT isRunningChanged(running);
}

void AgentBridge::setLastError(std::optional<QString> error)
{
    if (m_lastError == error)
        return;
    m_lastError = std::move(error);
    if (m_lastError)
        qCWarning(lcAgent) << "agent socket:" << *m_lastError;
    Q_EMIT lastErrorChanged();
}

void AgentBridge::setMcpSessions(int count)
{
    if (m_mcpSessions == count)
        return;
    m_mcpSessions = count;
    Q_EMIT mcpSessionsChanged(count);
}

void AgentBridge::showToast(const QString &text, const QString &icon)
{
    m_services.toaster.show(text, icon);
}
