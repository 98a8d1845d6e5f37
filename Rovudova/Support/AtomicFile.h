#pragma once

#include "Result.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <sys/types.h>

// Whole-file writes that either replace the old file completely or leave it untouched:
// a temporary file in the same folder, flushed and fsync'ed, then renamed over the old one.
namespace AtomicFile {

struct Options {
    // Permission bits of a file that does not exist yet; an existing file keeps its own.
    mode_t newFileMode = 0600;
    // The low-level write, replaceable so tests can make the Nth write fail (a full disk).
    std::function<ssize_t(int fd, const char *data, size_t size)> writeChunk;
};

Result<void> write(const QString &path, const QByteArray &data, const Options &options = {});

// Text files are UTF-8. An existing file that is not valid UTF-8 is someone else's data in a
// form we don't understand: it is never overwritten.
Result<void> writeText(const QString &path, const QString &text, const Options &options = {});

// Reads a whole file as UTF-8 text; a missing file is an empty text only when allowMissing.
Result<QString> readText(const QString &path, bool allowMissing = true);

// Reads a whole regular file of at most maxBytes. Never waits on what stands in its place: a
// FIFO, a device or a socket is refused before anything is read (a FIFO would block the
// reader until a writer came, a link to /dev/zero would read until memory runs out), and so
// is a file larger than maxBytes.
Result<QByteArray> readRegularFile(const QString &path, qint64 maxBytes);

bool isValidUtf8(const QByteArray &bytes);

} // namespace AtomicFile
