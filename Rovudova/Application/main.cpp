// The Rovudova application (`rovudova-app`): one instance per user, with its main window and
// its tray icon. A later start (a link, a desktop action, the command line) hands its request
// to the running instance and leaves; see LaunchRequest.h for the command-line forms. Those
// starts go through the launcher `rovudova` (Launcher.cpp), which forwards without loading
// this program's libraries and executes this program only when no instance answered it; so
// this program still forwards itself: it may have lost a race with another start, or found
// the instance still opening its socket.

#include "Agent/AgentBridge.h"
#include "Agent/AgentGlobal.h"
#include "Agent/AgentProjects.h"
#include "Agent/MCPServer.h"
#include "App/AppIcon.h"
#include "App/AppNotifications.h"
#include "App/AppRouter.h"
#include "App/AppServices.h"
#include "App/AppSuggestionActions.h"
#include "App/GuiMainWindowHost.h"
#include "App/LaunchArguments.h"
#include "App/LaunchRequest.h"
#include "App/MainWindow.h"
#include "App/NotificationHandler.h"
#include "App/SceneRenderer.h"
#include "App/ShellLog.h"
#include "App/PasswordWindow/QmlPromptPresenter.h"
#include "App/SingleInstance.h"
#include "App/Startup.h"
#include "App/TeamServiceJoiner.h"
#include "App/TrayIcon.h"
#include "App/TrayStatus.h"
#include "Application/AppWindowHost.h"
#include "Cloud/Container.h"
#include "Core/AppLanguage.h"
#include "Core/MinuteTick.h"
#include "Core/Toaster.h"
#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignSystem.h"
#include "Platform/Appearance/PortalColorScheme.h"
#include "Platform/Auth/PamAuthenticator.h"
#include "Platform/Clipboard/Clipboard.h"
#include "Platform/Composer/XdgComposer.h"
#include "Platform/Dialogs/QmlFolderDialog.h"
#include "Platform/FileManager/DBusFileManager.h"
#include "Platform/HotKey/GlobalHotKey.h"
#include "Platform/KeyStore/FileKeyStore.h"
#include "Platform/KeyStore/SecretServiceKeyStore.h"
#include "Platform/KeyStore/VaultKeyStore.h"
#include "Platform/Notifications/DBusNotificationCenter.h"
#include "Platform/Process/ProcFsProcessTable.h"
#include "Platform/Process/ProcessHardening.h"
#include "Platform/Process/TerminationSignals.h"
#include "Platform/Session/SessionWatcher.h"
#include "Platform/Sound/BundledSounds.h"
#include "Platform/Timer/BootClockTimer.h"
#include "Scanner/LeakScanner.h"
#include "Screens/Agent/AgentScreenServices.h"
#include "Screens/Safety/DiskCleanupService.h"
#include "Suggestions/Panel/SuggestionWindow.h"
#include "Suggestions/SuggestionPanel.h"
#include "Support/AppIdentity.h"
#include "Support/Clock.h"
#include "Support/Logging.h"
#include "Support/Paths.h"
#include "Support/UserDefaults.h"
#include "Sync/CloudAccount.h"
#include "Sync/CloudSync.h"
#include "Sync/CloudTeamSheet.h"
#include "Sync/Share/CloudShareSheet.h"
#include "Sync/Share/TeamShareThumbnail.h"
#include "Sync/TeamService.h"
#include "Vault/AppLock.h"
#include "Vault/VaultStore.h"
#include "Watchers/BrowserBridge.h"
#include "Watchers/BrowserHostManifest.h"
#include "Watchers/ClipboardWatcher.h"
#include "Watchers/DiskCleaner.h"
#include "Watchers/DiskMonitor.h"
#include "Watchers/DownloadWatcher.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QQuickWindow>
#include <QWindow>

#include <cstdio>
#include <functional>

namespace {

int failWith(const QString &message, int status)
{
    std::fprintf(stderr, "rovudova: %s\n", qPrintable(message));
    return status;
}

// A line as the exit reaches a step: main's services are destroyed in the reverse order of
// their making, so a mark made right after a service logs just before that service goes, and
// an exit that hangs names the service it hangs in.
class ExitStep {
public:
    explicit ExitStep(const char *next) : m_next(next) {}
    ExitStep(const ExitStep &) = delete;
    ExitStep &operator=(const ExitStep &) = delete;
    ~ExitStep() { qCDebug(lcExit) << "ending" << m_next; }

private:
    const char *m_next;
};

} // namespace

