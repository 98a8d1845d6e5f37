#pragma once

#include "ProcessTable.h"

// The process table as /proc shows it: the executable from /proc/PID/exe, the parent from
// /proc/PID/stat.
class ProcFsProcessTable final : public ProcessTable {
public:
    // One shared instance; it holds no state.
    static const ProcFsProcessTable &shared();

    std::optional<QString> executablePath(qint64 pid) const override;
    std::optional<qint64> parentOf(qint64 pid) const override;

    // The parent id in the text of /proc/PID/stat: the fourth field, counted after the last
    // ")", because the command name in parentheses may itself hold blanks and parentheses.
    static std::optional<qint64> parentFromStat(const QByteArray &stat);
};
