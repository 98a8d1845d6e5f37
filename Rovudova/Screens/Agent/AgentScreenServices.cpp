#include "Screens/Agent/AgentScreenServices.h"

#include "Agent/AgentBridge.h"
#include "Agent/AgentGlobal.h"
#include "Agent/AgentProjects.h"
#include "Platform/Clipboard/Clipboard.h"
#include "Platform/Dialogs/FolderDialog.h"
#include "Platform/Dialogs/QmlFolderDialog.h"
#include "Platform/FileManager/FileManager.h"

#include <utility>

namespace {

AgentScreenServices *installed = nullptr;

} // namespace

void AgentScreenServices::install(AgentScreenServices *services) { installed = services; }

AgentScreenServices &AgentScreenServices::current()
{
    if (installed)
        return *installed;
    static QmlFolderDialog folderDialog;
    static AgentScreenServices shared{AgentGlobal::shared(), AgentProjects::shared(), AgentBridge::shared(),
                                      Clipboard::shared(), folderDialog, FileManager::shared()};
    return shared;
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
    if (!global.chooseHome(names, chosen, &entered))
        co_return std::nullopt;
    co_return entered;
}
