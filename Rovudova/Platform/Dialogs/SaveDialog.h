#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

// A save dialog as the services ask for one: where it starts, the file name it proposes and
// its texts (already in the chosen language).
struct SaveDialogRequest {
    QString title;
    QString message;
    QString acceptLabel;
    QString folder;
    QString fileName;
};

// Puts a save dialog in front of the user and waits for the answer without blocking the main
// thread. The application shows a QtQuick.Dialogs dialog; tests answer in code.
class SaveDialog {
public:
    virtual ~SaveDialog() = default;
    // The chosen file's path; none when the user cancelled or no dialog could be shown.
    virtual QCoro::Task<std::optional<QString>> chooseFile(SaveDialogRequest request) = 0;
};
