#include "VaultBenchDocument.h"

#include "BenchEventLoop.h"
#include "Model/VaultSealing.h"
#include "Platform/KeyStore/FakeKeyStore.h"
#include "Support/Clock.h"
#include "Support/UserDefaults.h"
#include "Vault/VaultStore.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// The vault store over vaults of 10,000 and 100,000 secrets: adding one secret (sort, seal and
// an atomic, fsync'ed rewrite of the whole file), the first add after a load (also made while
// the load's encoding is still under way), and loading the vault (read, open, decode, sort,
// recount), beside the raw QJsonDocument parse and serialise of the same document. Goals: any
// add, the first after a load included, at most three times rawSerialise, and its cost linear in the size of the vault; loading at most three times
// rawParse.
namespace {

using namespace VaultBench;

constexpr int largeCount = 100000;

BENCHMARK(rawParse)->Arg(secretCount)->Arg(largeCount)->Unit(benchmark::kMillisecond);
BENCHMARK(rawSerialise)->Arg(secretCount)->Arg(largeCount)->Unit(benchmark::kMillisecond);

// A data folder holding the sealed document of `count` secrets, with the key in a fake key store.
struct Fixture {
    QTemporaryDir dir;
    FakeKeyStore keys;
    UserDefaults defaults{dir.filePath(QStringLiteral("settings.json"))};

    explicit Fixture(int count)
    {
        keys.stored = key().bytes();
        QFile file(dataDirectory() + QStringLiteral("/vault.cy"));
        QDir().mkpath(dataDirectory());
        if (file.open(QIODevice::WriteOnly))
            file.write(sealVaultFile(document(count), key()).value());
    }
    QString dataDirectory() const { return dir.filePath(QStringLiteral("data")); }
};

Secret newSecret(QRandomGenerator &random)
{
    Secret secret;
    secret.id = QUuid::createUuid();
    secret.name = QStringLiteral("Khoá mới");
    secret.kind = SecretKind::apiKey;
    secret.value = QStringLiteral("sk-proj-") + randomText(random, 48);
    return secret;
}

// The steady state: the store has written the vault once since it was loaded, so it keeps
// every other secret's encoding and encodes only the new one.
void addOneSecret(benchmark::State &state)
{
    Fixture fixture(int(state.range(0)));
    VaultStore store(fixture.dataDirectory(), fixture.keys, fixture.defaults, Clock::system());
    QRandomGenerator random(7);
    if (!QCoro::waitFor(store.load()) || !store.add(newSecret(random))) {
        state.SkipWithError("load failed");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        Secret secret = newSecret(random);
        state.ResumeTiming();
        benchmark::DoNotOptimize(store.add(std::move(secret)));
    }
    if (store.loadError())
        state.SkipWithError("save failed");
}
BENCHMARK(addOneSecret)->Arg(secretCount)->Arg(largeCount)->Unit(benchmark::kMillisecond);

// The first change after a load. The load encodes its secrets on a pool thread while the list
// is drawn; a user's first add usually comes after that ("settled": 1). Made at once (0), the
// add finds the work under way and joins it: it encodes the secrets the pool thread has not
// reached while that thread ends its batch, so the add costs about half the encoding beyond a
// later add's cost, not all of it.
void firstAddAfterLoad(benchmark::State &state)
{
    Fixture fixture(int(state.range(0)));
    const bool settled = state.range(1) != 0;
    QRandomGenerator random(7);
    std::unique_ptr<VaultStore> store;
    for (auto _ : state) {
        state.PauseTiming();
        store = std::make_unique<VaultStore>(fixture.dataDirectory(), fixture.keys, fixture.defaults, Clock::system());
        if (!QCoro::waitFor(store->load())) {
            state.SkipWithError("load failed");
            return;
        }
        if (settled)
            store->waitForLoadEncoding();
        Secret secret = newSecret(random);
        state.ResumeTiming();
        benchmark::DoNotOptimize(store->add(std::move(secret)));
    }
}
BENCHMARK(firstAddAfterLoad)->ArgNames({"secrets", "settled"})->ArgsProduct({{secretCount, largeCount}, {0, 1}})->Unit(benchmark::kMillisecond);

void loadVault(benchmark::State &state)
{
    const int count = int(state.range(0));
    Fixture fixture(count);
    std::unique_ptr<VaultStore> store;
    for (auto _ : state) {
        state.PauseTiming(); // dropping the last run's store is not part of loading
        store.reset();
        state.ResumeTiming();
        store = std::make_unique<VaultStore>(fixture.dataDirectory(), fixture.keys, fixture.defaults, Clock::system());
        if (!QCoro::waitFor(store->load()) || store->queries().items().size() != count) {
            state.SkipWithError("load failed");
            return;
        }
    }
}
BENCHMARK(loadVault)->Arg(secretCount)->Arg(largeCount)->Unit(benchmark::kMillisecond);

} // namespace

// Loading waits for the key read on the event loop.
int main(int argc, char **argv)
{
    const std::string small = "/" + std::to_string(secretCount), large = "/" + std::to_string(largeCount);
    return runBenchmarksWithEventLoop(
        argc, argv,
        {{"first add after a load, 10,000 secrets", "firstAddAfterLoad/secrets:" + small.substr(1) + "/settled:1", 3, "rawSerialise" + small},
         {"first add after a load, 100,000 secrets", "firstAddAfterLoad/secrets:" + large.substr(1) + "/settled:1", 3, "rawSerialise" + large},
         {"add during the load's encoding, 10,000 secrets", "firstAddAfterLoad/secrets:" + small.substr(1) + "/settled:0", 3, "rawSerialise" + small},
         {"add during the load's encoding, 100,000 secrets", "firstAddAfterLoad/secrets:" + large.substr(1) + "/settled:0", 3, "rawSerialise" + large},
         {"a later add, 10,000 secrets", "addOneSecret" + small, 3, "rawSerialise" + small},
         {"vault load, 10,000 secrets", "loadVault" + small, 3, "rawParse" + small},
         {"vault load, 100,000 secrets", "loadVault" + large, 3, "rawParse" + large}},
        [small, large](const bench::GoalReporter &runs) {
            // Linear in size: ten times the secrets cost ten times as much, give or take a
            // quarter (the raw serialise's own growth is shown beside it).
            const double *addSmall = runs.milliseconds("firstAddAfterLoad/secrets:" + small.substr(1) + "/settled:1");
            const double *addLarge = runs.milliseconds("firstAddAfterLoad/secrets:" + large.substr(1) + "/settled:1");
            const double *rawSmall = runs.milliseconds("rawSerialise" + small);
            const double *rawLarge = runs.milliseconds("rawSerialise" + large);
            if (!addSmall || !addLarge || !rawSmall || !rawLarge)
                return;
            const double sizes = double(largeCount) / secretCount;
            bench::reportGoal("first add after a load, growth from 10,000 to 100,000 secrets", *addLarge / *addSmall, sizes * 1.25,
                              "×", bench::GoalKind::atMost, "rawSerialise grew ×" + bench::figure(*rawLarge / *rawSmall));
        });
}
