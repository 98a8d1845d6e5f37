// The cy tool as an agent uses it: `cy run KEY -- true` against the test host with the grant
// already remembered, beside plain `true` started by the same harness. The difference is what
// cy adds to every command: its own start, the request over the socket and the approval check
// in the application.

#include "BenchChild.h"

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
    Host()
        : folder(bench::makeTempFolder("bench-cy"))
        , socket(folder + "/cy.sock")
    {
        std::ofstream(folder + "/seed.json") << R"([{"name":"Bench","envName":"BENCH_KEY","value":"bench-value"}])";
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

} // namespace

BENCHMARK_MAIN();
