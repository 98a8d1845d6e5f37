#pragma once

// What the router needs of the application's windows to bring the main window forward. The
// main window's code implements it (GuiMainWindowHost over the application's top-level
// windows); tests use FakeMainWindowHost.
class MainWindowHost {
public:
    virtual ~MainWindowHost() = default;

    // Asks for the application to come to the front, whichever program is active.
    virtual void activateApplication() = 0;
    // Makes the main window visible, raises it and gives it the keyboard; false when the
    // application has no main window, closed or open.
    virtual bool raiseMainWindow() = 0;
};
