#pragma once

#include "Platform/KeyStore/KeyStore.h"

class UserDefaults;

// The vault key's store as the application uses it: the Secret Service where one answers,
// else the key file. The backend that first held the key is recorded in the settings and
// used alone from then on; it is never switched silently, so an unreachable backend means no
// key, never a new one in the other place.
class VaultKeyStore final : public KeyStore {
public:
    enum class Backend { secretService, file };
    static constexpr const char *settingsKey = "vaultKeyBackend";

    // Not owned; they must outlive this store.
    VaultKeyStore(KeyStore &secretService, KeyStore &file, UserDefaults &settings);

    // The recorded backend; none before the first key was found or stored.
    std::optional<Backend> backend() const;
    // True when the key lives in the key file, which the settings show as the weaker choice.
    bool usesKeyFile() const { return backend() == Backend::file; }

    // With a recorded backend, exactly its answer. Before one is recorded: a key found in the
    // Secret Service or the key file is taken (and its place recorded); "no key" only when the
    // Secret Service answers that it holds none, or no Secret Service exists at all, and no
    // key file exists either.
    Result<std::optional<QByteArray>> readVaultKey() override;
    // Into the recorded backend; before one is recorded, into the Secret Service, or into the
    // key file when no Secret Service exists. The place that took the key is recorded.
    Result<void> storeVaultKey(const QByteArray &data) override;

    // Items go where the vault key is recorded to live. Before a place is recorded they are
    // looked for and stored in the same order as the key, but they never record a place
    // themselves: only the vault key decides where the application's keys live.
    Result<std::optional<QByteArray>> readItem(const QString &name) override;
    Result<void> storeItem(const QString &name, const QByteArray &data) override;
    Result<void> deleteItem(const QString &name) override;

private:
    KeyStore &store(Backend backend) const;
    void record(Backend backend);

    KeyStore &m_secretService;
    KeyStore &m_file;
    UserDefaults &m_settings;
};
