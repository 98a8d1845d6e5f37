// cy-mcp: the stdio MCP server that AI agents start. It connects to the application's agent
// socket, opens an MCP session with the line "MCP" and relays lines both ways; the
// application's run requests it executes itself. It understands nothing of JSON-RPC.

#include "LineReader.h"
#include "Relay.h"
#include "Utf8.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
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

// The socket the application listens on: CY_SOCK when it is set (even empty), else the
// application's data folder under XDG_DATA_HOME (used when absolute, as the XDG rules say),
// else under the home folder.
std::string socketPath()
{
    if (const char *path = ::getenv("CY_SOCK"))
        return path;
    const char *dataHome = ::getenv("XDG_DATA_HOME");
    std::string folder = dataHome && dataHome[0] == '/' ? dataHome : Relay::home() + "/.local/share";
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder + "/Rovudova/cy.sock";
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

    const std::string path = socketPath();
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        fail("socket() lỗi " + std::to_string(errno));
    sockaddr_un address{};
    if (path.size() > sizeof address.sun_path - 1)
        fail("đường dẫn socket quá dài");
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        fail("Rovudova chưa mở hoặc chưa bật cầu nối Agent (Cài đặt → Agent). socket: " + path);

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
