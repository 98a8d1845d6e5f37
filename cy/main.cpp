// cy: uses the keys kept in Rovudova without showing them. It asks the application over its
// agent socket (one request line, one reply line) and either lists the names, runs a command
// with the keys in its environment, or writes them as NAME=value lines. The user approves
// every use of a key in the application. Every failure is one line on standard error and a
// non-zero status.

#include "AgentSocket.h"
#include "CyClient.h"
#include "EnvFile.h"
#include "Hardening.h"
#include "Language.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::string_view usageVi =
    "cy: dùng key trong Rovudova mà không nhìn thấy giá trị\n"
    "\n"
    "  cy ls                        liệt kê tên các key\n"
    "  cy run TÊN... -- LỆNH...     chạy LỆNH với các key trong biến môi trường\n"
    "  cy env TÊN...                in các dòng TÊN='giá trị' cho tệp .env hoặc shell\n"
    "\n"
    "Mỗi lần dùng key đều cần bạn duyệt trong Rovudova.\n"
    "Socket: $CY_SOCK, nếu không có thì $XDG_DATA_HOME/Rovudova/cy.sock\n"
    "(mặc định ~/.local/share/Rovudova/cy.sock).\n";

constexpr std::string_view usageEn =
    "cy: use the keys kept in Rovudova without seeing their values\n"
    "\n"
    "  cy ls                        list the keys' names\n"
    "  cy run NAME... -- COMMAND... run COMMAND with the keys in its environment\n"
    "  cy env NAME...               print NAME='value' lines for a .env file or a shell\n"
    "\n"
    "You approve every use of a key in Rovudova.\n"
    "Socket: $CY_SOCK, else $XDG_DATA_HOME/Rovudova/cy.sock\n"
    "(by default ~/.local/share/Rovudova/cy.sock).\n";

void writeAll(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        text.remove_prefix(size_t(n));
    }
}

[[noreturn]] void fail(const std::string &message, int status = 1)
{
    writeAll(STDERR_FILENO, "cy: " + message + "\n");
    std::exit(status);
}

std::string ask(const std::string &line)
{
    CyClient::Reply reply = CyClient::request(AgentSocket::path(), line);
    if (!reply.ok())
        fail(reply.failure);
    return std::move(reply.payload);
}

// The names go into the request line: they may hold no line break or control character.
std::string requestLine(const char *command, const std::vector<std::string> &names)
{
    if (names.empty())
        fail(Language::say("thiếu tên key", "no key name given"), 2);
    std::string line = command;
    for (const std::string &name : names) {
        for (const unsigned char c : name) {
            if (c < 0x20 || c == 0x7f)
                fail(Language::say("tên key không hợp lệ", "invalid key name"), 2);
        }
        line += ' ' + name;
    }
    return line;
}

std::vector<std::pair<std::string, std::string>> variables(const std::vector<std::string> &names)
{
    const auto list = CyClient::parseVariables(ask(requestLine("GETM", names)));
    if (!list)
        fail(Language::say("Rovudova trả lời không đúng giao thức", "Rovudova answered outside the protocol"));
    return *list;
}

int list()
{
    std::string names = ask("LS");
    if (!names.empty())
        names += '\n';
    writeAll(STDOUT_FILENO, names);
    return 0;
}

int run(int argc, char **argv)
{
    std::vector<std::string> names;
    int i = 2;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
        names.emplace_back(argv[i]);
    if (i >= argc)
        fail(Language::say("thiếu -- trước lệnh: cy run TÊN... -- LỆNH...", "-- missing before the command: cy run NAME... -- COMMAND..."), 2);
    if (i + 1 >= argc)
        fail(Language::say("thiếu lệnh sau --", "no command after --"), 2);
    for (const auto &[name, value] : variables(names)) {
        if (value.find('\0') != std::string::npos)
            fail(Language::vietnamese() ? "giá trị của " + name + " có ký tự NUL, không đặt vào biến môi trường được"
                                         : "the value of " + name + " holds a NUL character and cannot go into the environment");
        if (::setenv(name.c_str(), value.c_str(), 1) != 0)
            fail(Language::say("không đặt được biến ", "cannot set the variable ") + name + ": " + std::strerror(errno));
    }
    char **command = argv + i + 1;
    // The command is the user's own program: it may leave a core file as it always could.
    Hardening::restoreCoreFiles();
    ::execvp(command[0], command);
    const int error = errno;
    fail(Language::say("không chạy được ", "cannot run ") + std::string(command[0]) + ": " + std::strerror(error),
         error == ENOENT ? 127 : 126);
}

int env(int argc, char **argv)
{
    std::vector<std::string> names(argv + 2, argv + argc);
    std::string output;
    for (const auto &[name, value] : variables(names)) {
        const std::optional<std::string> line = EnvFile::line(name, value);
        if (!line)
            fail(Language::vietnamese()
                     ? "giá trị của " + name + " không viết được thành dòng mà cả tệp .env lẫn shell đọc đúng; dùng cy run"
                     : "the value of " + name + " cannot be written as a line that both a .env file and a shell read "
                                                "back exactly; use cy run");
        output += *line + '\n';
    }
    // Nothing is written before every line is known: a redirected file is never half made.
    writeAll(STDOUT_FILENO, output);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    Hardening::forbidCoreFiles();
    const std::string_view command = argc > 1 ? argv[1] : "";
    if (command.empty() || command == "--help" || command == "-h" || command == "help") {
        writeAll(STDOUT_FILENO, Language::vietnamese() ? usageVi : usageEn);
        return 0;
    }
    if (command == "ls")
        return list();
    if (command == "run")
        return run(argc, argv);
    if (command == "env")
        return env(argc, argv);
    fail(Language::vietnamese() ? "lệnh không rõ: " + std::string(command) + " (xem cy --help)"
                                : "unknown command: " + std::string(command) + " (see cy --help)",
         2);
}
