#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class AppLock;
class BrowserBridge;
class Clipboard;
class ClipboardWatcher;
class AppRouter;
class CloudAccount;
class CloudSync;
class CleanupService;
class Composer;
class DiskMonitor;
class DownloadWatcher;
class FileManager;
class GlobalHotKey;
class LanguageSwitcher;
class LeakScanner;
class MinuteTick;
class NotificationStatus;
class OneShotTimer;
class SystemSounds;
class TeamService;
class TeamSheetOperations;
class Toaster;
class UserDefaults;
class VaultStore;

// What the main window's views read and change: the services of the program that shows the
// window (the application, or the UI test host with its fakes) and its launch arguments.
// That program installs them before it builds the first view; view models made by QML take
// them from current(), view models in tests are handed their own.
struct AppServices {
    UserDefaults &defaults;
    AppLock &lock;
    VaultStore &store;
    Toaster &toaster;
    AppRouter &router;
    // The one way a secret reaches the clipboard (the router's own).
    Clipboard &clipboard;
    // The interface language: the texts the views make follow its switches, and the settings
    // switch it.
    LanguageSwitcher &language;
    // The words after the program name ("-tab", "safety", "-noAutoUnlock", …).
    QStringList arguments;
    // The start-up of the application's services; it does its work once per process, however
    // often a new window's root view awaits it.
    std::function<QCoro::Task<>()> startup;
    // The leak scanner that the scan commands start; none where no scanner runs.
    LeakScanner *scanner = nullptr;
    // The alert sounds; none: nothing is heard.
    SystemSounds *sounds = nullptr;
    // Installs the cy tool (the agent bridge's dialog, copy and toasts): true when installed.
    // None where no bridge runs: nothing is installed.
    std::function<QCoro::Task<bool>()> installCLI;
    // Cloud sync, whose status the sidebar shows and which the window resumes on unlocking
    // and activation; none where nothing syncs.
    CloudSync *cloudSync = nullptr;
    // The cloud account the settings' account row shows (its key, recovery codes); none
    // where nothing syncs.
    CloudAccount *cloudAccount = nullptr;
    // Offers to move a downloaded file that a key was saved from to the Trash (the
    // suggestion panel's card). None: nothing is offered.
    std::function<void(const QString &path)> offerDownloadedFile;
    // The clipboard watcher whose capture hook the rotate sheet sets while it shows; none
    // where nothing watches the clipboard.
    ClipboardWatcher *clipboardWatcher = nullptr;
    // Whether the cy tool is installed (the agent bridge's answer); none: it is not.
    std::function<bool()> isCLIInstalled;
    // The free space of the home file system that the Safety tab's disk card shows and
    // refreshes; none: the card shows no reading and refreshes nothing.
    DiskMonitor *diskMonitor = nullptr;
    // The disk cleaner the cleanup sheet works with; none: the sheet asks for access and
    // finds nothing.
    CleanupService *cleanup = nullptr;
    // The team service the team screens call; a program that shows them must set it.
    TeamService *teams = nullptr;
    // What a team's sheet asks of the team service and the sharing dialog; a program that
    // shows the team screens must set it.
    TeamSheetOperations *teamSheet = nullptr;
    // What the settings' switches start and stop, and what they show; none where the program
    // runs no such service (the switch then only stores its setting).
    GlobalHotKey *hotKey = nullptr;
    DownloadWatcher *downloadWatcher = nullptr;
    BrowserBridge *browserBridge = nullptr;
    // Whether notifications are refused; none: they are not.
    NotificationStatus *notificationStatus = nullptr;
    // Shows a folder or file in the desktop's file manager (the browser extension's folder, a
    // scan finding); none: nothing is shown.
    FileManager *fileManager = nullptr;
    // The browser extension's folder the user loads into the browser; empty: none was found.
    QString browserExtensionFolder;
    // Opens an invitation in the desktop's mail or message program; none: the invitation's
    // text is copied instead, as when the desktop has no such program.
    Composer *composer = nullptr;
    // Makes the one-shot timers the views wait with (a copied mark, a toast's undo): the
    // application's count through a suspend. A program that installs the services must set it.
    std::function<std::unique_ptr<OneShotTimer>()> timers;
    // When dates worded from now ("3 minutes ago") are worded again while they show; none:
    // only when what they date changes.
    MinuteTick *minuteTick = nullptr;

    // Not owned; must outlive every view built after it.
    static void install(AppServices *services);
    // The installed services; installing them first is the program's job.
    static AppServices &current();
    static bool isInstalled();
};
