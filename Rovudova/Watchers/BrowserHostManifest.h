#pragma once

#include "Support/Result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The native-messaging host manifest through which a Chromium-family browser starts the relay
// for the extension, and only for it: the file "com.zureriziv.rovudova.json" in each browser's
// NativeMessagingHosts folder of the user ($XDG_CONFIG_HOME/<browser>/NativeMessagingHosts),
// naming the relay by its absolute path and the extension's fixed origin.
namespace BrowserHostManifest {

inline constexpr const char *hostName = "com.zureriziv.rovudova";
inline constexpr const char *fileName = "com.zureriziv.rovudova.json";
// The relay program, installed beside cy; it reaches the bridge at this socket in the
// application's data folder.
inline constexpr const char *relayName = "rovudova-browser-relay";
inline constexpr const char *socketName = "browser.sock";
// The extension's origin: its id comes from the public key in its manifest.json, so every
// unpacked load of it has the same one.
inline constexpr const char *extensionOrigin = "chrome-extension://jhnmcphjngfalejihfmbhkolnhncoijn/";
// The user folders of the browsers that read such manifests, under $XDG_CONFIG_HOME.
inline constexpr const char *browserFolders[] = {"chromium", "google-chrome", "BraveSoftware/Brave-Browser",
                                                 "microsoft-edge", "vivaldi"};

// The manifest's bytes for the relay at `relayPath`.
QByteArray content(const QString &relayPath);

// Writes the manifest (atomically, and only when it changed) for every browser whose folder
// exists under `configHome`; the folders written to, or the first failure with the system's
// words.
Result<QStringList> install(const QString &configHome, const QString &relayPath);

// Removes the manifests from the browsers' folders: the name is ours alone.
void remove(const QString &configHome);

} // namespace BrowserHostManifest
