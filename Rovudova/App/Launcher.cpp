// `rovudova`, the program that the desktop entry, its actions, the "rovudova" scheme and the
// command line start. While the application runs, it hands its request to it over the
// single-instance socket and leaves, having loaded QtCore and nothing else: the graphical
// libraries alone take a third of a second to load, which a clicked link would wait for.
// Otherwise it becomes the application: it executes `rovudova-app` (beside it in the build,
// in libexec/rovudova/ once installed) in its own process with the same arguments and the same
// standard input, and that program takes the lock and decides everything as when it is started
// itself (a start racing this one, an instance still opening its socket, a lock left behind).

#include "InstanceConnection.h"
#include "LaunchRequest.h"
#include "Logging.h"
#include "Paths.h"
#include "ProcessHardening.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The application proper, which this program becomes when no instance answers.
constexpr const char *applicationProgram = "rovudova-app";
// As long as the application itself waits for an instance to take a request.
constexpr int handOverMs = 5000;

int failWith(const QString &message, int status)
{
    std::fprintf(stderr, "rovudova: %s\n", qPrintable(message));
    return status;
}

// The folder of this program's file, links resolved (as the kernel started it).
QString ownFolder()
{
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return QStringLiteral(".");
    const QString file = QFile::decodeName(QByteArray(path, length));
    return file.left(file.lastIndexOf(QLatin1Char('/')) + 1);
}

// Standard input replaced by a file in memory holding `bytes`, read from its start: the text
// this program took off standard input reaches the application as if it had read it itself.
bool giveBackStandardInput(const QByteArray &bytes)
{
    const int fd = ::memfd_create("rovudova-input", MFD_CLOEXEC);
    if (fd < 0)
        return false;
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        written += n;
    }
    // dup2 clears close-on-exec on the copy.
    const bool given = ::lseek(fd, 0, SEEK_SET) == 0 && ::dup2(fd, STDIN_FILENO) == STDIN_FILENO;
    ::close(fd);
    return given;
}

int becomeTheApplication(char *argv[])
{
    const QString program = Paths::helperProgram(QString::fromLatin1(applicationProgram), ownFolder());
    // argv[0] stays: the windows keep the class the desktop entry names (StartupWMClass).
    ::execv(QFile::encodeName(program).constData(), argv);
    return failWith(QStringLiteral("cannot start %1: %2").arg(program, QString::fromLocal8Bit(std::strerror(errno))), 1);
}

} // namespace

int main(int argc, char *argv[])
{
    // It may hold a key's text from standard input.
    ProcessHardening::apply();
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const Result<LaunchRequest> request = LaunchRequest::parse(arguments);
    if (!request)
        return failWith(request.errorMessage(), 2);

    const QString server = Paths::appDataDirectory() + QLatin1Char('/') + QLatin1String(InstanceFiles::serverFileName);
    const QDeadlineTimer deadline(handOverMs);
    // No waiting for a listener: an instance that is still opening its socket is the
    // application's to wait for, after it found the lock taken.
    InstanceConnection instance = InstanceConnection::open(server, deadline, false);
    if (instance.state() == InstanceConnection::State::anotherUser)
        qCWarning(lcApp) << "the forwarding socket belongs to another user: nothing sent to it";
    if (instance.state() == InstanceConnection::State::connected) {
        // Read only now: when no instance answers, standard input is the application's to read.
        std::optional<QByteArray> bytes;
        std::optional<QString> input;
        if (request->readsInput) {
            Result<QByteArray> read = LaunchRequest::readStandardInputBytes();
            if (!read)
                return failWith(read.errorMessage(), 1);
            bytes = std::move(read.value());
            input = LaunchRequest::inputText(*bytes);
        }
        if (instance.handOver(ForwardedStart{arguments, input}, deadline))
            return 0;
        // Dropped before it took the request (too busy, ending): the application tries again.
        if (bytes && !giveBackStandardInput(*bytes))
            return failWith(QStringLiteral("cannot hand standard input on: %1").arg(QString::fromLocal8Bit(std::strerror(errno))), 1);
    }
    return becomeTheApplication(argv);
}
