#pragma once

#include <QByteArray>
#include <QList>

#include <cerrno>
#include <chrono>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>

// What a client saw: the bytes until the server closed (or the time ran out).
struct Exchange {
    QByteArray received;
    bool closed = false;
    bool connected = false;
};

// On a connected socket: sends the pieces with a pause between them, ends its own side when
// asked, reads until the server closes (20 s at most) when asked, and closes the socket.
inline void talk(int fd, const QList<QByteArray> &pieces, std::chrono::milliseconds pause, bool endSending, bool read,
                 Exchange &result)
{
    result.connected = true;
    const timeval limit{20, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            std::this_thread::sleep_for(pause);
        const QByteArray &piece = pieces.at(i);
        for (qsizetype sent = 0; sent < piece.size();) {
            const ssize_t n = ::send(fd, piece.constData() + sent, size_t(piece.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += n;
        }
    }
    if (endSending)
        ::shutdown(fd, SHUT_WR);
    if (read) {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                // Closing with unread bytes resets the connection: an end all the same.
                result.closed = n == 0 || errno == ECONNRESET;
                break;
            }
            result.received.append(buffer, n);
        }
    }
    ::close(fd);
}
