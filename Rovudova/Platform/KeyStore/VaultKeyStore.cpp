/*
 * Sends vault key and item calls to one of two backends, chosen by a string kept in the settings.
 * Once that string is recorded, each read, store or delete goes to that backend alone and its
 * answer is final, errors included. Until then the Secret Service is asked first, and the file is
 * reached only if the service is unavailable or, for reads and deletes, also when it reports no
 * error but yields no value. Only the two vault key methods call record(), and only after a key
 * was really found or stored.
 */
#include "Platform/KeyStore/VaultKeyStore.h"

#include "Support/Logging.h"
#include "Support/UserDefaults.h"

namespace {

QString rawValue(VaultKeyStore::Backend backend)
{
    // These strings are what the settings hold, and backend() compares against them: a changed
    // spelling makes an existing record unreadable and restarts the search.
    return backend == VaultKeyStore::Backend::file ? QStringLiteral("file") : QStringLiteral("secretService");
}

bool isUnavailable(const Error &e) { return e.code == KeyStore::unavailable; }

} // namespace

VaultKeyStore::VaultKeyStore(KeyStore &secretService, KeyStore &file, UserDefaults &settings)
    : m_secretService(secretService)
    , m_file(file)
    , m_settings(settings)
{
}

std::optional<VaultKeyStore::Backend> VaultKeyStore::backend() const
{
    // A missing or unrecognised value matches neither name and counts as unrecorded.
    const QString raw = m_settings.stringOrDefault(QString::fromLatin1(settingsKey));
    if (raw == rawValue(Backend::secretService))
        return Backend::secretService;
    if (raw == rawValue(Backend::file))
        return Backend::file;
    return std::nullopt;
}

KeyStore &VaultKeyStore::store(Backend backend) const
{
    return backend == Backend::file ? m_file : m_secretService;
}

void VaultKeyStore::record(Backend backend)
{
    // Losing the record is not fatal: the next run finds the key again by looking.
    if (!m_settings.setValue(QString::fromLatin1(settingsKey), rawValue(backend)))
        qCWarning(lcVault) << "cannot record where the vault key lives:" << m_settings.lastError();
}

Result<std::optional<QByteArray>> VaultKeyStore::readVaultKey()
{
    if (const std::optional<Backend> recorded = backend())
        return store(*recorded).readVaultKey();

    const Result<std::optional<QByteArray>> fromService = m_secretService.readVaultKey();
    // Two layers are tested: the call succeeded, and it holds a key. A success without a key goes
    // on to the file.
    if (fromService && fromService.value()) {
        record(Backend::secretService);
        return fromService;
    }
    // A Secret Service that exists but fails (locked, refused, timed out) may hold the key:
    // no answer here, and so no new key.
    if (!fromService && !isUnavailable(fromService.error()))
        return fromService;

    // Finding nothing here records nothing, so the next read searches both places again.
    const Result<std::optional<QByteArray>> fromFile = m_file.readVaultKey();
    if (fromFile && fromFile.value())
        record(Backend::file);
    return fromFile;
}

Result<void> VaultKeyStore::storeVaultKey(const QByteArray &data)
{
    if (const std::optional<Backend> recorded = backend())
        return store(*recorded).storeVaultKey(data);

    Backend target = Backend::secretService;
    Result<void> stored = m_secretService.storeVaultKey(data);
    // Only an unavailable service diverts the key to the file. Any other failure is returned as it
    // is, with no place recorded.
    if (!stored && isUnavailable(stored.error())) {
        target = Backend::file;
        stored = m_file.storeVaultKey(data);
    }
    // Recorded only after success, since a record pointing at a store without the key would stop
    // later reads from looking elsewhere.
    if (stored)
        record(target);
    return stored;
}

Result<std::optional<QByteArray>> VaultKeyStore::readItem(const QString &name)
{
    if (const std::optional<Backend> recorded = backend())
        return store(*recorded).readItem(name);
    const Result<std::optional<QByteArray>> fromService = m_secretService.readItem(name);
    if (fromService && fromService.value())
        return fromService;
    if (!fromService && !isUnavailable(fromService.error()))
        return fromService;
    return m_file.readItem(name);
}

Result<void> VaultKeyStore::storeItem(const QString &name, const QByteArray &data)
{
    if (const std::optional<Backend> recorded = backend())
        return store(*recorded).storeItem(name, data);
    Result<void> stored = m_secretService.storeItem(name, data);
    if (!stored && isUnavailable(stored.error()))
        stored = m_file.storeItem(name, data);
    return stored;
}

Result<void> VaultKeyStore::deleteItem(const QString &name)
{
    if (const std::optional<Backend> recorded = backend())
        return store(*recorded).deleteItem(name);
    // Unrecorded, the item may be in either place.
    const Result<void> fromService = m_secretService.deleteItem(name);
    // Success does not end the deletion: the file is tried too, and its result is what the caller
    // gets.
    if (!fromService && !isUnavailable(fromService.error()))
        return fromService;
    return m_file.deleteItem(name);
}
