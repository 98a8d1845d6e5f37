#pragma once

#include <QString>

// The places the application keeps its files, following the XDG base directories.
namespace Paths {

// Creates the folder with any missing parents and makes it readable by the user alone (0700);
// a failure is logged, not reported. Returns the path.
QString ensurePrivateFolder(const QString &path);

// $XDG_DATA_HOME/Rovudova (default ~/.local/share/Rovudova), created 0700 on every call.
QString appDataDirectory();
// $XDG_CONFIG_HOME/Rovudova (default ~/.config/Rovudova), created 0700 on every call.
QString configDirectory();
// $XDG_CONFIG_HOME (default ~/.config), not created.
QString configHome();
// The agent socket the application listens on: appDataDirectory() + "/cy.sock".
QString agentSocketPath();
// The longest socket path in bytes that fits sockaddr_un (107 on Linux).
qsizetype maxSocketPathBytes();
// The user's real home: the password database entry, else $HOME, else /home/<login>.
QString realHome();
// A helper program installed with the application ("cy", "cy-mcp"): next to the application's
// executable, else in ../libexec/rovudova/ beside it. When neither exists, the place next to
// the executable. `applicationDir` is the folder of the running executable.
QString helperProgram(const QString &name, const QString &applicationDir);
QString helperProgram(const QString &name); // beside QCoreApplication::applicationDirPath()
// The browser extension's folder installed with the application: share/rovudova/
// browser-extension of the prefix of bin/ (the build tree's) or of libexec/rovudova/ (an
// installed application). Empty when neither exists.
QString browserExtensionFolder(const QString &applicationDir);
QString browserExtensionFolder(); // for QCoreApplication::applicationDirPath()
// `path` as the user reads it: "~" for the home folder `home` itself, "~/…" for what lies in it
// (compared at a folder boundary: "/home/an2" is not in "/home/an"); any other path, or any
// path when `home` is empty or "/", unchanged.
QString withTilde(const QString &path, const QString &home);

} // namespace Paths
