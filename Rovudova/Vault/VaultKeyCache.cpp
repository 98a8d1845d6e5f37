#include "Vault/VaultKeyCache.h"

#include "Platform/KeyStore/KeyStore.h"

Result<VaultKey> loadOrCreateVaultKey(KeyStore &store, const MayCreateVaultKey &mayCreate)
{
    const Result<std::optional<QByteArray>> stored = store.readVaultKey();
    if (!stored)
        return stored.error();
    if (const std::optional<QByteArray> &bytes = stored.value()) {
        if (const std::optional<VaultKey> key = VaultKey::fromBytes(*bytes))
            return *key;
        return KeyStore::error(KeyStore::failed, QStringLiteral("the stored vault key is %1 bytes long, not %2")
                                                     .arg(bytes->size())
                                                     .arg(VaultKey::size));
    }

    // A key store may answer "none" for a key it merely cannot see this time (its record in
    // the settings lost, the keyring's bus not there yet): a new key would seal the next save
    // over the vault the old key still opens.
    if (!mayCreate || !mayCreate())
        return KeyStore::error(KeyStore::missingForVault,
                               QStringLiteral("no key store holds the key of the existing vault"));

    std::optional<VaultKey> fresh = VaultKey::generate();
    if (!fresh)
        return KeyStore::error(KeyStore::failed, QStringLiteral("the secure random source failed"));
    const Result<void> added = store.storeVaultKey(fresh->bytes());
    if (!added)
        return added.error();
    return *fresh;
}

std::optional<VaultKey> VaultKeyCache::currentKey()
{
    // One read at a time: a caller that waited for another's read takes its key.
    const QMutexLocker reading(&m_readMutex);
    if (std::optional<VaultKey> key = cachedKey())
        return key;
    Result<VaultKey> loaded = loadOrCreateVaultKey(m_store, m_mayCreate);
    const QMutexLocker locker(&m_mutex);
    if (!loaded) {
        m_lastError = loaded.error();
        return std::nullopt;
    }
    m_lastError.reset();
    m_key = std::move(loaded).value();
    m_derived.clear();
    return m_key;
}

std::optional<VaultKey> VaultKeyCache::cachedKey() const
{
    const QMutexLocker locker(&m_mutex);
    return m_key;
}

std::optional<QByteArray> VaultKeyCache::derivedKey(QByteArrayView purpose) const
{
    const QMutexLocker locker(&m_mutex);
    if (!m_key)
        return std::nullopt;
    const QByteArray name = purpose.toByteArray();
    if (const auto known = m_derived.constFind(name); known != m_derived.cend())
        return *known;
    const QByteArray derived = m_key->derive(purpose);
    m_derived.insert(name, derived);
    return derived;
}

std::optional<Error> VaultKeyCache::lastError() const
{
    const QMutexLocker locker(&m_mutex);
    return m_lastError;
}
