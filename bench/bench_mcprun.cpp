// A `run` of `true` as an agent meets it: a tools/call line into the real cy-mcp, through the
// test host's agent socket, the approval (remembered after the first call), the "#RUN" back to
// cy-mcp, zsh, the "#RESULT" and the redacted reply on cy-mcp's standard output. Beside it,
// `zsh -c true` started directly; the ratio of the two is reported with the MCP run.

#include "BenchChild.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

namespace {

using bench::Child;

const char *runCall = R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"run","arguments":{"command":"true","keys":["BENCH_KEY"]}}})";

double directZshMilliseconds(int runs)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i)
        bench::waitForExit(bench::spawn({"/bin/zsh", "-c", "true"}));
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / runs;
}

void BM_RunThroughMCP(benchmark::State &state)
{
    const std::string folder = bench::makeTempFolder("bench-mcprun");
    const std::string socket = folder + "/cy.sock";
    const std::string seed = folder + "/seed.json";
    std::ofstream(seed) << R"([{"name":"Bench","envName":"BENCH_KEY","value":"bench-value-0123456789"}])";
    Child host;
    host.start({ROVUDOVA_TESTHOST, "--data-dir", folder + "/data", "--socket", socket, "--approve", "allow", "--seed", seed},
               {"HOME=" + folder, "XDG_DATA_HOME=" + folder + "/xdg-data", "XDG_CONFIG_HOME=" + folder + "/xdg-config",
                "QT_QPA_PLATFORM=offscreen"});
    if (host.readLine() != "ready")
        std::abort();
    Child helper;
    helper.start({CY_MCP_PATH}, {"CY_SOCK=" + socket});
    helper.send(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})");
    helper.readLine();
    // The first call asks for the approval; the grant is remembered for the calls measured.
    helper.send(runCall);
    if (helper.readLine().find("Exit code 0") == std::string::npos)
        std::abort();

    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        helper.send(runCall);
        benchmark::DoNotOptimize(helper.readLine());
    }
    const double mcp = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count()
        / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    const double zsh = directZshMilliseconds(100);
    state.counters["zsh_ms"] = zsh;
    state.counters["ratio"] = mcp / zsh;
    helper.stop();
    host.stop();
    std::system(("rm -rf '" + folder + "'").c_str());
}
BENCHMARK(BM_RunThroughMCP)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_ZshDirectly(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(directZshMilliseconds(1));
}
BENCHMARK(BM_ZshDirectly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
