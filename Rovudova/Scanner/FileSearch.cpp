/*
 * Picks the files under a home folder that changed since the last run, reads them in large
 * overlapping pieces and reports two things: the needles found and unknown strings shaped like a
 * provider's key. collectFiles walks a source and compares what it meets with the cursors; a Scan
 * then opens those files in turn, hands each buffer to NeedleSearch and turns the prefix places it
 * gets back into whole keys. The cursors passed in stay unchanged, and an extended copy comes back
 * in the output. The coroutines run the same plain functions as tasks on a pool of one thread,
 * where they queue behind each other.
 */
#include "Scanner/FileSearch.h"

#include "Detection/KeyHeuristics.h"
#include "Support/IcuRegex.h"
#include "Support/Text.h"

#include <QCoroFuture>
#include <QFile>
#include <QStringDecoder>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace LeakScan {

// The walk tests these against files as well as folders, and by exact case: "Cache" is passed
// over, "cache" is entered. A path that a source names itself is not tested, just what lies below
// it.
const QSet<QString> &skippedDirectoryNames()
{
    static const QSet<QString> names = {
        QStringLiteral("browser_recordings"), QStringLiteral("antigravity-browser-profile"), QStringLiteral("Cache"),
        QStringLiteral("Code Cache"), QStringLiteral("GPUCache"), QStringLiteral("DawnCache"),
        QStringLiteral("Service Worker"), QStringLiteral("IndexedDB"), QStringLiteral("blob_storage"),
        QStringLiteral("Crashpad"), QStringLiteral("CachedData"), QStringLiteral("node_modules"), QStringLiteral(".git"),
        QStringLiteral("shader-cache"), QStringLiteral("images"), QStringLiteral("screenshots"),
        QStringLiteral("logs-archive"),
    };
    return names;
}

const QSet<QString> &skippedExtensions()
{
    static const QSet<QString> extensions = [] {
        QSet<QString> out;
        for (const char *extension : {"png", "jpg", "jpeg", "gif", "webp", "heic", "ico", "svg", "mp4", "mov", "webm", "m4a", "mp3",
                                      "wav", "zip", "gz", "tgz", "wasm", "woff", "woff2", "ttf", "otf", "pdf", "dylib", "node"})
            out.insert(QString::fromLatin1(extension));
        return out;
    }();
    return extensions;
}

namespace {

// What follows the last dot of a name, lower-cased; a name's leading dot (".zshrc") starts no
// extension.
bool hasSkippedExtension(const QString &name)
{
    // -1 means no dot and 0 a leading one; both keep the file. "notes.tar.GZ" gives "gz" and is
    // left out.
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0)
        return false;
    return skippedExtensions().contains(name.mid(dot + 1).toLower());
}

double modificationTime(const struct stat &status)
{
    return double(status.st_mtim.tv_sec) + double(status.st_mtim.tv_nsec) / 1e9;
}

struct Candidate {
    QByteArray path;
    struct stat status;
};

// Entries in byte order of their names, so a walk (and what it finds first) is the same on
// every file system.
void walk(int folder, const QByteArray &folderPath, std::vector<Candidate> &out)
{
    // walk owns the descriptor it is given: fdopendir takes it over and closedir closes it at the
    // end, so closing it by hand is right only when fdopendir fails.
    DIR *directory = fdopendir(folder);
    if (!directory) {
        ::close(folder);
        return;
    }
    std::vector<QByteArray> names;
    while (const dirent *entry = readdir(directory)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    const int fd = dirfd(directory);
    for (const QByteArray &name : names) {
        const QString text = QFile::decodeName(name);
        if (skippedDirectoryNames().contains(text))
            continue;
        // The entry itself: a link is never followed, so it is neither entered nor read.
        struct stat status;
        if (fstatat(fd, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        const QByteArray path = folderPath + '/' + name;
        if (S_ISDIR(status.st_mode)) {
            // O_DIRECTORY and O_NOFOLLOW repeat what fstatat found: if the folder was replaced by
            // a link or a file in between, the open fails and the entry is passed over.
            const int sub = openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub >= 0)
                walk(sub, path, out);
            continue;
        }
        if (hasSkippedExtension(text) || !S_ISREG(status.st_mode))
            continue;
        out.push_back({path, status});
    }
    closedir(directory);
}

QString withoutTrailingSlash(const QString &home)
{
    QString base = home;
    while (base.size() > 1 && base.endsWith(u'/'))
        base.chop(1);
    return base;
}

// Up to `size` bytes; less only at the end of the file or when a read fails after some bytes
// came. -1 when the first read fails. A signal is no failure.
qint64 readUpTo(int fd, char *into, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        // One read may return less than was asked for before the end is reached, so the loop goes
        // on until the size is met or a read gives 0. Scan::file depends on this, as it takes a
        // piece shorter than readSize for the file's last.
        const ssize_t n = ::read(fd, into + done, size_t(size - done));
        if (n > 0) {
            done += n;
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            return done > 0 ? done : -1;
        }
    }
    return done;
}

} // namespace

