// cy: uses the keys kept in Rovudova without showing them. It asks the application over its
// agent socket (one request line, one reply line) and either lists the names, runs a command
// with the keys in its environment, or writes them as NAME=value lines. The user approves
// every use of a key in the application. Every failure is one line on standard error and a
// non-zero status.

#include "AgentSocket.h"
#include "CyClient.h"
#include "EnvFile.h"
#include "Hardening.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::string_view usage =
    "cy: dùng key trong Rovudova mà không nhìn thấy giá trị\n"
    "\n"
    "  cy ls                        liệt kê tên các key\n"
    "  cy run TÊN... -- LỆNH...     chạy LỆNH với các key trong biến môi trường\n"
    "  cy env TÊN...                in các dòng TÊN='giá trị' cho tệp .env hoặc shell\n"
    "\n"
    "Mỗi lần dùng key đều cần bạn duyệt trong Rovudova.\n"
    "Socket: $CY_SOCK, nếu không có thì $XDG_DATA_HOME/Rovudova/cy.sock\n"
    "(mặc định ~/.local/share/Rovudova/cy.sock).\n";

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
        fail("thiếu tên key", 2);
    std::string line = command;
    for (const std::string &name : names) {
        for (const unsigned char c : name) {
            if (c < 0x20 || c == 0x7f)
                fail("tên key không hợp lệ", 2);
        }
        line += ' ' + name;
    }
    return line;
}

std::vector<std::pair<std::string, std::string>> variables(const std::vector<std::string> &names)
{
    const auto list = CyClient::parseVariables(ask(requestLine("GETM", names)));
    if (!list)
        fail("Rovudova trả lời không đúng giao thức");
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
        fail("thiếu -- trước lệnh: cy run TÊN... -- LỆNH...", 2);
    if (i + 1 >= argc)
        fail("thiếu lệnh sau --", 2);
    for (const auto &[name, value] : variables(names)) {
        if (value.find('\0') != std::string::npos)
            fail("giá trị của " + name + " có ký tự NUL, không đặt vào biến môi trường được");
        if (::setenv(name.c_str(), value.c_str(), 1) != 0)
            fail("không đặt được biến " + name + ": " + std::strerror(errno));
    }
    char **command = argv + i + 1;
    // The command is the user's own program: it may leave a core file as it always could.
    Hardening::restoreCoreFiles();
    ::execvp(command[0], command);
    const int error = errno;
    fail(std::string("không chạy được ") + command[0] + ": " + std::strerror(error), error == ENOENT ? 127 : 126);
}

int env(int argc, char **argv)
{
    std::vector<std::string> names(argv + 2, argv + argc);
    std::string output;
    for (const auto &[name, value] : variables(names)) {
        const std::optional<std::string> line = EnvFile::line(name, value);
        if (!line)
            fail("giá trị của " + name + " không viết được thành dòng mà cả tệp .env lẫn shell đọc đúng; dùng cy run");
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
        writeAll(STDOUT_FILENO, usage);
        return 0;
    }
    if (command == "ls")
        return list();
    if (command == "run")
        return run(argc, argv);
    if (command == "env")
        return env(argc, argv);
    fail("lệnh không rõ: " + std::string(command) + " (xem cy --help)", 2);
}
