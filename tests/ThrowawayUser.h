#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTest>

#include <cstring>
#include <csignal>
#include <grp.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// A uid no account of this machine uses, made into a throwaway account when useradd exists.
struct ThrowawayUser {
    QString name = QStringLiteral("rovudova-t%1").arg(::getpid());
    uid_t uid = 0;
    gid_t gid = 0;
    bool created = false;

    bool make()
    {
        if (::geteuid() != 0)
            return false;
        created = QProcess::execute(QStringLiteral("useradd"),
                                    {QStringLiteral("--system"), QStringLiteral("--no-create-home"),
                                     QStringLiteral("--shell"), QStringLiteral("/usr/sbin/nologin"), name})
                  == 0;
        if (const passwd *pw = created ? ::getpwnam(qPrintable(name)) : nullptr) {
            uid = pw->pw_uid;
            gid = pw->pw_gid;
            return true;
        }
        // No useradd: any unused id serves the kernel just as well.
        for (uid_t candidate = 61000; candidate < 62000; ++candidate) {
            if (!::getpwuid(candidate)) {
                uid = gid = candidate;
                return true;
            }
        }
        return false;
    }
    ~ThrowawayUser()
    {
        if (created)
            QProcess::execute(QStringLiteral("userdel"), {name});
    }
};

// Connects to the unix socket `path` as `user` in a child process, sends `request` and reports
// what it saw through a pipe: "C" when the connection was refused at connect, else "R" and the
// bytes received before the end. This thread's event loop keeps turning meanwhile, so a server
// on it answers.
inline QByteArray connectAs(const ThrowawayUser &user, const QByteArray &path, const QByteArray &request)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return "pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        // Only system calls from here: the parent has threads.
        ::close(channel[0]);
        if (::setgroups(0, nullptr) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0)
            ::_exit(3);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
            [[maybe_unused]] auto w = ::write(channel[1], "C", 1);
            ::_exit(0);
        }
        [[maybe_unused]] auto sent = ::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL);
        [[maybe_unused]] auto w = ::write(channel[1], "R", 1);
        char buffer[256];
        ssize_t n;
        while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
            [[maybe_unused]] auto copied = ::write(channel[1], buffer, size_t(n));
        ::_exit(0);
    }
    ::close(channel[1]);
    QByteArray seen;
    if (!QTest::qWaitFor([&] { return ::waitpid(child, nullptr, WNOHANG) == child; }, 20000))
        return "child did not end";
    char buffer[256];
    ssize_t n;
    while ((n = ::read(channel[0], buffer, sizeof buffer)) > 0)
        seen.append(buffer, n);
    ::close(channel[0]);
    return seen;
}

// A listener on the unix socket `path` run by `user` in a child process, in a folder that user
// may write: it takes one connection and reports what it read from it before the other end
// closed (`received`), so a test sees that a client of another user sent it nothing.
struct ListenerAs {
    pid_t child = -1;
    int channel = -1;

    bool start(const ThrowawayUser &user, const QByteArray &path)
    {
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0)
            return false;
        child = ::fork();
        if (child == 0) {
            // Only system calls from here: the parent has threads.
            ::close(pipeEnds[0]);
            ::alarm(30);
            if (::setgroups(0, nullptr) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0)
                ::_exit(3);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
            ::unlink(path.constData());
            if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 || ::chmod(path.constData(), 0777) != 0
                || ::listen(fd, 4) != 0) {
                [[maybe_unused]] auto w = ::write(pipeEnds[1], "E", 1);
                ::_exit(4);
            }
            [[maybe_unused]] auto w = ::write(pipeEnds[1], "L", 1);
            const int peer = ::accept(fd, nullptr, nullptr);
            char buffer[256];
            ssize_t n;
            while (peer >= 0 && (n = ::recv(peer, buffer, sizeof buffer, 0)) > 0)
                [[maybe_unused]] auto copied = ::write(pipeEnds[1], buffer, size_t(n));
            ::_exit(0);
        }
        ::close(pipeEnds[1]);
        channel = pipeEnds[0];
        char ready = 0;
        return child > 0 && ::read(channel, &ready, 1) == 1 && ready == 'L';
    }

    // What the listener read, once its one connection ended; "no end" when it never did.
    QByteArray received()
    {
        if (!QTest::qWaitFor([&] { return ::waitpid(child, nullptr, WNOHANG) == child; }, 20000))
            return "no end";
        child = -1;
        QByteArray seen;
        char buffer[256];
        ssize_t n;
        while ((n = ::read(channel, buffer, sizeof buffer)) > 0)
            seen.append(buffer, n);
        return seen;
    }

    ~ListenerAs()
    {
        if (child > 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
        if (channel >= 0)
            ::close(channel);
    }
};

struct RunResult {
    int exitCode = -1;
    QByteArray output;
};

// Runs a program as `user` (arguments[0] is looked up in PATH) and collects its standard
// output, this thread's event loop turning meanwhile so that a server on it answers.
inline RunResult runAs(const ThrowawayUser &user, const QList<QByteArray> &arguments)
{
    int output[2];
    if (::pipe(output) != 0)
        return {};
    std::vector<char *> argv;
    for (const QByteArray &argument : arguments)
        argv.push_back(const_cast<char *>(argument.constData()));
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        // Only system calls from here: the parent has threads.
        ::dup2(output[1], STDOUT_FILENO);
        ::close(output[0]);
        ::close(output[1]);
        if (::setgroups(0, nullptr) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0)
            ::_exit(125);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(output[1]);
    RunResult result;
    int status = 0;
    if (!QTest::qWaitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 30000))
        return result;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(output[0], buffer, sizeof buffer)) > 0)
        result.output.append(buffer, n);
    ::close(output[0]);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}
