#pragma once

#include "Platform/Process/ProcessTable.h"

// The process table as /proc shows it: the executable from /proc/PID/exe, the parent and the
// start time from /proc/PID/stat and the command line from /proc/PID/cmdline (readable even for
// a process that may not be traced).
class ProcFsProcessTable final : public ProcessTable {
public:
    std::optional<QString> executablePath(qint64 pid) const override;
    std::optional<qint64> parentOf(qint64 pid) const override;
    std::optional<quint64> startTime(qint64 pid) const override;
    // From /proc/PID/cmdline, at most 64 KiB of it.
    std::optional<QStringList> arguments(qint64 pid) const override;

    // The arguments in the text of /proc/PID/cmdline: each ended by a NUL.
    static QStringList argumentsFromCmdline(const QByteArray &cmdline);

    // The parent id in the text of /proc/PID/stat: the fourth field, counted after the last
    // ")", because the command name in parentheses may itself hold blanks and parentheses.
    static std::optional<qint64> parentFromStat(const QByteArray &stat);
    // The start time in the same text: the 22nd field.
    static std::optional<quint64> startTimeFromStat(const QByteArray &stat);
};
