// The Rovudova application: one instance per user, kept running without a window.

#include "AgentBridge.h"
#include "AppIdentity.h"
#include "AppLanguage.h"
#include "AppLock.h"
#include "Async.h"
#include "Logging.h"
#include "MCPServer.h"
#include "Paths.h"
#include "ProcessHardening.h"
#include "SingleInstance.h"
#include "Startup.h"
#include "TerminationSignals.h"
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
    lock.followApplicationState(app);
    lock.bindVaultStore(store);

    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &app, [](int signalNumber) {
        qCInfo(lcApp) << "ending on signal" << signalNumber;
        QCoreApplication::quit();
    });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &bridge, &AgentBridge::stop);

    Async::start(Startup::run(lock, store, bridge));
    return app.exec();
}
