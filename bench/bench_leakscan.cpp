// The leak scanner's search over a synthetic home of about 300 MB (LEAKSCAN_BENCH_MB to change
// it), written from a fixed seed into a temporary folder and never kept: agent transcripts and
// shell histories holding a few percent of 1,000 stored values in their written, JSON and
// line-feed forms, unknown keys, placeholders, and ordinary text in which the short provider
// prefixes stand by chance.
//
// In one run, for the plain reference search and for the Vectorscan engine (the prefixes in its
// one database, and in a database of their own, searched in pieces: the scanner's):
// - the search rate per core: bytes of search buffer per CPU second of the searching thread,
//   the needle and prefix search alone (goal for the engine: at least 1 GB/s);
// - the full first scan of the home: collection, reads from the page cache, window checks;
// - the engine's compile time and memory.
// The outputs must be identical, else the benchmark fails. Then a few MB are appended to some
// files and a second scan starts from the first one's cursors: it must read exactly what grew
// plus the 1,024-byte step back per grown file, and open only the grown files.
//
// Last, the scanner's engine over 100, 1,000 and 10,000 stored values (the home leaks the first
// 1,000): the time until it can search (goal 0.5 s), made and compiled for a needle set it
// never saw, and made again from its sealed cache (read, opened and loaded), as every later run
// and unlock of the same set does; each the best of three. Then its search rate per core (goal
// 1 GB/s). Each a row of `make bench`'s goals.

#include "BenchGoals.h"
#include "LeakScanHome.h"
#include "Scanner/EngineCache.h"
#include "Scanner/FileSearch.h"
#include "Scanner/ScanSource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <sys/resource.h>

using namespace LeakScan;
using namespace LeakScanBench;

namespace {

// -- measuring ------------------------------------------------------------------------------------

// A search that counts the CPU time of its searching thread and the bytes it searched.
class TimedSearch final : public NeedleSearch {
public:
    explicit TimedSearch(std::shared_ptr<const NeedleSearch> inner)
        : NeedleSearch(inner->needles(), inner->kind())
        , m_inner(std::move(inner))
    {
    }
    void search(std::string_view buffer, FileHits &hits, Finds &finds) const override
    {
        const double start = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        m_inner->search(buffer, hits, finds);
        m_seconds += cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - start;
        m_bytes += qint64(buffer.size());
    }
    std::optional<EngineStats> engineStats() const override { return m_inner->engineStats(); }

    mutable double m_seconds = 0;
    mutable qint64 m_bytes = 0;

private:
    std::shared_ptr<const NeedleSearch> m_inner;
};

struct Run {
    ScanOutput output;
    double wall = 0;
    double cpu = 0;
    double searchSeconds = 0;
    qint64 searchBytes = 0;
};

Run scanHome(const QString &home, const QList<ScanSource> &sources, const NeedleSearch &inner, const Cursors &cursors)
{
    auto prepared = std::shared_ptr<const NeedleSearch>(&inner, [](const NeedleSearch *) {});
    const TimedSearch timed(prepared);
    StopFlag stop;
    Run run;
    const double wall = wallSeconds(), cpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    run.output = scanFiles(home, sources, timed, cursors, {}, stop);
    run.wall = wallSeconds() - wall;
    run.cpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu;
    run.searchSeconds = timed.m_seconds;
    run.searchBytes = timed.m_bytes;
    return run;
}

double megabytes(qint64 bytes) { return double(bytes) / 1e6; }

void report(const char *name, const Run &run)
{
    std::printf("%-34s search %8.0f MB/s per core (%6.0f MB in %7.2f s CPU)   full scan %7.2f s wall, %7.2f s CPU, %6.0f MB/s\n",
                name, megabytes(run.searchBytes) / run.searchSeconds, megabytes(run.searchBytes), run.searchSeconds, run.wall,
                run.cpu, megabytes(run.output.bytes) / run.wall);
}

bool sameOutput(const char *name, const ScanOutput &a, const ScanOutput &b)
{
    if (a == b)
        return true;
    std::fprintf(stderr,
                 "FAILED: %s differs from the reference: hits %lld/%lld, unknown %lld/%lld, files %lld/%lld, bytes %lld/%lld, "
                 "cursors %lld/%lld\n",
                 name, qint64(b.hits.size()), qint64(a.hits.size()), qint64(b.unknown.size()), qint64(a.unknown.size()), b.files,
                 a.files, b.bytes, a.bytes, qint64(b.cursors.size()), qint64(a.cursors.size()));
    return false;
}

} // namespace

