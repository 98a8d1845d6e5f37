#pragma once

#include "Cloud/CloudTypes.h"
#include "Cloud/SyncEngine.h"
#include "Sync/CloudHeldChanges.h"
#include "Sync/CloudSyncCache.h"
#include "Sync/CloudSyncProblems.h"
#include "Sync/CloudSyncStatus.h"
#include "Vault/VaultStore.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class Clock;
class CloudAccount;
class OneShotTimer;
class TeamUpkeep;
class UserDefaults;
class VaultKey;
class VaultStore;
struct Secret;
struct Team;

namespace ck {
class Container;
}

class CloudSync;

// The delegate of one sync engine. It holds its service weakly: an engine that outlives the
// service gets no batch and its events change nothing.
class SyncDelegate final : public ck::SyncEngineDelegate {
public:
    SyncDelegate(CloudSync *owner, bool shared) : m_owner(owner), m_shared(shared) {}

    bool isShared() const { return m_shared; }

    QCoro::Task<> handleEvent(const ck::SyncEngineEvent::Event &event, ck::SyncEngine &engine) override;
    QCoro::Task<std::optional<ck::RecordZoneChangeBatch>> nextRecordZoneChangeBatch(const ck::SendChangesContext &context,
                                                                                   ck::SyncEngine &engine) override;
    // The record to send for a pending save; none while it cannot be built.
    ck::RecordPtr provideRecord(const ck::RecordID &id) const;

private:
    QPointer<CloudSync> m_owner;
    bool m_shared;
};

// Keeps the vault in step with the account's cloud databases through two sync engines: the
// private one (the personal zone "Vault" and the zones of teams the user owns) and the shared
// one (the zones of teams the user joined). Nothing syncs on its own: passes run at start, on
// requests (a remote change, the window becoming active, the 120 s timer) and as a debounced
// send after local changes.
//
// Personal secrets travel sealed with the account's cloud key, bound to their record name;
// team secrets travel as plain JSON in the zone's encrypted field. Sync never opens the vault
// behind the application lock: while it is locked no pass runs, and a start waits for the
// unlock to bring the engines up.
//
// Main thread only.
class CloudSync final : public QObject {
    Q_OBJECT
    Q_PROPERTY(CloudSyncStatus status READ status NOTIFY statusChanged)
    // Invalid before the first completed pass.
    Q_PROPERTY(QDateTime lastSync READ lastSyncOrInvalid NOTIFY lastSyncChanged)
    // What this device cannot sync, a line per key naming it (the settings' sync problems).
    Q_PROPERTY(QStringList problems READ problems NOTIFY problemsChanged)
public:
    using Status = CloudSyncStatus;

