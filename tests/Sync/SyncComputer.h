#pragma once

// One computer of a person for cloud sync tests on the simulated store: its own data folder,
// vault store, key store, cloud account, timers, lock, toasts and team notices; the clock its
// own or one shared by every computer of a story.

#include "Cloud/CloudSim.h"
#include "Cloud/FaultyBackend.h"
#include "Model/VaultKey.h"
#include "Platform/KeyStore/FakeKeyStore.h"
#include "Platform/Timer/FakeOneShotTimer.h"
#include "Support/Clock.h"
#include "Support/UserDefaults.h"
#include "Sync/CloudAccount.h"
#include "Sync/CloudSync.h"
#include "Sync/FakeTeamUpkeep.h"
#include "Vault/VaultStore.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <algorithm>
#include <memory>

// A record's name for a key's identity.
inline QString nameOf(const QUuid &id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

// The owner name the layer gives the current user's own zones.
inline QString me() { return QString::fromLatin1(ck::kCurrentUserDefaultName); }

// A key whose value tells its name.
inline Secret makeSecret(const QString &name, std::optional<QString> team = std::nullopt)
{
    Secret secret;
    secret.id = QUuid::createUuid();
    secret.name = name;
    secret.value = QStringLiteral("value-of-") + name;
    secret.team = std::move(team);
    return secret;
}

// What a pass may take on a loaded machine.
constexpr int kSyncWait = 20000;

// Every log line of the sync category while it lives.
class SyncLog {
public:
    SyncLog()
    {
        s_lines = &m_lines;
        m_previous = qInstallMessageHandler(handler);
    }
    ~SyncLog()
    {
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
    }
    int count(const QString &line) const { return int(m_lines.count(line)); }
    // A line that starts so.
    bool contains(const QString &start) const
    {
        return std::any_of(m_lines.cbegin(), m_lines.cend(), [&](const QString &l) { return l.startsWith(start); });
    }
    void clear() { m_lines.clear(); }
    QStringList lines() const { return m_lines; }

private:
    static void handler(QtMsgType, const QMessageLogContext &context, const QString &message)
    {
        if (s_lines && context.category && QByteArray(context.category).endsWith(".sync"))
            s_lines->append(message);
    }
    static inline QStringList *s_lines = nullptr;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

struct SyncComputer {
    struct Options {
        CloudAccount::Login login;
        QString environment = QStringLiteral("dev");
        // One clock for every computer of a story, so "later" means the same on each; none:
        // the computer's own.
        ManualClock *sharedClock = nullptr;
        // Stored as "app.language" when set.
        QString language;
    };

    QTemporaryDir dir;
    FakeKeyStore keys;
    std::unique_ptr<UserDefaults> defaults;
    ManualClock ownClock;
    ManualClock &clock;
    bool locked = false;
    QStringList arguments;
    QString environment;
    QList<FakeOneShotTimer *> timers;
    QString deviceID = QUuid::createUuid().toString(QUuid::WithoutBraces);
    std::unique_ptr<ck::Container> container;
    std::unique_ptr<CloudAccount> account;
    std::unique_ptr<VaultStore> store;
    FakeTeamUpkeep teams;
    std::unique_ptr<CloudSync> sync;
    // Toasts shown, as "text|icon"; team notices, as "team|team key|body".
    QStringList toasts;
    QStringList notices;

    SyncComputer(ck::testing::CloudSim &sim, std::shared_ptr<ck::CloudFaults> faults, const Options &options)
        : clock(options.sharedClock ? *options.sharedClock : ownClock)
        , environment(options.environment)
    {
        keys.stored = QByteArray(VaultKey::size, '\x5a');
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("settings.json")));
        if (!options.language.isEmpty())
            defaults->setValue(QStringLiteral("app.language"), options.language);
        ck::ContainerConfig config;
        config.deviceID = deviceID;
        config.environment = environment;
        // No remote notifications: a pass runs when a test asks for it.
        config.pollInterval = std::chrono::hours(1);
        container = std::make_unique<ck::Container>(std::make_shared<ck::FaultyBackend>(sim.connect(), std::move(faults)), config);
        account = std::make_unique<CloudAccount>(
            *container, keys, [](QString) -> QCoro::Task<bool> { co_return true; }, options.login);
        store = std::make_unique<VaultStore>(dataFolder(), keys, *defaults, clock);
        makeSync();
    }
    ~SyncComputer()
    {
        sync.reset();
        store.reset();
        account.reset();
        container.reset();
    }

    QString dataFolder() const { return dir.filePath(QStringLiteral("data")); }
    QString file(const QString &name) const { return dataFolder() + QLatin1Char('/') + name; }

    // A new service on the same folders: the next run of the application.
    void makeSync()
    {
        sync.reset();
        timers.clear();
        QDir().mkpath(dataFolder());
        CloudSync::Collaborators collaborators{
            *container, *account, *store, *defaults, clock,
            [this] { return locked; },
            [this]() -> std::unique_ptr<OneShotTimer> {
                auto timer = std::make_unique<FakeOneShotTimer>();
                timers.append(timer.get());
                return timer;
            },
            dataFolder(), arguments,
            [this](const QString &text, const QString &icon) { toasts.append(text + QLatin1Char('|') + icon); },
            [this](const QString &team, const QString &key, const QString &body) {
                notices.append(team + QLatin1Char('|') + key + QLatin1Char('|') + body);
            },
        };
        sync = std::make_unique<CloudSync>(std::move(collaborators));
        sync->setTeamService(&teams);
    }

    // Made with the service, in this order; then one by each bring-up that got its engines (the
    // fallback pass's).
    FakeOneShotTimer &sendTimer() { return *timers.at(0); }
    FakeOneShotTimer &reconnectTimer() { return *timers.at(1); }
    qsizetype bringUps() const { return timers.size() - 2; }

    bool loadStore() { return ck::testing::wait(store->load()); }
    Secret add(const Secret &secret) { return store->add(secret).value(); }

    // Starts and waits until the bring-up and its pass are over.
    void startAndSettle()
    {
        const qsizetype before = bringUps();
        sync->start();
        QTRY_VERIFY_WITH_TIMEOUT(sync->status().kind == CloudSyncStatus::Kind::NoAccount
                    || (bringUps() > before && sync->status().kind != CloudSyncStatus::Kind::Syncing), kSyncWait);
    }
    // The application's start: the vault read, then sync.
    void loadAndSettle()
    {
        QVERIFY(loadStore());
        startAndSettle();
    }
    void sendNow() { ck::testing::wait(sync->sendPending()); }
    void syncNow() { ck::testing::wait(sync->syncNow()); }
    QString userName() { return ck::testing::wait(container->userRecordID()).recordName; }

    // Changes the stored key's value, one second later than anything before on the clock.
    void edit(const QUuid &id, const QString &value)
    {
        clock.advanceSeconds(1);
        Secret secret = *store->queries().secretWithID(id);
        secret.value = value;
        QVERIFY(store->update(secret));
    }
    QString valueOf(const QUuid &id) const
    {
        const std::optional<Secret> secret = store->queries().secretWithID(id);
        return secret ? secret->value : QString();
    }
    QList<ck::PendingRecordZoneChange> pending(bool shared = false) const
    {
        ck::SyncEngine *engine = shared ? sync->sharedEngine() : sync->engine();
        return engine ? engine->state().pendingRecordZoneChanges() : QList<ck::PendingRecordZoneChange>{};
    }
    QByteArray cloudKey() const { return account->cloudKey().value(); }
};
