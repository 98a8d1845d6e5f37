#pragma once

#include "Agent/AgentBridge.h"
#include "Agent/AgentGlobal.h"
#include "Agent/AgentProjects.h"
#include "Cloud/CloudSim.h"
#include "Platform/Dialogs/FakeFolderDialog.h"
#include "Platform/FileManager/FakeFileManager.h"
#include "Platform/Process/ProcFsProcessTable.h"
#include "Screens/Agent/AgentScreenServices.h"
#include "Sync/CloudTeamSheet.h"
#include "Sync/TeamService.h"

#include <QDir>

// What the agent tab and the quick guide read, over a throwaway home inside `folder`, installed
// for the views a window builds as a program installs its own; uninstalled when it ends. The
// team screens' service (`teams` and `teamSheet`, for AppServices) works on a simulated cloud store there.
struct AgentTabServices {
    QString home;
    ProcFsProcessTable processes;
    FakeFolderDialog folderDialog;
    FakeFileManager fileManager;
    AgentGlobal global;
    AgentProjects projects;
    AgentBridge bridge;
    AgentScreenServices services;
    ck::testing::CloudSim cloud;
    TeamService teams;
    CloudTeamSheet teamSheet{teams};

    AgentTabServices(const QDir &folder, UserDefaults &defaults, const Clock &clock, AppLock &lock, VaultStore &store,
                     Toaster &toaster, Clipboard &clipboard)
        : home(folder.filePath(QStringLiteral("home")))
        , global(home, home + QStringLiteral("/.config"), QStringLiteral("/opt/rovudova/cy-mcp"), defaults, clock)
        , projects(defaults, clock)
        , bridge(AgentBridge::Places{folder.filePath(QStringLiteral("cy.sock")), QStringLiteral("/opt/rovudova"),
                                     folder.filePath(QStringLiteral("cy")), home, {}, {}},
                 AgentBridge::Services{defaults, clock, lock, store, processes, toaster})
        , services{global, projects, bridge, clipboard, folderDialog, fileManager}
        , cloud(folder.filePath(QStringLiteral("cloud")))
        , teams(TeamService::Collaborators{cloud.device(QStringLiteral("anna"), QStringLiteral("laptop")), store, defaults,
                                           clock})
    {
        AgentScreenServices::install(&services);
    }
    ~AgentTabServices() { AgentScreenServices::install(nullptr); }
};
