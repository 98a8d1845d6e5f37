// The disk cleaner's measurement over a synthetic Home folder of about 200,000 files (agent
// transcripts and sessions, Antigravity conversations and recordings, editor caches), written
// once into a temporary folder with dates spread over a year, and 200 leaked locations.
// Each iteration builds the whole catalogue on one thread after a first, untimed walk warmed
// the page cache. Goal: under 1 s per measurement.

#include "Watchers/CleanupCatalogue.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QDateTime now = QDateTime::fromSecsSinceEpoch(1'780'000'000, Qt::UTC);

struct SyntheticHome {
    QTemporaryDir dir;
    QSet<QString> leaked;
    qint64 files = 0;

    SyntheticHome()
    {
        std::mt19937_64 random(34);
        // (folder under home, subfolders, files in each, extension)
        struct Tree {
            const char *folder;
            int subfolders;
            int perFolder;
            const char *suffix;
        };
        const Tree trees[] = {
            {".claude/projects", 500, 200, ".jsonl"},
            {".codex/sessions/2026", 150, 200, ".jsonl"},
            {".gemini/antigravity/conversations", 50, 200, ".pb"},
            {".gemini/antigravity/brain", 50, 100, ".md"},
            {".gemini/antigravity/browser_recordings", 20, 250, ".webm"},
            {".config/Code/Cache/Cache_Data", 60, 250, ""},
            {".config/Cursor/CachedData/abc", 60, 250, ".bin"},
            {".config/Code/User/workspaceStorage", 100, 150, ".json"},
        };
        const QByteArray byte("x");
        for (const Tree &tree : trees) {
            for (int s = 0; s < tree.subfolders; ++s) {
                const QString folder = dir.path() + QStringLiteral("/%1/f%2").arg(QLatin1String(tree.folder)).arg(s);
                QDir().mkpath(folder);
                for (int n = 0; n < tree.perFolder; ++n) {
                    const QString path = folder + QStringLiteral("/%1%2").arg(n).arg(QLatin1String(tree.suffix));
                    const QByteArray name = QFile::encodeName(path);
                    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
                    if (fd < 0)
                        continue;
                    (void)!::write(fd, byte.constData(), 1);
                    const time_t when = time_t(now.toSecsSinceEpoch() - qint64(random() % (365 * 86400)));
                    const timespec times[2] = {{when, 0}, {when, 0}};
                    ::futimens(fd, times);
                    ::close(fd);
                    ++files;
                    if (leaked.size() < 200 && random() % 500 == 0)
                        leaked.insert(QStringLiteral("~/") + QDir(dir.path()).relativeFilePath(path));
                }
            }
        }
    }
};

SyntheticHome &home()
{
    static SyntheticHome made;
    return made;
}

void measure(benchmark::State &state)
{
    SyntheticHome &synthetic = home();
    // The first walk brings the folders into the page cache.
    benchmark::DoNotOptimize(CleanupCatalogue::build(synthetic.dir.path(), synthetic.leaked, now));
    qint64 listed = 0;
    for (auto _ : state) {
        const QList<CleanupItem> items = CleanupCatalogue::build(synthetic.dir.path(), synthetic.leaked, now);
        listed = 0;
        for (const CleanupItem &item : items)
            listed += item.files.size();
        benchmark::DoNotOptimize(listed);
    }
    state.counters["files"] = double(synthetic.files);
    state.counters["listed"] = double(listed);
    state.counters["files/s"] = benchmark::Counter(double(synthetic.files) * double(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(measure)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
