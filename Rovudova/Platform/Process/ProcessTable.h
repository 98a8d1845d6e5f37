#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What the system tells about a running process: the file it executes, its parent and when it
// started. The agent bridge walks up from a socket's peer through shells and relays to the
// program that asked. Implementations are read only and safe to use from any thread.
class ProcessTable {
public:
    virtual ~ProcessTable() = default;
    // The full path of the process's executable; none when the process is gone or may not be
    // looked at.
    virtual std::optional<QString> executablePath(qint64 pid) const = 0;
    // The parent's process id; none when the process is gone.
    virtual std::optional<qint64> parentOf(qint64 pid) const = 0;
    // When the process started, in clock ticks since boot; none when the process is gone. With
    // the process id it names one process for as long as the system runs: an id is reused only
    // by a later process.
    virtual std::optional<quint64> startTime(qint64 pid) const = 0;
    // The process's command line, its program first; none when the process is gone or its
    // command line cannot be read. A process may rewrite its own: only trust it from a program
    // that does not.
    virtual std::optional<QStringList> arguments(qint64 pid) const = 0;
};
