#pragma once

#include "Platform/KeyStore/KeyStore.h"

// The key as an item of the desktop's Secret Service (GNOME Keyring, KWallet), through
// libsecret: attributes service and account, stored in the default collection as raw bytes.
// Calls block until the service answers; a locked keyring asks the user to unlock it.
class SecretServiceKeyStore final : public KeyStore {
public:
    static constexpr QLatin1StringView service{"com.zureriziv.rovudova.vault"};
    static constexpr QLatin1StringView account{"rcemj-iov-m9"};
    static constexpr QLatin1StringView label{"Rovudova vault key"};
    // Named items: this service, the item's name as the account.
    static constexpr QLatin1StringView itemService{"com.zureriziv.rovudova.cloud"};

    Result<std::optional<QByteArray>> readVaultKey() override;
    Result<void> storeVaultKey(const QByteArray &data) override;
    Result<std::optional<QByteArray>> readItem(const QString &name) override;
    Result<void> storeItem(const QString &name, const QByteArray &data) override;
    Result<void> deleteItem(const QString &name) override;
};
