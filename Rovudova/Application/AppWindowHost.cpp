#include "Application/AppWindowHost.h"

#include "App/AppRouter.h"
#include "App/AppServices.h"
#include "App/MainWindow.h"
#include "DesignSystem/DesignSystem.h"
#include "Support/Moments.h"
#include "Sync/CloudSync.h"
#include "Vault/AppLock.h"
#include "Vault/VaultStore.h"

#include <QGuiApplication>
#include <QQmlEngine>

AppWindowHost::AppWindowHost(QGuiApplication &app, AppServices &services)
    : m_services(services)
    , m_engine(std::make_unique<QQmlEngine>())
{
    AppServices::install(&services);
    // Once per process, not per window: the lock keeps following the application while the
    // window is closed, and the vault follows the lock.
    services.lock.followApplicationState(app);
    services.lock.bindVaultStore(services.store);
    // A start behind the lock reads the vault key while the lock screen shows (the key, never
    // the vault: it stays sealed until the unlock), as every later lock keeps it: the first
    // unlock then opens the vault in its own turn instead of waiting for the key store (a
    // Secret Service round trip, a keyring that asks to be opened) with an empty list drawn.
    if (services.lock.isLocked())
        services.store.readKeyAhead();
    DesignSystem::setUpEngine(*m_engine);
    m_window = std::make_unique<MainWindow>(*m_engine);
    MainWindow *window = m_window.get();
    // The first frame drawn with the vault open, for the log's moments.
    QObject::connect(&services.lock, &AppLock::isLockedChanged, window, [window](bool locked) {
        if (!locked && lcTiming().isDebugEnabled())
            window->afterNextFrame(window, [] { Moments::mark("unlock.drawn"); });
    });
    // Sync reads the vault only while the lock is open: unlocking (after the store started
    // loading) and coming back to the front resume it and ask for a pass. After an unlock
    // that waits for the first frame drawn with the vault open: the user waits for the list,
    // not for what sync does on this thread (held records applied, the records to send listed).
    if (CloudSync *sync = services.cloudSync) {
        const auto resume = [sync] {
            sync->resumeIfUnlocked();
            sync->requestSyncNow();
        };
        QObject::connect(&services.lock, &AppLock::isLockedChanged, sync, [sync, resume, window](bool locked) {
            if (locked)
                return;
            window->afterNextFrame(sync, [resume] {
                Moments::mark("unlock.syncResumed");
                resume();
            });
        });
        QObject::connect(&app, &QGuiApplication::applicationStateChanged, sync, [resume, &lock = services.lock](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive && !lock.isLocked())
                resume();
        });
    }
    // A closed window is the application gone to the background, as far as the lock goes: it
    // lives on behind its tray icon, out of the user's sight.
    QObject::connect(m_window.get(), &MainWindow::closed, &services.lock,
                     [&lock = services.lock] { lock.setAway(AppLock::Away::windowClosed, true); });
    // When the window was closed, the router's requests for it build a new one.
    services.router.setMainWindowOpener([window = m_window.get()] { window->open(); });
}

AppWindowHost::~AppWindowHost()
{
    m_services.router.setMainWindowOpener({});
    m_window.reset();
    m_engine.reset();
    AppServices::install(nullptr);
}
