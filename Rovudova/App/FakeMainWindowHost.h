#pragma once

#include "App/MainWindowHost.h"

#include <QStringList>

#include <functional>

// A main-window host for tests: it has a window or not and logs what it was asked, in order.
class FakeMainWindowHost final : public MainWindowHost {
public:
    bool hasWindow = false;
    // "activate", "raise"; a failed raise logs "raise (none)".
    QStringList log;
    // Called at each raise of an existing window, before it returns.
    std::function<void()> onRaise;

    void activateApplication() override { log.append(QStringLiteral("activate")); }
    bool raiseMainWindow() override
    {
        if (!hasWindow) {
            log.append(QStringLiteral("raise (none)"));
            return false;
        }
        log.append(QStringLiteral("raise"));
        if (onRaise)
            onRaise();
        return true;
    }
};
