#include "VaultBenchDocument.h"

#include "BenchEventLoop.h"
#include "Clock.h"
#include "FakeKeyStore.h"
#include "UserDefaults.h"
#include "VaultSealing.h"
#include "VaultStore.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// The vault store over a vault of 10,000 secrets: adding one secret (sort, seal and an
// atomic, fsync'ed rewrite of the whole file) and loading the vault (read, open, decode, sort,
// recount), beside the raw QJsonDocument parse and serialise of the same document.
// Goal: adding at most three times rawSerialise, loading at most three times rawParse.
namespace {

using namespace VaultBench;

BENCHMARK(rawParse)->Unit(benchmark::kMillisecond);
BENCHMARK(rawSerialise)->Unit(benchmark::kMillisecond);

// A data folder holding the sealed document, with the key in a fake key store.
struct Fixture {
    QTemporaryDir dir;
    FakeKeyStore keys;
    UserDefaults defaults{dir.filePath(QStringLiteral("settings.json"))};

    Fixture()
    {
        keys.stored = key().bytes();
        QFile file(dataDirectory() + QStringLiteral("/vault.cy"));
        QDir().mkpath(dataDirectory());
        if (file.open(QIODevice::WriteOnly))
            file.write(sealVaultFile(document(), key()).value());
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
    Fixture fixture;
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
BENCHMARK(addOneSecret)->Unit(benchmark::kMillisecond);

// The first change after a load encodes every secret once.
void firstAddAfterLoad(benchmark::State &state)
{
    Fixture fixture;
    QRandomGenerator random(7);
    std::unique_ptr<VaultStore> store;
    for (auto _ : state) {
        state.PauseTiming();
        store = std::make_unique<VaultStore>(fixture.dataDirectory(), fixture.keys, fixture.defaults, Clock::system());
        if (!QCoro::waitFor(store->load())) {
            state.SkipWithError("load failed");
            return;
        }
        Secret secret = newSecret(random);
        state.ResumeTiming();
        benchmark::DoNotOptimize(store->add(std::move(secret)));
    }
}
BENCHMARK(firstAddAfterLoad)->Unit(benchmark::kMillisecond);

void loadVault(benchmark::State &state)
{
    Fixture fixture;
    std::unique_ptr<VaultStore> store;
    for (auto _ : state) {
        state.PauseTiming(); // dropping the last run's store is not part of loading
        store.reset();
        state.ResumeTiming();
        store = std::make_unique<VaultStore>(fixture.dataDirectory(), fixture.keys, fixture.defaults, Clock::system());
        if (!QCoro::waitFor(store->load()) || store->items().size() != secretCount) {
            state.SkipWithError("load failed");
            return;
        }
    }
}
BENCHMARK(loadVault)->Unit(benchmark::kMillisecond);

} // namespace

// Loading waits for the key read on the event loop.
int main(int argc, char **argv) { return runBenchmarksWithEventLoop(argc, argv); }
