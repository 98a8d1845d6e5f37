#pragma once

#include <QCoroTask>
#include <QStringList>

#include <optional>

class AgentBridge;
class AgentGlobal;
class AgentProjects;
class Clipboard;
class FileManager;
class FolderDialog;

// The agent services the agent screens read and call, beside AppServices: the program installs
// them before it builds the first agent screen (the application its own, the UI test host those
// of its throwaway home); tests hand their own to the view models.
struct AgentScreenServices {
    AgentGlobal &global;
    AgentProjects &projects;
    AgentBridge &bridge;
    Clipboard &clipboard;
    FolderDialog &folderDialog;
    // Shows a project folder in the desktop's file manager.
    FileManager &fileManager;

    // Not owned; must outlive every view built after it. Null uninstalls them.
    static void install(AgentScreenServices *services);
    // The installed services; installing them first is the program's job.
    static AgentScreenServices &current();
};

// Connects the agents of `names` as both the Agent tab and the quick guide do: asks for the
// home folder first when none is stored, then writes the agents' files. Nothing when the user
// cancelled the dialog or a file could not be written (AgentGlobal's lastError keeps why);
// otherwise whether the home folder could be entered. Takes only the services, which outlive
// any screen that waits on it.
QCoro::Task<std::optional<bool>> connectAgentsInHome(AgentScreenServices &agent, QStringList names);
