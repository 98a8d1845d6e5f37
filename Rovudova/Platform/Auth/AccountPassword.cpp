/*
 * Finds out whether an account has a usable password by running "passwd -S" and reading the second
 * field of its output. readStatus() blocks its caller while it collects the output through a pipe
 * and waits for the child, both under one two-second deadline. Any failure on the way gives
 * Status::unknown.
 */
#include "Platform/Auth/AccountPassword.h"

#include <QList>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace AccountPassword {

Status parseStatus(const QByteArray &output, const QString &login)
{
    const QList<QByteArray> fields = output.trimmed().split(' ');
    // The first field must be the login asked about: for login "user", "user NP" gives none, but
    // "other NP" gives unknown.
    if (fields.size() < 2 || fields.at(0) != login.toLocal8Bit())
        return Status::unknown;
    const QByteArray &status = fields.at(1);
    if (status == "P" || status == "PS")
        return Status::usable;
    if (status == "NP")
        return Status::none;
    if (status == "L" || status == "LK")
        return Status::locked;
    return Status::unknown;
}

namespace {

qint64 monotonicMs()
{
    // The monotonic clock ignores changes to the system time, which would otherwise stretch or cut
    // the deadline.
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

} // namespace

Status readStatus(const QString &login)
{
    int out[2];
    // Close-on-exec keeps the pipe's own descriptors out of the program; the duplicate made on
    // standard output does not carry the flag.
    if (::pipe2(out, O_CLOEXEC) != 0)
        return Status::unknown;
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char program[] = "passwd";
    char status[] = "-S";
    char *argv[] = {program, status, nullptr};
    // Keeps the output independent of the user's language.
    char locale[] = "LC_ALL=C";
    char path[] = "PATH=/usr/bin:/bin:/usr/sbin:/sbin";
    char *envp[] = {locale, path, nullptr};
    pid_t child = -1;
    const int spawned = ::posix_spawnp(&child, program, &actions, nullptr, argv, envp);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return Status::unknown;
    }

    QByteArray output;
    const qint64 deadline = monotonicMs() + 2000;
    for (;;) {
        const qint64 left = deadline - monotonicMs();
        pollfd wait{out[0], POLLIN, 0};
        // Past the deadline poll is skipped, since a negative timeout would make it wait without
        // limit.
        const int ready = left > 0 ? ::poll(&wait, 1, int(left)) : 0;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char buffer[512];
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero bytes means the child closed its output. The cap bounds memory: at most 4096 + 512
        // = 4608 bytes are kept.
        if (n <= 0 || output.size() > 4096)
            break;
        output.append(buffer, n);
    }
    ::close(out[0]);
    // Its output ends a moment before it does.
    int exit = 0;
    pid_t done = 0;
    while ((done = ::waitpid(child, &exit, WNOHANG)) == 0 && monotonicMs() < deadline) {
        const timespec pause{0, 5'000'000};
        ::nanosleep(&pause, nullptr);
    }
    // Still running at the deadline: the child is killed, then waited for so that no zombie
    // remains.
    if (done != child) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &exit, 0);
        return Status::unknown;
    }
    if (!WIFEXITED(exit) || WEXITSTATUS(exit) != 0)
        return Status::unknown;
    return parseStatus(output, login);
}

} // namespace AccountPassword
