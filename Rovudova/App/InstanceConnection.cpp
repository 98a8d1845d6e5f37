#include "App/InstanceConnection.h"

#include "Platform/Process/PeerCredentials.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

// Waits for `events` on `fd` until `deadline`; false on time-out or error.
bool waitFor(int fd, short events, const QDeadlineTimer &deadline)
{
    for (;;) {
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, int(std::max<qint64>(0, deadline.remainingTime())));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

// A connected socket to `address`, or -1 with errno set. A listener whose queue is full is
// waited for, up to `deadline`: the kernel lets the connection in as soon as the instance
// took one from its queue (a burst of clicked links fills it in a moment). The socket is
// non-blocking once connected.
int connectOnce(const sockaddr_un &address, const QDeadlineTimer &deadline)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const qint64 remainingMs = std::max<qint64>(1, deadline.remainingTime());
    const timeval wait{time_t(remainingMs / 1000), suseconds_t(remainingMs % 1000 * 1000)};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    int result = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    while (result != 0 && errno == EINTR && !deadline.hasExpired())
        result = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    if (result == 0 && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) == 0)
        return fd;
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
}

} // namespace

InstanceConnection InstanceConnection::open(const QString &serverPath, const QDeadlineTimer &deadline, bool waitForListener)
{
    const QByteArray path = QFile::encodeName(serverPath);
    sockaddr_un address{};
    if (path.isEmpty() || path.size() >= qsizetype(sizeof address.sun_path))
        return {-1, State::nobody};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    int fd = -1;
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        fd = connectOnce(address, deadline);
        if (fd >= 0)
            break;
        const int error = errno;
        // Still full when the wait ran out, or nobody listening yet.
        const bool busy = error == EAGAIN || error == EWOULDBLOCK;
        const bool notYet = error == ENOENT || error == ECONNREFUSED;
        if (!(busy || (waitForListener && notYet)) || deadline.hasExpired())
            return {-1, State::nobody};
        const auto left = std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime()));
        std::this_thread::sleep_for(std::min(pause, left));
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
    // The kernel recorded who listens when the socket was made to listen: nobody can forge it.
    // Only a listener whose user is known to be another is one: any other failure to tell is
    // no connection at all.
    const std::optional<PeerCredentials> listener = peerCredentials(fd);
    if (!listener) {
        ::close(fd);
        return {-1, State::nobody};
    }
    if (listener->uid != ::getuid()) {
        ::close(fd);
        return {-1, State::anotherUser};
    }
    return {fd, State::connected};
}

bool InstanceConnection::handOver(const ForwardedStart &start, const QDeadlineTimer &deadline)
{
    if (m_fd < 0)
        return false;
    const QByteArray line = start.toLine();
    qsizetype sent = 0;
    bool taken = false;
    while (sent < line.size()) {
        const ssize_t n = ::send(m_fd, line.constData() + sent, size_t(line.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN && waitFor(m_fd, POLLOUT, deadline)) {
            continue;
        } else {
            break;
        }
    }
    // The instance closes the connection once it has taken the line.
    while (sent == line.size() && waitFor(m_fd, POLLIN, deadline)) {
        char buffer[64];
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (n == 0) {
            taken = true;
            break;
        }
        if (n < 0 && errno != EINTR && errno != EAGAIN)
            break;
    }
    close();
    return taken;
}

InstanceConnection::InstanceConnection(InstanceConnection &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
    , m_state(other.m_state)
{
}

InstanceConnection::~InstanceConnection() { close(); }

void InstanceConnection::close()
{
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
}
