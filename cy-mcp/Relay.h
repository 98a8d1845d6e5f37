#pragma once

#include <chrono>
#include <string>
#include <string_view>

// The process-wide side of the helper: the connected agent socket, the two line writers, the
// reader thread and the count of runs in flight. Set up once by main.
namespace Relay {

// The user's home folder: HOME when it is set (even empty), else the password database's.
const std::string &home();

void setSocket(int fd);

// Writes the line and a line feed to the socket as one unbroken run. A write that fails ends
// the session (status 0): the application must never receive half a line that the next
// line would be glued to.
void sendToApp(std::string_view line);
// Writes the line and a line feed to standard output as one unbroken run. After a failed
// write, standard output is given up rather than left with a broken line.
void writeStdout(std::string_view line);
// The body of the reader thread: relays the application's lines and hands run requests on.
// Ends the process with status 0 at the end of the socket's input.
[[noreturn]] void readFromApp();

// Counts a run in flight; false once the sending side is closed, when its result could never
// reach the application: the run must not start.
bool runStarted();
void runFinished();

// At the end of standard input: waits until no run is in flight (or `limit` has passed, said
// on standard error), then half-closes the socket between whole lines, so that the
// application sees the end of its input while the reader thread still relays what comes
// back. The application answers every request it received and then closes its end, which
// ends the process from the reader thread. No run starts after the half-close.
void endSendingAfterRuns(std::chrono::seconds limit);

// Ends the process at once; every output was written unbuffered.
[[noreturn]] void exitProcess(int status);

} // namespace Relay
