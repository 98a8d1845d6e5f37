// The cy tool as an agent uses it: `cy run KEY -- true` against the test host with the grant
// already remembered, beside plain `true` started by the same harness. The difference is what
// cy adds to every command: its own start, the request over the socket and the approval check
// in the application.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

pid_t spawn(const std::vector<std::string> &arguments, const std::vector<std::string> &extraEnvironment,
            posix_spawn_file_actions_t *actions = nullptr)
{
    std::vector<char *> argv;
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> variables(extraEnvironment);
    for (char **variable = environ; *variable; ++variable)
        variables.emplace_back(*variable);
    std::vector<char *> envp;
    for (std::string &variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], actions, nullptr, argv.data(), envp.data()) != 0)
        std::abort();
    return pid;
}

int waitFor(pid_t pid)
{
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The test host with one key, on a fresh folder; it ends when its standard input closes.
class Host {
public:
    Host()
    {
        char folderTemplate[] = "/tmp/bench-cy.XXXXXX";
        folder = ::mkdtemp(folderTemplate);
        socket = folder + "/cy.sock";
        std::ofstream(folder + "/seed.json") << R"([{"name":"Bench","envName":"BENCH_KEY","value":"bench-value"}])";
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
            std::abort();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        pid = spawn({TESTHOST_PATH, "--data-dir", folder + "/data", "--socket", socket, "--approve", "allow",
                     "--seed", folder + "/seed.json"},
                    {"QT_QPA_PLATFORM=offscreen"}, &actions);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        input = in[1];
        std::string said;
        char buffer[64];
        ssize_t n;
        while (said.find("ready\n") == std::string::npos && (n = ::read(out[0], buffer, sizeof buffer)) > 0)
            said.append(buffer, size_t(n));
        ::close(out[0]);
        if (said.find("ready\n") == std::string::npos)
            std::abort();
    }
    ~Host()
    {
        ::close(input);
        waitFor(pid);
        std::system(("rm -rf '" + folder + "'").c_str());
    }

    std::string folder;
    std::string socket;
    pid_t pid = 0;
    int input = -1;
};

double millisecondsOf(const std::vector<std::string> &arguments, const std::vector<std::string> &environment)
{
    const Clock::time_point start = Clock::now();
    if (waitFor(spawn(arguments, environment)) != 0)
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
