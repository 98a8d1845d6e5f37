/*
 * Moves a program's words out of its argument memory and into a descriptor that the next program
 * can read. privateWords judges the copy made by words, and its marks drive hide, so the copy must
 * be taken before the blanking. takeHandedOver reads the descriptor back, expecting the JSON of
 * ForwardedStart.
 */
#include "App/LaunchArguments.h"

#include "App/ForwardedStart.h"
#include "App/LaunchRequest.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace LaunchArguments {

QList<bool> privateWords(const QStringList &arguments)
{
    QList<bool> marks;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &word = arguments.at(i);
        // For "-tab safety notes" the marks are false, false, true. A plain word after "--stdin"
        // is marked, since a double-dash option takes no value here.
        const bool optionValue = i > 0 && arguments.at(i - 1).startsWith(QLatin1Char('-'))
                                 && !arguments.at(i - 1).startsWith(QLatin1String("--"));
        marks.append(LaunchRequest::looksLikeURL(word) || (!word.startsWith(QLatin1Char('-')) && !optionValue));
    }
    return marks;
}

QStringList words(int argc, char *const argv[])
{
    QStringList list;
    for (int i = 1; i < argc; ++i)
        list.append(QString::fromLocal8Bit(argv[i]));
    return list;
}

void hide(int argc, char *argv[], const QList<bool> &which)
{
    for (int i = 1; i < argc; ++i) {
        if (which.value(i - 1))
            std::memset(argv[i], 0, std::strlen(argv[i]));
    }
}

int memoryFile(const QByteArray &bytes, bool inherited)
{
    const int fd = ::memfd_create("rovudova-launch", inherited ? 0 : MFD_CLOEXEC);
    if (fd < 0)
        return -1;
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += n;
    }
    if (written < bytes.size() || ::lseek(fd, 0, SEEK_SET) != 0) {
        // close may change errno, so the cause is saved first; EIO stands in when errno holds
        // none.
        const int error = errno ? errno : EIO;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

std::optional<QStringList> takeHandedOver(int &argc, char *argv[])
{
    if (argc < 3 || std::strcmp(argv[1], handOverOption) != 0)
        return std::nullopt;
    bool ok = false;
    const int fd = QByteArray(argv[2]).toInt(&ok);
    // Runs to argc inclusive so that the closing null pointer moves too: with argc 5, entries 3 to
    // 5 land in 1 to 3 and argc becomes 3.
    for (int i = 3; i <= argc; ++i)
        argv[i - 2] = argv[i];
    argc -= 2;
    if (!ok || fd < 0)
        return QStringList();
    QByteArray line;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || line.size() + n > maxHandOverBytes)
            break;
        line.append(buffer, n);
    }
    ::close(fd);
    const std::optional<ForwardedStart> start = ForwardedStart::fromLine(line);
    return start ? start->arguments : QStringList();
}

} // namespace LaunchArguments