    // The personal zone: "Vault" of the current user, in the private database.
    static ck::ZoneID vaultZoneID();
    static constexpr std::chrono::milliseconds fallbackInterval{120'000};
    static constexpr std::chrono::milliseconds sendDelay{1'000};
    static constexpr std::chrono::milliseconds retryDelay{30'000};
    // Passes that remote notifications start begin at least this far apart.
    static constexpr std::chrono::milliseconds notificationSpacing{5'000};
    // After a pass that could not reach the store: the next one after this, twice as long after
    // each further failure, up to the limit.
    static constexpr std::chrono::milliseconds reconnectDelay{2'000};
    static constexpr std::chrono::milliseconds reconnectDelayLimit{60'000};

    struct Collaborators {
        ck::Container &container;
        CloudAccount &account;
        VaultStore &store;
        UserDefaults &defaults;
        const Clock &clock;
        // Whether the application lock is closed: nothing reads the vault then.
        std::function<bool()> isLocked;
        // A new timer for the fallback pass and for the delayed send.
        std::function<std::unique_ptr<OneShotTimer>()> makeTimer;
        // Where the state, cache and held-record files live (the vault's folder).
        QString dataFolder;
        // The process's launch arguments ("-noSync" keeps sync off).
        QStringList arguments;
        // Shows a toast (text, icon); none: the message is only logged.
        std::function<void(const QString &text, const QString &icon)> toast = {};
        // Posts a team notice (team name, team key, body); none: it is only logged.
        std::function<void(const QString &teamName, const QString &teamKey, const QString &body)> notify = {};
    };

    // One change another member made to a team's keys, collected per team during one fetched
    // page.
    struct TeamChange {
        // The key's environment name, or its name when it has none.
        QString name;
        // Who made it, as the user is shown.
        QString by;
        // The key was new on this device.
        bool added = false;
        friend bool operator==(const TeamChange &, const TeamChange &) = default;
    };

    // The collaborators must outlive the service.
    explicit CloudSync(Collaborators collaborators, QObject *parent = nullptr);
    ~CloudSync() override;

    Status status() const { return m_status; }
    QStringList problems() const;
    std::optional<QDateTime> lastSync() const { return m_lastSync; }
    std::optional<QString> myUserName() const { return m_myUserName; }
    // "dev" or "prod", from the container's configuration.
    QString environment() const;
    // The files of this environment: "-prod" stands before the extension in production.
    QString stateFilePath() const;
    QString sharedStateFilePath() const;
    QString systemFieldsFilePath() const;
    QString pendingFilePath() const;
    QString problemsFilePath() const;
    // Local changes made while no engine was there to take them ("ck-unsent.json").
    QString heldChangesFilePath() const;

    ck::SyncEngine *engine() const { return m_engine.get(); }
    ck::SyncEngine *sharedEngine() const { return m_sharedEngine.get(); }
    const QHash<QString, QByteArray> &systemFields() const { return m_systemFields.map(); }
    const QHash<QString, QByteArray> &pending() const { return m_pending; }

    // Where toasts go (the application's toaster); until set they are only logged.
    void setToast(std::function<void(const QString &text, const QString &icon)> toast) { m_c.toast = std::move(toast); }
    // Where team notices go (the application's notifications).
    void setNotify(std::function<void(const QString &teamName, const QString &teamKey, const QString &body)> notify)
    {
        m_c.notify = std::move(notify);
    }
    // The team service that refreshes teams and sweeps their invitations; none: nothing is
    // refreshed. It must outlive the service or be unset first.
    void setTeamService(TeamUpkeep *teams) { m_teams = teams; }
    // User record name → the name shown for that person, learned from the shares fetched; it
    // only grows.
    const QHash<QString, QString> &participantNames() const { return m_participantNames; }

    // Lifecycle.
    void start();
    void stop();
    QCoro::Task<> syncNow();
    // Fetches the shared database only; no status change.
    QCoro::Task<> fetchNow();
    // The fetch after joining the team `teamKey`: as fetchNow, and the team's keys it brings
    // are no news (the team is stored before its keys arrive, so it would count as known).
    QCoro::Task<> fetchJoined(QString teamKey);
    // Starts a pass without waiting for it.
    void requestSyncNow();
    // A remote notification: a pass now, or, within `notificationSpacing` of the last pass's
    // start, one pass when that has gone by, however many notifications come meanwhile.
    void remoteChangeNoticed();
    // Queues everything the user owns again and syncs; answers how many records it queued.
    QCoro::Task<int> pushAll();
    // After unlocking (and whenever the window becomes active or the cloud key arrives): the
    // bring-up a locked start left waiting, or a pass; held records that now open are applied.
    void resumeIfUnlocked();

    // Records and payloads.
    ck::RecordPtr makeRecord(const ck::RecordID &id);
    // Merges a fetched record in the store's order: `changedHere` when this device has a change
    // of it that was not sent yet (or the store just refused it). True when the result must go
    // out: the local change stands, or a local value was set aside.
    bool applyFetchedRecord(const ck::RecordPtr &record, bool changedHere = false);
    void storeSystemFields(const ck::Record &record);
    void saveSystemFields();

    // Outgoing changes.
    void handleLocalChange(const QUuid &id, bool deleted, const std::optional<QString> &team);
    std::optional<ck::RecordID> recordID(const QUuid &id, const std::optional<QString> &team) const;
    void enqueue(const QList<ck::PendingRecordZoneChange> &changes);
    void scheduleSend(std::chrono::milliseconds delay);
    QCoro::Task<> sendPending();
    QList<ck::PendingRecordZoneChange> changeBatch(const ck::SendChangesContext &context, ck::SyncEngine &engine);

    // Engine events: state, account changes, fetched zones and records, sent records.
    void handleEngineEvent(const ck::SyncEngineEvent::Event &event, bool shared);
    // A team's zone is gone: the team and its keys leave the vault.
    void teamZoneDeleted(const ck::ZoneID &zone);
    // A fetched zone-wide share of a team's zone: the team as the share tells it, and the
    // names of its people.
    void applyShare(const ck::SharePtr &share);
    // A change of a team key that another member made, worth telling the user of; none for
    // one's own, for a team not in `knownTeams` (first seen in this page), or for a key that
    // is not in the vault.
    std::optional<TeamChange> makeTeamChange(const ck::Record &record, bool added, const QSet<QString> &knownTeams) const;
    // One notice per team with changes (team key → its changes in order).
    void notifyTeamChanges(const QHash<QString, QList<TeamChange>> &changes);
    // After a save refused for lack of permission: the team's rights read again, then the
    // shared database fetched. `refused` are the records it refused: once the team turns out
    // read-only, the server's copy of each replaces the local one.
    QCoro::Task<> refreshTeamAndFetch(Team team, QList<ck::RecordID> refused = {});

Q_SIGNALS:
    void statusChanged();
    void lastSyncChanged();
    void problemsChanged();

private:
    friend class SyncDelegate;

    QDateTime lastSyncOrInvalid() const { return m_lastSync.value_or(QDateTime()); }
    void setStatus(const Status &status);
    void setLastSync(const QDateTime &when);
    QString fileName(const QString &base, const QString &extension) const;

    QCoro::Task<> bringUp(quint64 generation);
    bool isCurrent(quint64 generation) const { return generation == m_generation; }
    std::unique_ptr<ck::SyncEngine> makeEngine(bool shared, SyncDelegate &delegate,
                                               std::optional<ck::SyncEngineState::Serialization> state);
    // The vault's secrets a first run or a push uploads: personal ones and those of owned teams.
    QList<ck::PendingRecordZoneChange> ownedSaves() const;
    void enqueueHeldChanges();
    // The waiting state while held records or a missing cloud key keep records away.
    Status settledStatus() const;

    // The cloud key as a sealing key, while the lock is open and the account holds one.
    std::optional<VaultKey> currentKey() const;
    bool loadStoreNow();
    std::optional<Secret> openPersonal(const QString &recordName, const QByteArray &payload) const;
    // The local item with that identity may take a copy fetched for `team`'s zone.
    bool fitsLocal(const QUuid &id, const std::optional<QString> &team) const;
    void ensureTeam(const ck::ZoneID &zone);
    QCoro::Task<> refreshTeam(ck::ZoneID zone);
    QCoro::Task<> sweepTeamInvites(Team team, ck::SharePtr share);
    // "vi" or "en": the order of people's names.
    QString languageCode() const;
    void hold(const QString &recordName, const QByteArray &payload);
    void release(const QString &recordName);
    void applyHeld();
    void loadCacheFiles();
    void savePending();
    CloudSyncCache::JournaledState &stateFile(bool shared) { return shared ? m_sharedStateFile : m_stateFile; }
    // The journals of the state and field files folded into their files: after a send, at a stop.
    void foldJournals();
    void handleAccountChange(ck::SyncEngineEvent::AccountChange::Type type);
    void handleFetchedZones(const ck::SyncEngineEvent::FetchedDatabaseChanges &changes, bool shared);
    void handleFetchedRecords(const ck::SyncEngineEvent::FetchedRecordZoneChanges &changes, bool shared);
    void handleSentRecords(const ck::SyncEngineEvent::SentRecordZoneChanges &sent, bool shared);
    // A pass or send that could not reach the store: "reconnecting", and a pass later.
    void reconnectLater();
    // How a fetched record stands to the local copy in the store's order: its tag against the
    // one this device last had, when it has an unsent change.
    VaultStore::RemoteOrder orderOf(const ck::Record &record, bool changedHere) const;
    // Merges a fetched secret; `resend` tells whether the result must go out.
    VaultStore::MergeResult merge(const ck::RecordID &id, const Secret &incoming, VaultStore::RemoteOrder order,
                                  bool &resend);
    // Records with a change this device has not sent yet.
    QSet<ck::RecordID> unsentChanges() const;
    // One toast for the edits of a page that were set aside as previous values.
    void tellKeptAside();

    // Fetches again the records that did not open.
    QCoro::Task<> retryUnreadable();
    // How the user knows a key: its environment name or name, else the start of its record name.
    QString keyLabel(const QString &recordName) const;
    // Every personal secret as a save in the personal zone.
    QList<ck::PendingRecordZoneChange> personalSaves() const;

    Collaborators m_c;

    Status m_status;
    std::optional<QDateTime> m_lastSync;
    std::optional<QString> m_myUserName;
    QHash<QString, QString> m_participantNames;
    // Teams whose fetch after joining runs (once per fetchJoined under way).
    QStringList m_joining;
    TeamUpkeep *m_teams = nullptr;
    // Set when a fetched change could not be stored (the vault could not be loaded): the
    // page's handler then fails, so the engine delivers it again.
    bool m_notApplied = false;
    std::unique_ptr<OneShotTimer> m_fallbackTimer;
    // When the last pass began, and whether the fallback timer is armed early for a held
    // notification.
    std::optional<QDateTime> m_lastPassStart;
    bool m_noticeHeld = false;
    std::unique_ptr<OneShotTimer> m_sendTimer;
    std::unique_ptr<OneShotTimer> m_reconnectTimer;
    std::chrono::milliseconds m_reconnectDelay = reconnectDelay;
    // Records that cannot sync, and its file.
    CloudSyncProblems m_problems;
    // Keys whose local value was set aside in the page being applied.
    QStringList m_keptAside;
    std::unique_ptr<SyncDelegate> m_delegateBox;
    std::unique_ptr<SyncDelegate> m_sharedBox;
    std::unique_ptr<ck::SyncEngine> m_engine;
    std::unique_ptr<ck::SyncEngine> m_sharedEngine;
    // The records' system fields as last known, journaled between whole writes.
    CloudSyncCache::JournaledByteMap m_systemFields;
    // Each engine's state: steps appended after each batch, whole at the end of a send.
    CloudSyncCache::JournaledState m_stateFile;
    CloudSyncCache::JournaledState m_sharedStateFile;
    // The base of each key as its record was made for a save under way (keyed hashes, never a
    // value), by record name: once the save is in, that is what the store holds, the base of a
    // change made here meanwhile.
    QHash<QString, SyncBase> m_sending;
    QHash<QString, QByteArray> m_pending;

    // Each start and stop begins a new generation; a bring-up or pass of an older one leaves
    // the service alone when it resumes.
    quint64 m_generation = 0;
    // A start was accepted and its engines are not made yet (waiting for the lock, or under way).
    bool m_starting = false;
    bool m_bringUpRunning = false;
    // Local changes reported while the engine for them did not exist, in order; kept on disk.
    CloudHeldChanges m_heldChanges;
};
