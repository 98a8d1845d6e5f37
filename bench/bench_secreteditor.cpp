// The secret editor over the benchmarks' vault of 10,000 keys: one keystroke in the value
// input, which recognises the typed text and looks for another key holding the same value
// (goal: 5 ms), under the offscreen platform.

#include "BenchEventLoop.h"
#include "VaultBenchDocument.h"

#include "AppFixture.h"
#include "Platform/Timer/FakeOneShotTimer.h"
#include "Screens/Vault/SecretEditorModel.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

using namespace VaultBench;

struct Editor {
    AppFixture app;
    std::unique_ptr<SecretEditorModel> model;

    // False, with the benchmark skipped, when the vault did not load whole.
    bool load(benchmark::State &state)
    {
        app.vault.writeVault(document());
        app.unlock();
        if (app.store().queries().items().size() != secretCount) {
            state.SkipWithError("load failed");
            return false;
        }
        model = std::make_unique<SecretEditorModel>(SecretEditorModel::Services{
            app.store(), app.clipboard, app.toaster, app.defaults(), app.vault.clock,
            [] { return std::make_unique<FakeOneShotTimer>(); }, [](const QString &) { return false; },
            [](const QString &) {}});
        return true;
    }
};

// The last character of a key typed after the rest, then taken back untimed.
void keystroke(benchmark::State &state)
{
    Editor e;
    if (!e.load(state))
        return;
    const QString typed = QStringLiteral("sk-proj-FAKEfakeFAKEfake0123456789abcdefghijklmnopqrs");
    const QString before = typed.chopped(1);
    e.model->valueEdited(before);
    for (auto _ : state) {
        e.model->valueEdited(typed);
        benchmark::DoNotOptimize(e.model->detection()->hasDuplicate());
        state.PauseTiming();
        e.model->valueEdited(before);
        state.ResumeTiming();
    }
}
BENCHMARK(keystroke)->Unit(benchmark::kMillisecond);

// The first keystroke after the vault changed: the stored values are gathered again.
void keystrokeAfterAChange(benchmark::State &state)
{
    Editor e;
    if (!e.load(state))
        return;
    for (auto _ : state) {
        state.PauseTiming();
        // What every change of the store tells its observers (a save of 10,000 keys would
        // only slow the untimed part down).
        e.model->valueEdited(QString());
        Q_EMIT e.app.store().itemsChanged();
        state.ResumeTiming();
        e.model->valueEdited(QStringLiteral("p"));
        benchmark::DoNotOptimize(e.model->detection()->hasDuplicate());
    }
}
BENCHMARK(keystrokeAfterAChange)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

int main(int argc, char **argv)
{
    return runDrawingBenchmarks<QGuiApplication>(argc, argv);
}
