#include "Model/VaultSealing.h"
#include "VaultBenchDocument.h"

#include <benchmark/benchmark.h>

// Sealing and opening a vault of 10,000 realistic secrets, beside a plain QJsonDocument parse
// and serialise of the same document: the ratio open / rawParse is the cost of the model
// (strict decoding, AES-GCM) over raw JSON. Goal: open at most twice the raw parse.
namespace {

using namespace VaultBench;

BENCHMARK(rawParse)->Arg(secretCount)->Unit(benchmark::kMillisecond);
BENCHMARK(rawSerialise)->Arg(secretCount)->Unit(benchmark::kMillisecond);

void openVault(benchmark::State &state)
{
    const QByteArray sealed = sealVaultFile(document(), key()).value();
    for (auto _ : state) {
        Result<VaultFile> opened = openVaultFile(sealed, key());
        if (!opened)
            state.SkipWithError("open failed");
        benchmark::DoNotOptimize(opened->items.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * sealed.size());
}
BENCHMARK(openVault)->Unit(benchmark::kMillisecond);

void sealVault(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(sealVaultFile(document(), key())->size());
    state.SetBytesProcessed(int64_t(state.iterations()) * jsonBytes().size());
}
BENCHMARK(sealVault)->Unit(benchmark::kMillisecond);

// The two parts of openVault apart: strict decoding of parsed JSON, and AES-GCM alone.
void decodeOnly(benchmark::State &state)
{
    const QJsonValue v = QJsonDocument::fromJson(jsonBytes()).object();
    for (auto _ : state)
        benchmark::DoNotOptimize(VaultFile::fromJson(v)->items.size());
}
BENCHMARK(decodeOnly)->Unit(benchmark::kMillisecond);

void decryptOnly(benchmark::State &state)
{
    const QByteArray sealed = sealVaultFile(document(), key()).value();
    for (auto _ : state)
        benchmark::DoNotOptimize(VaultSealing::open(sealed, key(), QString(VaultSealing::vaultFileText))->size());
}
BENCHMARK(decryptOnly)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
