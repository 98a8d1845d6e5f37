// A `run` of `true` as an agent meets it: a tools/call line into the real cy-mcp, through the
// test host's agent socket, the approval (remembered after the first call), the "#RUN" back to
// cy-mcp, zsh, the "#RESULT" and the redacted reply on cy-mcp's standard output. Beside it,
// `zsh -c true` started directly; the ratio of the two is reported with the MCP run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

// A child process with its standard input and output on pipes.
struct Child {
    pid_t pid = -1;
    int input = -1;
    int output = -1;
    std::string buffer;

    void start(const std::vector<std::string> &arguments, const std::vector<std::string> &extraEnvironment = {})
    {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
            std::abort();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        std::vector<char *> argv;
        for (const std::string &argument : arguments)
            argv.push_back(const_cast<char *>(argument.c_str()));
        argv.push_back(nullptr);
        std::vector<std::string> environment(extraEnvironment);
        for (char **variable = environ; *variable; ++variable)
            environment.emplace_back(*variable);
        std::vector<char *> envp;
        for (const std::string &variable : environment)
            envp.push_back(const_cast<char *>(variable.c_str()));
        envp.push_back(nullptr);
        if (::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            std::abort();
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        input = in[1];
        output = out[0];
    }

    void send(const std::string &line)
    {
        const std::string bytes = line + "\n";
        if (::write(input, bytes.data(), bytes.size()) != ssize_t(bytes.size()))
            std::abort();
    }

    std::string readLine()
    {
        for (;;) {
            const size_t feed = buffer.find('\n');
            if (feed != std::string::npos) {
                std::string line = buffer.substr(0, feed);
                buffer.erase(0, feed + 1);
                return line;
            }
            char chunk[65536];
            const ssize_t n = ::read(output, chunk, sizeof chunk);
            if (n <= 0)
                std::abort();
            buffer.append(chunk, size_t(n));
        }
    }

    void stop()
    {
        if (pid < 0)
            return;
        ::close(input);
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        ::close(output);
        pid = -1;
    }
};

std::string tempFolder()
{
    char folderTemplate[] = "/tmp/bench-mcprun.XXXXXX";
    return ::mkdtemp(folderTemplate);
}

const char *runCall = R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"run","arguments":{"command":"true","keys":["BENCH_KEY"]}}})";

double directZshMilliseconds(int runs)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i) {
        pid_t pid;
        char shell[] = "/bin/zsh", dashC[] = "-c", command[] = "true";
        char *argv[] = {shell, dashC, command, nullptr};
        if (::posix_spawn(&pid, shell, nullptr, nullptr, argv, environ) != 0)
            std::abort();
        ::waitpid(pid, nullptr, 0);
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / runs;
}

void BM_RunThroughMCP(benchmark::State &state)
{
    const std::string folder = tempFolder();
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
