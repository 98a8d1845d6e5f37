/*
 * Keeps one program-wide pointer to the services the agent screens use, and drives the connecting
 * of agents through an optional home-folder dialog. current() ends the program when install() has
 * not been given a pointer. In the coroutine the folder is asked for first, and chooseHome() then
 * does the writing.
 */
#include "Screens/Agent/AgentScreenServices.h"

#include "Agent/AgentGlobal.h"
#include "Platform/Dialogs/FolderDialog.h"

#include <utility>

namespace {

AgentScreenServices *installed = nullptr;

} // namespace

void AgentScreenServices::install(AgentScreenServices *services) { installed = services; }

AgentScreenServices &AgentScreenServices::current()
{
    if (!installed)
        qFatal("AgentScreenServices: an agent screen was built before the program installed its services");
    return *installed;
}

QCoro::Task<std::optional<bool>> connectAgentsInHome(AgentScreenServices &agent, QStringList names)
{
    AgentGlobal &global = agent.global;
    QString chosen;
    if (global.needsHomeChoice()) {
        FolderDialogRequest request;
        request.message = AgentGlobal::homeDialogMessage();
        request.acceptLabel = AgentGlobal::homeDialogAcceptLabel();
        request.folder = global.homeDialogFolder();
        request.showHidden = true;
        const std::optional<QString> folder = co_await agent.folderDialog.chooseFolder(std::move(request));
        if (!folder)
            co_return std::nullopt;
        chosen = *folder;
    }
    bool entered = false;
    // chosen is still empty when no dialog was needed; entered is filled through the pointer and
    // returned on success.
    if (!global.chooseHome(names, chosen, &entered))
        co_return std::nullopt;
    co_return entered;
}
