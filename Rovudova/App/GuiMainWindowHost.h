#pragma once

#include "App/MainWindowHost.h"

class QWindow;

// The main window among the application's top-level windows: the first whose object name
// begins with "main", else the first ordinary window that can take the keyboard (panels,
// popups and tool windows cannot). A hidden one counts: raising shows it again.
class GuiMainWindowHost final : public MainWindowHost {
public:
    void activateApplication() override;
    bool raiseMainWindow() override;

    static QWindow *mainWindow();
};
