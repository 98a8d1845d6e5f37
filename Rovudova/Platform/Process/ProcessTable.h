#pragma once

#include <QString>

#include <optional>

// What the system tells about a running process: the file it executes and its parent. The
// agent bridge walks up from a socket's peer through shells and relays to the program that
// asked. Implementations are read only and safe to use from any thread.
class ProcessTable {
public:
    virtual ~ProcessTable() = default;
    // The full path of the process's executable; none when the process is gone or may not be
    // looked at.
    virtual std::optional<QString> executablePath(qint64 pid) const = 0;
    // The parent's process id; none when the process is gone.
    virtual std::optional<qint64> parentOf(qint64 pid) const = 0;
};
