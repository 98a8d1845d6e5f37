// The leak-scan panel while a manual run goes, under the offscreen platform with the
// software scene graph:
// - one radar frame at 118 pixels, as a FrameAnimation asks for it, at device pixel ratio 1
//   (goal: 0.6 ms on one core) and 2 (goal: 1.5 ms), beside every layer painted afresh;
// - the whole panel drawn again after a progress report (a new file, a new percentage, the
//   radar's next frame) (goal: 2 ms a frame).

#include "BenchEventLoop.h"

#include "AppFixture.h"
#include "DesignSystem/DesignSystem.h"
#include "Screens/Safety/LeakScanPanelModel.h"
#include "Screens/Safety/ScanRadar.h"
#include "ScriptedScanPanelScanner.h"

#include <QGuiApplication>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

#include <benchmark/benchmark.h>

namespace {

// All fields but the time `t` stay fixed. The callers move `t` on themselves, and `size` is in
// logical pixels whatever the ratio.
RadarFrame scanningFrame(double dpr)
{
    RadarFrame f;
    f.size = 118;
    f.scanning = true;
    f.progress = 0.42;
    f.devicePixelRatio = dpr;
    f.mint = QColor(79, 209, 165);
    f.danger = QColor(255, 107, 107);
    f.softFill = QColor(220, 237, 231);
    return f;
}

// The image is allocated in device pixels and tagged with the ratio, so a painter on it still
// works in logical units: at ratio 2 it holds 236 x 236 pixels but is painted as 118 x 118. The
// 118 must agree with the size in scanningFrame.
QImage target(double dpr)
{
    QImage image(int(118 * dpr), int(118 * dpr), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    return image;
}

// The painter object lives outside the loop so that layers kept from one frame serve the next;
// made inside, it would start with none each time.
void radarFrame(benchmark::State &state)
{
    const double dpr = double(state.range(0));
    RadarFrame frame = scanningFrame(dpr);
    QImage image = target(dpr);
    RadarPainter radar;
    for (auto _ : state) {
        // One step of a 60 Hz display; with a still clock every iteration would paint the same
        // frame.
        frame.t += 1.0 / 60;
        // The frame is painted over what the image holds, so the previous one has to be wiped
        // first. The uncached variant pays for this too, which keeps the two comparable.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        radar.paint(painter, frame);
    }
}
BENCHMARK(radarFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// Every layer painted afresh at every frame: what the kept layers save.
void radarFrameUncached(benchmark::State &state)
{
    const double dpr = double(state.range(0));
    RadarFrame frame = scanningFrame(dpr);
    QImage image = target(dpr);
    for (auto _ : state) {
        frame.t += 1.0 / 60;
        image.fill(Qt::transparent);
        QPainter painter(&image);
        RadarPainter::paintUncached(painter, frame);
    }
}
BENCHMARK(radarFrameUncached)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The alias lets the C++ side reach the panel through the root object. Ten pixels of margin on
// both sides of the 500 fill the 520 of the view.
constexpr const char *panelQml = "import QtQuick\nimport Rovudova.Design\nimport Rovudova.Screens.Safety\n"
                                 "Rectangle { property alias panel: panel; color: CYColor.background\n"
                                 "  LeakScanPanel { id: panel; x: 10; y: 10; width: 500 } }\n";

void panelFrame(benchmark::State &state)
{
    AppFixture app;
    app.unlock();
    ScriptedScanPanelScanner scanner;
    scanner.set([](LeakScanPanelScanner::State &s) {
        s.hasAccess = true;
        s.isScanning = true;
        s.isManualScan = true;
        s.currentSourceID = QStringLiteral("claude-code");
        for (const ScanSource &source : ScanSource::all())
            s.sourceStates.insert(source.id, LeakScan::SourceState::pending());
        // Must follow the loop: it replaces the pending entry just inserted for this source.
        s.sourceStates.insert(QStringLiteral("claude-code"), LeakScan::SourceState::scanning());
    });
    // Declared before the engine and the view, so it is destroyed after them and the panel's
    // pointer to it stays valid.
    LeakScanPanelModel model(LeakScanPanelModel::Services{&scanner, app.store(), app.vault.clock});
    QQmlEngine engine;
    DesignSystem::setUpEngine(engine);
    QQuickView view(&engine, nullptr);
    view.resize(520, 480);
    QQmlComponent component(&engine);
    component.setData(panelQml, QUrl());
    QObject *root = component.create();
    if (!root) {
        state.SkipWithError(qPrintable(component.errorString()));
        return;
    }
    auto *panel = root->property("panel").value<QQuickItem *>();
    panel->setProperty("model", QVariant::fromValue(&model));
    view.setContent(QUrl(), &component, root);
    view.show();
    // Draws once untimed, keeping the cost of the first frame out of the loop.
    view.grabWindow();
    auto *radar = panel->findChild<ScanRadar *>();
    if (!radar) {
        state.SkipWithError("no radar");
        return;
    }
    int report = 0;
    for (auto _ : state) {
        ++report;
        scanner.set([report](LeakScanPanelScanner::State &s) {
            // Report 100 gives 0.005; from report 19,980 on the value stays at 0.999, so a long
            // run never shows a finished scan.
            s.progress = std::min(0.999, report / 20000.0);
            s.liveFiles = report;
            // Widened before multiplying, as an int would overflow from report 524,288 on.
            s.liveBytes = qint64(report) * 4096;
            s.currentFile = QStringLiteral("~/.claude/projects/-home-me-work-demo/%1.jsonl").arg(report);
        });
        radar->advance();
        benchmark::DoNotOptimize(view.grabWindow());
    }
}
BENCHMARK(panelFrame)->Unit(benchmark::kMillisecond);

} // namespace

// The goals are in milliseconds, though the radar benchmarks print microseconds. Each is matched
// by registered name including the argument, so renaming a function or changing its Arg means
// changing the string here.
int main(int argc, char **argv)
{
    return runDrawingBenchmarks<QGuiApplication>(
        argc, argv,
        {{"radar frame, device pixel ratio 1", "radarFrame/1", 0.6},
         {"radar frame, device pixel ratio 2", "radarFrame/2", 1.5},
         {"leak-scan panel drawn after a progress report", "panelFrame", 2}});
}
