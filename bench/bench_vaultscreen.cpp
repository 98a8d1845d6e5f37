// The vault tab over the benchmarks' vault of 10,000 keys: from the switch to the tab (the
// screen is made afresh every time) to its first frame drawn, wide with the first key's
// detail and narrow with the list alone (goal: 100 ms), under the offscreen platform with
// the software scene graph, as the tests draw.

#include "BenchEventLoop.h"
#include "VaultBenchDocument.h"

#include "AppFixture.h"
#include "DesignSystem.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

#include <benchmark/benchmark.h>

namespace {

using namespace VaultBench;

// The tab's place in the window: a loader told the window's width, as the root view does.
constexpr const char *tabQml = "import QtQuick\nimport Rovudova.Design\n"
                               "Item { property alias tab: tab\n"
                               "  CYLayout.systemBars: true; CYLayout.isWide: width >= 780; CYLayout.layoutWidth: width\n"
                               "  Loader { id: tab; anchors.fill: parent } }\n";

void switchToVaultTab(benchmark::State &state, int width)
{
    AppFixture app;
    app.vault.writeVault(document());
    app.unlock();
    if (app.store().items().size() != secretCount) {
        state.SkipWithError("load failed");
        return;
    }
    QQmlEngine engine;
    DesignSystem::setUpEngine(engine);
    QQuickView view(&engine, nullptr);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(width, 800);
    QQmlComponent component(&engine);
    component.setData(tabQml, QUrl());
    QObject *root = component.create();
    if (!root) {
        state.SkipWithError("the tab cannot be built");
        return;
    }
    view.setContent(QUrl(), &component, root);
    view.show();
    QObject *tab = root->property("tab").value<QObject *>();
    const QUrl screen(QStringLiteral("qrc:/qt/qml/Rovudova/Screens/Vault/VaultView.qml"));
    for (auto _ : state) {
        tab->setProperty("source", screen);
        benchmark::DoNotOptimize(view.grabWindow());
        state.PauseTiming();
        // Another tab: the screen goes, with the selection it made.
        tab->setProperty("source", QUrl());
        app.router.setSelectedSecret(std::nullopt);
        view.grabWindow();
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
