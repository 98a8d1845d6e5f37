/*
 * Reads, replaces and deletes whole files, and reports failures as an Error carrying a text and a
 * code. The parts meet in the Snapshot: read() records a file's identity, size, time and bytes,
 * and a caller that hands it back as options.expected makes write() and remove() refuse once
 * unchanged() sees a difference. write() fills a temporary file beside the target and renames it
 * into place, so the old content stays whole until the new is complete. readText() and writeText()
 * put a UTF-8 check on top.
 */
#include "Support/AtomicFile.h"

#include "Support/Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace AtomicFile {

namespace {

QString errnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString native(const QString &path) { return QDir::toNativeSeparators(path); }

int codeOf(int error)
{
    // A read-only file system counts as missing permission too; every other errno gets the code 0
    // and is told apart only by its text.
    return error == EACCES || error == EPERM || error == EROFS ? int(permissionDenied) : 0;
}

Error describe(const QString &what, const QString &path, int error)
{
    return Error{QStringLiteral("%1 %2: %3").arg(what, native(path), errnoText(error)), QString(errorDomain), codeOf(error)};
}

Error problem(ErrorCode code, const QString &text) { return Error{text, QString(errorDomain), int(code)}; }

// Gives ::write the shape of options.writeChunk, so write() has one loop for both.
ssize_t plainWrite(int fd, const char *data, size_t size) { return ::write(fd, data, size); }

// Joins both parts so that times compare as one number: 1 s and 500000000 ns become 1500000000.
qint64 modifiedNs(const struct stat &st) { return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec; }

// The file a path names: itself, or what its link points to. None for a dangling link.
std::optional<QString> resolve(const QString &path)
{
    const QFileInfo link(path);
    // A path that does not exist yet passes here as well, which lets write() create new files.
    if (!link.isSymLink())
        return link.absoluteFilePath();
    // exists() looks through the link, so false means that its target is gone.
    if (!link.exists())
        return std::nullopt;
    // Follows a chain of links to its end, so no link on the way is replaced.
    return link.canonicalFilePath();
}

Error danglingLinkError(const QString &path)
{
    return problem(danglingLink, QStringLiteral("%1 is a dangling link").arg(native(path)));
}

// What is left of `fd`, or the errno of the read that failed: EFBIG when the bytes would pass
// `maxBytes` (a file may grow while it is read).
struct ReadOutcome {
    QByteArray bytes;
    int error = 0;
};

// The caller keeps ownership of `fd` and closes it. `expectedSize` only reserves memory; the loop
// relies on end of file, not on that number.
ReadOutcome readToEnd(int fd, qint64 maxBytes = std::numeric_limits<qint64>::max(), qsizetype expectedSize = 0)
{
    ReadOutcome outcome;
    outcome.bytes.reserve(expectedSize);
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // Checked before appending, so the result never exceeds the limit. With maxBytes 100000, a
        // first read of 65536 fits; a second of 65536 would make 131072 and ends in EFBIG.
        if (n < 0 || (n > 0 && outcome.bytes.size() + n > maxBytes)) {
            outcome.error = n < 0 ? errno : EFBIG;
            return outcome;
        }
        if (n == 0)
            return outcome;
        outcome.bytes.append(buffer, n);
    }
}

// Whether the file at `target` is still the one `expected` describes, bytes included: two
// saves within one tick of the file system's clock can leave size and time alike.
bool unchanged(const QByteArray &target, const Snapshot &expected)
{
    // A missing file matches only a snapshot that recorded it as missing. Any other failure to
    // look counts as a change, so doubt stops the caller from overwriting.
    struct stat now {};
    if (::stat(target.constData(), &now) != 0)
        return !expected.exists && errno == ENOENT;
    // The cheap comparisons come first and spare reading the file. A program that saves by
    // renaming leaves a new inode, which counts as a change even when the bytes are equal.
    if (!expected.exists || now.st_dev != expected.device || now.st_ino != expected.inode || now.st_size != expected.size
        || modifiedNs(now) != expected.modifiedNs)
        return false;
    const int fd = ::open(target.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const ReadOutcome read = readToEnd(fd);
    ::close(fd);
    return read.error == 0 && read.bytes == expected.bytes;
}

} // namespace

bool isValidUtf8(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end an error instead of keeping it for a next
    // call: a lone final byte C3 is invalid. Empty input is valid.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder is lazy: only converting its result runs it.
    const QString decoded = decoder.decode(bytes);
    Q_UNUSED(decoded);
    return !decoder.hasError();
}

