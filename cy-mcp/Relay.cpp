#include "Relay.h"

#include "AgentSocket.h"
#include "Hardening.h"
#include "Language.h"

#include "LineReader.h"
#include "Runner.h"

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace Relay {

namespace {

int socketFD = -1;
std::mutex socketLock;
std::mutex stdoutLock;
bool stdoutBroken = false; // guarded by stdoutLock
std::mutex inFlightLock;
std::condition_variable inFlightChanged;
int64_t inFlight = 0; // guarded by inFlightLock
bool sendingEnded = false; // guarded by inFlightLock

// Writes `line` and a line feed, looping over partial writes; false when a write failed or
// wrote nothing. The socket is written with MSG_NOSIGNAL and SIGPIPE is ignored, so a reader
// that went away gives an error here instead of ending the process.
bool writeLine(int fd, std::string_view line, bool isSocket)
{
    static const char lineFeed = '\n';
    iovec parts[2] = {{const_cast<char *>(line.data()), line.size()},
                      {const_cast<char *>(&lineFeed), 1}};
    iovec *next = parts;
    int count = 2;
    while (count > 0) {
        ssize_t n;
        if (isSocket) {
            msghdr message{};
            message.msg_iov = next;
            message.msg_iovlen = size_t(count);
            n = ::sendmsg(fd, &message, MSG_NOSIGNAL);
        } else {
            n = ::writev(fd, next, count);
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            // A descriptor inherited in non-blocking mode: wait until it takes more.
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, -1);
            continue;
        }
        if (n <= 0)
            return false;
        size_t written = size_t(n);
        while (count > 0 && written >= next->iov_len) {
            written -= next->iov_len;
            ++next;
            --count;
        }
        if (count > 0) {
            next->iov_base = static_cast<char *>(next->iov_base) + written;
            next->iov_len -= written;
        }
    }
    return true;
}

} // namespace

const std::string &home()
{
    static const std::string value = AgentSocket::homeFolder();
    return value;
}

void setSocket(int fd)
{
    socketFD = fd;
}

void sendToApp(std::string_view line)
{
    std::lock_guard lock(socketLock);
    if (!writeLine(socketFD, line, true))
        exitProcess(0);
}

void writeStdout(std::string_view line)
{
    std::lock_guard lock(stdoutLock);
    if (!stdoutBroken && !writeLine(STDOUT_FILENO, line, false))
        stdoutBroken = true;
}

void readFromApp()
{
    static constexpr std::string_view runPrefix = "#RUN ";
    // Run requests carry values: from the application's first line on, no other program
    // reads this one's memory.
    Hardening::hideMemoryOnceReadable(socketFD);
    LineReader reader(socketFD);
    while (const auto line = reader.readLine()) {
        if (line->starts_with(runPrefix))
            startRun(line->substr(runPrefix.size()));
        else if (!line->empty())
            writeStdout(*line);
    }
    exitProcess(0);
}

bool runStarted()
{
    std::lock_guard lock(inFlightLock);
    if (sendingEnded)
        return false;
    ++inFlight;
    return true;
}

void runFinished()
{
    {
        std::lock_guard lock(inFlightLock);
        --inFlight;
    }
    inFlightChanged.notify_all();
}

void endSendingAfterRuns(std::chrono::seconds limit)
{
    std::unique_lock lock(inFlightLock);
    if (!inFlightChanged.wait_for(lock, limit, [] { return inFlight <= 0; })) {
        const std::string text = "cy-mcp: " + std::to_string(inFlight)
                                 + Language::say(" lệnh vẫn chạy sau ", " run(s) still running ")
                                 + std::to_string(limit.count())
                                 + Language::say(" giây kể từ khi đầu vào kết thúc; kết quả của chúng không được gửi\n",
                                                 " s after the end of input; their results are not sent\n");
        [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, text.data(), text.size());
    }
    // Under the same lock as runStarted(): a run request read from now on is not started.
    sendingEnded = true;
    std::lock_guard sending(socketLock);
    ::shutdown(socketFD, SHUT_WR);
}

void exitProcess(int status)
{
    ::_exit(status);
}

} // namespace Relay
