// Unlocking as the user feels it, on the UI test host with a vault of 1,000 and 10,000 keys:
// from the press of "Mở khoá" on the lock screen (the host's authenticator answers yes at once,
// so what is timed is the application's own wait beyond the password check) to the vault list
// showing every key, in a host started locked ("-noAutoUnlock"), as the application starts:
// the start-up's services (cloud sync on the host's embedded store, the agent bridge, the
// watchers, the scanner's timer) start with the first unlock. Goal: 300 ms.
// The host draws offscreen with the software scene graph, as the tests draw. The time runs to
// the host's `settle` answer: the window at rest with a frame drawn (no fade running, nothing
// loading), then one `state` shows every key in the list; were they not all there yet, it
// settles again. A state asked over and over would itself keep the host's main thread busy
// (10,000 names a time), so the list is read only at rest.

#include "BenchGoals.h"
#include "BenchUiHost.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using SteadyClock = std::chrono::steady_clock;

double secondsSince(SteadyClock::time_point start) { return std::chrono::duration<double>(SteadyClock::now() - start).count(); }

// A UI host over a vault of `count` keys, started locked; its folder goes with it.
struct Host : bench::UiHost {
    explicit Host(int count)
        : bench::UiHost("bench-unlock",
                        {.keyCount = count,
                         .settings = R"({"values": {"quickGuideSeen": {"type": "bool", "value": true}}})",
                         .environment = {"QT_QPA_PLATFORM=offscreen", "QT_QUICK_BACKEND=software"},
                         .applicationArguments = {"-noAutoUnlock"}})
    {
    }

    static qsizetype rows(const QJsonObject &state)
    {
        return state.value(QLatin1String("vault")).toObject().value(QLatin1String("rows")).toArray().size();
    }

    // Presses "Mở khoá" and waits for the list of every key drawn at rest: the seconds to that.
    double unlock(int count)
    {
        const auto start = SteadyClock::now();
        if (!ask("click unlockButton").value(QLatin1String("ok")).toBool())
            std::abort();
        for (;;) {
            if (!ask("settle").value(QLatin1String("ok")).toBool())
                std::abort();
            const double seconds = secondsSince(start);
            const QJsonObject now = state();
            if (!now.value(QLatin1String("locked")).toBool() && rows(now) == count)
                return seconds;
        }
    }
};

void firstUnlock(benchmark::State &state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        Host host(count);
        state.SetIterationTime(host.unlock(count));
    }
}
BENCHMARK(firstUnlock)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::runBenchmarksAgainstGoals({{"unlock → vault list drawn, 1,000 keys", "firstUnlock/1000/iterations:5/manual_time", 300},
                                      {"unlock → vault list drawn, 10,000 keys", "firstUnlock/10000/iterations:5/manual_time", 300}});
    benchmark::Shutdown();
    return 0;
}
