/*
 * Asks the kernel for the socket peer's ids, giving none if the call fails or returns another
 * size.
 */
#include "Platform/Process/PeerCredentials.h"

#include <sys/socket.h>

std::optional<PeerCredentials> peerCredentials(int fd)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof credentials)
        return std::nullopt;
    return PeerCredentials{credentials.pid, credentials.uid, credentials.gid};
}
