/*
 * Looks the main window up afresh at each request and brings it to the front, keeping no pointer
 * that could outlive its window.
 */
#include "App/GuiMainWindowHost.h"

#include <QGuiApplication>
#include <QWindow>

void GuiMainWindowHost::activateApplication()
{
    // X11 and Wayland activate windows, not programs: raiseMainWindow asks for the focus.
}

QWindow *GuiMainWindowHost::mainWindow()
{
    const QWindowList windows = QGuiApplication::topLevelWindows();
    for (QWindow *window : windows) {
        if (window->objectName().startsWith(QLatin1String("main")))
            return window;
    }
    // Reached only when no name in the whole list matches, so a named window wins wherever it
    // stands.
    for (QWindow *window : windows) {
        const Qt::WindowType type = window->type();
        const bool ordinary = type == Qt::Window || type == Qt::Dialog;
        if (ordinary && !window->flags().testFlag(Qt::WindowDoesNotAcceptFocus)
            && !window->flags().testFlag(Qt::WindowStaysOnTopHint))
            return window;
    }
    return nullptr;
}

bool GuiMainWindowHost::raiseMainWindow()
{
    QWindow *window = mainWindow();
    if (!window)
        return false;
    // A minimized window still counts as visible, so the isVisible test alone would leave it
    // minimized.
    if (window->visibility() == QWindow::Minimized)
        window->showNormal();
    else if (!window->isVisible())
        window->show();
    window->raise();
    window->requestActivate();
    return true;
}
