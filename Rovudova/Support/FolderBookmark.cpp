/*
 * Turns a picked folder's path into bytes to store and back again: make() refuses what is not an
 * existing folder, resolve() still returns one that is gone but marks it stale, and
 * existingFolder() drops it.
 */
#include "Support/FolderBookmark.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace FolderBookmark {

std::optional<QByteArray> make(const QString &folder)
{
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder) || !QFileInfo(folder).isDir())
        return std::nullopt;
    return QFile::encodeName(QDir::cleanPath(folder));
}

std::optional<Resolved> resolve(const QByteArray &bookmark)
{
    // A Linux path cannot hold a NUL byte, so such data names no folder.
    if (bookmark.isEmpty() || bookmark.contains('\0'))
        return std::nullopt;
    const QString path = QFile::decodeName(bookmark);
    if (!QDir::isAbsolutePath(path))
        return std::nullopt;
    const QString clean = QDir::cleanPath(path);
    return Resolved{clean, !QFileInfo(clean).isDir()};
}

std::optional<QString> existingFolder(const std::optional<QByteArray> &bookmark)
{
    if (!bookmark)
        return std::nullopt;
    const auto resolved = resolve(*bookmark);
    if (!resolved || resolved->stale)
        return std::nullopt;
    return resolved->path;
}

} // namespace FolderBookmark
