// The Safety tab over a vault of 1,000 keys (300 exposed, 300 due for rotation, 100 sharing
// values in groups of four, the rest safe): from the switch to the tab (the screen is made
// afresh every time) to its first frame drawn, wide (goal: 150 ms), under the offscreen
// platform with the software scene graph; and the overview derived again after one change
// of the store (goal: 2 ms).

#include "BenchEventLoop.h"

#include "TabWindow.h"

#include "AppFixture.h"
#include "Screens/Safety/SafetyModel.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

constexpr int keyCount = 1000;
constexpr qint64 day = 24 * 3600;

VaultFile safetyDocument(const QDateTime &now)
{
    VaultFile file;
    file.teams = QList<Team>();
    for (int i = 0; i < keyCount; ++i) {
        Secret s;
        s.id = QUuid::createUuid();
        s.name = QStringLiteral("Khoá số %1").arg(i);
        s.kind = SecretKinds::allCases().at(i % 5);
        s.service = i % 2 ? QStringLiteral("openai") : QString();
        // Made-up values (fake keys); the last hundred in groups of four with one value.
        s.value = i >= 900 ? QStringLiteral("shared-FAKE-%1-0123456789").arg(i / 4)
                           : QStringLiteral("sk-proj-FAKE%1fakeFAKEfake").arg(i, 6, 10, QLatin1Char('0'));
        s.createdAt = now.addSecs(-200 * day);
        s.updatedAt = now.addSecs(-i * 60);
        s.rotatedAt = now.addSecs(-(i < 600 && i >= 300 ? 120 : 10) * day);
        if (i >= 300 && i < 600)
            s.rotateEveryDays = 90;
        if (i < 300) {
            for (const QString &source : {QStringLiteral("Shell"), QStringLiteral("Codex"), QStringLiteral("Claude Code")}) {
                Exposure exposure;
                exposure.id = QUuid::createUuid();
                exposure.source = source;
                exposure.location = QStringLiteral("~/.history/%1").arg(i);
                exposure.detectedAt = now.addSecs(-day);
                exposure.fingerprint = s.fingerprint();
                s.exposures.append(exposure);
            }
        }
        file.items.append(s);
    }
    return file;
}

// A loaded vault of the benchmark's keys, checked.
bool loadVault(AppFixture &app, benchmark::State &state)
{
    app.vault.writeVault(safetyDocument(app.vault.clock.now()));
    app.unlock();
    const SafetyModel::Overview overview = SafetyModel::derive(app.store(), QStringLiteral("en_US"), QTimeZone::utc());
    if (overview.exposed.size() != 300 || overview.rotate.size() != 300 || overview.duplicateLabels.size() != 25) {
        state.SkipWithError("the vault is not the benchmark's");
        return false;
    }
    return true;
}

void firstFrame(benchmark::State &state)
{
    AppFixture app;
    if (!loadVault(app, state))
        return;
    TabWindow window(1100);
    if (!window.ok()) {
        state.SkipWithError("the tab cannot be built");
        return;
    }
    const QUrl screen(QStringLiteral("qrc:/qt/qml/Rovudova/Screens/Safety/SafetyView.qml"));
    for (auto _ : state) {
        window.open(screen);
        state.PauseTiming();
        window.close();
        state.ResumeTiming();
    }
}
BENCHMARK(firstFrame)->Unit(benchmark::kMillisecond);

// One key changed in the store (its save is the store's cost, not timed: the store's notice
// is held back meanwhile), then the notice, on which the model derives the overview again as
// it does in the window. The key's exposure and due date change in turn, so the overview does.
void deriveAfterAChange(benchmark::State &state)
{
    AppFixture app;
    if (!loadVault(app, state))
        return;
    SafetyModel model(SafetyModel::Services{app.store(), app.router, QStringLiteral("en_US"), QTimeZone::utc(), [](int) { return 0; }});
    Secret changed = app.store().queries().items().at(500);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        changed.note = QString::number(++round);
        changed.rotateEveryDays = round % 2 ? std::optional<int>(30) : std::nullopt;
        {
            const QSignalBlocker quiet(&app.store());
            app.store().update(changed);
        }
        state.ResumeTiming();
        Q_EMIT app.store().itemsChanged();
        benchmark::DoNotOptimize(model.overview());
    }
}
BENCHMARK(deriveAfterAChange)->Unit(benchmark::kMicrosecond);

// Every key derived again, nothing kept (a switch of language).
void deriveEverything(benchmark::State &state)
{
    AppFixture app;
    if (!loadVault(app, state))
        return;
    SafetyModel model(SafetyModel::Services{app.store(), app.router, QStringLiteral("en_US"), QTimeZone::utc(), [](int) { return 0; }});
    for (auto _ : state) {
        model.refresh();
        benchmark::DoNotOptimize(model.overview());
    }
}
BENCHMARK(deriveEverything)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return runDrawingBenchmarks<QGuiApplication>(
        argc, argv,
        {{"safety re-derive after a change, 1,000 keys", "deriveAfterAChange", 2},
         {"safety tab's first frame, 1,000 keys", "firstFrame", 150}});
}
