// A second start of the application as `xdg-open` makes it for a clicked link: from exec to its
// exit once the running instance acknowledged the link. Goal: under 50 ms, so a link feels
// instant. The running instance is this program's own single-instance socket on a thread. The
// program is the launcher `rovudova`, which hands the link over with QtCore alone loaded; the
// application program itself is timed beside it.
// Beside the time, the CPU time the start used (user and system), which a busy machine
// inflates far less than the time: `link_cpu_ms`, and `plain_true_*` for /bin/true.

#include "App/SingleInstance.h"
#include "BenchChild.h"
#include "BenchEventLoop.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <sys/resource.h>
#include <sys/wait.h>

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
    double milliseconds = 0;
    double cpuMilliseconds = 0;
};

Run run(const std::vector<std::string> &arguments, const std::vector<std::string> &environment)
{
    const Clock::time_point start = Clock::now();
    int status = 0;
    rusage usage{};
    if (::wait4(bench::spawn(arguments, environment), &status, 0, &usage) < 0 || !WIFEXITED(status)
        || WEXITSTATUS(status) != 0)
        std::abort();
    const auto ms = [](const timeval &t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
    return {std::chrono::duration<double, std::milli>(Clock::now() - start).count(), ms(usage.ru_utime) + ms(usage.ru_stime)};
}

// Arg 0: `rovudova`, the launcher that the desktop starts (the goal's measure). Arg 1, for
// comparison: the application program itself, which forwards only after loading the
// graphical libraries.
void BM_SecondStartForwardsALink(benchmark::State &state)
{
    const char *program = state.range(0) == 0 ? ROVUDOVA_PATH : ROVUDOVA_APP_PATH;
    state.SetLabel(state.range(0) == 0 ? "launcher" : "application itself");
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
    const std::vector<std::string> link{program, "rovudova://safety"};
    const std::vector<std::string> plain{"/bin/true"};
    double linkTotal = 0, linkCpu = 0, plainTotal = 0, plainCpu = 0;
    for (auto _ : state) {
        const Run forwarded = run(link, environment);
        const Run plainRun = run(plain, environment);
        plainTotal += plainRun.milliseconds;
        plainCpu += plainRun.cpuMilliseconds;
        linkTotal += forwarded.milliseconds;
        linkCpu += forwarded.cpuMilliseconds;
        state.SetIterationTime(forwarded.milliseconds / 1000.0);
    }
    thread.quit();
    thread.wait();
    if (taken != int(state.iterations()))
        std::abort();
    const double runs = double(state.iterations());
    state.counters["link_ms"] = linkTotal / runs;
    state.counters["link_cpu_ms"] = linkCpu / runs;
    state.counters["plain_true_ms"] = plainTotal / runs;
    state.counters["plain_true_cpu_ms"] = plainCpu / runs;
}
BENCHMARK(BM_SecondStartForwardsALink)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv) { return runBenchmarksWithEventLoop(argc, argv); }
