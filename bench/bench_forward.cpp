// A second start of the application as `xdg-open` makes it for a clicked link: from exec to its
// exit once the running instance acknowledged the link. Goal: under 50 ms, so a link feels
// instant. The running instance is this program's own single-instance socket on a thread.

#include "BenchChild.h"
#include "BenchEventLoop.h"
#include "SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsOf(const std::vector<std::string> &arguments, const std::vector<std::string> &environment)
{
    const Clock::time_point start = Clock::now();
    if (bench::waitForExit(bench::spawn(arguments, environment)) != 0)
        std::abort();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BM_SecondStartForwardsALink(benchmark::State &state)
{
    QTemporaryDir home;
    const QString folder = home.filePath(QStringLiteral("Rovudova"));
    QDir().mkpath(folder);
    QThread thread;
    auto *instance = new SingleInstance(folder + QStringLiteral("/rovudova.lock"), folder + QStringLiteral("/instance.sock"));
    if (!instance->acquire())
        std::abort();
    std::atomic<int> taken = 0;
    QObject::connect(instance, &SingleInstance::forwarded, instance, [&taken] { ++taken; }, Qt::DirectConnection);
    instance->moveToThread(&thread);
    QObject::connect(&thread, &QThread::finished, instance, &QObject::deleteLater);
    thread.start();
    bool listening = false;
    QMetaObject::invokeMethod(instance, [&] { listening = instance->listen(); }, Qt::BlockingQueuedConnection);
    if (!listening)
        std::abort();

    const std::vector<std::string> environment{"XDG_DATA_HOME=" + home.path().toStdString()};
    const std::vector<std::string> link{ROVUDOVA_PATH, "rovudova://safety"};
    const std::vector<std::string> plain{"/bin/true"};
    double linkTotal = 0, plainTotal = 0;
    for (auto _ : state) {
        const double forwarded = millisecondsOf(link, environment);
        plainTotal += millisecondsOf(plain, environment);
        linkTotal += forwarded;
        state.SetIterationTime(forwarded / 1000.0);
    }
    thread.quit();
    thread.wait();
    if (taken != int(state.iterations()))
        std::abort();
    const double runs = double(state.iterations());
    state.counters["link_ms"] = linkTotal / runs;
    state.counters["plain_true_ms"] = plainTotal / runs;
}
BENCHMARK(BM_SecondStartForwardsALink)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv) { return runBenchmarksWithEventLoop(argc, argv); }
