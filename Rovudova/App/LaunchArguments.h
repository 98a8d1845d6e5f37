#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <optional>

// Every local user can read a running program's arguments (/proc/PID/cmdline), and a link
// such as "rovudova://save?value=…" carries a key. So the launcher and the application keep no
// such word in their own arguments: they read them, then blank them in place, and the
// launcher hands them to the application it becomes through a file in memory instead of its
// command line. Plain system calls and QtCore, for the launcher.
namespace LaunchArguments {

// The option that names the descriptor the launcher handed the arguments over in.
inline constexpr const char *handOverOption = "--arguments-fd";
// The most a handed-over list may take.
inline constexpr qsizetype maxHandOverBytes = 1024 * 1024;

// Which words may hold a value: every link, and every word that is neither an option ("-…")
// nor the value of a single-dash option ("-tab safety", Qt's "-platform xcb"), which are the
// application's own words and stay.
QList<bool> privateWords(const QStringList &arguments);

// The words of a command line after the program name.
QStringList words(int argc, char *const argv[]);
// Overwrites with zero bytes, in this process's own argument memory, every word `which`
// marks (an index per word after the program name).
void hide(int argc, char *argv[], const QList<bool> &which);

// A descriptor of a file in memory holding `bytes`, read from its start, or -1 with errno
// set. With `inherited` it stays open across exec.
int memoryFile(const QByteArray &bytes, bool inherited);

// In a program the launcher handed its arguments to ("--arguments-fd N" first): those
// arguments, the option taken out of argc/argv, the descriptor closed. None when the option
// is not there; an empty list when the descriptor held nothing readable.
std::optional<QStringList> takeHandedOver(int &argc, char *argv[]);

} // namespace LaunchArguments
