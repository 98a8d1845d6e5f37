// cy-mcp: the stdio MCP server that AI agents start. It connects to the application's agent
// socket, opens an MCP session with the line "MCP" and relays lines both ways; the
// application's run requests it executes itself. It understands nothing of JSON-RPC.

#include "AgentSocket.h"
#include "Hardening.h"
#include "Language.h"
#include "LineReader.h"
#include "Relay.h"
#include "Runner.h"
#include "Utf8.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Runs end by their own time-outs (10 min at most), so this is only a bound.
constexpr auto runsLimit = 660s;
// How long the application gets to answer what it received once the input ended: its slowest
// answers (an http call, a user's approval) take a minute or two.
constexpr auto answersLimit = 180s;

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

// SIGTERM, SIGINT and SIGHUP are taken by a thread of their own (blocked everywhere else, so
// this runs before any other thread starts): the runs in flight end first, so that no command
// holding values outlives the helper, then the helper.
void endOnTerminationSignals()
{
    sigset_t ending;
    sigemptyset(&ending);
    for (const int number : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&ending, number);
    ::pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    std::thread([ending] {
        int number = 0;
        while (::sigwait(&ending, &number) != 0) {
        }
        endAllRuns();
        Relay::exitProcess(128 + number);
    }).detach();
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
    Hardening::forbidCoreFiles();
    keepStandardDescriptorsOpen();
    endOnTerminationSignals();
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

    // The end of standard input: the runs in flight send their results, then the half-close
    // tells the application, which writes its answers to every request it received and closes
    // its end; the reader thread ends the process there.
    Relay::endSendingAfterRuns(runsLimit);
    // A bound only, for an application that keeps its end open.
    std::this_thread::sleep_for(answersLimit);
    fail(Language::say("Rovudova chưa đóng phiên sau ", "Rovudova did not end the session ")
         + std::to_string(answersLimit.count())
         + Language::say(" giây kể từ khi đầu vào kết thúc; có thể thiếu câu trả lời",
                         " s after the end of input; answers may be missing"));
}