// Decides for each file whether and from where to read. Same size and time as its cursor: left
// out. Larger than its cursor: read from stepBack bytes before the old end, so a cursor at 5,000
// and a file of 9,000 give start 3,976 and 5,024 bytes to read. Smaller, or the same size with
// another time: read from 0, like a file without a cursor.
SourceFiles collectFiles(const QString &home, const ScanSource &source, const Cursors &cursors)
{
    SourceFiles out;
    const QString base = withoutTrailingSlash(home);
    for (const QString &relative : source.paths) {
        const QByteArray path = QFile::encodeName(base + u'/' + relative);
        struct stat status;
        if (::stat(path.constData(), &status) != 0)
            continue;
        std::vector<Candidate> candidates;
        if (S_ISDIR(status.st_mode)) {
            const int folder = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (folder >= 0)
                walk(folder, path, candidates);
        } else {
            // The source's own file is taken as it is, a link followed.
            candidates.push_back({path, status});
        }
        // Set as soon as stat succeeds, so a source counts as present even when its folder cannot
        // be opened or holds nothing new.
        out.exists = true;

        for (const Candidate &candidate : candidates) {
            const qint64 size = candidate.status.st_size;
            if (size < smallestFile || size > largestFile)
                continue;
            FileEntry entry{QFile::decodeName(candidate.path), size, modificationTime(candidate.status), 0};
            const auto cursor = cursors.constFind(entry.path);
            if (cursor != cursors.cend()) {
                if (cursor->size == size && cursor->mtime == entry.mtime)
                    continue;
                // A value may have been half written when the last run ended; stepping back brings
                // both halves into one read. The max keeps a file once shorter than 1,024 bytes
                // from a negative start.
                if (cursor->size < size)
                    entry.start = std::max<qint64>(cursor->size - stepBack, 0);
            }
            out.bytes += size - entry.start;
            out.files.append(std::move(entry));
        }
    }
    return out;
}

Collection collectSourcesNow(const QString &home, const QList<ScanSource> &sources, const Cursors &cursors)
{
    Collection out;
    for (const ScanSource &source : sources) {
        const SourceFiles files = collectFiles(home, source, cursors);
        out.bytes += files.bytes;
        if (files.exists)
            out.present.insert(source.id);
    }
    return out;
}

QThreadPool &searchPool()
{
    // One thread: the run reads one source at a time. Never deleted, like the scanner.
    static QThreadPool *const pool = [] {
        auto *made = new QThreadPool;
        made->setMaxThreadCount(1);
        return made;
    }();
    return *pool;
}

// On Linux, PRIO_PROCESS with a thread id acts on that one thread. A nice value of 0 becomes 10,
// while 15 stays. The value is read back at the end, so the caller sees what applies even if the
// change was refused.
int lowerThreadPriority()
{
    // Raising a thread's nice value needs no privilege; lowering it again would. Only this
    // pool's tasks run on its threads, so nothing else is slowed.
    const auto thread = id_t(::gettid());
    if (::getpriority(PRIO_PROCESS, thread) < backgroundNice)
        ::setpriority(PRIO_PROCESS, thread, backgroundNice);
    return ::getpriority(PRIO_PROCESS, thread);
}

QCoro::Task<Collection> collectSources(QString home, QList<ScanSource> sources, Cursors cursors)
{
    // The future is made before the co_await: g++ 12 mishandles a lambda's captures made
    // inside an awaited expression.
    QFuture<Collection> collected = QtConcurrent::run(
        &searchPool(), [home = std::move(home), sources = std::move(sources), cursors = std::move(cursors)] {
            // Done at the start of each task, because the pool ends a thread that was idle for a
            // while and later makes a new one.
            lowerThreadPriority();
            return collectSourcesNow(home, sources, cursors);
        });
    co_return co_await collected;
}

// Meeting one of three tests is enough: a telling word anywhere in the value, fewer than 8
// distinct characters, or low entropy. "abcabcabcabc" has 3 distinct characters and falls to the
// second. The third catches values with enough distinct characters of which a few make up nearly
// everything.
bool isPlaceholder(const QString &value)
{
    const QString lower = Text::lower(value);
    for (const char *word : {"example", "your", "xxxx", "demo", "test1234"}) {
        if (lower.contains(QLatin1String(word)))
            return true;
    }
    QSet<QString> distinct;
    KeyText::forEachCharacter(value, [&distinct](QStringView character) { distinct.insert(character.toString()); });
    if (distinct.size() < 8)
        return true;
    return shannonEntropy(value) < 3.0;
}

