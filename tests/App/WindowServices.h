#pragma once

#include "App/AppRouter.h"
#include "App/AppServices.h"
#include "App/FakeMainWindowHost.h"
#include "Core/AppLanguage.h"
#include "Platform/Clipboard/Clipboard.h"
#include "Platform/Timer/FakeOneShotTimer.h"

#include <QGuiApplication>

class AppLock;
class Clock;
class Toaster;
class UserDefaults;
class VaultStore;

// The window's services over the settings, clock, lock, vault store and toaster of a fixture
// that has them already (a scanner's, a bridge's): a clipboard, a router over a main window
// the test has or not, a language switcher, and the AppServices view models take. Nothing is
// installed.
struct WindowServices {
    LanguageSwitcher language;
    Clipboard clipboard;
    FakeMainWindowHost windows;
    AppRouter router;
    AppServices services;

    WindowServices(UserDefaults &defaults, const Clock &clock, AppLock &lock, VaultStore &store, Toaster &toaster)
        : clipboard(*QGuiApplication::clipboard(), defaults, clock, std::make_unique<FakeOneShotTimer>())
        , router(AppRouter::Services{toaster, clipboard, lock, store, windows, language,
                                     [] { return std::make_unique<FakeOneShotTimer>(); }, {}})
        , services{defaults, lock, store, toaster, router, clipboard, language, {}, {}}
    {
    }
};
