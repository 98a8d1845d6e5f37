#pragma once

#include <QtGlobal>

#include <optional>
#include <sys/types.h>

// The user that owns the other end of an accepted TCP connection whose peer is on this
// computer, as the kernel's socket table records it. A loopback TCP peer carries no
// credentials of its own (unlike a unix socket's SO_PEERCRED), but its socket is in the same
// table as ours: the one whose local address is our peer's and whose remote address is ours.
// Asked through sock_diag (netlink), else read from /proc/net/tcp.
//
// None when the peer's socket is not found (it may have closed already), is no live
// connection, or the table cannot be read: a caller that lets only its own user in refuses
// then. IPv4 only, as the only listener that asks is on 127.0.0.1.
std::optional<uid_t> tcpPeerOwner(int fd);

namespace SocketOwner {
// The owner of the IPv4 connection with that local and remote address and port (network
// byte order, as in sockaddr_in), from the text of /proc/net/tcp. Exposed for tests.
std::optional<uid_t> fromProcNetTcp(const char *table, quint32 localAddress, quint16 localPort,
                                    quint32 remoteAddress, quint16 remotePort);
} // namespace SocketOwner
