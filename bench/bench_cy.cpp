// The cy tool as an agent uses it: `cy run KEY -- true` against the test host with the grant
// already remembered, beside plain `true` started by the same harness. The difference is what
// cy adds to every command: its own start, the request over the socket and the approval check
// in the application.
// Then `cy run` of a key not granted yet, so that every run is approved: the host's
// authenticator answers yes at once, so the whole run, from cy's start to `true`'s end, bounds
// what the application itself adds between the user's confirmation and the command's start
// (goal: 300 ms); beside it the same run under a grant.

#include "BenchChild.h"
#include "BenchGoals.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The test host with one key, on a fresh folder; it ends when its standard input closes.
class Host {
public:
    // Keys to approve one by one, BENCH_0 … BENCH_<approvable - 1>, beside BENCH_KEY.
    static constexpr int approvable = 400;

    Host()
        : folder(bench::makeTempFolder("bench-cy"))
        , socket(folder + "/cy.sock")
    {
        std::ofstream seed(folder + "/seed.json");
        seed << R"([{"name":"Bench","envName":"BENCH_KEY","value":"bench-value"})";
        for (int i = 0; i < approvable; ++i)
            seed << R"(,{"name":"Bench )" << i << R"(","envName":"BENCH_)" << i << R"(","value":"bench-value-)" << i << R"("})";
        seed << "]";
        seed.close();
        child.start({TESTHOST_PATH, "--data-dir", folder + "/data", "--socket", socket, "--approve", "allow",
                     "--seed", folder + "/seed.json"},
                    {"QT_QPA_PLATFORM=offscreen"});
        if (child.readLine() != "ready")
            std::abort();
    }
    ~Host()
    {
        child.stop();
        std::system(("rm -rf '" + folder + "'").c_str());
    }

    std::string folder;
    std::string socket;
    bench::Child child;
};

double millisecondsOf(const std::vector<std::string> &arguments, const std::vector<std::string> &environment)
{
    const Clock::time_point start = Clock::now();
    if (bench::waitForExit(bench::spawn(arguments, environment)) != 0)
        std::abort();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BM_CyRunTrue(benchmark::State &state)
{
    Host host;
    const std::vector<std::string> environment{"CY_SOCK=" + host.socket};
    const std::vector<std::string> cyRun{CY_PATH, "run", "BENCH_KEY", "--", "/bin/true"};
    const std::vector<std::string> plain{"/bin/true"};
    // The first run asks for approval (answered at once by the host) and leaves the grant.
    millisecondsOf(cyRun, environment);
    double cyTotal = 0, plainTotal = 0;
    for (auto _ : state) {
        const double cy = millisecondsOf(cyRun, environment);
        plainTotal += millisecondsOf(plain, environment);
        cyTotal += cy;
        state.SetIterationTime(cy / 1000.0);
    }
    const double runs = double(state.iterations());
    state.counters["cy_run_ms"] = cyTotal / runs;
    state.counters["plain_true_ms"] = plainTotal / runs;
    state.counters["added_ms"] = (cyTotal - plainTotal) / runs;
    state.counters["ratio"] = cyTotal / plainTotal;
}
BENCHMARK(BM_CyRunTrue)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Each run names a key not granted yet: the application asks for approval, the host says yes.
void BM_CyRunApproved(benchmark::State &state)
{
    Host host;
    const std::vector<std::string> environment{"CY_SOCK=" + host.socket};
    const std::vector<std::string> granted{CY_PATH, "run", "BENCH_KEY", "--", "/bin/true"};
    millisecondsOf(granted, environment);
    int next = 0;
    double grantedTotal = 0;
    for (auto _ : state) {
        if (next == Host::approvable) {
            state.SkipWithError("out of keys to approve");
            break;
        }
        const std::vector<std::string> approved{CY_PATH, "run", "BENCH_" + std::to_string(next++), "--", "/bin/true"};
        state.SetIterationTime(millisecondsOf(approved, environment) / 1000.0);
        grantedTotal += millisecondsOf(granted, environment);
    }
    state.counters["granted_ms"] = grantedTotal / double(state.iterations());
}
BENCHMARK(BM_CyRunApproved)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    bench::runBenchmarksAgainstGoals(
        {{"approval: confirmed → the command ran (cy run, authenticator at once)", "BM_CyRunApproved/iterations:100/manual_time", 300}});
    benchmark::Shutdown();
    return 0;
}
