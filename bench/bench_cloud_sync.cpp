#include "BenchEventLoop.h"
#include "CloudAccount.h"
#include "CloudSim.h"
#include "CloudSync.h"
#include "Clock.h"
#include "FakeKeyStore.h"
#include "FakeOneShotTimer.h"
#include "UserDefaults.h"
#include "VaultBenchDocument.h"
#include "VaultSealing.h"
#include "VaultStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// Cloud sync's first run on a computer whose vault holds 10,000 personal keys: from the start
// until the store has confirmed every record (goal: at most 3 s). Every record is built on
// request, sealed with the account's cloud key and then sealed again by the store's zone key.
namespace {

using namespace ck;
using ck::testing::CloudSim;
using ck::testing::wait;

void firstRunOfTenThousand(benchmark::State &state)
{
    for (auto _ : state) {
        // Everything but the run itself is made outside the measured part.
        QTemporaryDir dir;
        CloudSim sim(dir.path());
        FakeKeyStore keys;
        keys.stored = QByteArray(VaultKey::size, '\x5a');
        UserDefaults defaults(dir.filePath(QStringLiteral("settings.json")));
        const QString data = dir.filePath(QStringLiteral("data"));
        QDir().mkpath(data);
        VaultFile document = VaultBench::document();
        document.teams.reset();
        for (Secret &secret : document.items)
            secret.team.reset();
        QFile vault(data + QStringLiteral("/vault.cy"));
        if (!vault.open(QIODevice::WriteOnly) || vault.write(sealVaultFile(document, *VaultKey::fromBytes(*keys.stored)).value()) < 0)
            std::abort();
        vault.close();

        ContainerConfig config;
        config.deviceID = QStringLiteral("bench-laptop");
        config.pollInterval = std::chrono::hours(1);
        Container container(sim.connect(), config);
        CloudAccount account(container, keys, [](QString) -> QCoro::Task<bool> { co_return true; },
                             CloudAccount::Login{QStringLiteral("anna"), QStringLiteral("Anna"), QStringLiteral("bench")});
        ManualClock clock;
        VaultStore store(data, keys, defaults, clock);
        if (!wait(store.load()) || store.items().size() != VaultBench::secretCount)
            std::abort();
        CloudSync sync({container, account, store, defaults, clock, [] { return false; },
                        []() -> std::unique_ptr<OneShotTimer> { return std::make_unique<FakeOneShotTimer>(); }, data, {}});

        QElapsedTimer timer;
        timer.start();
        sync.start();
        const auto confirmed = [&] {
            // The pending list is copied out: looked at only once the pass has ended.
            return sync.lastSync() && sync.status().kind == CloudSyncStatus::Kind::Idle && sync.engine()
                   && sync.engine()->state().pendingRecordZoneChanges().isEmpty();
        };
        QElapsedTimer limit;
        limit.start();
        while (!confirmed() && limit.elapsed() < 600'000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const bool done = confirmed();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (!done || sync.systemFields().size() != VaultBench::secretCount)
            std::abort();
        sync.stop();
    }
}
BENCHMARK(firstRunOfTenThousand)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

int main(int argc, char **argv) { return runBenchmarksWithEventLoop(argc, argv); }
