/*
 * Switches a descriptor's blocking mode and pushes out a buffer over repeated sends, with the
 * caller's offset carrying progress from one call to the next.
 */
#include "Support/NonBlockingSocket.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>

namespace NonBlockingSocket {

bool setNonBlocking(int fd, bool nonBlocking)
{
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0)
        return false;
    // F_SETFL replaces the whole set of status flags, so the others are read first and written
    // back.
    return ::fcntl(fd, F_SETFL, nonBlocking ? flags | O_NONBLOCK : flags & ~O_NONBLOCK) == 0;
}

Sent sendSome(int fd, const QByteArray &bytes, qsizetype &written)
{
    while (written < bytes.size()) {
        const ssize_t sent = ::send(fd, bytes.constData() + written, size_t(bytes.size() - written), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return Sent::wouldBlock;
        if (sent <= 0)
            return Sent::failed;
        written += sent;
    }
    return Sent::all;
}

} // namespace NonBlockingSocket
