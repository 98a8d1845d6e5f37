/*
 * Works out where the application's sockets and data live from the environment, with the password
 * database as a fallback for the home folder, and opens a Unix stream socket there. path() builds
 * on dataFolder(), which builds on homeFolder(); connect() takes whatever path the caller chose.
 */
#include "AgentSocket.h"

#include "Language.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace AgentSocket {

std::string homeFolder()
{
    if (const char *home = ::getenv("HOME"))
        return home;
    if (const passwd *pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return {};
}

std::string dataFolder()
{
    const char *dataHome = ::getenv("XDG_DATA_HOME");
    std::string folder = dataHome && dataHome[0] == '/' ? dataHome : homeFolder() + "/.local/share";
    // "/data//" becomes "/data", so the name is joined with one slash; a lone "/" is kept.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder + "/Rovudova";
}

std::string path()
{
    if (const char *path = ::getenv("CY_SOCK"))
        return path;
    return dataFolder() + "/cy.sock";
}

int connect(const std::string &path, std::string &failure)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        failure = Language::say("socket() lỗi ", "socket() failed: ") + std::to_string(errno);
        return -1;
    }
    sockaddr_un address{};
    // One byte of sun_path stays free for the terminating zero, which the zeroed address already
    // holds since memcpy copies none.
    if (path.size() > sizeof address.sun_path - 1) {
        ::close(fd);
        failure = Language::say("đường dẫn socket quá dài", "the socket path is too long");
        return -1;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    // From here each failure must close the descriptor, as the caller only gets -1.
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        failure = std::string(Language::say("Rovudova chưa mở hoặc chưa bật cầu nối Agent (Cài đặt → Agent). socket: ",
                                            "Rovudova is not open or its agent bridge is off (Settings → Agent). socket: "))
                  + path;
        return -1;
    }
    return fd;
}

} // namespace AgentSocket
