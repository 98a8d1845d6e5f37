// The vault tab over the benchmarks' vault of 10,000 keys: from the switch to the tab (the
// screen is made afresh every time) to its first frame drawn, wide with the first key's
// detail and narrow with the list alone (goal: 100 ms), under the offscreen platform with
// the software scene graph, as the tests draw.

#include "BenchEventLoop.h"
#include "VaultBenchDocument.h"

#include "TabWindow.h"

#include "AppFixture.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

using namespace VaultBench;

void switchToVaultTab(benchmark::State &state, int width)
{
    AppFixture app;
    app.vault.writeVault(document());
    app.unlock();
    if (app.store().queries().items().size() != secretCount) {
        state.SkipWithError("load failed");
        return;
    }
    TabWindow window(width);
    if (!window.ok()) {
        state.SkipWithError("the tab cannot be built");
        return;
    }
    const QUrl screen(QStringLiteral("qrc:/qt/qml/Rovudova/Screens/Vault/VaultView.qml"));
    for (auto _ : state) {
        window.open(screen);
        state.PauseTiming();
        // Another tab: the screen goes, with the selection it made.
        window.close();
        app.router.setSelectedSecret(std::nullopt);
        state.ResumeTiming();
    }
}

void wide(benchmark::State &state) { switchToVaultTab(state, 1100); }
BENCHMARK(wide)->Unit(benchmark::kMillisecond);

void narrow(benchmark::State &state) { switchToVaultTab(state, 700); }
BENCHMARK(narrow)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runDrawingBenchmarks<QGuiApplication>(argc, argv);
}