mode_t umaskFileMode()
{
    // Reading the mask through umask() would change it for a moment for every thread.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                // The mask is written in octal: "Umask: 0022" gives 022, and 0666 & ~022 is 0644.
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(0666 & ~mask);
            }
        }
    }
    // Reached only when /proc gave no usable mask. The second call puts the old mask back at once.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return 0666 & ~mask;
}

Result<void> write(const QString &path, const QByteArray &data, const Options &options)
{
    // A symlink (a dotfile kept in a repository, say) stays a symlink: the file it points to
    // is what gets replaced.
    const auto resolved = resolve(path);
    if (!resolved)
        return danglingLinkError(path);
    const QFileInfo info(*resolved);
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    const QByteArray folder = QFile::encodeName(info.absolutePath());

    // Applies to a new file only; an existing one passes its own permission bits on below, because
    // the rename puts a different inode in its place.
    mode_t mode = options.newFileFollowsUmask ? umaskFileMode() : options.newFileMode;
    struct stat existing {};
    if (::stat(target.constData(), &existing) == 0) {
        if (!S_ISREG(existing.st_mode))
            return problem(notRegularFile, QStringLiteral("%1 is not a regular file").arg(path));
        mode = existing.st_mode & 07777;
        // Renaming needs write permission on the folder, not on the file, so without this test a
        // read-only file would be replaced.
        if (options.respectReadOnly && ::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0)
            return describe(QStringLiteral("Cannot write"), path, errno);
    }
    // Fails early on a known conflict, before a temporary file exists.
    if (options.expected && !unchanged(target, *options.expected))
        return problem(changedSinceRead, QStringLiteral("%1 was changed by another program").arg(native(path)));

    // Same folder means same file system, which rename() requires. For "a.txt" the name starts as
    // ".a.txt.tmp-XXXXXX", and mkstemp() fills in the six X's in place.
    QByteArray temp = folder + "/." + QFile::encodeName(info.fileName()) + ".tmp-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return describe(QStringLiteral("Cannot create a temporary file beside"), path, errno);

    // For failures while `fd` is still open. `error` arrives by value, so close() and unlink()
    // cannot overwrite it.
    auto fail = [&](const QString &what, int error) {
        ::close(fd);
        ::unlink(temp.constData());
        return Result<void>(describe(what, path, error));
    };

    // mkstemp() creates the file for its owner alone. fchmod() ignores the umask, which is why
    // umaskFileMode() has to apply it beforehand.
    if (::fchmod(fd, mode) != 0)
        return fail(QStringLiteral("Cannot set the permissions of"), errno);

    const auto writeChunk = options.writeChunk ? options.writeChunk : plainWrite;
    const char *p = data.constData();
    size_t left = size_t(data.size());
    while (left > 0) {
        const ssize_t n = writeChunk(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero bytes written would repeat this loop forever, so it ends as EIO.
        if (n <= 0)
            return fail(QStringLiteral("Cannot write"), n < 0 ? errno : EIO);
        // A short write is normal: 4 of 10 bytes written leaves 6 for the next round.
        p += n;
        left -= size_t(n);
    }
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // incomplete content.
    if (::fsync(fd) != 0)
        return fail(QStringLiteral("Cannot flush"), errno);
    // fail() is not used from here on: the descriptor is already given up, and closing it twice
    // could hit one another thread just opened.
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temp.constData());
        return describe(QStringLiteral("Cannot close"), path, error);
    }
    // Checked again as late as can be: writing a large file takes long enough for another
    // program to save it meanwhile.
    if (options.expected && !unchanged(target, *options.expected)) {
        ::unlink(temp.constData());
        return problem(changedSinceRead, QStringLiteral("%1 was changed by another program").arg(native(path)));
    }
    if (::rename(temp.constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(temp.constData());
        return describe(QStringLiteral("Cannot replace"), path, error);
    }
    // Make the rename itself durable.
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Failing here is not reported, since the target has already been replaced.
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return Result<void>::success();
}

