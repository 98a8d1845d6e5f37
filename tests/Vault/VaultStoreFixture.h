#pragma once

#include "Model/VaultSealing.h"
#include "Platform/KeyStore/FakeKeyStore.h"
#include "Support/Clock.h"
#include "Support/UserDefaults.h"
#include "Vault/VaultStore.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

// A vault store on a temporary data folder with a fake key store, its own settings file, a
// clock that stands still and a receiver that records every reported change.
struct VaultStoreFixture {
    struct Change {
        QUuid id;
        bool deleted = false;
        std::optional<QString> team;
        friend bool operator==(const Change &, const Change &) = default;
    };

    QTemporaryDir dir;
    FakeKeyStore keys;
    std::unique_ptr<UserDefaults> defaults;
    ManualClock clock;
    std::unique_ptr<VaultStore> store;
    QList<Change> changes;

    VaultStoreFixture()
    {
        keys.stored = QByteArray(VaultKey::size, '\x5a');
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("settings.json")));
        reopen();
    }

    QString dataDirectory() const { return dir.filePath(QStringLiteral("data")); }
    QString vaultPath() const { return dataDirectory() + QStringLiteral("/vault.cy"); }
    VaultKey key() const { return *VaultKey::fromBytes(*keys.stored); }

    // A fresh store on the same folder, settings and key: the next run of the application.
    VaultStore &reopen()
    {
        store = std::make_unique<VaultStore>(dataDirectory(), keys, *defaults, clock);
        store->setOnLocalChange([this](const QUuid &id, bool deleted, const std::optional<QString> &team) {
            changes.append({id, deleted, team});
        });
        return *store;
    }

    bool load() { return QCoro::waitFor(store->load()); }

    QByteArray fileBytes() const
    {
        QFile file(vaultPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    bool fileExists() const { return QFile::exists(vaultPath()); }

    // The vault file as another reader would open it.
    std::optional<VaultFile> fileOnDisk() const
    {
        Result<VaultFile> opened = openVaultFile(fileBytes(), key());
        if (!opened)
            return std::nullopt;
        return std::move(opened).value();
    }

    void writeVault(const VaultFile &document)
    {
        QDir().mkpath(dataDirectory());
        QFile file(vaultPath());
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(sealVaultFile(document, key()).value());
    }
};

inline Secret makeSecret(const QString &name, const QString &value, std::optional<QString> team = std::nullopt)
{
    Secret s;
    s.id = QUuid::createUuid();
    s.name = name;
    s.kind = SecretKind::apiKey;
    s.value = value;
    s.team = std::move(team);
    return s;
}

inline Team makeTeam(const QString &zone, const QString &name, bool canEdit)
{
    Team t;
    t.zoneName = zone;
    t.ownerName = QStringLiteral("owner");
    t.name = name;
    t.isOwner = canEdit;
    t.canEdit = canEdit;
    return t;
}
