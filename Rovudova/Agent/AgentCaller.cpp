/*
 * Names the program behind a connection by climbing from the peer's process id through parent
 * processes until an executable is found that is not a relay.
 */
#include "Agent/AgentCaller.h"

#include "Platform/Process/ProcessTable.h"
#include "Support/Localization.h"


const AgentCaller &AgentCaller::unknown()
{
    static const AgentCaller caller{Tr::tr("Tiến trình không rõ"), unknownPath()};
    return caller;
}

const QStringList &AgentCaller::relayNames()
{
    static const QStringList names{
        QStringLiteral("nc"),     QStringLiteral("cy"),  QStringLiteral("cy-mcp"), QStringLiteral("bash"),
        QStringLiteral("sh"),     QStringLiteral("zsh"), QStringLiteral("fish"),   QStringLiteral("dash"),
        QStringLiteral("env"),    QStringLiteral("base64"), QStringLiteral("xargs"), QStringLiteral("timeout"),
    };
    return names;
}

AgentCaller AgentCaller::identify(qint64 pid, const ProcessTable &processes)
{
    if (pid <= 0)
        return unknown();
    QStringList cyArguments;
    // Read before the climb changes pid, so the peer's command line goes with whichever ancestor
    // is returned.
    if (const std::optional<QString> peer = processes.executablePath(pid); peer && peer->section(QLatin1Char('/'), -1) == QLatin1String("cy"))
        cyArguments = processes.arguments(pid).value_or(QStringList());
    std::optional<AgentCaller> first;
    // With node → bash → cy, the peer cy and then bash are relays, so node is returned with cy's
    // arguments. Process 1 is never looked at.
    for (int step = 0; pid > 1 && step < maxSteps; ++step) {
        const std::optional<QString> path = processes.executablePath(pid);
        if (!path)
            break;
        AgentCaller caller{path->section(QLatin1Char('/'), -1), *path, pid, processes.startTime(pid), cyArguments};
        if (!first)
            first = caller;
        if (!relayNames().contains(caller.name))
            return caller;
        const std::optional<qint64> parent = processes.parentOf(pid);
        // A process listed as its own parent would otherwise be looked at again until maxSteps ran
        // out.
        if (!parent || *parent == pid)
            break;
        pid = *parent;
    }
    return first.value_or(unknown());
}