Result<void> remove(const QString &path, const Options &options)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    // Unlike write(), this does not follow a link: a link is refused as not regular, and a missing
    // file is an error.
    if (::lstat(name.constData(), &st) != 0)
        return describe(QStringLiteral("Cannot delete"), path, errno);
    if (!S_ISREG(st.st_mode))
        return problem(notRegularFile, QStringLiteral("%1 is not a regular file").arg(native(path)));
    if (options.respectReadOnly && ::faccessat(AT_FDCWD, name.constData(), W_OK, AT_EACCESS) != 0)
        return describe(QStringLiteral("Cannot delete"), path, errno);
    if (options.expected && !unchanged(name, *options.expected))
        return problem(changedSinceRead, QStringLiteral("%1 was changed by another program").arg(native(path)));
    if (::unlink(name.constData()) != 0)
        return describe(QStringLiteral("Cannot delete"), path, errno);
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
        // A file of exactly `maxBytes` is accepted.
        if (status.st_size > maxBytes)
            return QStringLiteral("%1 is larger than %2 bytes").arg(shown).arg(maxBytes);
        return std::nullopt;
    };

    // Looked at before it is opened, so no device is ever opened; and again once open, since
    // the entry may have been replaced in between.
    struct stat status {};
    if (::stat(name.constData(), &status) != 0)
        return Result<QByteArray>(describe(QStringLiteral("Cannot read"), path, errno));
    if (const std::optional<QString> refused = check(status))
        return Result<QByteArray>::failure(*refused);
    // O_NONBLOCK keeps a pipe swapped in after the first check from blocking the open, and
    // O_NOCTTY keeps a terminal from becoming the controlling one.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return Result<QByteArray>(describe(QStringLiteral("Cannot open"), path, errno));
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    if (::fstat(fd, &status) != 0)
        return Result<QByteArray>(describe(QStringLiteral("Cannot read"), path, errno));
    if (const std::optional<QString> refused = check(status))
        return Result<QByteArray>::failure(*refused);

    // The limit applies again while reading, because the size just checked may already be
    // outdated.
    ReadOutcome read = readToEnd(fd, maxBytes, qsizetype(status.st_size));
    if (read.error == EFBIG)
        return Result<QByteArray>::failure(QStringLiteral("%1 is larger than %2 bytes").arg(shown).arg(maxBytes));
    if (read.error != 0)
        return Result<QByteArray>(describe(QStringLiteral("Cannot read"), path, read.error));
    return std::move(read.bytes);
}

Result<Snapshot> read(const QString &path, bool allowMissing)
{
    const auto resolved = resolve(path);
    if (!resolved)
        return danglingLinkError(path);
    Snapshot snapshot;
    snapshot.path = *resolved;
    const QByteArray name = QFile::encodeName(*resolved);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) {
            // This snapshot has `exists` false; passed as options.expected, it makes write()
            // insist that the file is still absent.
            if (allowMissing)
                return snapshot;
            return problem(missing, QStringLiteral("%1 does not exist").arg(native(path)));
        }
        return describe(QStringLiteral("Cannot read"), path, errno);
    }
    struct stat st {};
    // Asks the open descriptor, not the path, so the answer concerns the very file that is read
    // next.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return problem(notRegularFile, QStringLiteral("%1 is not a regular file").arg(native(path)));
    }
    ReadOutcome read = readToEnd(fd);
    // The state after reading: a file still being written by someone then differs from it
    // when we come to replace it.
    const bool stated = ::fstat(fd, &st) == 0;
    ::close(fd);
    if (read.error != 0 || !stated)
        return Error{QStringLiteral("Cannot read %1: %2").arg(native(path), read.error != 0 ? errnoText(read.error) : QString()),
                     QString(errorDomain), 0};
    snapshot.exists = true;
    snapshot.device = st.st_dev;
    snapshot.inode = st.st_ino;
    snapshot.size = st.st_size;
    snapshot.modifiedNs = modifiedNs(st);
    snapshot.bytes = std::move(read.bytes);
    return snapshot;
}

Result<QString> decode(const Snapshot &snapshot)
{
    // A snapshot of a missing file has no bytes and decodes to an empty text.
    if (!isValidUtf8(snapshot.bytes))
        return problem(notText, QStringLiteral("%1 is not UTF-8 text").arg(native(snapshot.path)));
    // A byte order mark stays in the text (U+FEFF), so that writing the text back keeps it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return QString(decoder.decode(snapshot.bytes));
}

Result<QString> readText(const QString &path, bool allowMissing)
{
    const auto snapshot = read(path, allowMissing);
    if (!snapshot)
        return snapshot.error();
    return decode(*snapshot);
}

Result<void> writeText(const QString &path, const QString &text, const Options &options)
{
    // With `expected` given, its bytes stand for the file without another read; write() then
    // confirms that the file still matches them.
    const auto existing = options.expected ? Result<Snapshot>(*options.expected) : read(path);
    if (!existing)
        return existing.error();
    if (existing->exists && !isValidUtf8(existing->bytes)) {
        qCWarning(lcFiles) << "not overwriting a file that is not UTF-8:" << path;
        return problem(notText, QStringLiteral("%1 is not UTF-8 text; it was left unchanged").arg(native(path)));
    }
    return write(path, text.toUtf8(), options);
}

} // namespace AtomicFile
