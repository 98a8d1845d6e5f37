#pragma once

#include "ProcessTable.h"

#include <QHash>

// A process table that tests fill in: pid → (executable, parent). A process without an
// executable stands for one whose path cannot be read.
class FakeProcessTable final : public ProcessTable {
public:
    struct Process {
        std::optional<QString> executable;
        qint64 parent = 1;
    };

    void add(qint64 pid, std::optional<QString> executable, qint64 parent)
    {
        m_processes.insert(pid, Process{std::move(executable), parent});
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

private:
    QHash<qint64, Process> m_processes;
};
