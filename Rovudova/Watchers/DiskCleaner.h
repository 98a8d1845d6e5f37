#pragma once

#include "Watchers/CleanupCatalogue.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariantList>

#include <optional>

class Clock;
class DiskMonitor;
class FileManager;
class FolderDialog;
class Toaster;
class UserDefaults;
class VaultQueries;

// Finds the disk space that AI agents and editors leave in the Home folder (browser
// recordings, old agent histories, editor caches) and the files that still hold leaked keys,
// sizes them, and moves what the user picks to the Trash, from where it can be restored. The
// model behind the cleanup sheet, its only caller.
//
// It works inside the folder the user granted: the read-write grant "homeBookmarkRW", which it
// asks for itself (the agent files store the same grant), or, for measuring only, the leak
// scanner's "homeBookmark". Every path is taken relative to the granted folder, which is not
// checked to be the real home. Measuring and moving run on pool threads on copies; the state
// is touched on the main thread only, and every property notifies only on a real change.
class DiskCleaner final : public QObject {
    Q_OBJECT
    // [{ id, title, detail, why, icon, root, bytes, recommended, files: [{ path, bytes, modified }] }]
    Q_PROPERTY(QVariantList items READ itemsList NOTIFY itemsChanged)
    Q_PROPERTY(bool isMeasuring READ isMeasuring NOTIFY isMeasuringChanged)
    // Keys of the moves under way: an item's id, or a single file's path.
    Q_PROPERTY(QStringList busy READ busyList NOTIFY busyChanged)
    Q_PROPERTY(qint64 freedTotal READ freedTotal NOTIFY freedTotalChanged)
    Q_PROPERTY(bool hasWriteAccess READ hasWriteAccess NOTIFY hasWriteAccessChanged)
public:
    static constexpr const char *writeBookmarkKey = "homeBookmarkRW";
    static constexpr const char *readBookmarkKey = "homeBookmark";

    // The collaborators must outlive the cleaner.
    struct Services {
        UserDefaults &defaults;
        const Clock &clock;
        // Where the leaked locations come from (the vault as loaded, never loaded for this).
        const VaultQueries &vault;
        FolderDialog &folderDialog;
        FileManager &fileManager;
        Toaster &toaster;
        // Refreshed after every move.
        DiskMonitor &monitor;
        // The folder the Home dialog opens in.
        QString realHome;
    };

    explicit DiskCleaner(Services services, QObject *parent = nullptr);

    const QList<CleanupItem> &items() const { return m_items; }
    bool isMeasuring() const { return m_isMeasuring; }
    const QSet<QString> &busy() const { return m_busy; }
    qint64 freedTotal() const { return m_freedTotal; }
    bool hasWriteAccess() const { return m_hasWriteAccess; }

    // Asks for the Home folder and keeps it under "homeBookmarkRW"; true when granted.
    QCoro::Task<bool> chooseHome();
    // The folder a stored grant names while it exists.
    std::optional<QString> bookmarkURL(const QString &key) const;

    // Builds the items again; does nothing while a measurement runs or without a grant.
    QCoro::Task<> measure();
    // Moves the files to the Trash, marking `key` busy meanwhile; asks for the read-write
    // grant first when there is none. Every given file leaves the list, moved or not.
    QCoro::Task<> trash(QList<CleanupFile> files, QString key);
    // Shows the item's folder, under the Home folder the items were measured in, in the file
    // manager.
    void reveal(const CleanupItem &item);

    // For QML: the same, by item id or file path; they return at once.
    Q_INVOKABLE void startMeasure();
    Q_INVOKABLE void trashItem(const QString &id);
    Q_INVOKABLE void trashFile(const QString &path);
    Q_INVOKABLE void revealItem(const QString &id);

    static QString homeDialogMessage();
    static QString homeDialogAcceptLabel();
    static QString failureToast();
    static QString movedToast(qint64 bytes);

Q_SIGNALS:
    void itemsChanged();
    void isMeasuringChanged();
    void busyChanged();
    void freedTotalChanged();
    void hasWriteAccessChanged();

private:
    QVariantList itemsList() const;
    QStringList busyList() const;
    void setItems(QList<CleanupItem> items);
    void setIsMeasuring(bool value);
    void setBusy(QSet<QString> value);
    void setHasWriteAccess(bool value);
    std::optional<QString> measuringHome() const;

    UserDefaults &m_defaults;
    const Clock &m_clock;
    const VaultQueries &m_vault;
    FolderDialog &m_folderDialog;
    FileManager &m_fileManager;
    Toaster &m_toaster;
    DiskMonitor &m_monitor;
    QString m_realHome;

    QList<CleanupItem> m_items;
    bool m_isMeasuring = false;
    QSet<QString> m_busy;
    qint64 m_freedTotal = 0;
    bool m_hasWriteAccess = false;
    // The folder the items were measured in.
    std::optional<QString> m_measuredHome;
};
