#pragma once

class AgentBridge;
class AgentGlobal;
class AgentProjects;
class Clipboard;
class FileManager;
class FolderDialog;

// The agent services the agent screens read and call, beside AppServices: the application's
// shared ones unless the program installed others (the UI test host gives them its throwaway
// home; tests hand their own to the view models).
struct AgentScreenServices {
    AgentGlobal &global;
    AgentProjects &projects;
    AgentBridge &bridge;
    Clipboard &clipboard;
    FolderDialog &folderDialog;
    // Shows a project folder in the desktop's file manager.
    FileManager &fileManager;

    // Not owned; must outlive every view built after it. Null goes back to the shared ones.
    static void install(AgentScreenServices *services);
    static AgentScreenServices &current();
};
