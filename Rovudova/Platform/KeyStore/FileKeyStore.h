#pragma once

#include "Platform/KeyStore/KeyStore.h"

// The key in a file of its own (mode 0600, in a 0700 folder): the weaker choice, for desktops
// without a Secret Service. Each named item is a 0600 file "<name>.item" beside it.
class FileKeyStore final : public KeyStore {
public:
    // The usual place: "vault.key" in the configuration folder.
    static QString defaultPath();
    // The largest key or item file read; a key is a few dozen bytes.
    static constexpr qint64 maxFileSize = 64 * 1024;

    explicit FileKeyStore(QString path);

    QString path() const { return m_path; }

    Result<std::optional<QByteArray>> readVaultKey() override;
    Result<void> storeVaultKey(const QByteArray &data) override;
    Result<std::optional<QByteArray>> readItem(const QString &name) override;
    Result<void> storeItem(const QString &name, const QByteArray &data) override;
    Result<void> deleteItem(const QString &name) override;

    QString itemPath(const QString &name) const;

private:
    QString m_path;
};
