#pragma once

#include <QByteArray>

// Writing to a non-blocking socket on the main thread without ever waiting for the peer.
namespace NonBlockingSocket {

// Sets or clears O_NONBLOCK; false when the descriptor refused.
bool setNonBlocking(int fd, bool nonBlocking);

enum class Sent {
    // Everything from `written` on went out.
    all,
    // The socket is full: call again when it is writable.
    wouldBlock,
    // The peer went or the socket failed: nothing more can be written.
    failed,
};

// Sends what is left of `bytes` after `written`, as far as the socket takes it, and moves
// `written` on. MSG_NOSIGNAL: a peer that went away is an error here, never a SIGPIPE.
Sent sendSome(int fd, const QByteArray &bytes, qsizetype &written);

} // namespace NonBlockingSocket
