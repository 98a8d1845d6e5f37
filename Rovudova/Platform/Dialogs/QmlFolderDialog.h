#pragma once

#include "Platform/Dialogs/DialogWindow.h"
#include "Platform/Dialogs/FolderDialog.h"

// Shows a QtQuick.Dialogs folder dialog in a window of its own (ChooseFolderDialog.qml).
class QmlFolderDialog final : public FolderDialog {
public:
    QmlFolderDialog();

    QCoro::Task<std::optional<QString>> chooseFolder(FolderDialogRequest request) override;

    // The dialog's window for a request, not shown yet (its function present() shows it);
    // tests drive it offscreen. Null when the QML cannot be loaded or the program has no
    // graphical session.
    QQuickWindow *createWindow(const FolderDialogRequest &request, DialogAnswer &answer);
    // Shows a window made for the request.
    static void present(QQuickWindow *window, const FolderDialogRequest &request);

private:
    DialogWindow m_window;
};
