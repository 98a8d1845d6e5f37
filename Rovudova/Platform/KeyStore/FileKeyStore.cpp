#include "Platform/KeyStore/FileKeyStore.h"

#include "Support/AtomicFile.h"
#include "Support/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

QString FileKeyStore::defaultPath() { return Paths::configDirectory() + QStringLiteral("/vault.key"); }

FileKeyStore::FileKeyStore(QString path)
    : m_path(std::move(path))
{
}

namespace {

Result<std::optional<QByteArray>> readKeyFile(const QString &path)
{
    if (!QFile::exists(path)) {
        // Only a missing file is "no key": a dangling link or a folder in its place is not.
        if (QFileInfo(path).isSymLink())
            return KeyStore::error(KeyStore::failed, QStringLiteral("%1: the key file is a dangling link").arg(path));
        return std::optional<QByteArray>();
    }
    // Read as the vault file is: a FIFO in its place would hold the start up until a writer
    // came, a link to a device would read without end.
    Result<QByteArray> read = AtomicFile::readRegularFile(path, FileKeyStore::maxFileSize);
    if (!read)
        return KeyStore::error(KeyStore::failed, read.errorMessage());
    return std::optional<QByteArray>(std::move(read).value());
}

Result<void> writeKeyFile(const QString &path, const QByteArray &data)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder) || ::chmod(QFile::encodeName(folder).constData(), 0700) != 0)
        return KeyStore::error(KeyStore::failed, QStringLiteral("%1: cannot prepare the folder").arg(folder));
    const Result<void> written = AtomicFile::write(path, data, AtomicFile::Options{0600, {}});
    if (!written)
        return KeyStore::error(KeyStore::failed, written.errorMessage());
    // A file that was there keeps its mode through the write; a key is for the user alone.
    if (::chmod(QFile::encodeName(path).constData(), 0600) != 0)
        return KeyStore::error(KeyStore::failed, QStringLiteral("%1: cannot restrict the file").arg(path));
    return {};
}

} // namespace

Result<std::optional<QByteArray>> FileKeyStore::readVaultKey() { return readKeyFile(m_path); }

Result<void> FileKeyStore::storeVaultKey(const QByteArray &data) { return writeKeyFile(m_path, data); }

QString FileKeyStore::itemPath(const QString &name) const
{
    return QFileInfo(m_path).absolutePath() + QLatin1Char('/') + name + QStringLiteral(".item");
}

Result<std::optional<QByteArray>> FileKeyStore::readItem(const QString &name)
{
    if (!isValidItemName(name))
        return error(failed, QStringLiteral("not an item name"));
    return readKeyFile(itemPath(name));
}

Result<void> FileKeyStore::storeItem(const QString &name, const QByteArray &data)
{
    if (!isValidItemName(name))
        return error(failed, QStringLiteral("not an item name"));
    return writeKeyFile(itemPath(name), data);
}

Result<void> FileKeyStore::deleteItem(const QString &name)
{
    if (!isValidItemName(name))
        return error(failed, QStringLiteral("not an item name"));
    const QString path = itemPath(name);
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
        return error(failed, QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    return {};
}
