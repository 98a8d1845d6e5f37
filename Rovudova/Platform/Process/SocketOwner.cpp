#include "SocketOwner.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

struct Endpoints {
    sockaddr_in local{};
    sockaddr_in peer{};
};

std::optional<Endpoints> endpoints(int fd)
{
    Endpoints out;
    socklen_t length = sizeof out.local;
    if (::getsockname(fd, reinterpret_cast<sockaddr *>(&out.local), &length) != 0 || out.local.sin_family != AF_INET)
        return std::nullopt;
    length = sizeof out.peer;
    if (::getpeername(fd, reinterpret_cast<sockaddr *>(&out.peer), &length) != 0 || out.peer.sin_family != AF_INET)
        return std::nullopt;
    return out;
}

// A connection that can still send us bytes: not a listener, not a socket in its last
// throes (whose owner the kernel no longer records).
bool isLive(int state)
{
    return state != TCP_LISTEN && state != TCP_TIME_WAIT && state != TCP_CLOSE;
}

struct Descriptor {
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// One exact look-up: the socket whose own end is `self` and whose other end is `other`.
std::optional<uid_t> fromSockDiag(const sockaddr_in &self, const sockaddr_in &other)
{
    const Descriptor netlink{::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG)};
    if (netlink.fd < 0)
        return std::nullopt;
    const timeval limit{1, 0};
    ::setsockopt(netlink.fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);

    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } message{};
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message.header.nlmsg_flags = NLM_F_REQUEST;
    message.header.nlmsg_seq = 1;
    message.request.sdiag_family = AF_INET;
    message.request.sdiag_protocol = IPPROTO_TCP;
    message.request.idiag_states = ~0u;
    message.request.id.idiag_sport = self.sin_port;
    message.request.id.idiag_dport = other.sin_port;
    message.request.id.idiag_src[0] = self.sin_addr.s_addr;
    message.request.id.idiag_dst[0] = other.sin_addr.s_addr;
    message.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    message.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;

    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(netlink.fd, &message, sizeof message, 0, reinterpret_cast<const sockaddr *>(&kernel), sizeof kernel)
        != ssize_t(sizeof message))
        return std::nullopt;

    alignas(nlmsghdr) char buffer[8192];
    ssize_t received;
    do {
        received = ::recv(netlink.fd, buffer, sizeof buffer, 0);
    } while (received < 0 && errno == EINTR);
    if (received <= 0)
        return std::nullopt;
    for (auto *header = reinterpret_cast<nlmsghdr *>(buffer); NLMSG_OK(header, size_t(received));
         header = NLMSG_NEXT(header, received)) {
        if (header->nlmsg_type != SOCK_DIAG_BY_FAMILY)
            return std::nullopt; // NLMSG_ERROR (no such socket) or anything unexpected
        if (header->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
            return std::nullopt;
        const auto *entry = static_cast<const inet_diag_msg *>(NLMSG_DATA(header));
        // The kernel looks up established sockets first and listeners after: only the exact
        // connection counts.
        if (entry->idiag_family != AF_INET || !isLive(entry->idiag_state) || entry->id.idiag_sport != self.sin_port
            || entry->id.idiag_dport != other.sin_port || entry->id.idiag_src[0] != self.sin_addr.s_addr
            || entry->id.idiag_dst[0] != other.sin_addr.s_addr)
            return std::nullopt;
        return uid_t(entry->idiag_uid);
    }
    return std::nullopt;
}

} // namespace

namespace SocketOwner {

std::optional<uid_t> fromProcNetTcp(const char *table, quint32 localAddress, quint16 localPort,
                                    quint32 remoteAddress, quint16 remotePort)
{
    // The kernel prints each address as the hexadecimal of its 32 bits as they lie in memory,
    // and each port in host order.
    char local[32];
    char remote[32];
    std::snprintf(local, sizeof local, "%08X:%04X", localAddress, unsigned(ntohs(localPort)));
    std::snprintf(remote, sizeof remote, "%08X:%04X", remoteAddress, unsigned(ntohs(remotePort)));
    const QList<QByteArray> lines = QByteArray(table).split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid ...
        const QList<QByteArray> fields = lines.at(i).simplified().split(' ');
        if (fields.size() < 8 || fields.at(1) != local || fields.at(2) != remote)
            continue;
        bool ok = false;
        const int state = fields.at(3).toInt(&ok, 16);
        if (!ok || !isLive(state))
            return std::nullopt;
        const qulonglong uid = fields.at(7).toULongLong(&ok);
        if (!ok)
            return std::nullopt;
        return uid_t(uid);
    }
    return std::nullopt;
}

} // namespace SocketOwner

std::optional<uid_t> tcpPeerOwner(int fd)
{
    const std::optional<Endpoints> ends = endpoints(fd);
    if (!ends)
        return std::nullopt;
    // The peer's socket: its own end is our peer address, its other end is our address.
    if (const std::optional<uid_t> owner = fromSockDiag(ends->peer, ends->local))
        return owner;
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return std::nullopt;
    return SocketOwner::fromProcNetTcp(table.readAll().constData(), ends->peer.sin_addr.s_addr, ends->peer.sin_port,
                                       ends->local.sin_addr.s_addr, ends->local.sin_port);
}
