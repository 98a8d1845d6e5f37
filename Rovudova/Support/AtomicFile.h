#pragma once

#include "Support/Result.h"

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>

#include <functional>
#include <optional>
#include <sys/types.h>

// Whole-file writes that either replace the old file completely or leave it untouched:
// a temporary file in the same folder, flushed and fsync'ed, then renamed over the old one.
// A symlink is followed: the file it points to is replaced and the link stays; a link that
// points nowhere is an error, never replaced by a file.
namespace AtomicFile {

// The domain and codes of the errors a caller may want to tell apart (others have code 0).
inline constexpr QLatin1StringView errorDomain{"AtomicFile"};
enum ErrorCode {
    changedSinceRead = 1, // Options::expected no longer describes the file
    permissionDenied,
    danglingLink,
    notText, // an existing file that is not UTF-8
    notRegularFile,
    missing,
};

// A file as it was read. A write given it (Options::expected) replaces the file only while it
// is still that file with those bytes: another program's save in between is never undone.
struct Snapshot {
    QString path; // the file itself, with links resolved
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    qint64 modifiedNs = 0;
    QByteArray bytes;
};

struct Options {
    // Permission bits of a file that does not exist yet; an existing file keeps its own.
    mode_t newFileMode = 0600;
    // The low-level write, replaceable so tests can make the Nth write fail (a full disk), or
    // act as another program saving the file while ours is under way.
    std::function<ssize_t(int fd, const char *data, size_t size)> writeChunk;
    // Replace the file only while it is still the one read.
    std::optional<Snapshot> expected;
    // Leave alone a file we may not write: a rename needs only the folder's permission, so
    // without this a file the user made read-only would be replaced all the same.
    bool respectReadOnly = false;
    // A new file gets 0666 less the process's umask (a file of a project, not a secret)
    // instead of newFileMode.
    bool newFileFollowsUmask = false;
};

Result<void> write(const QString &path, const QByteArray &data, const Options &options = {});

// Deletes the file (never through a link: a link is not ours to delete), with the checks of
// `expected` and `respectReadOnly`.
Result<void> remove(const QString &path, const Options &options = {});

// Text files are UTF-8. An existing file that is not valid UTF-8 is someone else's data in a
// form we don't understand: it is never overwritten.
Result<void> writeText(const QString &path, const QString &text, const Options &options = {});

// Reads a whole file, following links; a missing file is an empty snapshot only when
// allowMissing. Errors carry the codes above.
Result<Snapshot> read(const QString &path, bool allowMissing = true);

// The snapshot's bytes as text, a byte order mark kept as U+FEFF; notText when they are not
// UTF-8.
Result<QString> decode(const Snapshot &snapshot);

// Reads a whole file as UTF-8 text (as decode()); a missing file is an empty text only when
// allowMissing.
Result<QString> readText(const QString &path, bool allowMissing = true);

// Reads a whole regular file of at most maxBytes. Never waits on what stands in its place: a
// FIFO, a device or a socket is refused before anything is read (a FIFO would block the
// reader until a writer came, a link to /dev/zero would read until memory runs out), and so
// is a file larger than maxBytes.
Result<QByteArray> readRegularFile(const QString &path, qint64 maxBytes);

bool isValidUtf8(const QByteArray &bytes);

// 0666 less the process's umask.
mode_t umaskFileMode();

} // namespace AtomicFile
