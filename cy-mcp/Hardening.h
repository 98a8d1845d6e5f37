#pragma once

// What the small programs do so that a value they hold can be read neither from their memory
// by another program of the same user nor from a core file.
//
// The application names the program that asks by reading /proc/PID/exe of the connection's
// peer and of its parents when the connection is accepted, and the kernel hides that link of
// a process that is not dumpable even from its own user. So a program stays dumpable until
// the application's first bytes are there to be read: they come only after the application
// has identified the caller, and no value is in the program's memory before it reads them.
namespace Hardening {

// At start: no core file (the soft limit of core files set to 0; the one found is kept for
// restoreCoreFiles).
void forbidCoreFiles();
// Another program of the same user may no longer read this one's memory (/proc/PID/mem) or
// attach to it. A command started with exec is dumpable again.
void hideMemory();
// Waits until `fd` has something to read (or is at its end), then hides the memory.
void hideMemoryOnceReadable(int fd);
// Gives back the limit of core files found at start: in a child about to execute a command,
// which is the user's own program. Only a system call: safe between fork and exec.
void restoreCoreFiles();

} // namespace Hardening
