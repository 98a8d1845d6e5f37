// `rovudova`, the program that the desktop entry, its actions, the "rovudova" scheme and the
// command line start. While the application runs, it hands its request to it over the
// single-instance socket and leaves, having loaded QtCore and nothing else: the graphical
// libraries alone take a third of a second to load, which a clicked link would wait for.
// Otherwise it becomes the application: it executes `rovudova-app` (beside it in the build,
// in libexec/rovudova/ once installed) in its own process with the same arguments and the same
// standard input, and that program takes the lock and decides everything as when it is started
// itself (a start racing this one, an instance still opening its socket, a lock left behind).
// A word that may hold a value (a link's) is blanked in this process's arguments at once and
// reaches the application in a file in memory, never on its command line.

#include "App/InstanceConnection.h"
#include "App/LaunchArguments.h"
#include "App/LaunchRequest.h"
#include "Platform/Process/ProcessHardening.h"
#include "Support/Logging.h"
#include "Support/Paths.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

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
    const int fd = LaunchArguments::memoryFile(bytes, false);
    if (fd < 0)
        return false;
    // dup2 clears close-on-exec on the copy.
    const bool given = ::dup2(fd, STDIN_FILENO) == STDIN_FILENO;
    ::close(fd);
    return given;
}

// Executes the application with the arguments of this start. The words that may hold a value
// stay out of its command line: they reach it in a file in memory named by "--arguments-fd".
int becomeTheApplication(char *argv[], const QStringList &arguments, const QList<bool> &hidden)
{
    const QString program = Paths::helperProgram(QString::fromLatin1(applicationProgram), ownFolder());
    // argv[0] stays: the windows keep the class the desktop entry names (StartupWMClass).
    std::vector<char *> shown{argv[0]};
    QByteArray descriptor;
    if (hidden.contains(true)) {
        const int fd = LaunchArguments::memoryFile(ForwardedStart{arguments, std::nullopt}.toLine(), true);
        if (fd < 0)
            return failWith(QStringLiteral("cannot hand the arguments on: %1").arg(QString::fromLocal8Bit(std::strerror(errno))), 1);
        descriptor = QByteArray::number(fd);
        shown.push_back(const_cast<char *>(LaunchArguments::handOverOption));
        shown.push_back(descriptor.data());
    }
    for (int i = 0; i < arguments.size(); ++i) {
        if (!hidden.value(i))
            shown.push_back(argv[i + 1]);
    }
    shown.push_back(nullptr);
    ::execv(QFile::encodeName(program).constData(), shown.data());
    return failWith(QStringLiteral("cannot start %1: %2").arg(program, QString::fromLocal8Bit(std::strerror(errno))), 1);
}

} // namespace

int main(int argc, char *argv[])
{
    // It may hold a key's text from standard input.
    ProcessHardening::apply();
    const QStringList arguments = LaunchArguments::words(argc, argv);
    // Read, then gone from what other users see of this process.
    const QList<bool> hidden = LaunchArguments::privateWords(arguments);
    LaunchArguments::hide(argc, argv, hidden);
    if (const std::optional<QString> information = LaunchRequest::informationAsked(arguments)) {
        std::fputs(information->toLocal8Bit().constData(), stdout);
        return 0;
    }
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
    return becomeTheApplication(argv, arguments, hidden);
}
