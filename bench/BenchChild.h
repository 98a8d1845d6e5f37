#pragma once

// Starting the real programs (the test host, cy, cy-mcp, zsh) from benchmarks: a child with
// its standard input and output on pipes, and the plain spawn-and-wait the timings need.

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace bench {

// Our environment with `extra` ("NAME=value") in place of variables of the same name.
inline std::vector<std::string> environmentWith(const std::vector<std::string> &extra)
{
    std::vector<std::string> variables(extra);
    for (char **variable = environ; *variable; ++variable) {
        const std::string entry(*variable);
        const std::string name = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const std::string &e : extra)
            replaced = replaced || e.compare(0, name.size(), name) == 0;
        if (!replaced)
            variables.push_back(entry);
    }
    return variables;
}

inline pid_t spawn(const std::vector<std::string> &arguments, const std::vector<std::string> &extraEnvironment = {},
                   const posix_spawn_file_actions_t *actions = nullptr)
{
    std::vector<char *> argv;
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> variables = environmentWith(extraEnvironment);
    std::vector<char *> envp;
    for (std::string &variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    // A bare program name is looked up on PATH (a profiler in front of a host).
    if (::posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), envp.data()) != 0)
        std::abort();
    return pid;
}

// The exit status, or -1 when the child did not exit normally.
inline int waitForExit(pid_t pid)
{
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string makeTempFolder(const std::string &prefix)
{
    std::string folderTemplate = "/tmp/" + prefix + ".XXXXXX";
    if (!::mkdtemp(folderTemplate.data()))
        std::abort();
    return folderTemplate;
}

// A child process with its standard input and output on pipes.
struct Child {
    pid_t pid = -1;
    int input = -1;
    int output = -1;
    std::string buffer;

    // `quiet` sends its standard error (a host's log) to /dev/null, `errorFile` (when not
    // empty) to that file.
    void start(const std::vector<std::string> &arguments, const std::vector<std::string> &extraEnvironment = {},
               bool quiet = false, const std::string &errorFile = {})
    {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
            std::abort();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        if (!errorFile.empty())
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        else if (quiet)
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid = spawn(arguments, extraEnvironment, &actions);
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

    // Closes its standard input, sends `signal` and waits for it.
    void stop(int signal = SIGTERM)
    {
        if (pid < 0)
            return;
        ::close(input);
        ::kill(pid, signal);
        ::waitpid(pid, nullptr, 0);
        ::close(output);
        buffer.clear();
        input = output = pid = -1;
    }
};

} // namespace bench
