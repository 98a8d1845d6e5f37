#pragma once

#include "Model/Secret.h"
#include "Model/VaultFile.h"
#include "Model/VaultKey.h"
#include "Model/VaultSealing.h"
#include "Support/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QVariantMap>

#include <optional>

// A user's folders as the real application finds them at its start: `settings` in
// configFolder/settings.json, a new key in configFolder/vault.key (the key store where no
// Secret Service answers) and dataFolder/vault.cy sealed with it, holding `items`.
inline bool seedVault(const QString &configFolder, const QString &dataFolder, const QVariantMap &settings,
                      const QList<Secret> &items)
{
    if (!QDir().mkpath(dataFolder) || !QDir().mkpath(configFolder))
        return false;
    {
        UserDefaults defaults(configFolder + QStringLiteral("/settings.json"));
        for (auto it = settings.cbegin(); it != settings.cend(); ++it) {
            if (!defaults.setValue(it.key(), it.value()))
                return false;
        }
    }
    const std::optional<VaultKey> key = VaultKey::generate();
    QFile keyFile(configFolder + QStringLiteral("/vault.key"));
    if (!key || !keyFile.open(QIODevice::WriteOnly) || keyFile.write(key->bytes()) != key->bytes().size())
        return false;
    keyFile.close();
    VaultFile vault;
    vault.items = items;
    vault.teams = QList<Team>();
    const Result<QByteArray> sealed = sealVaultFile(vault, *key);
    QFile file(dataFolder + QStringLiteral("/vault.cy"));
    return sealed && file.open(QIODevice::WriteOnly) && file.write(sealed.value()) == sealed.value().size();
}
