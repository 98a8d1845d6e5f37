#include "AtomicFile.h"

#include "Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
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

Result<QByteArray> readRegularFile(const QString &path, qint64 maxBytes)
{
    const QString shown = QDir::toNativeSeparators(path);
    const QByteArray name = QFile::encodeName(path);
    auto check = [&](const struct stat &status) -> std::optional<QString> {
        if (S_ISDIR(status.st_mode))
            return QStringLiteral("%1 is a folder").arg(shown);
        if (!S_ISREG(status.st_mode))
            return QStringLiteral("%1 is not a regular file").arg(shown);
        if (status.st_size > maxBytes)
            return QStringLiteral("%1 is larger than %2 bytes").arg(shown).arg(maxBytes);
        return std::nullopt;
    };

    // Looked at before it is opened, so no device is ever opened; and again once open, since
    // the entry may have been replaced in between.
    struct stat status {};
    if (::stat(name.constData(), &status) != 0)
        return Result<QByteArray>::failure(describe(QStringLiteral("Cannot read"), path, errno));
    if (const std::optional<QString> refused = check(status))
        return Result<QByteArray>::failure(*refused);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return Result<QByteArray>::failure(describe(QStringLiteral("Cannot open"), path, errno));
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    if (::fstat(fd, &status) != 0)
        return Result<QByteArray>::failure(describe(QStringLiteral("Cannot read"), path, errno));
    if (const std::optional<QString> refused = check(status))
        return Result<QByteArray>::failure(*refused);

    QByteArray data;
    data.reserve(qsizetype(status.st_size));
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Result<QByteArray>::failure(describe(QStringLiteral("Cannot read"), path, errno));
        if (n == 0)
            return data;
        // The file may grow while it is read.
        if (data.size() + n > maxBytes)
            return Result<QByteArray>::failure(QStringLiteral("%1 is larger than %2 bytes").arg(shown).arg(maxBytes));
        data.append(buffer, n);
    }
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
