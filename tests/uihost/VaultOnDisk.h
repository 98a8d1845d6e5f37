#pragma once

#include "UiHost.h"

#include "Model/VaultFile.h"
#include "Model/VaultSealing.h"
#include "Platform/KeyStore/FileKeyStore.h"
#include "Vault/VaultKeyCache.h"

#include <QFile>

#include <optional>

// The vault file of a UI test host as the next start of the application reads it.
inline std::optional<VaultFile> vaultOnDisk(const UiHost &host)
{
    const QString dataDir = host.dataHome() + QStringLiteral("/Rovudova");
    FileKeyStore keys(dataDir + QStringLiteral("/vault.key"));
    const Result<VaultKey> key = loadOrCreateVaultKey(keys, [] { return false; });
    QFile file(dataDir + QStringLiteral("/vault.cy"));
    if (!key || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    Result<VaultFile> opened = openVaultFile(file.readAll(), key.value());
    return opened ? std::optional<VaultFile>(std::move(opened).value()) : std::nullopt;
}
