// The vault list over the benchmarks' vault of 10,000 keys: the rows after one keystroke of
// a four-letter search (goal: 5 ms), and a change of the store with the list's visible rows
// rebuilt and drawn (goal: one 16 ms frame), under the offscreen platform with the software
// scene graph, as the tests draw.

#include "BenchEventLoop.h"
#include "VaultBenchDocument.h"

#include "AppFixture.h"
#include "DesignSystem/DesignSystem.h"
#include "Screens/Vault/VaultListModel.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

#include <benchmark/benchmark.h>

namespace {

using namespace VaultBench;

// The window's services (the tests' fixture) over the benchmark vault, loaded.
struct Services {
    AppFixture app;

    // False, with the benchmark skipped, when the vault did not load whole.
    bool load(benchmark::State &state)
    {
        app.vault.writeVault(document());
        app.unlock();
        if (app.store().queries().items().size() == secretCount)
            return true;
        state.SkipWithError("load failed");
        return false;
    }
    VaultStore &store() { return app.store(); }
};

// The fourth letter of "khoá" typed, then taken back untimed.
void keystroke(benchmark::State &state)
{
    Services s;
    if (!s.load(state))
        return;
    VaultListModel model(s.app.services);
    // The first search prepares every key's texts once; the keystrokes after it reuse them.
    model.setQuery(QStringLiteral("kho"));
    for (auto _ : state) {
        model.setQuery(QStringLiteral("khoá"));
        benchmark::DoNotOptimize(model.rowCount());
        state.PauseTiming();
        model.setQuery(QStringLiteral("kho"));
        state.ResumeTiming();
    }
    state.counters["rows"] = double(model.rowCount());
}
BENCHMARK(keystroke)->Unit(benchmark::kMillisecond);

// The same from an empty search field: every key is filtered and the list narrows.
void firstKeystroke(benchmark::State &state)
{
    Services s;
    if (!s.load(state))
        return;
    VaultListModel model(s.app.services);
    model.setQuery(QStringLiteral("k"));
    model.setQuery(QString());
    for (auto _ : state) {
        model.setQuery(QStringLiteral("s"));
        benchmark::DoNotOptimize(model.rowCount());
        state.PauseTiming();
        model.setQuery(QString());
        state.ResumeTiming();
    }
}
BENCHMARK(firstKeystroke)->Unit(benchmark::kMillisecond);

// The list drawn in a window over the loaded vault, as the vault tab shows it.
struct ListWindow {
    QQmlEngine engine;
    QQuickView view{&engine, nullptr};
    VaultListModel *model = nullptr;

    ListWindow()
    {
        DesignSystem::setUpEngine(engine);
        view.resize(900, 800);
        view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Rovudova/Screens/Vault/VaultListView.qml")));
        if (view.status() != QQuickView::Ready)
            return;
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.show();
        view.grabWindow();
        model = view.rootObject()->property("model").value<VaultListModel *>();
    }

    // False, with the benchmark skipped, when the list could not be built.
    bool built(benchmark::State &state) const
    {
        if (model)
            return true;
        state.SkipWithError("the list cannot be built");
        return false;
    }
};

// A key made a favourite (the store sorts, saves and tells the list), the list's rows
// follow and the visible ones are drawn again. The save of the vault file is the store's
// cost (bench_vaultstore) and is measured here too, as the user waits for it.
void storeChangeToFrame(benchmark::State &state)
{
    Services s;
    if (!s.load(state))
        return;
    ListWindow list;
    if (!list.built(state))
        return;
    QRandomGenerator random(3);
    for (auto _ : state) {
        Secret secret = s.store().queries().items().at(random.bounded(int(s.store().queries().items().size())));
        secret.isFavorite = !secret.isFavorite;
        s.store().update(secret);
        benchmark::DoNotOptimize(list.view.grabWindow());
    }
}
BENCHMARK(storeChangeToFrame)->Unit(benchmark::kMillisecond);

// The same change with the save untimed: the store's notice is held back while it saves,
// then sent; the list follows it and the frame is drawn. What the list and the drawing cost.
void storeNoticeToFrame(benchmark::State &state)
{
    Services s;
    if (!s.load(state))
        return;
    ListWindow list;
    if (!list.built(state))
        return;
    QRandomGenerator random(3);
    for (auto _ : state) {
        state.PauseTiming();
        Secret secret = s.store().queries().items().at(random.bounded(int(s.store().queries().items().size())));
        secret.isFavorite = !secret.isFavorite;
        {
            const QSignalBlocker quiet(&s.store());
            s.store().update(secret);
        }
        state.ResumeTiming();
        Q_EMIT s.store().itemsChanged();
        benchmark::DoNotOptimize(list.view.grabWindow());
    }
}
BENCHMARK(storeNoticeToFrame)->Unit(benchmark::kMillisecond);

// The list's own part, without a save: a filter chosen, thousands of rows leave or come back,
// and the visible ones are drawn again.
void rowsFollowAndDraw(benchmark::State &state)
{
    Services s;
    if (!s.load(state))
        return;
    ListWindow list;
    if (!list.built(state))
        return;
    bool narrow = false;
    for (auto _ : state) {
        narrow = !narrow;
        list.model->setFilterName(narrow ? QStringLiteral("favorites") : QStringLiteral("all"));
        benchmark::DoNotOptimize(list.view.grabWindow());
    }
}
BENCHMARK(rowsFollowAndDraw)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runDrawingBenchmarks<QGuiApplication>(
        argc, argv,
        {{"store change → list frame drawn, 10,000 keys", "storeChangeToFrame", 16},
         {"search keystroke, 10,000 keys", "keystroke", 5}});
}