int main()
{
    const qint64 size = qEnvironmentVariableIntValue("LEAKSCAN_BENCH_MB") > 0 ? qEnvironmentVariableIntValue("LEAKSCAN_BENCH_MB") : 300;
    QTemporaryDir dir;
    if (!dir.isValid())
        return std::fprintf(stderr, "FAILED: no temporary folder\n"), 1;
    const QString home = dir.path();

    Random random(20261216);
    const std::vector<std::string> values = storedValues(random);
    QList<Needle> needles;
    for (size_t i = 0; i < values.size(); ++i)
        needles.append({QUuid::createUuidV5(QUuid(), QString::number(i)), QStringLiteral("fp-%1").arg(i), QString::fromStdString(values[i])});
    HomeWriter writer(home, random, values);
    const double generating = wallSeconds();
    writeHome(writer, size);
    std::printf("synthetic home: %.0f MB written in %.1f s, %zu of %zu stored values leaked\n", megabytes(writer.written()),
                wallSeconds() - generating, writer.leaked().size(), values.size());

    const QList<ScanSource> sources = ScanSource::table(home, home + QStringLiteral("/.config"));
    // Compiled before the clock runs; reused by every scan after.
    const auto engine = NeedleSearch::make(needles, SearchKind::engine);
    const auto split = NeedleSearch::make(needles, SearchKind::engineSplit);
    const auto reference = NeedleSearch::make(needles, SearchKind::reference);
    for (const auto &[name, search] : {std::pair{"engine", engine}, std::pair{"engine, prefixes apart", split}}) {
        const auto stats = search->engineStats();
        std::printf("%-34s compiled in %.3f s: %d literals, database %.2f MB, scratch %.1f KB%s\n", name, stats->compileSeconds,
                    stats->literals, double(stats->databaseBytes) / 1e6, double(stats->scratchBytes) / 1e3,
                    stats->fellBack ? " (FELL BACK to the reference)" : "");
    }

    // The page cache holds what was just written; one scan first makes sure of it. The engines'
    // figures are the best of three scans, as other work on the machine only ever slows one.
    scanHome(home, sources, *engine, {});
    const auto bestOfThree = [&](const NeedleSearch &search) {
        Run best = scanHome(home, sources, search, {});
        for (int i = 0; i < 2; ++i) {
            const Run again = scanHome(home, sources, search, {});
            best.wall = std::min(best.wall, again.wall);
            best.cpu = std::min(best.cpu, again.cpu);
            best.searchSeconds = std::min(best.searchSeconds, again.searchSeconds);
        }
        return best;
    };
    const Run engineRun = bestOfThree(*engine);
    const Run splitRun = bestOfThree(*split);
    const Run referenceRun = scanHome(home, sources, *reference, {});
    std::printf("first scan: %lld files, %.0f MB, %lld hits, %lld unknown keys\n", referenceRun.output.files,
                megabytes(referenceRun.output.bytes), qint64(referenceRun.output.hits.size()), qint64(referenceRun.output.unknown.size()));
    report("reference", referenceRun);
    report("engine", engineRun);
    report("engine, prefixes apart", splitRun);
    bool ok = sameOutput("engine", referenceRun.output, engineRun.output) && sameOutput("engine, prefixes apart", referenceRun.output, splitRun.output);

    const double goal = 1000;
    for (const auto &[name, run] : {std::pair{"engine", &engineRun}, std::pair{"engine, prefixes apart", &splitRun}}) {
        const double rate = megabytes(run->searchBytes) / run->searchSeconds;
        std::printf("%-34s %s the goal of 1 GB/s per core\n", name, rate >= goal ? "meets" : "MISSES");
    }

    // A few MB appended to some files, then a scan from the first scan's cursors.
    qint64 grown = 0;
    int grownFiles = 0;
    const QStringList grow{QStringLiteral(".zsh_history"), QStringLiteral(".bash_history"), QStringLiteral(".claude/history.jsonl"),
                           QStringLiteral(".codex/history.jsonl"), QStringLiteral(".claude/projects/-home-me-src-proj3/3.jsonl"),
                           QStringLiteral(".claude/projects/-home-me-src-proj5/5.jsonl"),
                           QStringLiteral(".codex/sessions/2026/12/02/rollout-1.jsonl")};
    for (const QString &name : grow) {
        grown += writer.grow(name, 500'000);
        ++grownFiles;
    }
    const Run second = scanHome(home, sources, *engine, engineRun.output.cursors);
    const qint64 expected = grown + grownFiles * stepBack;
    std::printf("second scan: %lld files opened (%d grew), %.3f MB read (expected %.3f MB: what grew plus 1,024 bytes per file), "
                "%.3f s against %.3f s for the first\n",
                second.output.files, grownFiles, megabytes(second.output.bytes), megabytes(expected), second.wall, engineRun.wall);
    if (second.output.bytes != expected || second.output.files != grownFiles) {
        std::fprintf(stderr, "FAILED: the second scan read %lld bytes of %lld files\n", second.output.bytes, second.output.files);
        ok = false;
    }
    // The scaling: more values than the home leaks, in the same mix of kinds.
    Random more(20261217);
    std::vector<std::string> all = values;
    for (std::string &value : storedValues(more, 9000))
        all.push_back(std::move(value));
    QList<Needle> allNeedles;
    for (size_t i = 0; i < all.size(); ++i)
        allNeedles.append({QUuid::createUuidV5(QUuid(), QString::number(i)), QStringLiteral("fp-%1").arg(i), QString::fromStdString(all[i])});
    // The cache as the scanner keeps it, under keys of the benchmark's own.
    const QString cachePath = home + QStringLiteral("/engine-cache.sealed");
    const auto cache = std::make_shared<const SealedEngineCache>(cachePath, QByteArray(32, 'n'),
                                                                 *VaultKey::fromBytes(QByteArray(32, 's')));
    for (const int count : {100, 1000, 10000}) {
        const QList<Needle> some = allNeedles.mid(0, count);
        // The time until a search is ready, the best of three, as other work on the machine
        // only ever slows one.
        const auto readyIn = [&](std::shared_ptr<const EngineCache> withCache, std::shared_ptr<const NeedleSearch> &search) {
            double best = 0;
            for (int i = 0; i < 3; ++i) {
                if (!withCache)
                    QFile::remove(cachePath);
                const double made = wallSeconds();
                search = NeedleSearch::make(some, SearchKind::engineSplit, withCache);
                search->engineStats();
                best = i == 0 ? wallSeconds() - made : std::min(best, wallSeconds() - made);
            }
            return best;
        };
        std::shared_ptr<const NeedleSearch> search;
        const double compiled = readyIn({}, search);
        const auto stats = search->engineStats();
        // The first make with the cache compiles and keeps; the three after load.
        NeedleSearch::make(some, SearchKind::engineSplit, cache)->engineStats();
        std::shared_ptr<const NeedleSearch> loaded;
        const double fromCache = readyIn(cache, loaded);
        if (!loaded->engineStats()->fromCache) {
            std::fprintf(stderr, "FAILED: the engine of %d values was compiled again instead of loaded from its cache\n", count);
            ok = false;
        }

        const Run first = scanHome(home, sources, *search, {});
        double seconds = first.searchSeconds;
        for (int i = 0; i < 2; ++i)
            seconds = std::min(seconds, scanHome(home, sources, *search, {}).searchSeconds);
        if (!sameOutput("engine loaded from its cache", first.output, scanHome(home, sources, *loaded, {}).output))
            ok = false;
        const std::string values = QLocale(QLocale::English).toString(count).toStdString() + " stored secrets";
        const std::string engine = std::to_string(stats->literals) + " literals, database " + bench::figure(double(stats->databaseBytes) / 1e6)
            + " MB" + (stats->fellBack ? ", FELL BACK to the reference" : "");
        bench::reportGoal("leak-scan engine ready, new set of " + values, compiled, 0.5, "s", bench::GoalKind::atMost, engine);
        bench::reportGoal("leak-scan engine ready from its sealed cache, " + values, fromCache, 0.5, "s", bench::GoalKind::atMost,
                          "file " + bench::figure(double(QFileInfo(cachePath).size()) / 1e6) + " MB, read and loaded in "
                              + bench::figure(loaded->engineStats()->compileSeconds) + " s of it");
        bench::reportGoal("leak-scan search per core, " + values, megabytes(first.searchBytes) / seconds / 1e3, 1, "GB/s",
                          bench::GoalKind::atLeast, std::to_string(first.output.hits.size()) + " hits");
    }

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak resident memory of the benchmark: %.0f MB\n", double(usage.ru_maxrss) / 1e3);
    return ok ? 0 : 1;
}
