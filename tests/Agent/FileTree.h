#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>

#include <sys/stat.h>

// Folder trees for golden-file tests: copy a fixture tree into a temporary home, read a tree
// back, compare it with the expected tree. With ROVUDOVA_UPDATE_GOLDEN=1 in the environment
// a comparison writes the actual tree over the expected one instead (review the diff!).
namespace FileTree {

// Relative path → contents for files, → "<dir>" marker for folders.
inline QMap<QString, QByteArray> read(const QString &root)
{
    QMap<QString, QByteArray> tree;
    const QDir base(root);
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = base.relativeFilePath(path);
        if (it.fileInfo().isDir() && !it.fileInfo().isSymLink()) {
            tree.insert(relative + QLatin1Char('/'), QByteArrayLiteral("<dir>"));
            continue;
        }
        QFile file(path);
        tree.insert(relative, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArrayLiteral("<unreadable>"));
    }
    return tree;
}

inline bool copy(const QString &from, const QString &to)
{
    const QMap<QString, QByteArray> tree = read(from);
    QDir().mkpath(to);
    for (auto it = tree.cbegin(); it != tree.cend(); ++it) {
        const QString target = to + QLatin1Char('/') + it.key();
        if (it.key().endsWith(QLatin1Char('/'))) {
            if (!QDir().mkpath(target))
                return false;
            continue;
        }
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile file(target);
        if (!file.open(QIODevice::WriteOnly) || file.write(it.value()) != it.value().size())
            return false;
    }
    return true;
}

// Empty when the trees match, else a readable list of differences.
inline QString compare(const QString &actualRoot, const QString &expectedRoot)
{
    const QMap<QString, QByteArray> actual = read(actualRoot);
    if (qEnvironmentVariableIsSet("ROVUDOVA_UPDATE_GOLDEN")) {
        QDir(expectedRoot).removeRecursively();
        return copy(actualRoot, expectedRoot) ? QString() : QStringLiteral("cannot update ") + expectedRoot;
    }
    const QMap<QString, QByteArray> expected = read(expectedRoot);
    QStringList differences;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        if (!actual.contains(it.key()))
            differences.append(QStringLiteral("missing: ") + it.key());
        else if (actual.value(it.key()) != it.value())
            differences.append(QStringLiteral("differs: ") + it.key() + QStringLiteral("\n--- expected\n")
                               + QString::fromUtf8(it.value()) + QStringLiteral("\n--- actual\n")
                               + QString::fromUtf8(actual.value(it.key())));
    }
    for (auto it = actual.cbegin(); it != actual.cend(); ++it) {
        if (!expected.contains(it.key()))
            differences.append(QStringLiteral("unexpected: ") + it.key());
    }
    return differences.join(QLatin1Char('\n'));
}

// One file's bytes, or "<missing>" when it cannot be read.
inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArrayLiteral("<missing>");
}

// Writes the bytes, making the folders on the way.
inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Relative path → inode of every file: an atomic write replaces the inode, so an unchanged
// map means nothing was written.
inline QMap<QString, quint64> inodes(const QString &root)
{
    QMap<QString, quint64> result;
    const QDir base(root);
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) == 0)
            result.insert(base.relativeFilePath(path), quint64(st.st_ino));
    }
    return result;
}

} // namespace FileTree
