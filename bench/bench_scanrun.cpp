// The scanner's automatic run end to end over the synthetic home of bench_leakscan (about
// 300 MB, LEAKSCAN_BENCH_MB to change it) with a vault of its 1,000 stored values: the first
// run (every file read from its start) and a second after a few files grew. Each run's time is
// split into the reading (collection and search of the eight sources) and the merge that
// follows it: exposures recorded (the vault saved once for all of them), suggestions, the
// cursor file, the notifications and the history record. It also times saving the same
// exposures one by one against once, the difference the single save makes.

#include "FakeAuthenticator.h"
#include "LeakScanHome.h"
#include "Model/VaultSealing.h"
#include "Platform/Dialogs/FakeFolderDialog.h"
#include "Platform/KeyStore/FakeKeyStore.h"
#include "Platform/Notifications/FakeNotificationCenter.h"
#include "Platform/Sound/SystemSounds.h"
#include "Platform/Timer/FakeOneShotTimer.h"
#include "Scanner/LeakScanner.h"
#include "Suggestions/SuggestionPanel.h"
#include "Support/Clock.h"
#include "Support/FolderBookmark.h"
#include "Support/UserDefaults.h"
#include "Vault/AppLock.h"
#include "Vault/VaultStore.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QTemporaryDir>

#include <cstdio>

#include <sys/resource.h>

using namespace LeakScanBench;

