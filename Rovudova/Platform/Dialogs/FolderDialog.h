#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

// A folder dialog as the services ask for one: its texts (already in the chosen language) and
// the folder it opens in. It chooses one existing folder, never a file.
struct FolderDialogRequest {
    // The window's title; the message stands in for it when empty.
    QString title;
    // What the folder is for, shown above the list of folders.
    QString message;
    QString acceptLabel;
    QString folder;
    // Hidden folders are listed too: the folders a user is asked for often hold dot-folders
    // (".claude", ".config") that the choice is about.
    bool showHidden = true;
};

// Puts a folder dialog in front of the user and waits for the answer without blocking the main
// thread. The application shows a QtQuick.Dialogs dialog (QmlFolderDialog); tests answer in
// code (FakeFolderDialog).
class FolderDialog {
public:
    virtual ~FolderDialog() = default;
    // The chosen folder's absolute path; none when the user cancelled or no dialog could be shown.
    virtual QCoro::Task<std::optional<QString>> chooseFolder(FolderDialogRequest request) = 0;
};