int main(int argc, char *argv[])
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    ProcessHardening::apply();
    // The launcher's words come in memory; words given here directly are read, then blanked in
    // what other users see of this process (a link's value above all).
    const std::optional<QStringList> handedOver = LaunchArguments::takeHandedOver(argc, argv);
    const QStringList arguments = handedOver ? *handedOver : LaunchArguments::words(argc, argv);
    LaunchArguments::hide(argc, argv, LaunchArguments::privateWords(LaunchArguments::words(argc, argv)));
    if (const std::optional<QString> information = LaunchRequest::informationAsked(arguments)) {
        std::fputs(information->toLocal8Bit().constData(), stdout);
        return 0;
    }
    const Result<LaunchRequest> request = LaunchRequest::parse(arguments);
    if (!request)
        return failWith(request.errorMessage(), 2);

    // Before anything else: only the holder of this lock may replace the agent socket. A second
    // start forwards before it builds the application object, whose display connection is most
    // of the cost of a start: a clicked link reaches the running instance at once.
    QCoreApplication::setApplicationName(QString(AppIdentity::appName));
    const QString dataFolder = Paths::appDataDirectory();
    SingleInstance instance(dataFolder + QLatin1Char('/') + QLatin1String(SingleInstance::lockFileName),
                            dataFolder + QLatin1Char('/') + QLatin1String(SingleInstance::serverFileName));
    const bool first = instance.acquire();
    std::optional<QString> input;
    if (request->readsInput) {
        Result<QString> text = LaunchRequest::readStandardInput();
        if (!text)
            return failWith(text.errorMessage(), 1);
        input = std::move(text.value());
    }
    if (!first) {
        if (instance.forward(ForwardedStart{arguments, input}))
            return 0;
        return failWith(QStringLiteral("Rovudova is already running but does not answer"), 1);
    }

    const ExitStep exitStepLast("the instance lock, then the program");
    // Before any window: the software renderer unless QT_QUICK_BACKEND or QSG_RHI_BACKEND names one.
    SceneRenderer::choose();
    QApplication app(argc, argv);
    app.setApplicationName(QString(AppIdentity::appName));
    app.setDesktopFileName(QString(AppIdentity::bundleId));
    app.setQuitOnLastWindowClosed(false);
    app.setWindowIcon(AppIcon::icon());
    const ExitStep exitStep0("the application object");
    instance.listen();

    UserDefaults defaults(UserDefaults::applicationPath());
    // The interface language, which every window and the tray follow.
    LanguageSwitcher language;
    language.activate(AppLanguages::code(AppLanguages::current(defaults)));
    DesignSystem::installLanguage(&language);
    // The windows' colours follow the theme setting over the desktop's light or dark choice;
    // the suggestion window's follow the desktop alone, never the application's theme setting.
    PortalColorScheme desktopScheme(QDBusConnection::sessionBus());
    Appearance appearance(defaults, desktopScheme);
    Appearance::install(&appearance);
    Appearance desktopAppearance(desktopScheme);
    // The window's toasts; with no window to show one, it goes to the desktop (below).
    Toaster toaster;
    const ExitStep exitStep1("the appearance and the toasts");

    // The lock asks for the account's password in a window of its own.
    QmlPromptPresenter passwordPrompt;
    PamAuthenticator authenticator(passwordPrompt);
    AppLock lock(defaults, Clock::system(), authenticator);
    const ExitStep exitStep2("the lock and its password prompt");
    // The vault's key in the desktop's Secret Service, or in a file where the settings say so.
    SecretServiceKeyStore secretService;
    FileKeyStore keyFile(FileKeyStore::defaultPath());
    VaultKeyStore keys(secretService, keyFile, defaults);
    VaultStore store(Paths::appDataDirectory(), keys, defaults, Clock::system());
    const ExitStep exitStep3("the vault store and the key stores");
    Clipboard clipboard(*QGuiApplication::clipboard(), defaults, Clock::system(), std::make_unique<BootClockTimer>());
    // The desktop's sides: sounds, notifications, the file manager, the mail and message
    // programs, the processes that call the agent socket.
    BundledSounds sounds;
    DBusNotificationCenter notifications(QDBusConnection::sessionBus());
    DBusFileManager fileManager(QDBusConnection::sessionBus());
    XdgComposer composer;
    const ProcFsProcessTable processes;
    // The cards of the watchers, the agents' tools and the scanner; its window is made below.
    SuggestionPanel panel({defaults, sounds}, std::make_unique<BootClockTimer>());
    panel.followVault(store);
    const ExitStep exitStep4("the suggestion panel");
    // The agents' socket in the data folder and the programs installed beside the application.
    const QString cy = Paths::helperProgram(QStringLiteral("cy"));
    AgentBridge bridge({Paths::agentSocketPath(), QFileInfo(cy).absolutePath(), cy, Paths::realHome(), {},
                        qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts)},
                       {defaults, Clock::system(), lock, store, processes, toaster});
    // Takes the bridge's MCP connections from its start on.
    MCPServer mcpServer({bridge, lock, store, Clock::system(), Paths::realHome(), panel});
    const ExitStep exitStep5("the agent bridge and the MCP server");
    GuiMainWindowHost windowHost;
    AppRouter router({toaster, clipboard, lock, store, windowHost, language,
                      [] { return std::make_unique<BootClockTimer>(); }, QCoreApplication::arguments()});
    const ExitStep exitStep6("the router");
    // The scanner's timers count through suspends; its folder dialog asks for the Home grant.
    BootClockTimer scanTimer;
    BootClockTimer scanPauseTimer;
    QmlFolderDialog scannerDialog;
    LeakScanner scanner({Paths::appDataDirectory(), Paths::realHome(), defaults, Clock::system(), scannerDialog,
                         scanTimer, scanPauseTimer, store, lock, panel,
                         notifications, sounds});
    const ExitStep exitStep7("the leak scanner");

    // Clicks on notifications reach the handler from the first moment; the start-up does it
    // again, in its place, with the suggestions' category.
    NotificationHandler notificationHandler({router, store.queries(), panel});
    notificationHandler.attach(notifications);
    AppNotifications::registerCategories(notifications);
    // A toast that no window would show goes to the desktop.
    ToastNotifier toastNotifier(toaster, notifications, [] {
        const QWindow *window = GuiMainWindowHost::mainWindow();
        return window && window->isVisible() && !(window->windowStates() & Qt::WindowMinimized);
    });

    // Each service fills its step.
    Startup startup;
    // The cloud store the settings name, with the server's password from the key store.
    ck::ContainerConfig cloudConfig =
        ck::ContainerConfig::standard(QString::fromLatin1(ck::kContainerIdentifier), defaults);
    if (!ck::readServerPassword(cloudConfig, keys))
        qCWarning(lcSync) << "no password for the cloud server's login in the key store";
    ck::Container container(ck::makeBackend(cloudConfig), cloudConfig);
    const ExitStep exitStep8("the cloud container");
    CloudAccount cloudAccount(container, keys,
                              [&lock](QString reason) { return lock.authenticate(std::move(reason)); });
    cloudAccount.setSettings(&defaults);
    const ExitStep exitStep9("the cloud account");
    CloudSync cloudSync({container, cloudAccount, store, defaults, Clock::system(), [&lock] { return lock.isLocked(); },
                         []() -> std::unique_ptr<OneShotTimer> { return std::make_unique<BootClockTimer>(); },
                         Paths::appDataDirectory(), QCoreApplication::arguments(),
                         [&toaster](const QString &text, const QString &icon) { toaster.show(text, icon); },
                         [&notifications, &toaster](const QString &teamName, const QString &teamKey, const QString &body) {
                             AppNotifications::postTeamNotification(
                                 notifications, toaster,
                                 QGuiApplication::applicationState() == Qt::ApplicationActive, teamName, teamKey, body);
                         }});
    // The team service refreshes the teams sync sees and sweeps their expired invitations.
    TeamService teamService({container, store, defaults, Clock::system(),
                             [&cloudSync](const QString &joined) { return cloudSync.fetchJoined(joined); },
                             [&cloudSync] { cloudSync.requestSyncNow(); },
                             [&toaster](const QString &text, const QString &icon) { toaster.show(text, icon); },
                             &teamShareThumbnail});
    const ExitStep exitStep10("the cloud sync and the team service");
    cloudSync.setTeamService(&teamService);
    // The sharing dialog of a team's share, in a window of its own made at its first showing.
    CloudShareWindow shareWindow;
    CloudShareSheet shareSheet(CloudShareSheet::inWindow(teamService, toaster, clipboard, shareWindow));
    CloudShareSheet::install(&shareSheet);
    CloudTeamSheet teamSheet(teamService, std::bind_front(&CloudShareSheet::present, &shareSheet));
    startup.setStep(Startup::Step::cloudSync, [&cloudSync] { cloudSync.start(); });
    startup.setStep(Startup::Step::notificationHandler,
                    [&notificationHandler, &notifications] { notificationHandler.attach(notifications); });
    startup.setStep(Startup::Step::notificationCategories,
                    [&notifications] { AppNotifications::registerCategories(notifications); });
    startup.setStep(Startup::Step::agentBridge, [&bridge] { bridge.start(); });
    // The browser extension's bridge on "browser.sock" in the data folder.
    BrowserBridge browserBridge(
        {defaults, Clock::system(), lock, store, panel, sounds, toaster},
        std::make_unique<BootClockTimer>(),
        {Paths::appDataDirectory() + QLatin1Char('/') + QLatin1String(BrowserHostManifest::socketName),
         Paths::helperProgram(QLatin1String(BrowserHostManifest::relayName)), Paths::configHome()});
    startup.setStep(Startup::Step::browserBridge, [&browserBridge] { browserBridge.start(); });
    const ExitStep exitStep11("the browser bridge");
    // A press starts a quick save of the clipboard's text.
    const std::unique_ptr<HotKeyBackend> hotKeyBackend = HotKeyBackend::forThisDesktop();
    GlobalHotKey hotKey(defaults, *hotKeyBackend, [&router] { router.quickSaveFromClipboard(); });
    startup.setStep(Startup::Step::hotKey, [&hotKey] { hotKey.registerKey(); });
    // Made now: what is on the clipboard already when the application starts is never examined.
    ClipboardWatcher clipboardWatcher({clipboard, defaults, store, lock, panel});
    startup.setStep(Startup::Step::clipboardWatcher, [&clipboardWatcher, &panel] {
        clipboardWatcher.setOnSuggestion([&panel](const SecretSuggestion &suggestion, int total) {
            panel.showSuggestion(suggestion, total);
        });
        clipboardWatcher.startTimer();
    });
    // The user's Downloads folder; under a test run the watcher never starts.
    DownloadWatcher downloads({defaults, store, lock}, QStandardPaths::writableLocation(QStandardPaths::DownloadLocation),
                              qEnvironmentVariableIsSet(DownloadWatcher::testRunnerVariable));
    startup.setStep(Startup::Step::downloadsWatcher, [&downloads, &panel] {
        downloads.setOnFound([&panel](const QList<SecretSuggestion> &found) {
            if (!found.isEmpty())
                panel.showSuggestion(found.constFirst(), int(found.size()));
        });
        downloads.start();
    });
    startup.setStep(Startup::Step::leakScanner, [&scanner] { scanner.startTimer(); });
    // The real home's file system, on a timer that counts through suspends: a computer that slept
    // past the interval refreshes as it wakes.
    BootClockTimer diskTimer;
    DiskMonitor diskMonitor(
        {defaults, Clock::system(), diskTimer, panel, DiskMonitor::storageOf(Paths::realHome())});
    startup.setStep(Startup::Step::diskMonitor, [&diskMonitor] { diskMonitor.start(); });
    NotificationStatus notificationStatus(notifications);
    startup.setAsyncStep(Startup::Step::notificationCheck, [&notifications, &notificationStatus] {
        return AppNotifications::checkNotifications(notifications, notificationStatus);
    });

    // The main window's root view runs the start-up when it is first shown.
    AppServices services{defaults, lock, store, toaster, router, clipboard, language, arguments,
                         [&startup] { return startup.run(); }, &scanner};
    services.installCLI = [&bridge] { return bridge.installCLI(); };
    services.sounds = &sounds;
    services.fileManager = &fileManager;
    services.composer = &composer;
    services.cloudSync = &cloudSync;
    services.cloudAccount = &cloudAccount;
    services.offerDownloadedFile = [&panel](const QString &path) { panel.showDownloadedFile(path); };
    services.clipboardWatcher = &clipboardWatcher;
    services.isCLIInstalled = [&bridge] { return bridge.isCLIInstalled(); };
    services.diskMonitor = &diskMonitor;
    QmlFolderDialog cleanerDialog;
    DiskCleaner cleaner({defaults, Clock::system(), store.queries(), cleanerDialog, fileManager, toaster,
                         diskMonitor, Paths::realHome()});
    DiskCleanupService cleanup(cleaner, fileManager, defaults, &scanner);
    services.cleanup = &cleanup;
    services.teams = &teamService;
    services.teamSheet = &teamSheet;
    services.hotKey = &hotKey;
    services.downloadWatcher = &downloads;
    services.browserBridge = &browserBridge;
    services.notificationStatus = &notificationStatus;
    services.browserExtensionFolder = Paths::browserExtensionFolder();
    services.timers = [] { return std::make_unique<BootClockTimer>(); };
    MinuteTick minuteTick(std::make_unique<BootClockTimer>());
    services.minuteTick = &minuteTick;
    // What the agent screens read beside the services: the agents' files in the real home.
    AgentGlobal agentGlobal(Paths::realHome(), Paths::configHome(), Paths::helperProgram(QStringLiteral("cy-mcp")),
                            defaults, Clock::system());
    AgentProjects agentProjects(defaults, Clock::system());
    QmlFolderDialog agentFolderDialog;
    AgentScreenServices agentScreens{agentGlobal, agentProjects, bridge, clipboard, agentFolderDialog,
                                     fileManager};
    AgentScreenServices::install(&agentScreens);
    AppWindowHost windows(app, services);
    const ExitStep exitStep12("the main window");
    // The screen locking and the computer sleeping count as time away, as the desktop says.
    DBusSessionWatcher session(QDBusConnection::sessionBus(), QDBusConnection::systemBus());
    QObject::connect(&session, &SessionWatcher::screenLockedChanged, &lock,
                     [&lock](bool locked) { lock.setAway(AppLock::Away::screenLocked, locked); });
    QObject::connect(&session, &SessionWatcher::sleepingChanged, &lock,
                     [&lock](bool sleeping) { lock.setAway(AppLock::Away::asleep, sleeping); });

    TrayStatus trayStatus(store, lock);
    TrayIcon tray(trayStatus, router, language);
    // The level and the low-disk entry follow the free space from the start-up's first refresh.
    const auto showDisk = [&trayStatus, &diskMonitor] {
        trayStatus.setDisk(TrayDisk{diskMonitor.isLow(), diskMonitor.available()});
    };
    showDisk();
    QObject::connect(&diskMonitor, &DiskMonitor::sizesChanged, &trayStatus, showDisk);
    const auto showScan = [&trayStatus, &scanner] {
        trayStatus.setScan(TrayScan{scanner.isScanning(), scanner.hasAccess()});
    };
    showScan();
    QObject::connect(&scanner, &LeakScanner::isScanningChanged, &trayStatus, showScan);
    QObject::connect(&scanner, &LeakScanner::hasAccessChanged, &trayStatus, showScan);
    tray.setScanAction([&scanner] { scanner.startScan(true); });
    const ExitStep exitStep13("the tray icon");
    tray.show();
    // With a tray the application lives on behind its icon; without one nothing would be left
    // to reopen the window, so closing it quits.
    QObject::connect(&windows.mainWindow(), &MainWindow::closed, &app, [] {
        if (TrayIcon::isAvailable()) {
            qCDebug(lcShell) << "the application stays behind its tray icon";
            return;
        }
        qCDebug(lcShell) << "no tray: the application ends";
        QCoreApplication::quit();
    });

    QObject::connect(&instance, &SingleInstance::forwarded, &app, [&router](const ForwardedStart &start) {
        const Result<LaunchRequest> forwarded = LaunchRequest::parse(start.arguments);
        if (!forwarded) {
            qCWarning(lcApp) << "a later start asked for something unknown:" << forwarded.errorMessage();
            return;
        }
        forwarded->apply(router, start.input, true);
    });

    // The suggestion panel's buttons reach the window, the toasts, the vault and the browser
    // bridge's waiting pairing, the Downloads watcher's trash; its window is made at the first
    // card. The invitation card joins through the team service.
    TeamServiceJoiner teamJoiner(teamService);
    AppSuggestionActions suggestionActions({router, toaster, store, &teamJoiner, &downloads, &browserBridge});
    panel.setActions(&suggestionActions);
    SuggestionWindow suggestionWindow(panel, desktopAppearance, language);
    // The card keeps clear of the window's buttons.
    suggestionWindow.setAvoidedWindow([&windows]() -> std::optional<QRect> {
        const QQuickWindow *window = windows.mainWindow().window();
        if (!window || !window->isVisible())
            return std::nullopt;
        return window->frameGeometry();
    });
    const ExitStep exitStep14("the suggestion window");

    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &app, [](int signalNumber) {
        qCInfo(lcApp) << "ending on signal" << signalNumber;
        QCoreApplication::quit();
    });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &bridge, &AgentBridge::stop);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &browserBridge, &BrowserBridge::stop);

    // The moment the user sees the application: the start's one measure, and the line an
    // installed program's test waits for.
    QObject::connect(&windows.mainWindow(), &MainWindow::firstFrame, &app, [&sinceStart] {
        qCInfo(lcUi) << "the window shows its first frame" << sinceStart.elapsed() << "ms after the start";
    });
    if (!windows.mainWindow().open())
        return 1;
    request->apply(router, input, false);
    const int status = app.exec();
    qCDebug(lcExit) << "the event loop ended with" << status;
    return status;
}
