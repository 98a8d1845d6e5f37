#include "BenchEventLoop.h"
#include "Cloud/CloudSim.h"
#include "Model/VaultSealing.h"
#include "Platform/KeyStore/FakeKeyStore.h"
#include "Platform/Timer/FakeOneShotTimer.h"
#include "Support/Clock.h"
#include "Support/UserDefaults.h"
#include "Sync/CloudAccount.h"
#include "Sync/CloudSync.h"
#include "Vault/VaultStore.h"
#include "VaultBenchDocument.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include <benchmark/benchmark.h>

// Cloud sync on 10,000 and 1,000 personal keys:
// - firstRunOfTenThousand: the first run on a computer whose vault holds 10,000 keys, from the
//   start until the store has confirmed every record (goal: at most 3 s). Every record is built
//   on request, sealed with the account's cloud key and then sealed again by the store's zone key.
// - newDeviceFetchesTenThousand: another computer of the account with an empty vault, from the
//   start until all 10,000 keys are in its vault (goal: at most 5 s). Every record is opened and
//   merged; the vault is written once per fetched page.
// - thousandRefusedSaves: one send of 1,000 changes that the server refuses because another
//   computer changed the same keys since; the server's copies, first there, win, each local
//   value is kept as its key's previous value and the merges go out again, until nothing is
//   pending (goal: at most 2 s).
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
        if (!wait(store.load()) || store.queries().items().size() != VaultBench::secretCount)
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

// One computer of the benchmark's account, on its own folder, settings and clock.
struct Machine {
    QString data;
    FakeKeyStore keys;
    std::unique_ptr<UserDefaults> defaults;
    ManualClock clock;
    std::unique_ptr<Container> container;
    std::unique_ptr<CloudAccount> account;
    std::unique_ptr<VaultStore> store;
    std::unique_ptr<CloudSync> sync;

    Machine(CloudSim &sim, const QString &folder, const QString &device)
        : data(folder + QStringLiteral("/data"))
    {
        keys.stored = QByteArray(VaultKey::size, '\x5a');
        QDir().mkpath(data);
        defaults = std::make_unique<UserDefaults>(folder + QStringLiteral("/settings.json"));
        ContainerConfig config;
        config.deviceID = device;
        config.pollInterval = std::chrono::hours(1);
        container = std::make_unique<Container>(sim.connect(), config);
        account = std::make_unique<CloudAccount>(*container, keys, [](QString) -> QCoro::Task<bool> { co_return true; },
                                                 CloudAccount::Login{QStringLiteral("anna"), QStringLiteral("Anna"), QStringLiteral("bench")});
        store = std::make_unique<VaultStore>(data, keys, *defaults, clock);
        sync = std::make_unique<CloudSync>(CloudSync::Collaborators{
            *container, *account, *store, *defaults, clock, [] { return false; },
            []() -> std::unique_ptr<OneShotTimer> { return std::make_unique<FakeOneShotTimer>(); }, data, {}});
    }
    ~Machine()
    {
        sync.reset();
        store.reset();
        account.reset();
        container.reset();
    }

