#include "AgentScreenServices.h"

#include "AgentBridge.h"
#include "AgentGlobal.h"
#include "AgentProjects.h"
#include "Clipboard.h"
#include "FileManager.h"
#include "QmlFolderDialog.h"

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
