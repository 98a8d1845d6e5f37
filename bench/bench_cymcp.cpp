// The cy-mcp helper as an agent meets it: how soon it greets the application after being
// started, and how many lines a second it relays each way. The real binary runs as a child
// connected to a socket served here.

#include "BenchChild.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <vector>
#include <unistd.h>


namespace {

// A listening socket in a fresh folder, and the helper started against it.
class Helper
{
public:
    Helper()
    {
        char folderTemplate[] = "/tmp/bench-cymcp.XXXXXX";
        folder = ::mkdtemp(folderTemplate);
        path = folder + "/cy.sock";
        listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        if (::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(listener, 8) != 0)
            std::abort();
        ::signal(SIGPIPE, SIG_IGN);
    }

    ~Helper()
    {
        stop();
        ::close(listener);
        ::unlink(path.c_str());
        ::rmdir(folder.c_str());
    }

    // Starts the helper and accepts its connection; `greeted` is when its "MCP" line arrived.
    void start()
    {
        started = std::chrono::steady_clock::now();
        child.start({CY_MCP_PATH}, {"CY_SOCK=" + path});
        app = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        char greeting[4];
        if (!readExactly(app, greeting, 4) || std::memcmp(greeting, "MCP\n", 4) != 0)
            std::abort();
        greeted = std::chrono::steady_clock::now();
    }

    void stop()
    {
        if (child.pid <= 0)
            return;
        child.stop(SIGKILL);
        ::close(app);
        app = -1;
    }

    static bool readExactly(int fd, char *into, size_t size)
    {
        while (size > 0) {
            const ssize_t n = ::read(fd, into, size);
            if (n <= 0)
                return false;
            into += n;
            size -= size_t(n);
        }
        return true;
    }

    static void writeAll(int fd, const std::string &bytes)
    {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                std::abort();
            done += size_t(n);
        }
    }

    // Reads until `lines` line feeds have come.
    static void readLines(int fd, size_t lines)
    {
        char buffer[65536];
        while (lines > 0) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0)
                std::abort();
            for (ssize_t i = 0; i < n; ++i)
                lines -= buffer[i] == '\n';
        }
    }

    std::string folder, path;
    int listener = -1;
    bench::Child child;
    int app = -1;
    std::chrono::steady_clock::time_point started, greeted;
};

// A small MCP message, as agents send many of them.
std::string smallLines(size_t count)
{
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text += "{\"jsonrpc\":\"2.0\",\"id\":" + std::to_string(i) + ",\"method\":\"tools/list\"}\n";
    return text;
}

void startupToGreeting(benchmark::State &state)
{
    Helper helper;
    for (auto _ : state) {
        helper.start();
        state.SetIterationTime(std::chrono::duration<double>(helper.greeted - helper.started).count());
        helper.stop();
    }
}
BENCHMARK(startupToGreeting)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

void relayAgentToApplication(benchmark::State &state)
{
    constexpr size_t batch = 20000;
    const std::string lines = smallLines(batch);
    Helper helper;
    helper.start();
    for (auto _ : state) {
        std::thread writer([&] { Helper::writeAll(helper.child.input, lines); });
        Helper::readLines(helper.app, batch);
        writer.join();
    }
    state.SetItemsProcessed(int64_t(state.iterations() * batch));
}
BENCHMARK(relayAgentToApplication)->Unit(benchmark::kMillisecond)->UseRealTime();

void relayApplicationToAgent(benchmark::State &state)
{
    constexpr size_t batch = 20000;
    const std::string lines = smallLines(batch);
    Helper helper;
    helper.start();
    for (auto _ : state) {
        std::thread writer([&] { Helper::writeAll(helper.app, lines); });
        Helper::readLines(helper.child.output, batch);
        writer.join();
    }
    state.SetItemsProcessed(int64_t(state.iterations() * batch));
}
BENCHMARK(relayApplicationToAgent)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
