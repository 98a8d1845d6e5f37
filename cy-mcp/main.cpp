// cy-mcp: the stdio MCP server that AI agents start. It connects to the application's agent
// socket, opens an MCP session with the line "MCP" and relays lines both ways; the
// application's run requests it executes itself. It understands nothing of JSON-RPC.

#include "AgentSocket.h"
#include "LineReader.h"
#include "Relay.h"
#include "Utf8.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

[[noreturn]] void fail(const std::string &message)
{
    const std::string text = "cy-mcp: " + message + "\n";
    [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, text.data(), text.size());
    Relay::exitProcess(1);
}

// An agent that started the helper with a standard descriptor closed would otherwise see the
// socket take its number, and standard input or output would become the socket.
void keepStandardDescriptorsOpen()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF)
            ::open("/dev/null", O_RDWR);
    }
}

void relayStandardInput()
{
    LineReader input(STDIN_FILENO);
    while (auto line = input.readLine()) {
        if (input.endedAtLineFeed() && line->ends_with('\r'))
            line->remove_suffix(1);
        const std::string_view trimmed = Utf8::trimmedBlanks(*line);
        if (!trimmed.empty())
            Relay::sendToApp(trimmed);
    }
}

} // namespace

int main()
{
    keepStandardDescriptorsOpen();
    // Writes to a reader that went away must fail, not end the helper; and children are
    // reaped by the runner, whatever the agent set for SIGCHLD.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGCHLD, SIG_DFL);

    const std::string path = AgentSocket::path();
    std::string failure;
    const int fd = AgentSocket::connect(path, failure);
    if (fd < 0)
        fail(failure);

    Relay::setSocket(fd);
    Relay::sendToApp("MCP");
    std::thread(Relay::readFromApp).detach();

    relayStandardInput();

    // The end of standard input: let the runs in flight send their results, then half-close
    // so that the application ends the session, and leave.
    Relay::waitForRuns(600s);
    std::this_thread::sleep_for(300ms);
    Relay::shutdownSending();
    std::this_thread::sleep_for(200ms);
    Relay::exitProcess(0);
}
