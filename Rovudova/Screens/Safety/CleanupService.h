#pragma once

#include "Watchers/CleanupCatalogue.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>

// What the cleanup sheet needs of the disk cleaner: its observed state, the Home grants, and
// the operations that measure, move to the Trash and show things in the file manager. The
// application's is DiskCleanupService over DiskCleaner; tests and gallery pages set up a
// FakeCleanupService. Main thread only.
class CleanupService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Largest first; only items that hold something.
    virtual QList<CleanupItem> items() const = 0;
    virtual bool isMeasuring() const = 0;
    // The keys of the moves under way: an item's id or a single file's path.
    virtual QSet<QString> busy() const = 0;
    // Moved to the Trash since the application started.
    virtual qint64 freedTotal() const = 0;
    // The cleaner's own read-write grant of the Home folder.
    virtual bool hasWriteAccess() const = 0;
    // The leak scanner's read grant, with which the cleaner measures but does not move.
    virtual bool hasReadAccess() const = 0;

    // Asks for the Home folder; true when granted.
    virtual QCoro::Task<bool> chooseHome() = 0;
    // Ignored while a measurement runs or without any grant.
    virtual QCoro::Task<> measure() = 0;
    // Asks for write access first when there is none; `key` is busy meanwhile.
    virtual QCoro::Task<> trash(QList<CleanupFile> files, QString key) = 0;
    // The item's folder in the file manager.
    virtual void reveal(const CleanupItem &item) = 0;
    // The file, selected, in the file manager.
    virtual void revealFile(const QString &path) = 0;

Q_SIGNALS:
    // Any of the values above changed.
    void changed();
};
