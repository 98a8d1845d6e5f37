#pragma once

#include "App/ForwardedStart.h"

#include <QDeadlineTimer>
#include <QString>

// The names of the single instance's files in the application's data folder.
namespace InstanceFiles {
inline constexpr const char *lockFileName = "rovudova.lock";
inline constexpr const char *serverFileName = "instance.sock";
} // namespace InstanceFiles

// A later start's end of the single-instance socket (SingleInstance listens on the other): it
// connects, makes sure the listener runs as this user before it sends a byte (the request may
// carry a key's text), hands its request over and waits until the instance took it. Plain
// system calls and QtCore: the launcher uses it before any other library is loaded.
class InstanceConnection {
public:
    enum class State {
        // A listener of this user took the connection.
        connected,
        // No socket, nobody listening on it, a queue still full at the deadline, or any other
        // failure to connect.
        nobody,
        // The kernel says the listener runs as another user: nothing goes to it.
        anotherUser,
    };

    // Connects to `serverPath`. A listener whose queue is full is waited for until `deadline`;
    // with `waitForListener` it also keeps trying while nobody listens: an instance that has just
    // taken the lock opens its socket a moment later.
    static InstanceConnection open(const QString &serverPath, const QDeadlineTimer &deadline, bool waitForListener);

    State state() const { return m_state; }

    // Sends `start` and waits until the instance closes the connection, which is how it says
    // that it took the request; true when that happened before `deadline`. A connection the
    // instance drops without reading (another user, too many clients, its end) is no
    // acknowledgement: the kernel reports it as reset. Once per connection.
    bool handOver(const ForwardedStart &start, const QDeadlineTimer &deadline);

    InstanceConnection(InstanceConnection &&other) noexcept;
    InstanceConnection &operator=(InstanceConnection &&) = delete;
    ~InstanceConnection();

private:
    InstanceConnection(int fd, State state)
        : m_fd(fd)
        , m_state(state)
    {
    }
    void close();

    int m_fd = -1;
    State m_state = State::nobody;
};
