#pragma once

#include "AppLock.h"
#include "AppServices.h"
#include "Appearance.h"
#include "FakeAuthenticator.h"
#include "FakeColorScheme.h"
#include "Toaster.h"
#include "VaultStoreFixture.h"

#include <QStringList>

// The window's services over test doubles: a vault store on a temporary folder, an
// application lock whose authenticator the test answers, and the settings both read. The
// services are installed (for view models made by QML) and the appearance follows a light
// desktop, so the window's views can be built as the application builds them.
struct AppFixture {
    VaultStoreFixture vault;
    FakeAuthenticator authenticator;
    FakeColorScheme desktop{ColorScheme::Light};
    Appearance appearance{*vault.defaults, desktop};
    AppLock lock{*vault.defaults, vault.clock, authenticator};
    Toaster toaster;
    AppServices services{*vault.defaults, lock, *vault.store, toaster, {}, {}};

    explicit AppFixture(QStringList arguments = {})
    {
        services.arguments = std::move(arguments);
        AppServices::install(&services);
        Appearance::setShared(&appearance);
        lock.bindVaultStore(*vault.store);
    }
    ~AppFixture()
    {
        Appearance::setShared(nullptr);
        AppServices::install(nullptr);
    }

    UserDefaults &defaults() { return *vault.defaults; }
    VaultStore &store() { return *vault.store; }

    // Opens the lock without asking anybody and loads the vault.
    void unlock()
    {
        lock.setLocked(false);
        vault.load();
    }
};
