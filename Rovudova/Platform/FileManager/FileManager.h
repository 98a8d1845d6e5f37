#pragma once

#include <QCoroTask>
#include <QString>

// Shows a file or folder to the user in the desktop's file manager, selected in its parent
// folder. The application's is DBusFileManager on the session bus; tests record with
// FakeFileManager.
class FileManager {
public:
    virtual ~FileManager() = default;
    // True when something was shown: the file manager selected the item, or, where none
    // answers, the folder was opened.
    virtual QCoro::Task<bool> reveal(QString path) = 0;
};
