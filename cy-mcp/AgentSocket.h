#pragma once

#include <string>

// The application's agent socket as the two small programs (cy and cy-mcp) find and open it.
namespace AgentSocket {

// The user's home folder: HOME when it is set (even empty), else the password database's.
std::string homeFolder();

// The application's data folder: "Rovudova" under XDG_DATA_HOME (used when absolute, as the
// XDG rules say), else under the home folder's .local/share.
std::string dataFolder();

// CY_SOCK when it is set (even empty), else "cy.sock" in the application's data folder.
std::string path();

// A connected stream socket (close-on-exec), or -1 with the reason in `failure`: the texts the
// programs print after their own name.
int connect(const std::string &path, std::string &failure);

} // namespace AgentSocket
