// The detail page of one key, view model and QML, under the offscreen platform with the
// software scene graph, as the tests draw: built and drawn for a bare key and for a key with
// 20 extra fields and 200 exposures (goal: 16 ms, one frame), and a change of the vault store
// followed by the page and drawn again (the page re-reads the key at every change).

#include "AppFixture.h"
#include "BenchEventLoop.h"
#include "DesignSystem/DesignSystem.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

#include <benchmark/benchmark.h>

namespace {

constexpr int fieldCount = 20;
constexpr int exposureCount = 200;

// The window's services (the tests' fixture) with one key, bare or full.
struct Services {
    AppFixture app;
    QUuid id;

    explicit Services(bool full)
    {
        app.unlock();
        // Made-up values of the right shapes (fake keys).
        Secret secret = makeSecret(QStringLiteral("OpenAI production"), QStringLiteral("sk-proj-FAKEfakeFAKEfake0007"));
        secret.envName = QStringLiteral("OPENAI_API_KEY");
        if (full) {
            secret.fields = QList<SecretField>();
            for (int i = 0; i < fieldCount; ++i)
                secret.fields->append(SecretField{QUuid::createUuid(), QStringLiteral("Trường %1").arg(i),
                                                  QStringLiteral("FIELD_%1").arg(i),
                                                  QStringLiteral("FAKEfieldFAKE%1").arg(i, 4, 10, QLatin1Char('0')), i % 2 == 0});
            const QDateTime start = app.vault.clock.now().addDays(-exposureCount);
            for (int i = 0; i < exposureCount; ++i)
                secret.exposures.append(Exposure{QUuid::createUuid(), QStringLiteral("zsh history"),
                                                 QStringLiteral("~/projects/p%1/.zsh_history").arg(i),
                                                 start.addSecs(i * 3600 * 7), QStringLiteral("%1").arg(i, 16, 16, QLatin1Char('0')),
                                                 i % 3 == 0});
        }
        id = app.store().add(secret)->id;
    }
};

// A window of the main window's tab width in which the page is built.
struct PageWindow {
    QQmlEngine engine;
    QQuickView view{&engine, nullptr};
    std::unique_ptr<QQmlComponent> component;

    PageWindow()
    {
        DesignSystem::setUpEngine(engine);
        component = std::make_unique<QQmlComponent>(
            &engine, QUrl(QStringLiteral("qrc:/qt/qml/Rovudova/Screens/Vault/SecretDetailView.qml")));
        view.resize(420, 900);
        view.show();
        view.grabWindow();
    }

    // The page of that key, drawn; none, with the benchmark skipped, when it cannot be built.
    QQuickItem *build(const QUuid &id, benchmark::State &state)
    {
        auto *page = component->isReady() ? qobject_cast<QQuickItem *>(component->createWithInitialProperties(
                                                {{QStringLiteral("secretId"), id.toString(QUuid::WithoutBraces)}}))
                                          : nullptr;
        if (!page) {
            state.SkipWithError(qPrintable(component->errorString()));
            return nullptr;
        }
        page->setParentItem(view.contentItem());
        page->setSize(QSizeF(420, 900));
        view.grabWindow();
        return page;
    }
};

// Built and drawn; the page is taken away untimed.
void buildPage(benchmark::State &state)
{
    Services s(state.range(0) != 0);
    PageWindow window;
    for (auto _ : state) {
        QQuickItem *page = window.build(s.id, state);
        if (!page)
            return;
        state.PauseTiming();
        delete page;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(buildPage)->ArgName("full")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The key made a favourite and back (the store saves and tells the page), drawn each time.
// The save of the vault file is the store's cost and is measured here too, as the user waits.
void storeChangeToFrame(benchmark::State &state)
{
    Services s(state.range(0) != 0);
    PageWindow window;
    QQuickItem *page = window.build(s.id, state);
    if (!page)
        return;
    for (auto _ : state) {
        Secret secret = *s.app.store().queries().secretWithID(s.id);
        secret.isFavorite = !secret.isFavorite;
        s.app.store().update(secret);
        benchmark::DoNotOptimize(window.view.grabWindow());
    }
    delete page;
}
BENCHMARK(storeChangeToFrame)->ArgName("full")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runDrawingBenchmarks<QGuiApplication>(
        argc, argv,
        {{"full detail page (20 fields, 200 exposures), built and drawn", "buildPage/full:1", 16},
         {"full detail page, store change drawn", "storeChangeToFrame/full:1", 16}});
}
