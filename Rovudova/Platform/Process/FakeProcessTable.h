#pragma once

#include "Platform/Process/ProcessTable.h"

#include <QHash>

// A process table that tests fill in: pid → (executable, parent, start time). A process
// without an executable stands for one whose path cannot be read.
class FakeProcessTable final : public ProcessTable {
public:
    struct Process {
        std::optional<QString> executable;
        qint64 parent = 1;
        quint64 startTime = 0;
    };

    // Without a start time of its own, a process started at the tick of its id.
    void add(qint64 pid, std::optional<QString> executable, qint64 parent, std::optional<quint64> startTime = {})
    {
        m_processes.insert(pid, Process{std::move(executable), parent, startTime.value_or(quint64(pid))});
    }

    std::optional<QString> executablePath(qint64 pid) const override
    {
        const auto found = m_processes.constFind(pid);
        return found == m_processes.cend() ? std::nullopt : found->executable;
    }
    std::optional<qint64> parentOf(qint64 pid) const override
    {
        const auto found = m_processes.constFind(pid);
        return found == m_processes.cend() ? std::nullopt : std::optional<qint64>(found->parent);
    }

    std::optional<quint64> startTime(qint64 pid) const override
    {
        const auto found = m_processes.constFind(pid);
        return found == m_processes.cend() ? std::nullopt : std::optional<quint64>(found->startTime);
    }

    void setArguments(qint64 pid, QStringList arguments) { m_arguments.insert(pid, std::move(arguments)); }
    std::optional<QStringList> arguments(qint64 pid) const override
    {
        const auto found = m_arguments.constFind(pid);
        return found == m_arguments.cend() ? std::nullopt : std::optional<QStringList>(*found);
    }

private:
    QHash<qint64, Process> m_processes;
    QHash<qint64, QStringList> m_arguments;
};
