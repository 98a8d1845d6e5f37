#pragma once

#include "KeyStore.h"

// The key in a file of its own (mode 0600, in a 0700 folder): the weaker choice, for desktops
// without a Secret Service.
class FileKeyStore final : public KeyStore {
public:
    // The usual place: "vault.key" in the configuration folder.
    static QString defaultPath();

    explicit FileKeyStore(QString path);

    QString path() const { return m_path; }

    Result<std::optional<QByteArray>> readVaultKey() override;
    Result<void> storeVaultKey(const QByteArray &data) override;

private:
    QString m_path;
};
