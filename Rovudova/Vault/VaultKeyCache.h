#pragma once

#include "Model/VaultKey.h"
#include "Support/Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QMutex>

#include <functional>
#include <optional>

class KeyStore;

// Asked only when the key store holds no key: true when a new key may be made, which is on a
// first run alone (no vault exists that an older key sealed).
using MayCreateVaultKey = std::function<bool()>;

// Finds the vault key in the key store, or makes one: only when the store answers definitely
// that it holds no key and mayCreate agrees; when it does not, the answer is a KeychainError
// of code KeyStore::missingForVault. Any other error is returned as it is (a KeychainError
// with the backend's message), and a key that could not be stored is dropped, never used. A
// stored item that is not a 32-byte key is an error too: it is never replaced.
Result<VaultKey> loadOrCreateVaultKey(KeyStore &store, const MayCreateVaultKey &mayCreate);

// The vault store's cached key. Asked on first need; once a key is found it is kept for the
// life of the process (locking the application keeps it) and the key store is not asked
// again. While there is none, every call asks again, so a keyring unlocked later is picked up.
// Safe from any thread: the store asks on a worker, since a Secret Service may wait for the
// user to unlock the keyring; calls made meanwhile wait for that answer instead of asking again.
class VaultKeyCache {
public:
    VaultKeyCache(KeyStore &store, MayCreateVaultKey mayCreate)
        : m_store(store)
        , m_mayCreate(std::move(mayCreate))
    {
    }

    // The key, or none when the key store cannot give one; the reason is in lastError() (for
    // logs only: the store shows its own message).
    std::optional<VaultKey> currentKey();
    // The key when one was found already; never asks the key store, so never waits.
    std::optional<VaultKey> cachedKey() const;
    std::optional<Error> lastError() const;
    // The cached key's own key for `purpose` (VaultKey::derive), derived at the first call and
    // kept with the key, in memory only; none while no key is cached.
    std::optional<QByteArray> derivedKey(QByteArrayView purpose) const;

private:
    KeyStore &m_store;
    const MayCreateVaultKey m_mayCreate;
    // Held while the key store is asked, which may take as long as the user does.
    QMutex m_readMutex;
    // Held only to read or set the fields below, so cachedKey() never waits for a read.
    mutable QMutex m_mutex;
    std::optional<VaultKey> m_key;
    std::optional<Error> m_lastError;
    // Purpose → key derived from m_key: a first send of many keys asked for one per key.
    mutable QHash<QByteArray, QByteArray> m_derived;
};
