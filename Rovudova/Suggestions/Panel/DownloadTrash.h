#pragma once

#include <QString>
#include <QStringList>

// What the downloaded-file card needs of the Downloads watcher: moving one file to the trash.
// The watcher implements it; tests use FakeDownloadTrash.
class DownloadTrash {
public:
    virtual ~DownloadTrash() = default;
    // False when the file could not be moved (missing, no access, no trash).
    virtual bool trash(const QString &path) = 0;
};

class FakeDownloadTrash final : public DownloadTrash {
public:
    bool answer = true;
    QStringList trashed;
    bool trash(const QString &path) override
    {
        trashed.append(path);
        return answer;
    }
};
