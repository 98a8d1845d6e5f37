#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// A folder the user granted once by picking it in a folder dialog, kept in the settings so
// later runs can go back to it without asking again. On Linux nothing guards a folder the
// way a sandbox would: the grant is the folder's absolute path, stored as UTF-8 bytes under
// the setting's key. The consent step (the user picks the folder) still comes first.
namespace FolderBookmark {

// The bookmark of an existing folder; none when the path is not absolute or names no folder.
std::optional<QByteArray> make(const QString &folder);

struct Resolved {
    QString path;
    // The folder no longer exists: it was moved or deleted since it was granted.
    bool stale = false;
};

// The folder a bookmark names; none when the data holds no absolute path.
std::optional<Resolved> resolve(const QByteArray &bookmark);

// The folder a stored bookmark names while it exists; none without a bookmark, or once its
// folder is gone (a path has nothing to refresh: it stays gone until granted again).
std::optional<QString> existingFolder(const std::optional<QByteArray> &bookmark);

} // namespace FolderBookmark