namespace {

// One scanFiles call: its output and what it remembers between files.
class Scan {
public:
    // search, progress and stop are kept as references, so a Scan must not outlive the call that
    // made it. The needle values go into m_known so that examine does not report a stored value as
    // an unknown key.
    Scan(const QString &home, const NeedleSearch &search, const Cursors &cursors, const ProgressHandler &progress,
         const StopFlag &stop)
        : m_home(withoutTrailingSlash(home))
        , m_search(search)
        , m_progress(progress)
        , m_stop(stop)
        , m_hits(size_t(search.groupCount()), 0)
        , m_matchers(size_t(prefixNeedles().size()))
    {
        m_output.cursors = cursors;
        for (const Needle &needle : search.needles())
            m_known.insert(needle.value);
    }

    void source(const ScanSource &source, const Cursors &cursors)
    {
        const SourceFiles files = collectFiles(m_home, source, cursors);
        if (files.exists)
            m_output.foundSources.insert(source.id);
        for (const FileEntry &entry : files.files) {
            if (m_stop.value())
                return;
            file(source, entry);
        }
    }

    ScanOutput take() { return std::move(m_output); }

private:
    // Reads one file in pieces that overlap by carrySize. A first full read brings 8,388,608
    // bytes; prefixes from offset 8,384,512 on are put off, the last 4,096 bytes move to the
    // buffer's front and the next read lands behind them. A value cut by the end of one read is
    // thus whole in the next, as long as it fits in the overlap.
    void file(const ScanSource &source, const FileEntry &entry)
    {
        // Non-blocking: a pipe put in the file's place since the walk fails its read at once.
        const int fd = ::open(QFile::encodeName(entry.path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            return;
        if (entry.start > 0 && ::lseek(fd, entry.start, SEEK_SET) < 0)
            ::lseek(fd, 0, SEEK_SET);
        posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        const QString where = location(entry.path, m_home);
        std::fill(m_hits.begin(), m_hits.end(), 0);
        if (m_stop.value()) {
            ::close(fd);
            return;
        }
        if (m_buffer.empty())
            m_buffer.resize(size_t(carrySize + readSize));

        const qint64 ordinal = m_output.files + 1;
        qint64 carry = 0;
        bool fullBefore = false;
        // Places of the last full read that lie in what it passed on, for when no read follows.
        std::vector<PrefixMatch> deferred;
        bool finished = false;
        while (true) {
            const qint64 read = readUpTo(fd, m_buffer.data() + carry, readSize);
            if (read <= 0) {
                if (fullBefore) {
                    // The file ended with a full read: what it left for the next read is
                    // looked at now, in the bytes it passed on.
                    examine(std::string_view(m_buffer.data(), size_t(carry)), deferred, source, where);
                    ++m_output.files;
                }
                finished = true;
                break;
            }
            m_output.bytes += read;
            const qint64 length = carry + read;
            const std::string_view buffer(m_buffer.data(), size_t(length));
            report(where, ordinal);

            m_search.search(buffer, m_hits, m_finds);
            for (const int number : m_finds.needles) {
                const Needle &needle = m_search.needles().at(number);
                m_output.hits.append(Hit{needle.id, needle.fingerprint, source.name, where});
            }
            const bool full = read == readSize;
            // A prefix before the limit has at least carrySize bytes from its start on, far more
            // than the 160 keyAt looks at, so its key can be judged now. After a short read
            // nothing follows, and the limit is the whole length.
            const qint64 limit = full ? std::max<qint64>(length - carrySize, 0) : length;
            // Places put off last time are dropped here: their bytes now lie at the front of this
            // buffer, which the search has just gone over again.
            deferred.clear();
            std::vector<PrefixMatch> now;
            for (const PrefixMatch &match : m_finds.prefixes)
                (match.offset < limit ? now : deferred).push_back(match);
            examine(buffer, now, source, where);

            if (!full) {
                ++m_output.files;
                finished = true;
                break;
            }
            const qint64 kept = std::min(carrySize, length);
            std::memmove(m_buffer.data(), m_buffer.data() + length - kept, size_t(kept));
            // Offsets count from the buffer's start and must shift with the bytes: 8,385,000 after
            // a first full read becomes 488.
            for (PrefixMatch &match : deferred)
                match.offset -= length - kept;
            carry = kept;
            fullBefore = true;
            // The file counts towards the totals, but finished stays false: with a cursor set, the
            // next run would take the unread rest for known.
            if (m_stop.value()) {
                ++m_output.files;
                break;
            }
        }
        // Size and time are those of the walk, not of the end of reading, so text appended
        // meanwhile makes the file differ from its cursor and the next run looks at it again.
        if (finished)
            m_output.cursors.insert(entry.path, FileCursor{entry.size, entry.mtime});
        ::close(fd);
    }

    void report(const QString &where, qint64 ordinal)
    {
        if (!m_progress)
            return;
        // m_lastReport is kept across files, so many small files share one report per interval.
        const auto now = std::chrono::steady_clock::now();
        if (m_lastReport && now - *m_lastReport <= progressInterval)
            return;
        m_lastReport = now;
        m_progress(where, ordinal, m_output.bytes);
    }

    // A key is reported once per Scan, with the place where it was met first; the sorted walk
    // keeps that place the same between runs over the same files.
    void examine(std::string_view buffer, const std::vector<PrefixMatch> &matches, const ScanSource &source,
                 const QString &where)
    {
        for (const PrefixMatch &match : matches) {
            auto candidate = keyAt(buffer, match);
            if (!candidate || m_known.contains(*candidate) || m_seen.contains(*candidate) || LeakScan::isPlaceholder(*candidate))
                continue;
            m_seen.insert(*candidate);
            m_output.unknown.append(Unknown{*candidate, source.name, where});
        }
    }

    // The provider's key that begins at the place, matched on the window behind it.
    std::optional<QString> keyAt(std::string_view buffer, const PrefixMatch &match)
    {
        const auto window = buffer.substr(size_t(match.offset), size_t(windowSize));
        // Stateless makes a character cut off at the window's end an error; otherwise the decoder
        // would hold its bytes back for a later call.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = utf8.decode(QByteArrayView(window.data(), qsizetype(window.size())));
        // A window that ends inside a character is no UTF-8; as Latin-1 it still holds the
        // ASCII key at its start.
        if (utf8.hasError())
            text = QString::fromLatin1(window.data(), qsizetype(window.size()));

        auto &matcher = m_matchers[size_t(match.prefix)];
        if (!matcher) {
            const icu::RegexPattern *pattern = prefixNeedles().at(match.prefix).pattern->pattern();
            if (!pattern)
                return std::nullopt;
            UErrorCode status = U_ZERO_ERROR;
            matcher.reset(pattern->matcher(status));
            if (U_FAILURE(status)) {
                matcher.reset();
                return std::nullopt;
            }
        }
        // With false as its first argument the constructor points into text without copying it, so
        // text must stay alive and unchanged while the matcher uses it.
        const icu::UnicodeString input(false, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
        matcher->reset(input);
        UErrorCode status = U_ZERO_ERROR;
        // lookingAt ties the match to the window's start, where the prefix lies, but lets other
        // text follow the key. end() counts UTF-16 units, as QString does, so it fits left().
        const bool found = matcher->lookingAt(status);
        const int32_t end = found && U_SUCCESS(status) ? matcher->end(status) : -1;
        // The matcher keeps a reference to its input until the next reset.
        matcher->reset(m_noText);
        if (end <= 0 || U_FAILURE(status))
            return std::nullopt;
        return text.left(end);
    }

    const QString m_home;
    const NeedleSearch &m_search;
    const ProgressHandler &m_progress;
    const StopFlag &m_stop;
    ScanOutput m_output;
    QSet<QString> m_known;
    QSet<QString> m_seen;
    std::optional<std::chrono::steady_clock::time_point> m_lastReport;
    NeedleSearch::FileHits m_hits;
    NeedleSearch::Finds m_finds;
    std::vector<char> m_buffer;
    // Declared before m_matchers and so destroyed after them, since they refer to it between
    // calls.
    const icu::UnicodeString m_noText;
    std::vector<std::unique_ptr<icu::RegexMatcher>> m_matchers;
};

} // namespace

// The sources share one Scan, so a key met in two of them is reported once. With the stop raised,
// the remaining sources are still walked and noted as found, but their files are not opened.
ScanOutput scanFiles(const QString &home, const QList<ScanSource> &sources, const NeedleSearch &search,
                     const Cursors &cursors, const ProgressHandler &progress, const StopFlag &stop)
{
    Scan scan(home, search, cursors, progress, stop);
    for (const ScanSource &source : sources)
        scan.source(source, cursors);
    return scan.take();
}

// Each call has its own Scan, so a key lying in two sources can come back from both calls. The
// task holds the search and the stop flag through shared pointers, which keeps them alive until it
// ends, whatever the caller lets go.
QCoro::Task<ScanOutput> scanSource(QString home, ScanSource source, std::shared_ptr<const NeedleSearch> search,
                                   Cursors cursors, std::shared_ptr<const StopFlag> stop, ProgressHandler progress)
{
    QFuture<ScanOutput> scanned = QtConcurrent::run(&searchPool(), [home = std::move(home), source = std::move(source),
                                                                    search = std::move(search), cursors = std::move(cursors),
                                                                    stop = std::move(stop), progress = std::move(progress)] {
        lowerThreadPriority();
        return scanFiles(home, {source}, *search, cursors, progress, *stop);
    });
    co_return co_await scanned;
}

} // namespace LeakScan
