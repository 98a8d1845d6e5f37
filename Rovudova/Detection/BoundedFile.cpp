#include "Detection/BoundedFile.h"

#include <QFile>
#include <QStringDecoder>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::optional<BoundedFile> BoundedFile::open(const QString &path)
{
    // O_NOFOLLOW refuses a link; O_NONBLOCK keeps a pipe or a device from blocking the open.
    // The type is then checked on the open descriptor, so nothing can be swapped in between.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    return BoundedFile(fd, qint64(info.st_size));
}

BoundedFile::BoundedFile(BoundedFile &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)), m_size(other.m_size) {}

BoundedFile &BoundedFile::operator=(BoundedFile &&other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_size = other.m_size;
    }
    return *this;
}

BoundedFile::~BoundedFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::optional<QByteArray> BoundedFile::readAll(qint64 maxBytes) const
{
    if (m_fd < 0 || maxBytes < 0)
        return std::nullopt;
    // One byte more than allowed tells a file that grew past the bound from one that fits.
    QByteArray bytes(maxBytes + 1, Qt::Uninitialized);
    qint64 total = 0;
    while (total < bytes.size()) {
        const ssize_t n = ::pread(m_fd, bytes.data() + total, size_t(bytes.size() - total), off_t(total));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (n == 0)
            break;
        total += n;
    }
    if (total > maxBytes)
        return std::nullopt;
    bytes.truncate(total);
    return bytes;
}

QString BoundedFile::decode(const QByteArray &bytes)
{
    // Stateless: a decoder that keeps state would hold a sequence cut off at the end back for
    // more input instead of calling it an error, and the text would lose its last character.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}
