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
// The host logs the moments of the unlock (the application's timing category), which split the
// wait into its parts: the answer (proved), the vault opened, the root view built, the rest of
// the unlock's own work, the first frame drawn with the vault open, and the rest until rest.
//
// Then an approval in the same window, unlocked: `cy run KEY -- sh -c ': > FIFO'` against the
// host's agent socket with grants not remembered ("agentApprovalMinutes" 0), so every run asks.
// Timed from the moment the host's authenticator said yes (the user's confirmation; the fake
// answers at once, so there is no password check to leave out) to the command's start (it opens
// the benchmark's FIFO). Goal: 300 ms. A host that logs no moments (another build's, named by
// ROVUDOVA_BENCH_UIHOST) is timed from cy's start instead, which bounds the same wait.

#include "BenchGoals.h"
#include "BenchUiHost.h"

#include "Model/Secret.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using SteadyClock = std::chrono::steady_clock;

double secondsSince(SteadyClock::time_point start) { return std::chrono::duration<double>(SteadyClock::now() - start).count(); }
double millisecondsNow()
{
    return std::chrono::duration<double, std::milli>(SteadyClock::now().time_since_epoch()).count();
}

// A UI host over a vault of `count` keys, started locked; its folder goes with it.
struct Host : bench::UiHost {
    explicit Host(int count, const char *settings = R"({"values": {"quickGuideSeen": {"type": "bool", "value": true}}})")
        : bench::UiHost("bench-unlock",
                        {.keyCount = count,
                         .settings = settings,
                         .environment = {"QT_QPA_PLATFORM=offscreen", "QT_QUICK_BACKEND=software"},
                         .applicationArguments = {"-noAutoUnlock"},
                         .logMoments = true})
    {
    }

    static qsizetype rows(const QJsonObject &state)
    {
        return state.value(QLatin1String("vault")).toObject().value(QLatin1String("rows")).toArray().size();
    }

