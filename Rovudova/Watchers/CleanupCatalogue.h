#pragma once

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

#include <optional>

// One file the disk cleaner may move to the Trash.
struct CleanupFile {
    // A file URL under the Home folder that was measured.
    QUrl url;
    // Allocated on disk (st_blocks × 512), not the length; 0 when it cannot be read.
    qint64 bytes = 0;
    // Content modification; the distant past when it cannot be read.
    QDateTime modified;

    QString path() const { return url.toLocalFile(); }
    friend bool operator==(const CleanupFile &, const CleanupFile &) = default;
};

// One cleanup target of the catalogue with what was found for it.
struct CleanupItem {
    QString id;
    QString title;
    QString detail;
    // What deleting its files means.
    QString why;
    QString icon;
    // Its folder relative to the Home folder, which the file manager shows.
    QString root;
    // Largest first.
    QList<CleanupFile> files;
    qint64 bytes = 0;
    bool recommended = false;
    friend bool operator==(const CleanupItem &, const CleanupItem &) = default;
};

// The cleanup catalogue and the walks that fill it: pure file-system reads, safe on any thread.
// The walks never follow a symbolic link (a link is neither a file nor a folder to them) and go
// down without a depth limit, into hidden folders too.
namespace CleanupCatalogue {

// Transcripts and sessions older than this (30 days) count as old.
inline constexpr qint64 ageSeconds = 2'592'000;

// The six targets, in catalogue order, empty, their texts in the chosen language.
QList<CleanupItem> emptyItems();

// The file at `path` (never followed if it is a link) added to the first item with `id`, whose
// total grows by its size. A file may be under several items; each counts it.
void addFile(QList<CleanupItem> &items, const QString &id, const QString &path);

// Every regular file under `folder`, with the extension given (exactly, case and all) and not
// modified after `cutoff` when one is given, added to the item `id`. A missing folder adds
// nothing; unreadable folders and entries are passed over.
void collectFiles(QList<CleanupItem> &items, const QString &id, const QString &folder,
                  const std::optional<QString> &extension = std::nullopt,
                  const std::optional<QDateTime> &cutoff = std::nullopt);

// The file a leaked location ("~/…", as the leak scanner writes them) names under `home`:
// only a regular file inside that folder. "..", a link in its place, a path that leads out of
// the folder through a link, a folder and a location without "~/" give none.
std::optional<QString> leakedFile(const QString &home, const QString &location);

// The catalogue under `home` at `now`: every target filled, the leaked locations included,
// each item's files largest first (equal sizes in the order found).
QList<CleanupItem> build(const QString &home, const QSet<QString> &leakedLocations, const QDateTime &now);

// The items that hold something, largest first; equal totals keep catalogue order.
QList<CleanupItem> shown(QList<CleanupItem> items);

// The items without the files at `paths`, each total counted again, emptied items dropped.
QList<CleanupItem> without(QList<CleanupItem> items, const QSet<QString> &paths);

} // namespace CleanupCatalogue
