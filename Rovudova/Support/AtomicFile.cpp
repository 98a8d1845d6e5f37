#include "AtomicFile.h"

#include "Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AtomicFile {

namespace {

QString errnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString describe(const QString &what, const QString &path, int error)
{
    return QStringLiteral("%1 %2: %3").arg(what, QDir::toNativeSeparators(path), errnoText(error));
}

ssize_t plainWrite(int fd, const char *data, size_t size) { return ::write(fd, data, size); }

} // namespace

bool isValidUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder is lazy: only converting its result runs it.
    const QString decoded = decoder.decode(bytes);
    Q_UNUSED(decoded);
    return !decoder.hasError();
}

Result<void> write(const QString &path, const QByteArray &data, const Options &options)
{
    // A symlink (a dotfile kept in a repository, say) stays a symlink: the file it points to
    // is what gets replaced.
    const QFileInfo link(path);
    const QFileInfo info(link.isSymLink() && link.exists() ? link.canonicalFilePath() : path);
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    const QByteArray folder = QFile::encodeName(info.absolutePath());

    mode_t mode = options.newFileMode;
    struct stat existing {};
    if (::stat(target.constData(), &existing) == 0) {
        if (!S_ISREG(existing.st_mode))
            return Result<void>::failure(QStringLiteral("%1 is not a regular file").arg(path));
        mode = existing.st_mode & 07777;
    }

    QByteArray temp = folder + "/." + QFile::encodeName(info.fileName()) + ".tmp-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return Result<void>::failure(describe(QStringLiteral("Cannot create a temporary file beside"), path, errno));

    auto fail = [&](const QString &what, int error) {
        ::close(fd);
        ::unlink(temp.constData());
        return Result<void>::failure(describe(what, path, error));
    };

    if (::fchmod(fd, mode) != 0)
        return fail(QStringLiteral("Cannot set the permissions of"), errno);

    const auto writeChunk = options.writeChunk ? options.writeChunk : plainWrite;
    const char *p = data.constData();
    size_t left = size_t(data.size());
    while (left > 0) {
        const ssize_t n = writeChunk(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail(QStringLiteral("Cannot write"), n < 0 ? errno : EIO);
        p += n;
        left -= size_t(n);
    }
    if (::fsync(fd) != 0)
        return fail(QStringLiteral("Cannot flush"), errno);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temp.constData());
        return Result<void>::failure(describe(QStringLiteral("Cannot close"), path, error));
    }
    if (::rename(temp.constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(temp.constData());
        return Result<void>::failure(describe(QStringLiteral("Cannot replace"), path, error));
    }
    // Make the rename itself durable.
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return Result<void>::success();
}

Result<QString> readText(const QString &path, bool allowMissing)
{
    QFile file(path);
    if (!file.exists()) {
        if (allowMissing)
            return QString();
        return Result<QString>::failure(QStringLiteral("%1 does not exist").arg(QDir::toNativeSeparators(path)));
    }
    if (!file.open(QIODevice::ReadOnly))
        return Result<QString>::failure(QStringLiteral("Cannot read %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    const QByteArray bytes = file.readAll();
    if (!isValidUtf8(bytes))
        return Result<QString>::failure(QStringLiteral("%1 is not UTF-8 text").arg(QDir::toNativeSeparators(path)));
    return QString::fromUtf8(bytes);
}

Result<void> writeText(const QString &path, const QString &text, const Options &options)
{
    QFile existing(path);
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly))
            return Result<void>::failure(QStringLiteral("Cannot read %1: %2").arg(QDir::toNativeSeparators(path), existing.errorString()));
        if (!isValidUtf8(existing.readAll())) {
            qCWarning(lcFiles) << "not overwriting a file that is not UTF-8:" << path;
            return Result<void>::failure(QStringLiteral("%1 is not UTF-8 text; it was left unchanged").arg(QDir::toNativeSeparators(path)));
        }
    }
    return write(path, text.toUtf8(), options);
}

} // namespace AtomicFile
