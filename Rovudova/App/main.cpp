// The Rovudova application: one instance per user, with its main window.

#include "AgentBridge.h"
#include "AppIdentity.h"
#include "AppLanguage.h"
#include "AppLock.h"
#include "AppRouter.h"
#include "AppServices.h"
#include "AppWindowHost.h"
#include "Logging.h"
#include "MCPServer.h"
#include "MainWindow.h"
#include "Paths.h"
#include "ProcessHardening.h"
#include "SingleInstance.h"
#include "Startup.h"
#include "TerminationSignals.h"
#include "Toaster.h"
#include "UserDefaults.h"
#include "VaultStore.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    ProcessHardening::apply();
    QApplication app(argc, argv);
    app.setApplicationName(QString(AppIdentity::appName));
    app.setDesktopFileName(QString(AppIdentity::bundleId));
    app.setQuitOnLastWindowClosed(false);

    // Before anything else: only the holder of this lock may replace the agent socket.
    const QString dataFolder = Paths::appDataDirectory();
    SingleInstance instance(dataFolder + QStringLiteral("/rovudova.lock"), dataFolder + QStringLiteral("/instance.sock"));
    if (!instance.acquire()) {
        if (instance.forward(app.arguments().mid(1)))
            return 0;
        std::fputs("rovudova: Rovudova is already running but does not answer\n", stderr);
        return 1;
    }

    UserDefaults &defaults = UserDefaults::shared();
    LanguageSwitcher::shared().activate(AppLanguages::code(AppLanguages::current(defaults)));

    AppLock &lock = AppLock::shared();
    VaultStore &store = VaultStore::shared();
    AgentBridge &bridge = AgentBridge::shared();
    // Takes the bridge's MCP connections from its start on.
    MCPServer::shared();

    // The main window's root view runs the start-up when it is first shown.
    AppServices services{defaults, lock, store, Toaster::shared(), AppRouter::shared(), app.arguments().mid(1),
                         [&lock, &store, &bridge] { return Startup::run(lock, store, bridge); }};
    AppWindowHost windows(app, services);
    // Without the tray, nothing would be left to reopen the window: closing it quits.
    QObject::connect(&windows.mainWindow(), &MainWindow::closed, &app, &QCoreApplication::quit);

    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &app, [](int signalNumber) {
        qCInfo(lcApp) << "ending on signal" << signalNumber;
        QCoreApplication::quit();
    });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &bridge, &AgentBridge::stop);

    if (!windows.mainWindow().open())
        return 1;
    return app.exec();
}
