#include "Platform/Process/UserSocket.h"

#include "Support/Paths.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace UserSocket {

namespace {

Result<int> failed(const char *call, int error, int fd)
{
    if (fd >= 0)
        ::close(fd);
    return Result<int>::failure(QStringLiteral("%1() lỗi %2").arg(QLatin1String(call)).arg(error));
}

} // namespace

Result<int> listen(const QString &path, int backlog, bool nonBlocking)
{
    const QByteArray name = QFile::encodeName(path);
    if (name.size() > Paths::maxSocketPathBytes())
        return Result<int>::failure(QStringLiteral("Đường dẫn socket quá dài"));
    ::unlink(name.constData());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0), 0);
    if (fd < 0)
        return failed("socket", errno, -1);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    // The file is born owner-only: on Linux a bound socket takes the mode of its descriptor,
    // so there is no moment in which another user could connect.
    ::fchmod(fd, 0600);
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        return failed("bind", errno, fd);
    ::chmod(name.constData(), 0600);
    if (::listen(fd, backlog) != 0)
        return failed("listen", errno, fd);
    return fd;
}

void close(int fd, const QString &path)
{
    if (fd < 0)
        return;
    ::unlink(QFile::encodeName(path).constData());
    ::close(fd);
}

} // namespace UserSocket
