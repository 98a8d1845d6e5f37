#pragma once

#include "Platform/Dialogs/DialogWindow.h"
#include "Platform/Dialogs/SaveDialog.h"

// Shows a QtQuick.Dialogs file dialog in a window of its own (SaveFileDialog.qml).
class QmlSaveDialog final : public SaveDialog {
public:
    QmlSaveDialog();

    QCoro::Task<std::optional<QString>> chooseFile(SaveDialogRequest request) override;

    // The dialog's window for a request, not shown yet; tests drive it offscreen. Null when
    // the QML cannot be loaded or the program has no graphical session.
    QQuickWindow *createWindow(const SaveDialogRequest &request, DialogAnswer &answer);

private:
    DialogWindow m_window;
};
