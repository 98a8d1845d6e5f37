// Unlocking as the user feels it, on the UI test host with a vault of 1,000 and 10,000 keys:
// from the press of "Mở khoá" on the lock screen (the host's authenticator answers yes at once,
// so what is timed is the application's own wait beyond the password check) to the vault list
// showing every key, in a host started locked ("-noAutoUnlock"), as the application starts:
// the start-up's services (cloud sync on the host's embedded store, the agent bridge, the
// watchers, the scanner's timer) start with the first unlock. Goal: 300 ms.
// The host draws offscreen with the software scene graph, as the tests draw; the list is read
// through the host's `state`, asked again as soon as it answers, so the figure includes the
// last answer's own cost (a few milliseconds).

#include "BenchChild.h"
#include "BenchGoals.h"
#include "VaultBenchDocument.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>

namespace {

using SteadyClock = std::chrono::steady_clock;

double secondsSince(SteadyClock::time_point start) { return std::chrono::duration<double>(SteadyClock::now() - start).count(); }

// A UI host over a vault of `count` keys, started locked; its folder goes with it.
struct Host {
    std::string folder = bench::makeTempFolder("bench-unlock");
    bench::Child child;

    explicit Host(int count)
    {
        const std::string seed = folder + "/seed.json";
        QFile file(QString::fromStdString(seed));
        if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(VaultBench::document(count).toJson()).toJson()) < 0)
            std::abort();
        file.close();
        std::system(("mkdir -p '" + folder + "/config'").c_str());
        std::ofstream(folder + "/config/settings.json") << R"({"values": {"quickGuideSeen": {"type": "bool", "value": true}}})";
        child.start({UIHOST_PATH, "--data-dir", folder + "/data", "--config-dir", folder + "/config", "--approve", "allow",
                     "--seed", seed, "--", "-noAutoUnlock"},
                    {"QT_QPA_PLATFORM=offscreen", "QT_QUICK_BACKEND=software", "HOME=" + folder}, true);
        if (child.readLine() != "ready")
            std::abort();
    }
    ~Host()
    {
        child.send("quit");
        child.stop();
        std::system(("rm -rf '" + folder + "'").c_str());
    }

    QJsonObject ask(const std::string &command)
    {
        child.send(command);
        return QJsonDocument::fromJson(QByteArray::fromStdString(child.readLine())).object();
    }
    QJsonObject state() { return ask("state"); }

    static qsizetype rows(const QJsonObject &state)
    {
        return state.value(QLatin1String("vault")).toObject().value(QLatin1String("rows")).toArray().size();
    }

    // Presses "Mở khoá" and waits for the list of every key: the seconds to that.
    double unlock(int count)
    {
        const auto start = SteadyClock::now();
        if (!ask("click unlockButton").value(QLatin1String("ok")).toBool())
            std::abort();
        for (;;) {
            const QJsonObject now = state();
            if (!now.value(QLatin1String("locked")).toBool() && rows(now) == count)
                return secondsSince(start);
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
