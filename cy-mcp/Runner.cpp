#include "Runner.h"

#include "Base64.h"
#include "Hardening.h"
#include "Json.h"
#include "Relay.h"
#include "Utf8.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <mutex>
#include <set>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr const char *shell = "/bin/zsh";
// The bytes of the command's output kept for the result; the pipe is still read to its end.
constexpr size_t outputCap = 262144;
// After the terminate request at the time-out, whatever is left of the command's process
// group gets this long before it is killed.
constexpr auto killGrace = 3s;
// How long the result waits for the rest of the output once the shell has exited.
constexpr auto outputGrace = 5s;

std::string describeError(int error)
{
    char text[256];
    return ::strerror_r(error, text, sizeof text);
}

void sendResult(const std::string &id, std::string_view output, int exitStatus, bool timedOut)
{
    std::string json = "{\"output\":";
    Json::appendString(json, Utf8::repaired(output));
    json += ",\"exit\":" + std::to_string(exitStatus);
    json += timedOut ? ",\"timedOut\":true}" : ",\"timedOut\":false}";
    Relay::sendToApp("#RESULT " + id + " " + Base64::encode(json));
}

// The PATH a command gets: the usual tool folders first, then the helper's own entries
// (`inherited`, or "/usr/bin:/bin" when the helper has none) without the empty ones.
std::string commandPath(const std::string &home, const char *inherited)
{
    std::string path = "/home/linuxbrew/.linuxbrew/bin:/usr/local/bin:" + home + "/.local/bin";
    const std::string_view rest = inherited ? inherited : "/usr/bin:/bin";
    size_t begin = 0;
    while (begin <= rest.size()) {
        size_t end = rest.find(':', begin);
        if (end == std::string_view::npos)
            end = rest.size();
        if (end > begin) {
            path += ':';
            path += rest.substr(begin, end - begin);
        }
        begin = end + 1;
    }
    return path;
}

std::vector<std::string> commandEnvironment(const RunRequest &request)
{
    std::vector<std::string> entries;
    for (char **entry = environ; *entry; ++entry)
        entries.emplace_back(*entry);
    const auto set = [&](const std::string &name, const std::string &value) {
        std::erase_if(entries, [&](const std::string &entry) {
            return entry.size() > name.size() && entry[name.size()] == '=' && entry.starts_with(name);
        });
        entries.push_back(name + '=' + value);
    };
    set("PATH", commandPath(Relay::home(), ::getenv("PATH")));
    for (const auto &[name, value] : request.env)
        set(name, value);
    return entries;
}