    bool idle() const
    {
        return sync->lastSync() && sync->status().kind == CloudSyncStatus::Kind::Idle && sync->engine()
               && sync->engine()->state().pendingRecordZoneChanges().isEmpty();
    }
    // Starts and waits until the first pass is over and nothing is pending.
    void startAndSettle()
    {
        sync->start();
        QElapsedTimer limit;
        limit.start();
        while (!idle() && limit.elapsed() < 600'000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (!idle())
            std::abort();
    }
    // Takes the account's cloud key from `first` through a recovery code.
    void takeKeyFrom(Machine &first)
    {
        wait(account->ensureAccount());
        const std::optional<QString> code = wait(first.account->makeRecoveryCode());
        if (!code || !wait(account->enterRecoveryCode(*code)))
            std::abort();
    }
};

// The vault of the benchmark's 10,000 keys, all personal, in `data`.
void writePersonalVault(const QString &data, const FakeKeyStore &keys, qsizetype count)
{
    VaultFile document = VaultBench::document();
    document.teams.reset();
    document.items.resize(count);
    for (Secret &secret : document.items)
        secret.team.reset();
    QFile vault(data + QStringLiteral("/vault.cy"));
    if (!vault.open(QIODevice::WriteOnly) || vault.write(sealVaultFile(document, *VaultKey::fromBytes(*keys.stored)).value()) < 0)
        std::abort();
}

void newDeviceFetchesTenThousand(benchmark::State &state)
{
    for (auto _ : state) {
        QTemporaryDir dir;
        CloudSim sim(dir.path());
        Machine laptop(sim, dir.filePath(QStringLiteral("laptop")), QStringLiteral("bench-laptop"));
        writePersonalVault(laptop.data, laptop.keys, VaultBench::secretCount);
        if (!wait(laptop.store->load()))
            std::abort();
        laptop.startAndSettle();

        Machine desktop(sim, dir.filePath(QStringLiteral("desktop")), QStringLiteral("bench-desktop"));
        desktop.takeKeyFrom(laptop);
        if (!wait(desktop.store->load()) || !desktop.store->queries().items().isEmpty())
            std::abort();
        int shown = 0;
        QObject::connect(desktop.store.get(), &VaultStore::itemsChanged, [&shown] { ++shown; });

        QElapsedTimer timer;
        timer.start();
        desktop.startAndSettle();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        // Pages of at most 200 records: one save and one change notice each.
        if (desktop.store->queries().items().size() != VaultBench::secretCount || shown > VaultBench::secretCount / 200 + 5)
            std::abort();
        state.counters["notices"] = shown;
    }
}
BENCHMARK(newDeviceFetchesTenThousand)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void thousandRefusedSaves(benchmark::State &state)
{
    constexpr qsizetype count = 1000;
    for (auto _ : state) {
        QTemporaryDir dir;
        CloudSim sim(dir.path());
        Machine laptop(sim, dir.filePath(QStringLiteral("laptop")), QStringLiteral("bench-laptop"));
        writePersonalVault(laptop.data, laptop.keys, count);
        if (!wait(laptop.store->load()))
            std::abort();
        laptop.startAndSettle();
        Machine desktop(sim, dir.filePath(QStringLiteral("desktop")), QStringLiteral("bench-desktop"));
        desktop.takeKeyFrom(laptop);
        if (!wait(desktop.store->load()))
            std::abort();
        desktop.startAndSettle();
        if (desktop.store->queries().items().size() != count)
            std::abort();

        // Both computers change every key; the laptop's changes reach the server first.
        const QList<Secret> keys = desktop.store->queries().items();
        const auto change = [](Machine &machine, const Secret &secret, const QString &value) {
            Secret changed = secret;
            changed.value = value;
            if (!machine.store->update(changed))
                std::abort();
        };
        for (qsizetype i = 0; i < count; ++i) {
            change(desktop, keys.at(i), QStringLiteral("desktop-%1").arg(i));
            change(laptop, keys.at(i), QStringLiteral("laptop-%1").arg(i));
        }
        wait(laptop.sync->sendPending());
        if (desktop.sync->engine()->state().pendingRecordZoneChanges().size() != count)
            std::abort();

        QElapsedTimer timer;
        timer.start();
        int sends = 0;
        while (!desktop.sync->engine()->state().pendingRecordZoneChanges().isEmpty() && sends < 10) {
            wait(desktop.sync->sendPending());
            ++sends;
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (sends != 2 || !desktop.sync->engine()->state().pendingRecordZoneChanges().isEmpty())
            std::abort();
        for (qsizetype i = 0; i < count; ++i) {
            const Secret merged = *desktop.store->queries().secretWithID(keys.at(i).id);
            if (merged.value != QStringLiteral("laptop-%1").arg(i) || merged.previousValues.size() != 1
                || merged.previousValues.constFirst().value != QStringLiteral("desktop-%1").arg(i))
                std::abort();
        }
        state.counters["sends"] = sends;
    }
}
BENCHMARK(thousandRefusedSaves)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarksWithEventLoop(
        argc, argv,
        {{"cloud sync: first run of 10,000 keys, embedded store", "firstRunOfTenThousand/iterations:3/manual_time", 3000},
         {"cloud sync: a new computer fetches 10,000 keys", "newDeviceFetchesTenThousand/iterations:3/manual_time", 5000},
         {"cloud sync: 1,000 saves refused and merged", "thousandRefusedSaves/iterations:3/manual_time", 2000}});
}
