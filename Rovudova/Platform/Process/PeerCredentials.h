#pragma once

#include <QtGlobal>

#include <optional>

// Who is on the other end of a connected unix-domain socket, as the kernel recorded it when
// the peer connected (SO_PEERCRED): it cannot be forged by the peer.
struct PeerCredentials {
    qint64 pid = 0;
    quint32 uid = 0;
    quint32 gid = 0;
};

// None when the descriptor is no connected unix socket.
std::optional<PeerCredentials> peerCredentials(int fd);