    // Presses "Mở khoá" once the locked window is at rest, as a user who reads the lock screen
    // and types a password finds it (what the window does behind the lock screen is done), and
    // waits for the list of every key drawn at rest: the seconds to that, and the moment of the
    // press.
    double unlock(int count, double *pressed = nullptr)
    {
        // Built in slices between frames, which the settled window's last frame may precede
        // (a host that builds nothing there says nothing of it).
        for (;;) {
            if (!ask("settle").value(QLatin1String("ok")).toBool())
                std::abort();
            const QJsonObject locked = state();
            if (!locked.contains(QLatin1String("prebuilt")) || locked.value(QLatin1String("prebuilt")).toBool())
                break;
        }
        const auto start = SteadyClock::now();
        if (pressed)
            *pressed = std::chrono::duration<double, std::milli>(start.time_since_epoch()).count();
        if (!ask("click unlockButton").value(QLatin1String("ok")).toBool())
            std::abort();
        // Until the lock opens the host is left alone: its log says when (a command now would
        // take the main thread the unlock's own work runs beside, a settled frame drawn each).
        const QDeadlineTimer opening(30000);
        while (!moments().count("unlock.opened")) {
            if (opening.hasExpired())
                std::abort();
            ::usleep(2000);
        }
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

// Milliseconds from one logged moment to another; 0 when either is missing.
double between(const std::map<std::string, double> &moments, const char *from, const char *to)
{
    const auto a = moments.find(from);
    const auto b = moments.find(to);
    return a != moments.end() && b != moments.end() ? b->second - a->second : 0.0;
}

void firstUnlock(benchmark::State &state)
{
    const int count = int(state.range(0));
    // The parts of the wait, each from the moment before it.
    const std::vector<std::pair<const char *, const char *>> parts{
        {"unlock.asked", "unlock.proved"},     {"unlock.proved", "vault.opening"}, {"vault.opening", "vault.parsed"},
        {"vault.parsed", "vault.opened"},      {"vault.opened", "unlock.rootBuilt"},
        {"unlock.rootBuilt", "unlock.opened"}, {"unlock.opened", "unlock.drawn"}};
    std::map<std::string, double> sums;
    double settledAfterDrawn = 0;
    for (auto _ : state) {
        Host host(count);
        double pressed = 0;
        const double seconds = host.unlock(count, &pressed);
        state.SetIterationTime(seconds);
        const std::map<std::string, double> moments = host.moments();
        for (const auto &[from, to] : parts)
            sums[std::string(from) + " → " + to] += between(moments, from, to);
        sums["press → unlock.asked"] += moments.count("unlock.asked") ? moments.at("unlock.asked") - pressed : 0.0;
        if (moments.count("unlock.drawn"))
            settledAfterDrawn += pressed + seconds * 1000 - moments.at("unlock.drawn");
    }
    for (const auto &[name, sum] : sums)
        state.counters[name + " ms"] = benchmark::Counter(sum, benchmark::Counter::kAvgIterations);
    state.counters["unlock.drawn → at rest ms"] = benchmark::Counter(settledAfterDrawn, benchmark::Counter::kAvgIterations);
}
BENCHMARK(firstUnlock)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The environment name of the generated vault's second key, which the runs ask for.
std::string askedKey()
{
    return Secret::derivedEnvName(QStringLiteral("Khoá anthropic số 1")).toStdString();
}

void approvalToCommand(benchmark::State &state)
{
    const int count = int(state.range(0));
    Host host(count, R"({"values": {"quickGuideSeen": {"type": "bool", "value": true},
                                   "agentApprovalMinutes": {"type": "int", "value": 0}}})");
    host.unlock(count);
    const std::string fifo = host.folder + "/started";
    if (::mkfifo(fifo.c_str(), 0600) != 0)
        std::abort();
    const std::vector<std::string> cyRun{bench::program("ROVUDOVA_BENCH_CY", CY_PATH), "run", askedKey(), "--", "/bin/sh", "-c",
                                         ": > '" + fifo + "'"};
    const std::vector<std::string> environment{"CY_SOCK=" + host.folder + "/data/cy.sock"};
    double confirmedToReplied = 0, repliedToStarted = 0, cyToStarted = 0;
    for (auto _ : state) {
        const double spawned = millisecondsNow();
        const pid_t cy = bench::spawn(cyRun, environment);
        // Opens once the command opens the FIFO to write: the command has started.
        const int reading = ::open(fifo.c_str(), O_RDONLY);
        const double started = millisecondsNow();
        if (reading < 0 || bench::waitForExit(cy) != 0)
            std::abort();
        ::close(reading);
        cyToStarted += started - spawned;
        const std::map<std::string, double> moments = host.moments();
        if (!moments.count("approval.confirmed")) {
            state.SetIterationTime((started - spawned) / 1000.0);
            continue;
        }
        state.SetIterationTime((started - moments.at("approval.confirmed")) / 1000.0);
        repliedToStarted += started - moments.at("agent.replied");
        confirmedToReplied += between(moments, "approval.confirmed", "agent.replied");
    }
    state.counters["cy started → command started ms"] = benchmark::Counter(cyToStarted, benchmark::Counter::kAvgIterations);
    state.counters["approval.confirmed → agent.replied ms"] = benchmark::Counter(confirmedToReplied, benchmark::Counter::kAvgIterations);
    state.counters["agent.replied → command started ms"] = benchmark::Counter(repliedToStarted, benchmark::Counter::kAvgIterations);
}
BENCHMARK(approvalToCommand)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::runBenchmarksAgainstGoals(
        {{"unlock → vault list drawn, 1,000 keys", "firstUnlock/1000/iterations:5/manual_time", 300},
         {"unlock → vault list drawn, 10,000 keys", "firstUnlock/10000/iterations:5/manual_time", 300},
         {"approval: confirmed → the command started (cy run), 1,000 keys", "approvalToCommand/1000/iterations:20/manual_time", 300},
         {"approval: confirmed → the command started (cy run), 10,000 keys", "approvalToCommand/10000/iterations:20/manual_time", 300}});
    benchmark::Shutdown();
    return 0;
}
