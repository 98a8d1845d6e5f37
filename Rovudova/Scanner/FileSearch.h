#pragma once

#include "Scanner/NeedleSearch.h"
#include "Scanner/ScanSource.h"
#include "Scanner/ScanTypes.h"

#include <QCoroTask>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class QThreadPool;

// Reading the history files: which files of a source need reading and from where, and the
// search of what is read for the needles and for unknown keys. Nothing here touches the vault
// or the scanner's observed state; every call works on its own copies and may run on any
// thread. The asynchronous entry points run on a pool thread and resume on the caller's.
namespace LeakScan {

// Files outside these sizes are never read.
inline constexpr qint64 smallestFile = 1;
inline constexpr qint64 largestFile = 314'572'800;
// A grown file is read again from this far before its previous end.
inline constexpr qint64 stepBack = 1024;
// One read; memory stays near this plus the carry whatever the file's size.
inline constexpr qint64 readSize = 8'388'608;
// What a full read passes on to the next read of the same file.
inline constexpr qint64 carrySize = 4096;
// The text behind a prefix that its provider's pattern is tried on.
inline constexpr qsizetype windowSize = 160;
inline constexpr std::chrono::milliseconds progressInterval{50};
// Progress stays below this until the run ends.
inline constexpr double progressCap = 0.99;

// Folders not entered and files left out, by exact last path component.
const QSet<QString> &skippedDirectoryNames();
// Files left out by their extension, lower-cased.
const QSet<QString> &skippedExtensions();

// One file to read: where reading starts, and the size and modification time that become its
// cursor once it was read to its end.
struct FileEntry {
    QString path;
    qint64 size = 0;
    // Seconds since 1970 at the file system's full precision.
    double mtime = 0;
    qint64 start = 0;
    bool operator==(const FileEntry &) const = default;
};

struct SourceFiles {
    QList<FileEntry> files;
    // What is left to read in them: the sum of size minus start.
    qint64 bytes = 0;
    // At least one of the source's paths exists.
    bool exists = false;
};

// The files of one source that need reading, in the order of the walk. Folders are walked
// whole, hidden entries included; symbolic links inside them are never followed, a source
// path that is itself a link is. Entries that cannot be read are passed over.
SourceFiles collectFiles(const QString &home, const ScanSource &source, const Cursors &cursors);

// The asynchronous entry points run on this pool: one thread, at the nice value below, so
// the scan gives way to whatever the user is doing.
inline constexpr int backgroundNice = 10;
QThreadPool &searchPool();
// Puts the calling thread at backgroundNice unless it is there or lower already; gives the
// thread's nice value after.
int lowerThreadPriority();

struct Collection {
    qint64 bytes = 0;
    // Ids of the sources of which a path exists.
    QSet<QString> present;
    bool operator==(const Collection &) const = default;
};
Collection collectSourcesNow(const QString &home, const QList<ScanSource> &sources, const Cursors &cursors);
// The same on a pool thread.
QCoro::Task<Collection> collectSources(QString home, QList<ScanSource> sources, Cursors cursors);

// Called with a file's location, its ordinal among the files read and the bytes read so far,
// at most once per progressInterval. Runs on the searching thread: it must only post.
using ProgressHandler = std::function<void(const QString &location, qint64 file, qint64 bytes)>;

// Searches every changed file of the sources from its start offset. The output's cursors are
// `cursors` with an entry set for each file read to its end; a stop raised during a file ends
// it after its current read without a cursor, and leaves the rest of its source unopened.
ScanOutput scanFiles(const QString &home, const QList<ScanSource> &sources, const NeedleSearch &search,
                     const Cursors &cursors, const ProgressHandler &progress, const StopFlag &stop);
// One source on a pool thread. `stop` is the one object shared with the caller.
QCoro::Task<ScanOutput> scanSource(QString home, ScanSource source, std::shared_ptr<const NeedleSearch> search,
                                   Cursors cursors, std::shared_ptr<const StopFlag> stop, ProgressHandler progress);

// An unknown key that stands for an example rather than being one.
bool isPlaceholder(const QString &value);

} // namespace LeakScan