namespace {

class SilentSounds final : public SystemSounds {
public:
    bool play(const QString &) override { return true; }
};

struct Timing {
    double total = 0;
    double merge = 0;
    // Of the whole process: the run's reading goes on at a low priority, so on a busy machine
    // its wall time says little.
    double cpu = 0;
};

// One automatic run; the merge is what follows the last source's end.
Timing timedRun(LeakScanner &scanner)
{
    double lastSource = 0;
    const QMetaObject::Connection sourceDone =
        QObject::connect(&scanner, &LeakScanner::sourceScanned, [&lastSource] { lastSource = wallSeconds(); });
    const double start = wallSeconds(), cpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    QCoro::waitFor(scanner.scan(false));
    const double end = wallSeconds();
    QObject::disconnect(sourceDone);
    return {end - start, end - lastSource, cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu};
}

void report(const char *name, const LeakScanner &scanner, const Timing &timing, qint64 hits)
{
    const LeakScanner::Result result = *scanner.lastResult();
    std::printf("%-12s %5lld files, %7.1f MB: %4lld hits, %4lld new exposures, %3lld new suggestions | total %6.3f s "
                "(CPU %6.3f s), reading %6.3f s, merge %6.3f s (%4.1f%%)\n",
                name, result.filesScanned, double(result.bytesScanned) / 1e6, hits, result.newExposures, result.newSuggestions,
                timing.total, timing.cpu, timing.total - timing.merge, timing.merge, 100 * timing.merge / timing.total);
}

qint64 exposedFindings(const LeakScanner &scanner, qsizetype recordsBefore)
{
    if (scanner.history().size() == recordsBefore)
        return 0;
    qint64 count = 0;
    for (const ScanRecord::Finding &finding : scanner.history().first().findings)
        count += finding.kind == ScanRecord::Finding::Kind::exposed;
    return count;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 size = qEnvironmentVariableIntValue("LEAKSCAN_BENCH_MB") > 0 ? qEnvironmentVariableIntValue("LEAKSCAN_BENCH_MB") : 300;
    QTemporaryDir dir;
    if (!dir.isValid())
        return std::fprintf(stderr, "FAILED: no temporary folder\n"), 1;
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString data = dir.filePath(QStringLiteral("data"));
    QDir().mkpath(home);
    QDir().mkpath(data);

    Random random(20261216);
    const std::vector<std::string> values = storedValues(random);
    HomeWriter writer(home, random, values);
    writeHome(writer, size);
    std::printf("synthetic home: %.0f MB, %zu of %zu stored values leaked\n", double(writer.written()) / 1e6,
                writer.leaked().size(), values.size());

    // The vault: the 1,000 values, written sealed as the application would find it.
    FakeKeyStore keys;
    keys.stored = QByteArray(VaultKey::size, '\x5a');
    VaultFile document;
    for (size_t i = 0; i < values.size(); ++i) {
        Secret secret;
        secret.id = QUuid::createUuidV5(QUuid(), QString::number(i));
        secret.name = QStringLiteral("Key %1").arg(i);
        secret.kind = SecretKind::apiKey;
        secret.value = QString::fromStdString(values[i]);
        document.items.append(secret);
    }
    {
        QFile file(data + QStringLiteral("/vault.cy"));
        if (!file.open(QIODevice::WriteOnly))
            return std::fprintf(stderr, "FAILED: vault not written\n"), 1;
        file.write(sealVaultFile(document, *VaultKey::fromBytes(*keys.stored)).value());
    }
    UserDefaults defaults(dir.filePath(QStringLiteral("settings.json")));
    defaults.setValue(QLatin1String(AppLock::requireUnlockKey), false);
    defaults.setValue(QLatin1String(LeakScanner::homeBookmarkKey), *FolderBookmark::make(home));
    VaultStore store(data, keys, defaults, Clock::system());
    if (!QCoro::waitFor(store.load()) || store.queries().items().size() != qsizetype(values.size()))
        return std::fprintf(stderr, "FAILED: vault not loaded\n"), 1;

    FakeAuthenticator authenticator;
    AppLock lock(defaults, Clock::system(), authenticator);
    SilentSounds sounds;
    SuggestionPanel panel({defaults, sounds}, std::make_unique<FakeOneShotTimer>());
    FakeNotificationCenter notifications;
    FakeFolderDialog dialog;
    FakeOneShotTimer timer, pause;
    LeakScanner scanner({data, home, defaults, Clock::system(), dialog, timer, pause, store, lock, panel, notifications, sounds});

    // Reads from the page cache, as the second of two runs of the application would.
    const Timing first = timedRun(scanner);
    report("first run", scanner, first, exposedFindings(scanner, 0));
    const qint64 firstExposures = scanner.lastResult()->newExposures;

    const QStringList grow{QStringLiteral(".zsh_history"), QStringLiteral(".claude/history.jsonl"),
                           QStringLiteral(".claude/projects/-home-me-src-proj3/3.jsonl"),
                           QStringLiteral(".codex/sessions/2026/12/02/rollout-1.jsonl")};
    for (const QString &name : grow)
        writer.grow(name, 500'000);
    const qsizetype records = scanner.history().size();
    const Timing second = timedRun(scanner);
    report("after growth", scanner, second, exposedFindings(scanner, records));

    // The merge's vault writes alone, on a copy of the first run's hits: each new exposure
    // saved on its own, as the store's single recordExposure does, against one save for all.
    QList<VaultStore::Sighting> sightings;
    for (const Secret &secret : store.queries().items()) {
        for (const Exposure &exposure : secret.exposures)
            sightings.append({secret.id, exposure.source, exposure.location + QStringLiteral(".copy"), exposure.fingerprint});
    }
    double start = wallSeconds();
    for (const VaultStore::Sighting &sighting : std::as_const(sightings))
        store.recordExposure(sighting.id, sighting.source, sighting.location, sighting.fingerprint);
    const double oneByOne = wallSeconds() - start;
    for (VaultStore::Sighting &sighting : sightings)
        sighting.location += QStringLiteral(".again");
    start = wallSeconds();
    store.recordExposures(sightings);
    const double once = wallSeconds() - start;
    std::printf("%lld new exposures recorded: saved one by one %.3f s (%.2f ms each), saved once %.3f s\n",
                qint64(sightings.size()), oneByOne, 1000 * oneByOne / double(sightings.size()), once);

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("vault file %.2f MB; peak resident memory of the benchmark: %.0f MB\n",
                double(QFileInfo(store.vaultFilePath()).size()) / 1e6, double(usage.ru_maxrss) / 1e3);
    if (firstExposures == 0)
        return std::fprintf(stderr, "FAILED: the first run found no exposure\n"), 1;
    return 0;
}