bool isFolder(const std::string &path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// One started command: its shell, the shell's process group and the pipe of its output.
struct Run
{
    pid_t pid = -1;
    int output = -1;      // read end of the shared stdout/stderr pipe, -1 once at its end
    int exitNotice = -1;  // pidfd of the shell, -1 where the kernel has none
    std::string buffer;
    bool exited = false;
    int exitStatus = -1;
    bool timedOut = false;
    std::optional<Clock::time_point> killAt;
};

// Reads what the pipe holds into the buffer, up to the cap; the rest is read and dropped so
// that the command never blocks on a full pipe. Closes the pipe at its end.
void drainOutput(Run &run)
{
    char chunk[65536];
    const ssize_t n = ::read(run.output, chunk, sizeof chunk);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    if (n <= 0) {
        ::close(run.output);
        run.output = -1;
        return;
    }
    if (run.buffer.size() < outputCap)
        run.buffer.append(chunk, std::min(size_t(n), outputCap - run.buffer.size()));
}

// The process groups of the runs whose shell has not been reaped yet: endAllRuns() reaches
// them. Once `ending` is set, no run starts any more.
std::mutex groupsLock;
std::set<pid_t> groups; // guarded by groupsLock
bool ending = false;    // guarded by groupsLock

// Called before the shell is reaped: from then on its process group id may be reused.
void forgetGroup(pid_t pid)
{
    std::lock_guard lock(groupsLock);
    groups.erase(pid);
}

// The time limit: a command still running is marked timed out and its whole process group
// (the shell and everything it started) is asked to terminate; what is left of it is killed
// a little later. The shell stays unreaped until then, so the group's id cannot be reused.
void killOnTimeout(Run &run)
{
    if (run.exited)
        return;
    run.timedOut = true;
    ::kill(-run.pid, SIGTERM);
    run.killAt = Clock::now() + killGrace;
}

void noteExit(Run &run)
{
    siginfo_t info{};
    if (::waitid(P_PID, id_t(run.pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == 0)
        return;
    run.exited = true;
    // The exit code, or the number of the signal that ended the shell.
    run.exitStatus = info.si_status;
    if (run.exitNotice >= 0) {
        ::close(run.exitNotice);
        run.exitNotice = -1;
    }
}

int millisecondsUntil(Clock::time_point when)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(when - Clock::now()).count();
    return int(std::clamp<int64_t>(left, 0, 24 * 3600 * 1000));
}

// Watches the started command until its result is sent and, after a time-out, until the
// rest of its process group has been killed.
void supervise(Run &run, const std::string &id, int64_t timeout)
{
    // Years are as good as forever, and keep the deadline from overflowing.
    const auto timeoutAt = Clock::now() + std::chrono::seconds(std::clamp<int64_t>(timeout, 0, 1'000'000'000));
    std::optional<Clock::time_point> resultAt;
    bool resultSent = false;
    for (;;) {
        const auto now = Clock::now();
        if (!run.exited && !run.timedOut && now >= timeoutAt)
            killOnTimeout(run);
        if (run.killAt && now >= *run.killAt) {
            ::kill(-run.pid, SIGKILL);
            run.killAt.reset();
        }
        if (run.exited && !resultAt)
            resultAt = now + outputGrace;
        if (run.exited && !resultSent && (run.output < 0 || now >= *resultAt)) {
            sendResult(id, run.buffer, run.exitStatus, run.timedOut);
            resultSent = true;
        }
        if (resultSent && !run.killAt)
            return;

        pollfd fds[2];
        nfds_t count = 0;
        if (run.output >= 0)
            fds[count++] = {run.output, POLLIN, 0};
        if (run.exitNotice >= 0)
            fds[count++] = {run.exitNotice, POLLIN, 0};
        int wait = -1;
        const auto until = [&](Clock::time_point when) {
            const int ms = millisecondsUntil(when);
            wait = wait < 0 ? ms : std::min(wait, ms);
        };
        if (!run.exited && !run.timedOut)
            until(timeoutAt);
        if (run.killAt)
            until(*run.killAt);
        if (run.exited && !resultSent)
            until(*resultAt);
        if (!run.exited && run.exitNotice < 0)
            until(now + 50ms); // no pidfd: look for the exit now and then

        if (::poll(fds, count, wait) < 0 && errno != EINTR)
            ::usleep(10000);
        for (nfds_t i = 0; i < count; ++i) {
            if (fds[i].fd == run.output && fds[i].revents)
                drainOutput(run);
        }
        if (!run.exited)
            noteExit(run);
    }
}

// The child's side of startShell, between fork and exec: system calls only, since the helper
// has other threads whose locks the child may have inherited held. A failure is written to
// `errors` as its number; exec closes that pipe, which the parent reads as success.
[[noreturn]] void becomeShell(pid_t helper, int output, int errors, const char *folder, char *const argv[],
                              char *const envp[])
{
    const auto failed = [errors] {
        const int error = errno;
        [[maybe_unused]] const ssize_t written = ::write(errors, &error, sizeof error);
        ::_exit(127);
    };
    // Its own process group, so that the time-out reaches everything the command started.
    ::setpgid(0, 0);
    // A shell whose helper is gone has nobody to report to, and holds values in its
    // environment: it ends with the helper (or at once, when the helper is gone already).
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0) != 0)
        failed();
    if (::getppid() != helper)
        ::_exit(127);
    Hardening::restoreCoreFiles();
    // Default signal handling and nothing blocked: the helper ignores SIGPIPE and blocks the
    // signals that end it.
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    for (int number = 1; number < NSIG; ++number)
        ::sigaction(number, &standard, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);

    const int input = ::open("/dev/null", O_RDONLY);
    if (input < 0 || ::dup2(input, STDIN_FILENO) < 0 || ::dup2(output, STDOUT_FILENO) < 0
        || ::dup2(output, STDERR_FILENO) < 0)
        failed();
    if (::chdir(folder) != 0)
        failed();
    ::execve(shell, argv, envp);
    failed();
    ::_exit(127);
}

// Starts /bin/zsh -c with the command in the request's folder, in a process group of its
// own, with one pipe as its standard output and error; the system error number when it
// cannot start.
int startShell(RunRequest &request, Run &run)
{
    const std::string &folder = isFolder(request.cwd) ? request.cwd : Relay::home();
    const std::vector<std::string> environment = commandEnvironment(request);
    std::vector<char *> envp;
    for (const std::string &entry : environment)
        envp.push_back(const_cast<char *>(entry.c_str()));
    envp.push_back(nullptr);
    char *argv[] = {const_cast<char *>(shell), const_cast<char *>("-c"), request.command.data(), nullptr};

    // Close-on-exec from the start, so that a command started at the same moment by another
    // run never inherits this pipe and holds its end open.
    int pipeFDs[2];
    if (::pipe2(pipeFDs, O_CLOEXEC) != 0)
        return errno;
    int errorFDs[2];
    if (::pipe2(errorFDs, O_CLOEXEC) != 0) {
        const int error = errno;
        ::close(pipeFDs[0]);
        ::close(pipeFDs[1]);
        return error;
    }

    int error = 0;
    {
        // Held across fork, so that endAllRuns() either sees the new group or stops the run
        // from starting.
        std::lock_guard lock(groupsLock);
        const pid_t helper = ::getpid();
        const pid_t pid = ending ? -1 : ::fork();
        if (pid == 0)
            becomeShell(helper, pipeFDs[1], errorFDs[1], folder.c_str(), argv, envp.data());
        if (pid < 0) {
            error = ending ? ECANCELED : errno;
        } else {
            // Also here, so that the group exists before anything signals it.
            ::setpgid(pid, pid);
            run.pid = pid;
            groups.insert(pid);
        }
    }
    ::close(pipeFDs[1]);
    ::close(errorFDs[1]);
    if (error == 0) {
        int childError = 0;
        ssize_t n;
        do {
            n = ::read(errorFDs[0], &childError, sizeof childError);
        } while (n < 0 && errno == EINTR);
        if (n == ssize_t(sizeof childError)) {
            error = childError;
            forgetGroup(run.pid);
            ::waitpid(run.pid, nullptr, 0);
            run.pid = -1;
        }
    }
    ::close(errorFDs[0]);
    if (error != 0)
        ::close(pipeFDs[0]);
    else
        run.output = pipeFDs[0];
    return error;
}

// The shell did not start: the result says why, and there is no output to wait for.
void reportStartFailure(const std::string &id, int error)
{
    sendResult(id, "cannot start " + std::string(shell) + ": " + describeError(error), -1, false);
}

} // namespace

void startRun(std::string_view payload)
{
    std::optional<RunRequest> parsed = parseRunRequest(payload, Relay::home());
    if (!parsed)
        return;
    const std::string id = parsed->id;
    RunRequest request = std::move(*parsed);

    // After the half-close at the end of input, a result could reach nobody: the command does
    // not run, and the application answers the request itself.
    if (!Relay::runStarted())
        return;
    try {
        std::thread(runCommand, std::move(request)).detach();
    } catch (const std::system_error &error) {
        // No thread for the run: answer as for a shell that cannot start, so the application
        // does not wait for a result that would never come.
        reportStartFailure(id, error.code().value());
        Relay::runFinished();
    }
}

void runCommand(RunRequest request)
{
    Run run;
    if (const int error = startShell(request, run)) {
        reportStartFailure(request.id, error);
        Relay::runFinished();
        return;
    }

    // Debian 12's glibc declares pidfd_open without C linkage: call the kernel directly.
    run.exitNotice = int(::syscall(SYS_pidfd_open, run.pid, 0));
    supervise(run, request.id, request.timeout);
    if (run.exitNotice >= 0)
        ::close(run.exitNotice);
    forgetGroup(run.pid);
    ::waitpid(run.pid, nullptr, 0);
    Relay::runFinished();

    // A background process may keep the pipe open after the result: keep reading, so that it
    // never blocks on a full pipe, until the end or until the helper exits.
    while (run.output >= 0)
        drainOutput(run);
}

void endAllRuns()
{
    std::set<pid_t> running;
    {
        std::lock_guard lock(groupsLock);
        ending = true;
        running = groups;
    }
    for (const pid_t group : running)
        ::kill(-group, SIGTERM);
    // As on a time-out: what is left of a group gets its grace, then is killed.
    const auto killAt = Clock::now() + killGrace;
    const auto anyLeft = [&] {
        return std::any_of(running.begin(), running.end(), [](pid_t group) { return ::kill(-group, 0) == 0; });
    };
    while (anyLeft() && Clock::now() < killAt)
        std::this_thread::sleep_for(20ms);
    for (const pid_t group : running)
        ::kill(-group, SIGKILL);
    // A killed process needs a moment to be gone; a zombie whose new parent never reaps it
    // would be waited for in vain, hence the bound.
    const auto goneBy = Clock::now() + 1s;
    while (anyLeft() && Clock::now() < goneBy)
        std::this_thread::sleep_for(20ms);
}
