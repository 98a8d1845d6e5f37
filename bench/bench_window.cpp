// The main window's two waits a user feels: from starting the program to the first frame of
// the lock screen (goal: 400 ms), and a switch of the interface language, which rebuilds the
// whole window and draws it again (goal: 100 ms). Both under the offscreen platform with the
// software scene graph, as the tests draw.

#include "AgentTabServices.h"
#include "App/AppRouter.h"
#include "App/AppServices.h"
#include "App/FakeMainWindowHost.h"
#include "App/MainWindow.h"
#include "Application/AppWindowHost.h"
#include "BenchChild.h"
#include "BenchEventLoop.h"
#include "Core/AppLanguage.h"
#include "Core/Toaster.h"
#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignSystem.h"
#include "FakeAuthenticator.h"
#include "Platform/Appearance/FakeColorScheme.h"
#include "Platform/Clipboard/Clipboard.h"
#include "Platform/KeyStore/FakeKeyStore.h"
#include "Platform/Timer/BootClockTimer.h"
#include "Platform/Timer/FakeOneShotTimer.h"
#include "Support/Clock.h"
#include "Support/UserDefaults.h"
#include "Vault/AppLock.h"
#include "Vault/VaultStore.h"

#include <QApplication>
#include <QClipboard>
#include <QCoroTask>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using SteadyClock = std::chrono::steady_clock;

// A new process each time, locked, with nobody answering yes: it stays on the lock screen.
void startToLockScreen(benchmark::State &state)
{
    for (auto _ : state) {
        const std::string folder = bench::makeTempFolder("bench-window");
        bench::Child child;
        const auto start = SteadyClock::now();
        child.start({UIHOST_PATH, "--data-dir", folder + "/data", "--config-dir", folder + "/config", "--approve",
                     "deny"},
                    {"QT_QPA_PLATFORM=offscreen", "QT_QUICK_BACKEND=software"});
        if (child.readLine() != "ready")
            std::abort();
        state.SetIterationTime(std::chrono::duration<double>(SteadyClock::now() - start).count());
        child.stop();
        std::system(("rm -rf '" + folder + "'").c_str());
    }
}
BENCHMARK(startToLockScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The unlocked window on the vault tab; each switch goes to the other language and draws.
void languageSwitch(benchmark::State &state)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("settings.json")));
    FakeColorScheme desktop(ColorScheme::Light);
    Appearance appearance(defaults, desktop);
    Appearance::install(&appearance);
    LanguageSwitcher language;
    DesignSystem::installLanguage(&language);
    FakeKeyStore keys;
    keys.stored = QByteArray(32, '\x5a');
    VaultStore store(dir.filePath(QStringLiteral("data")), keys, defaults, Clock::system());
    FakeAuthenticator authenticator;
    AppLock lock(defaults, Clock::system(), authenticator);
    lock.setLocked(false);
    Toaster toaster;
    Clipboard clipboard(*QGuiApplication::clipboard(), defaults, Clock::system(), std::make_unique<FakeOneShotTimer>());
    FakeMainWindowHost windows;
    AppRouter router(AppRouter::Services{toaster, clipboard, lock, store, windows, language,
                                         [] { return std::make_unique<FakeOneShotTimer>(); }, {}});
    AppServices services{defaults, lock, store, toaster, router, clipboard, language, {},
                         []() -> QCoro::Task<> { co_return; }};
    services.timers = [] { return std::make_unique<BootClockTimer>(); };
    // The quick guide the first unlocked window shows reads the agent services.
    AgentTabServices agent(QDir(dir.path()), defaults, Clock::system(), lock, store, toaster, clipboard);
    services.teams = &agent.teams;
    AppWindowHost host(*qApp, services);
    QSignalSpy frame(&host.mainWindow(), &MainWindow::firstFrame);
    host.mainWindow().open();
    if (!frame.wait(10000))
        std::abort();
    QQuickWindow *window = host.mainWindow().window();
    bool english = false;
    for (auto _ : state) {
        english = !english;
        language.apply(english ? AppLanguage::En : AppLanguage::Vi, defaults);
        benchmark::DoNotOptimize(window->grabWindow());
    }
    DesignSystem::installLanguage(nullptr);
    Appearance::install(nullptr);
}
BENCHMARK(languageSwitch)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runDrawingBenchmarks<QApplication>(argc, argv);
}
