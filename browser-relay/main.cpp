// rovudova-browser-relay: what the browser starts for the extension (Chromium's native
// messaging: a 32-bit length in the machine's byte order, then that many bytes of UTF-8 JSON,
// on standard input and output). It reads one message, hands it to the application over the
// user-only socket in the application's data folder, and writes the application's reply back.
// Only a listener of this very user gets anything: another user's, however it came to be in
// that place, is told nothing. Plain C++ and POSIX, nothing of Rovudova/ and no Qt.

#include "AgentSocket.h"
#include "BrowserRelay.h"
#include "Hardening.h"
#include "ReadLoop.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Repeats `step` (a read or a write of what is left after `done` bytes) until `size` bytes
// went through; false on an error or an early end.
template <typename Step>
bool whole(std::size_t size, Step step)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = step(done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

bool readAll(int fd, char *data, std::size_t size)
{
    return whole(size, [&](std::size_t done) { return ::read(fd, data + done, size - done); });
}

bool writeAll(int fd, const char *data, std::size_t size)
{
    return whole(size, [&](std::size_t done) { return ::write(fd, data + done, size - done); });
}

int answer(const std::string &message)
{
    const auto length = std::uint32_t(message.size());
    char header[sizeof length];
    std::memcpy(header, &length, sizeof length);
    const bool written = writeAll(STDOUT_FILENO, header, sizeof header) && writeAll(STDOUT_FILENO, message.data(), message.size());
    return written ? 0 : 1;
}

// The message the browser sent, or none when it is missing or larger than the bound (then
// nothing more of it is read).
std::optional<std::string> readMessage()
{
    std::uint32_t length = 0;
    char header[sizeof length];
    if (!readAll(STDIN_FILENO, header, sizeof header))
        return std::nullopt;
    std::memcpy(&length, header, sizeof length);
    if (length > BrowserRelay::maxMessageBytes)
        return std::nullopt;
    std::string message(length, '\0');
    if (!readAll(STDIN_FILENO, message.data(), message.size()))
        return std::nullopt;
    return message;
}

} // namespace

int main(int argc, char *argv[])
{
    // The messages carry passwords: no core file, and no other program of the user reads this
    // one's memory.
    Hardening::forbidCoreFiles();
    Hardening::hideMemory();
    // A peer that went away is a failed write, not the end of the program.
    std::signal(SIGPIPE, SIG_IGN);

    const std::optional<std::string> origin = BrowserRelay::origin(argc > 1 ? argv[1] : "");
    if (!origin)
        return answer(BrowserRelay::failure("bad origin"));
    const std::optional<std::string> message = readMessage();
    if (!message)
        return answer(BrowserRelay::failure("bad message"));
    const std::optional<std::string> request = BrowserRelay::request(*origin, *message);
    if (!request)
        return answer(BrowserRelay::failure("bad message"));

    std::string failure;
    const int fd = AgentSocket::connect(AgentSocket::dataFolder() + "/" + BrowserRelay::socketName, failure);
    if (fd < 0)
        return answer(BrowserRelay::failure("not running"));
    // The kernel recorded who listens: a socket of another user in that place gets nothing.
    ucred listener{};
    socklen_t size = sizeof listener;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &listener, &size) != 0 || size != sizeof listener
        || listener.uid != ::getuid()) {
        ::close(fd);
        return answer(BrowserRelay::failure("not rovudova"));
    }
    if (!writeAll(fd, request->data(), request->size())) {
        ::close(fd);
        return answer(BrowserRelay::failure("no answer"));
    }
    // The application answers once, then closes; a pairing or a fill waits for the user first.
    std::string reply;
    if (ReadLoop::readInto(fd, reply, BrowserRelay::maxReplyBytes) == ReadLoop::End::TooLong)
        reply.clear();
    ::close(fd);
    const std::string out = BrowserRelay::reply(reply);
    return answer(out.size() <= BrowserRelay::maxReplyBytes ? out : BrowserRelay::failure("no answer"));
}
