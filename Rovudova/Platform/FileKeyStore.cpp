/*
 * Keeps the vault key as the bytes of one file. Reading tells a missing file apart from one that
 * cannot be opened, and storing prepares the private folder first, then hands the write to
 * AtomicFile.
 */
#include "FileKeyStore.h"

#include "AtomicFile.h"
#include "Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

QString FileKeyStore::defaultPath() { return Paths::configDirectory() + QStringLiteral("/vault.key"); }

FileKeyStore::FileKeyStore(QString path)
    : m_path(std::move(path))
{
}

Result<std::optional<QByteArray>> FileKeyStore::readVaultKey()
{
    QFile file(m_path);
    // exists() follows links, so a dangling link also lands here and needs the check below.
    if (!file.exists()) {
        // Only a missing file is "no key": a dangling link or a folder in its place is not.
        if (QFileInfo(m_path).isSymLink())
            return error(failed, QStringLiteral("%1: the key file is a dangling link").arg(m_path));
        // A success that holds no value: callers must not treat it like the error returns.
        return std::optional<QByteArray>();
    }
    if (!file.open(QIODevice::ReadOnly))
        return error(failed, QStringLiteral("%1: %2").arg(m_path, file.errorString()));
    return std::optional<QByteArray>(file.readAll());
}

Result<void> FileKeyStore::storeVaultKey(const QByteArray &data)
{
    const QString folder = QFileInfo(m_path).absolutePath();
    // chmod runs also on a folder that was already there, so looser permissions are tightened
    // before the key is written.
    if (!QDir().mkpath(folder) || ::chmod(QFile::encodeName(folder).constData(), 0700) != 0)
        return error(failed, QStringLiteral("%1: cannot prepare the folder").arg(folder));
    const Result<void> written = AtomicFile::write(m_path, data, AtomicFile::Options{0600, {}});
    if (!written)
        return error(failed, written.errorMessage());
    return {};
}
