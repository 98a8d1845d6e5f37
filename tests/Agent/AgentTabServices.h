#pragma once

#include "Agent/AgentBridge.h"
#include "Agent/AgentGlobal.h"
#include "Agent/AgentProjects.h"
#include "FakeSaveDialog.h"
#include "Platform/Dialogs/FakeFolderDialog.h"
#include "Platform/FileManager/FakeFileManager.h"
#include "Platform/Process/ProcFsProcessTable.h"
#include "Screens/Agent/AgentScreenServices.h"

#include <QDir>

// What the agent tab and the quick guide read, over a throwaway home inside `folder`, installed
// for the views a window builds as a program installs its own; uninstalled when it ends.
struct AgentTabServices {
    QString home;
    FakeSaveDialog saveDialog;
    FakeFolderDialog folderDialog;
    FakeFileManager fileManager;
    AgentGlobal global;
    AgentProjects projects;
    AgentBridge bridge;
    AgentScreenServices services;

    AgentTabServices(const QDir &folder, UserDefaults &defaults, const Clock &clock, AppLock &lock, VaultStore &store,
                     Toaster &toaster, Clipboard &clipboard)
        : home(folder.filePath(QStringLiteral("home")))
        , global(home, home + QStringLiteral("/.config"), QStringLiteral("/opt/rovudova/cy-mcp"), defaults, clock)
        , projects(defaults, clock)
        , bridge(AgentBridge::Places{folder.filePath(QStringLiteral("cy.sock")), QStringLiteral("/opt/rovudova"),
                                     folder.filePath(QStringLiteral("cy")), home, {}, {}},
                 AgentBridge::Services{defaults, clock, lock, store, ProcFsProcessTable::shared(), toaster, saveDialog})
        , services{global, projects, bridge, clipboard, folderDialog, fileManager}
    {
        AgentScreenServices::install(&services);
    }
    ~AgentTabServices() { AgentScreenServices::install(nullptr); }
};
