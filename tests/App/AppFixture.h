#pragma once

#include "App/AppRouter.h"
#include "App/AppServices.h"
#include "App/FakeMainWindowHost.h"
#include "Core/Toaster.h"
#include "Core/AppLanguage.h"
#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignSystem.h"
#include "FakeAuthenticator.h"
#include "Platform/Appearance/FakeColorScheme.h"
#include "Platform/Clipboard/Clipboard.h"
#include "Platform/Timer/BootClockTimer.h"
#include "Platform/Timer/FakeOneShotTimer.h"
#include "Vault/AppLock.h"
#include "VaultStoreFixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QStringList>

#include <memory>

// The window's services over test doubles: a vault store on a temporary folder, an
// application lock whose authenticator the test answers, the settings both read, and a
// router over a main window the test has or not. The services and the router are installed
// (for view models and singletons made by QML, with the fixture's language switcher for the
// engines) and the appearance follows a light desktop,
// so the window's views can be built as the application builds them.
struct AppFixture {
    VaultStoreFixture vault;
    FakeAuthenticator authenticator;
    FakeColorScheme desktop{ColorScheme::Light};
    Appearance appearance{*vault.defaults, desktop};
    AppLock lock{*vault.defaults, vault.clock, authenticator};
    Toaster toaster;
    // The interface language of the views and engines built over the fixture: its own, or the
    // one a program of several fixtures (the gallery) gives them all.
    std::unique_ptr<LanguageSwitcher> ownLanguage;
    LanguageSwitcher &language;
    Clipboard clipboard{*QGuiApplication::clipboard(), *vault.defaults, vault.clock,
                        std::make_unique<FakeOneShotTimer>()};
    FakeMainWindowHost windows;
    // The router's timers, which the test moves on (advanceRouterTimers).
    QList<QPointer<FakeOneShotTimer>> routerTimers;
    AppRouter router;
    AppServices services;

    explicit AppFixture(QStringList arguments = {}, LanguageSwitcher *sharedLanguage = nullptr)
        : ownLanguage(sharedLanguage ? nullptr : std::make_unique<LanguageSwitcher>())
        , language(sharedLanguage ? *sharedLanguage : *ownLanguage)
        , router(AppRouter::Services{toaster, clipboard, lock, *vault.store, windows, language,
                                     [this] {
                                         auto timer = std::make_unique<FakeOneShotTimer>();
                                         routerTimers.append(timer.get());
                                         return timer;
                                     },
                                     arguments})
        , services{*vault.defaults, lock, *vault.store, toaster, router, clipboard, language, arguments, {}}
    {
        // The views' timers run on the clock of the machine, as the application's do.
        services.timers = [] { return std::make_unique<BootClockTimer>(); };
        AppServices::install(&services);
        Appearance::install(&appearance);
        DesignSystem::installLanguage(&language);
        lock.bindVaultStore(*vault.store);
    }
    ~AppFixture()
    {
        if (DesignSystem::installedLanguage() == &language)
            DesignSystem::installLanguage(nullptr);
        Appearance::install(nullptr);
        AppServices::install(nullptr);
    }

    // Lets `elapsed` pass on each of the router's timers.
    void advanceRouterTimers(std::chrono::milliseconds elapsed)
    {
        for (const QPointer<FakeOneShotTimer> &timer : std::as_const(routerTimers))
            if (timer)
                timer->advance(elapsed);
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
