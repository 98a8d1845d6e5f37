// Cloud sync's orchestration: the engines' bring-up, the passes and sends, and what their
// events do to the vault. Longer than a file here usually is: the passes, the merge of fetched
// records and the handling of sent ones share the engines, the generation and the system
// fields, and read as one sequence. The record codec, the cache files, the changes held for a
// missing engine and the records that cannot sync are classes of their own.

#include "Sync/CloudSync.h"

#include "Cloud/Container.h"
#include "Core/AppLanguage.h"
#include "Model/Secret.h"
#include "Model/Team.h"
#include "Model/VaultJson.h"
#include "Model/VaultKey.h"
#include "Platform/Timer/OneShotTimer.h"
#include "Support/Async.h"
#include "Support/AtomicFile.h"
#include "Support/Clock.h"
#include "Support/Localization.h"
#include "Support/Logging.h"
#include "Support/UserDefaults.h"
#include "Sync/CloudAccount.h"
#include "Sync/CloudRecordCodec.h"
#include "Sync/CloudSyncCache.h"
#include "Sync/ParticipantText.h"
#include "Sync/TeamUpkeep.h"
#include "Vault/VaultStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <algorithm>
#include <stdexcept>
#include <utility>

using ck::PendingRecordZoneChange;
using CloudRecordCodec::recordNameOf;
using CloudRecordCodec::teamKey;
using CloudSyncCache::readByteMap;
using CloudSyncCache::writeByteMap;

namespace {

// The store cannot be reached or is not serving (a dropped connection, a server restarting):
// passes try again with back-off, saying "reconnecting".
bool outOfReach(ck::ErrorCode code)
{
    return code == ck::ErrorCode::NetworkFailure || code == ck::ErrorCode::NetworkUnavailable
        || code == ck::ErrorCode::ServiceUnavailable;
}

const QString kSyncSetting = QStringLiteral("iCloudSync");
const QString kNoSyncArgument = QStringLiteral("-noSync");

bool isCurrentUser(const QString &ownerName)
{
    return ownerName == QLatin1String(ck::kCurrentUserDefaultName);
}

} // namespace

// --- SyncDelegate ------------------------------------------------------------------------------

QCoro::Task<> SyncDelegate::handleEvent(const ck::SyncEngineEvent::Event &event, ck::SyncEngine &)
{
    if (m_owner)
        m_owner->handleEngineEvent(event, m_shared);
    co_return;
}

QCoro::Task<std::optional<ck::RecordZoneChangeBatch>>
SyncDelegate::nextRecordZoneChangeBatch(const ck::SendChangesContext &context, ck::SyncEngine &engine)
{
    if (!m_owner)
        co_return std::nullopt;
    const QList<PendingRecordZoneChange> changes = m_owner->changeBatch(context, engine);
    if (changes.isEmpty())
        co_return std::nullopt;
    co_return ck::RecordZoneChangeBatch::make(context, changes, [this](const ck::RecordID &id) { return provideRecord(id); });
}

ck::RecordPtr SyncDelegate::provideRecord(const ck::RecordID &id) const
{
    if (!m_owner)
        return nullptr;
    return m_owner->makeRecord(id);
}

// --- Service -----------------------------------------------------------------------------------

ck::ZoneID CloudSync::vaultZoneID()
{
    return ck::ZoneID{QStringLiteral("Vault"), QString::fromLatin1(ck::kCurrentUserDefaultName)};
}

CloudSync::CloudSync(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_c(std::move(collaborators))
    , m_problems(problemsFilePath(), [this](const QString &recordName) { return keyLabel(recordName); })
    , m_systemFields(systemFieldsFilePath())
    , m_stateFile(stateFilePath())
    , m_sharedStateFile(sharedStateFilePath())
    , m_heldChanges(heldChangesFilePath())
{
    connect(&m_problems, &CloudSyncProblems::changed, this, &CloudSync::problemsChanged);
    m_sendTimer = m_c.makeTimer();
    connect(m_sendTimer.get(), &OneShotTimer::timeout, this, [this] { Async::start(sendPending()); });
    m_reconnectTimer = m_c.makeTimer();
    connect(m_reconnectTimer.get(), &OneShotTimer::timeout, this, &CloudSync::requestSyncNow);
    connect(&m_c.container, &ck::Container::remoteNotification, this, &CloudSync::remoteChangeNoticed);
    connect(&m_c.account, &CloudAccount::keyReady, this, &CloudSync::resumeIfUnlocked);
    // Changes made while sync is off are kept too (see handleLocalChange): the store's order,
    // not a clock, decides at the next start, so a change nobody noted would be lost.
    m_c.store.setOnLocalChange([self = QPointer<CloudSync>(this)](const QUuid &id, bool deleted,
                                                                  const std::optional<QString> &team) {
        if (self)
            self->handleLocalChange(id, deleted, team);
    });
}

CloudSync::~CloudSync()
{
    stop();
}

QString CloudSync::environment() const
{
    return m_c.container.config().environment == QLatin1String("prod") ? QStringLiteral("prod") : QStringLiteral("dev");
}

QString CloudSync::fileName(const QString &base, const QString &extension) const
{
    const QString suffix = environment() == QLatin1String("prod") ? QStringLiteral("-prod") : QString();
    return m_c.dataFolder + QLatin1Char('/') + base + suffix + extension;
}

QString CloudSync::stateFilePath() const
{
    return fileName(QStringLiteral("ck-state"), QStringLiteral(".bin"));
}

QString CloudSync::sharedStateFilePath() const
{
    return fileName(QStringLiteral("ck-shared-state"), QStringLiteral(".bin"));
}

QString CloudSync::systemFieldsFilePath() const
{
    // Named as on the other platform, though it holds JSON: only this program reads it.
    return fileName(QStringLiteral("ck-fields"), QStringLiteral(".plist"));
}

QString CloudSync::pendingFilePath() const
{
    return fileName(QStringLiteral("ck-pending"), QStringLiteral(".json"));
}

QString CloudSync::problemsFilePath() const
{
    return fileName(QStringLiteral("ck-problems"), QStringLiteral(".json"));
}

void CloudSync::setStatus(const Status &status)
{
    if (status == m_status)
        return;
    m_status = status;
    qCInfo(lcSync).noquote() << "status →" << status.description();
    Q_EMIT statusChanged();
}

void CloudSync::setLastSync(const QDateTime &when)
{
    if (m_lastSync && *m_lastSync == when)
        return;
    m_lastSync = when;
    Q_EMIT lastSyncChanged();
}

CloudSync::Status CloudSync::settledStatus() const
{
    if (!m_pending.isEmpty())
        return Status::waitingForKey(int(m_pending.size()));
    // Nothing opens or goes out until a recovery code brings the account's key here.
    if (m_c.account.signedIn() && m_c.account.keyState() == CloudAccount::KeyState::waitingForCode)
        return Status::waitingForKey(0);
    return Status{Status::Kind::Idle, 0, {}};
}

// --- Lifecycle ---------------------------------------------------------------------------------

void CloudSync::start()
{
    if (!m_c.defaults.boolOrDefault(kSyncSetting, true))
        return;
    if (m_c.arguments.contains(kNoSyncArgument))
        return;
    if (m_engine || m_starting)
        return;
    ++m_generation;
    m_starting = true;
    setStatus(Status{Status::Kind::Starting, 0, {}});
    loadCacheFiles();
    if (m_c.isLocked()) {
        qCInfo(lcSync) << "start waits for the lock to open";
        return;
    }
    Async::start(bringUp(m_generation));
}

void CloudSync::loadCacheFiles()
{
    m_systemFields.load();
    m_problems.load();
    m_heldChanges.load();
    // Held payloads the file knows of join those still in memory from before a stop.
    const QHash<QString, QByteArray> held = readByteMap(pendingFilePath());
    for (auto it = held.cbegin(); it != held.cend(); ++it)
        if (!m_pending.contains(it.key()))
            m_pending.insert(it.key(), it.value());
}

QCoro::Task<> CloudSync::bringUp(quint64 generation)
{
    // The service may be gone when a call resumes: every check looks at this first.
    const QPointer<CloudSync> self(this);
    const auto current = [&self, generation] { return self && self->isCurrent(generation); };
    m_bringUpRunning = true;
    // The bring-up's end, wherever it ends: a later resume may try again while still starting.
    const auto finish = [this, &current] {
        if (current())
            m_bringUpRunning = false;
    };

    try {
        co_await m_c.account.ensureAccount();
    } catch (const ck::CloudError &error) {
        qCWarning(lcSync) << "account bring-up failed:" << error.what();
    }
    if (!current())
        co_return;

    std::optional<ck::AccountStatus> account;
    try {
        account = co_await m_c.container.accountStatus();
    } catch (const ck::CloudError &) {
    }
    if (!current())
        co_return;
    qCInfo(lcSync).noquote() << QStringLiteral("account status %1 (1=available)").arg(account ? int(*account) : 0);
    if (account != ck::AccountStatus::Available) {
        m_starting = false;
        m_heldChanges.clear();
        finish();
        setStatus(Status{Status::Kind::NoAccount, 0, {}});
        co_return;
    }
    if (m_c.isLocked()) {
        // Locked while the account was looked at: the unlock brings the engines up.
        finish();
        co_return;
    }

    std::optional<ck::SyncEngineState::Serialization> saved = m_stateFile.load();
    const bool firstRun = !saved.has_value();
    m_delegateBox = std::make_unique<SyncDelegate>(this, false);
    m_engine = makeEngine(false, *m_delegateBox, std::move(saved));

    if (!m_c.isLocked())
        co_await m_c.store.load();
    if (!current())
        co_return;
    if (firstRun && !m_c.store.isLoaded()) {
        // A first run must see the vault to queue it; it runs again at the unlock.
        m_engine.reset();
        m_delegateBox.reset();
        finish();
        co_return;
    }
    if (firstRun) {
        m_engine->state().add(QList<ck::PendingDatabaseChange>{
            ck::PendingDatabaseChange{ck::PendingDatabaseChange::SaveZone, ck::RecordZone{vaultZoneID()}}});
        enqueue(ownedSaves());
    }

    m_sharedBox = std::make_unique<SyncDelegate>(this, true);
    m_sharedEngine = makeEngine(true, *m_sharedBox, m_sharedStateFile.load());
    m_starting = false;
    finish();
    enqueueHeldChanges();

    setStatus(Status{Status::Kind::Idle, 0, {}});
    qCInfo(lcSync).noquote() << QStringLiteral("environment=%1 firstRun=%2").arg(environment(), firstRun ? QStringLiteral("true") : QStringLiteral("false"));

    try {
        const ck::RecordID me = co_await m_c.container.userRecordID();
        if (current())
            m_myUserName = me.recordName;
    } catch (const ck::CloudError &) {
        if (current())
            m_myUserName.reset();
    }
    if (!current())
        co_return;

    m_fallbackTimer = m_c.makeTimer();
    connect(m_fallbackTimer.get(), &OneShotTimer::timeout, this, [this] {
        m_noticeHeld = false;
        m_fallbackTimer->start(fallbackInterval);
        requestSyncNow();
    });
    m_fallbackTimer->start(fallbackInterval);

    co_await syncNow();
}

std::unique_ptr<ck::SyncEngine> CloudSync::makeEngine(bool shared, SyncDelegate &delegate,
                                                      std::optional<ck::SyncEngineState::Serialization> state)
{
    ck::SyncEngine::Configuration configuration;
    configuration.database = shared ? &m_c.container.sharedCloudDatabase() : &m_c.container.privateCloudDatabase();
    // The engine's steps follow this state: the file's updates append to its journal.
    configuration.stateSerialization = std::move(state);
    configuration.delegate = &delegate;
    configuration.automaticallySync = false;
    return std::make_unique<ck::SyncEngine>(std::move(configuration));
}

void CloudSync::stop()
{
    ++m_generation;
    m_starting = false;
    m_bringUpRunning = false;
    m_fallbackTimer.reset();
    m_noticeHeld = false;
    m_sendTimer->stop();
    m_reconnectTimer->stop();
    m_reconnectDelay = reconnectDelay;
    // An add's state update runs a turn later and dies with its engine: what is still pending
    // is written now, so it goes out after the next start.
    if (m_engine && !m_engine->state().pendingRecordZoneChanges().isEmpty())
        m_stateFile.write(m_engine->state().serialization());
    if (m_sharedEngine && !m_sharedEngine->state().pendingRecordZoneChanges().isEmpty())
        m_sharedStateFile.write(m_sharedEngine->state().serialization());
    foldJournals();
    // The engines first: they do not own their delegates.
    m_engine.reset();
    m_sharedEngine.reset();
    m_delegateBox.reset();
    m_sharedBox.reset();
    setStatus(Status::off());
}

QCoro::Task<> CloudSync::syncNow()
{
    // While locked nothing reads the vault: the unlock runs the pass.
    if (!m_engine || m_c.isLocked())
        co_return;
    const QPointer<CloudSync> self(this);
    const quint64 generation = m_generation;
    const auto current = [&self, generation] { return self && self->isCurrent(generation); };
    m_lastPassStart = m_c.clock.now();
    setStatus(Status{Status::Kind::Syncing, 0, {}});
    try {
        const ck::FetchChangesOptions fetchOptions;
        const ck::SendChangesOptions sendOptions;
        // Records a fetch could not open are fetched once more, before this pass's changes.
        co_await retryUnreadable();
        if (!current())
            co_return;
        co_await m_engine->fetchChanges(fetchOptions);
        if (!current())
            co_return;
        co_await m_engine->sendChanges(sendOptions);
        if (!current())
            co_return;
        if (m_sharedEngine) {
            co_await m_sharedEngine->fetchChanges(fetchOptions);
            if (!current() || !m_sharedEngine)
                co_return;
            co_await m_sharedEngine->sendChanges(sendOptions);
            if (!current())
                co_return;
        }
        m_reconnectDelay = reconnectDelay;
        m_reconnectTimer->stop();
        setLastSync(m_c.clock.now());
        setStatus(settledStatus());
    } catch (const ck::CloudError &error) {
        if (!current())
            co_return;
        const QString description = error.localizedDescription();
        qCCritical(lcSync).noquote() << QStringLiteral("syncNow failed: %1").arg(description);
        // Signed out: the engine says 9 for every call, the one that told of the sign-out too.
        if (error.code() == ck::ErrorCode::NotAuthenticated)
            setStatus(Status{Status::Kind::NoAccount, 0, {}});
        else if (outOfReach(error.code()))
            reconnectLater();
        else
            setStatus(Status::error(error.code()));
    }
    // What each batch appended is written whole once the pass is over.
    if (current())
        foldJournals();
}

void CloudSync::reconnectLater()
{
    // Nothing is lost meanwhile: every change stays pending in its engine until a pass sends it.
    setStatus(Status{Status::Kind::Reconnecting, 0, {}});
    if (!m_reconnectTimer->isActive()) {
        m_reconnectTimer->start(m_reconnectDelay);
        m_reconnectDelay = std::min(m_reconnectDelay * 2, reconnectDelayLimit);
    }
}

QCoro::Task<> CloudSync::fetchNow()
{
    if (!m_sharedEngine || m_c.isLocked())
        co_return;
    try {
        const ck::FetchChangesOptions options;
        co_await m_sharedEngine->fetchChanges(options);
    } catch (const ck::CloudError &error) {
        qCInfo(lcSync) << "fetchNow failed:" << error.what();
    }
}

QCoro::Task<> CloudSync::fetchJoined(QString teamKey)
{
    m_joining.append(teamKey);
    const QPointer<CloudSync> self(this);
    co_await fetchNow();
    if (self)
        m_joining.removeOne(teamKey);
}

void CloudSync::requestSyncNow()
{
    Async::start(syncNow());
}

void CloudSync::remoteChangeNoticed()
{
    // Every write of a team reaches each member's devices: a busy team, or one member saving
    // in a loop, would otherwise keep every other device in one pass after another. The pass
    // held back still runs, so a change that came in while the last one was under way is
    // fetched.
    if (m_noticeHeld)
        return;
    const qint64 since = m_lastPassStart ? m_lastPassStart->msecsTo(m_c.clock.now()) : notificationSpacing.count();
    // Before the bring-up there is no fallback timer, and a clock set back counts as time gone by.
    if (!m_fallbackTimer || since < 0 || since >= notificationSpacing.count()) {
        requestSyncNow();
        return;
    }
    m_noticeHeld = true;
    m_fallbackTimer->start(notificationSpacing - std::chrono::milliseconds(since));
}

QCoro::Task<int> CloudSync::pushAll()
{
    if (!m_engine || !currentKey())
        co_return 0;
    const QPointer<CloudSync> self(this);
    co_await m_c.store.load();
    if (!self || !m_engine || !m_c.store.isLoaded())
        co_return 0;
    const QList<PendingRecordZoneChange> saves = ownedSaves();
    qCInfo(lcSync).noquote() << QStringLiteral("pushAll: %1 records enqueued").arg(saves.size());
    m_engine->state().add(QList<ck::PendingDatabaseChange>{
        ck::PendingDatabaseChange{ck::PendingDatabaseChange::SaveZone, ck::RecordZone{vaultZoneID()}}});
    enqueue(saves);
    co_await syncNow();
    co_return int(saves.size());
}

void CloudSync::resumeIfUnlocked()
{
    if (m_c.isLocked())
        return;
    if (m_starting && !m_bringUpRunning) {
        Async::start(bringUp(m_generation));
    } else if (m_engine && currentKey()) {
        // After this returns, as a task of its own.
        QTimer::singleShot(0, this, [this] { Async::start(syncNow()); });
    }
    if (!m_pending.isEmpty() && currentKey())
        applyHeld();
    if (m_status.kind == Status::Kind::WaitingForKey)
        setStatus(settledStatus());
}

QList<PendingRecordZoneChange> CloudSync::ownedSaves() const
{
    QList<PendingRecordZoneChange> saves;
    for (const Secret &secret : m_c.store.queries().items()) {
        if (!secret.team) {
            saves.append({PendingRecordZoneChange::SaveRecord, ck::RecordID{recordNameOf(secret.id), vaultZoneID()}});
            continue;
        }
        const std::optional<Team> team = m_c.store.queries().teamForKey(*secret.team);
        if (team && team->isOwner)
            saves.append({PendingRecordZoneChange::SaveRecord,
                          ck::RecordID{recordNameOf(secret.id), ck::ZoneID{team->zoneName, team->ownerName}}});
    }
    return saves;
}

// --- Records -----------------------------------------------------------------------------------

std::optional<VaultKey> CloudSync::currentKey() const
{
    if (m_c.isLocked())
        return std::nullopt;
    const std::optional<QByteArray> key = m_c.account.cloudKey();
    if (!key)
        return std::nullopt;
    return VaultKey::fromBytes(*key);
}

bool CloudSync::loadStoreNow()
{
    if (m_c.isLocked())
        return false;
    if (!m_c.store.isLoaded())
        // With its key cached the store loads at once; otherwise the change waits for the next send.
        Async::start(m_c.store.load());
    return m_c.store.isLoaded();
}

ck::RecordPtr CloudSync::makeRecord(const ck::RecordID &id)
{
    const std::optional<QUuid> uuid = VaultJson::uuidFromText(id.recordName);
    if (!uuid || !loadStoreNow())
        return nullptr;
    const std::optional<Secret> secret = m_c.store.queries().secretWithID(*uuid);
    if (!secret)
        return nullptr;
    const std::optional<VaultKey> key = currentKey();
    if (!key)
        return nullptr;

    QString type;
    if (id.zoneID == vaultZoneID()) {
        if (secret->team)
            return nullptr;
        type = CloudRecordCodec::secretType;
    } else {
        if (!secret->team || *secret->team != teamKey(id.zoneID))
            return nullptr;
        type = CloudRecordCodec::teamSecretType;
    }

    ck::RecordPtr record = CloudRecordCodec::encode(*secret, id, type, *key, m_systemFields.map());
    if (!record)
        return nullptr;
    if (std::optional<SyncBase> base = m_c.store.syncBaseOf(*secret))
        m_sending.insert(id.recordName, std::move(*base));
    else
        m_sending.remove(id.recordName);
    return record;
}

void CloudSync::storeSystemFields(const ck::Record &record)
{
    m_systemFields.insert(record.recordID().recordName, record.encodeSystemFields());
}

void CloudSync::saveSystemFields()
{
    m_systemFields.save();
}

void CloudSync::foldJournals()
{
    m_systemFields.fold();
    m_stateFile.fold();
    m_sharedStateFile.fold();
}

bool CloudSync::fitsLocal(const QUuid &id, const std::optional<QString> &team) const
{
    // A record may update only the item of its own zone: otherwise any member of a team could
    // overwrite, or pull into the team, a key of another vault whose identity it knows.
    const std::optional<Secret> local = m_c.store.queries().secretWithID(id);
    return !local || local->team == team;
}

std::optional<Secret> CloudSync::openPersonal(const QString &recordName, const QByteArray &payload) const
{
    const std::optional<VaultKey> key = currentKey();
    if (!key)
        return std::nullopt;
    return CloudRecordCodec::openPersonal(recordName, payload, *key);
}

void CloudSync::hold(const QString &recordName, const QByteArray &payload)
{
    m_pending.insert(recordName, payload);
    savePending();
}

void CloudSync::release(const QString &recordName)
{
    if (m_pending.remove(recordName))
        savePending();
}

void CloudSync::savePending()
{
    writeByteMap(pendingFilePath(), m_pending);
}

void CloudSync::ensureTeam(const ck::ZoneID &zone)
{
    if (m_c.store.queries().teamForKey(teamKey(zone)))
        return;
    const bool mine = isCurrentUser(zone.ownerName);
    Team placeholder;
    placeholder.zoneName = zone.zoneName;
    placeholder.ownerName = zone.ownerName;
    placeholder.name = Tr::tr("Nhóm chung");
    placeholder.isOwner = mine;
    placeholder.canEdit = mine;
    m_c.store.upsertTeam(placeholder);
    // The share tells the team's real name and the user's rights.
    QTimer::singleShot(0, this, [this, zone] { Async::start(refreshTeam(zone)); });
}

QCoro::Task<> CloudSync::refreshTeam(ck::ZoneID zone)
{
    if (!m_teams)
        co_return;
    try {
        co_await m_teams->refreshTeam(teamKey(zone));
    } catch (const std::exception &error) {
        // The next share fetched or the next pass does it again.
        qCInfo(lcSync) << "team refresh failed:" << error.what();
    }
}

QCoro::Task<> CloudSync::sweepTeamInvites(Team team, ck::SharePtr share)
{
    if (!m_teams)
        co_return;
    try {
        co_await m_teams->sweepExpiredInvites(std::move(team), std::move(share));
    } catch (const std::exception &error) {
        qCInfo(lcSync) << "invitation sweep failed:" << error.what();
    }
}

QString CloudSync::languageCode() const
{
    return AppLanguages::code(AppLanguages::current(m_c.defaults));
}

void CloudSync::applyShare(const ck::SharePtr &share)
{
    if (!share)
        return;
    const ck::ZoneID zone = share->recordID().zoneID;
    if (!zone.zoneName.startsWith(QLatin1String("team-")))
        return;
    const QString language = languageCode();
    for (const ck::ParticipantPtr &participant : share->participants()) {
        const ck::UserIdentity identity = participant->userIdentity();
        if (identity.userRecordID)
            m_participantNames.insert(identity.userRecordID->recordName, ParticipantText::displayName(identity, language));
    }
    const QString key = teamKey(zone);
    const std::optional<Team> local = m_c.store.queries().teamForKey(key);
    const bool isOwner = isCurrentUser(zone.ownerName);
    Team team;
    team.zoneName = zone.zoneName;
    team.ownerName = zone.ownerName;
    if (const std::optional<QString> title = share->title())
        team.name = *title;
    else
        team.name = local ? local->name : Tr::tr("Nhóm chung");
    team.isOwner = isOwner;
    const ck::ParticipantPtr me = share->currentUserParticipant();
    team.canEdit = isOwner || (me && me->permission() == ck::ParticipantPermission::ReadWrite);
    team.inviteDays = local ? local->inviteDays : std::nullopt;
    m_c.store.upsertTeam(team);
    if (isOwner)
        QTimer::singleShot(0, this, [this, team, share] { Async::start(sweepTeamInvites(team, share)); });
}

std::optional<CloudSync::TeamChange> CloudSync::makeTeamChange(const ck::Record &record, bool added,
                                                              const QSet<QString> &knownTeams) const
{
    const ck::ZoneID zone = record.recordID().zoneID;
    // A team first seen in this page: joining brings all its keys, none of them news.
    if (!knownTeams.contains(teamKey(zone)))
        return std::nullopt;
    const std::optional<ck::RecordID> modifier = record.lastModifiedUserRecordID();
    if (!modifier)
        return std::nullopt;
    const QString by = modifier->recordName;
    if ((m_myUserName && by == *m_myUserName) || isCurrentUser(by))
        return std::nullopt;
    const std::optional<QUuid> id = VaultJson::uuidFromText(record.recordID().recordName);
    if (!id)
        return std::nullopt;
    // A key of this team: a record of the zone that bears the identity of a key elsewhere
    // changed nothing here.
    const std::optional<Secret> secret = m_c.store.queries().secretWithID(*id);
    if (!secret || secret->team != teamKey(zone))
        return std::nullopt;
    TeamChange change;
    change.name = secret->envName.isEmpty() ? secret->name : secret->envName;
    if (const auto known = m_participantNames.constFind(by); known != m_participantNames.cend())
        change.by = *known;
    else if (zone.ownerName == by)
        change.by = Tr::tr("Chủ nhóm");
    else
        change.by = Tr::tr("Một thành viên");
    change.added = added;
    return change;
}

void CloudSync::notifyTeamChanges(const QHash<QString, QList<TeamChange>> &changes)
{
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        const QList<TeamChange> &list = it.value();
        if (list.isEmpty())
            continue;
        const std::optional<Team> team = m_c.store.queries().teamForKey(it.key());
        const QString teamName = team ? team->name : Tr::tr("Nhóm chung");
        QString body;
        if (list.size() == 1) {
            const TeamChange &only = list.constFirst();
            body = only.added ? Tr::text("%@ thêm key %@", only.by, only.name)
                              : Tr::text("%@ cập nhật key %@", only.by, only.name);
        } else {
            QStringList names;
            for (qsizetype i = 0; i < std::min<qsizetype>(3, list.size()); ++i)
                names.append(list.at(i).name);
            body = Tr::count("%n thay đổi: %@", nullptr, qlonglong(list.size()), names.join(QStringLiteral(", ")));
        }
        qCInfo(lcSync).noquote() << QStringLiteral("team change %1: %2").arg(teamName).arg(list.size());
        if (m_c.notify)
            m_c.notify(teamName, it.key(), body);
    }
}

QCoro::Task<> CloudSync::refreshTeamAndFetch(Team team, QList<ck::RecordID> refused)
{
    const QPointer<CloudSync> self(this);
    const QString key = team.id();
    if (m_teams) {
        try {
            co_await m_teams->refreshTeam(key);
        } catch (const std::exception &error) {
            qCInfo(lcSync) << "team refresh failed:" << error.what();
        }
        if (!self)
            co_return;
    }
    co_await fetchNow();
    if (!self || refused.isEmpty() || m_c.isLocked())
        co_return;
    // The fetch brings only what changed on the server since the last one: an edit it refused
    // would otherwise stay on this device alone, for good. A team still writable keeps it:
    // the next send tries again.
    const std::optional<Team> now = m_c.store.queries().teamForKey(key);
    if (!now || now->canEdit)
        co_return;
    ck::Database &database =
        isCurrentUser(team.ownerName) ? m_c.container.privateCloudDatabase() : m_c.container.sharedCloudDatabase();
    for (const ck::RecordID &id : refused) {
        ck::RecordPtr server;
        try {
            server = co_await database.record(id);
        } catch (const ck::CloudError &error) {
            qCInfo(lcSync) << "refused record not read back:" << error.what();
        }
        if (!self)
            co_return;
        if (server && server->recordType() == CloudRecordCodec::teamSecretType) {
            // Read-only now: the store's copy replaces the refused one, whatever the order.
            VaultStore::Batch batch(m_c.store);
            applyFetchedRecord(server);
            batch.end();
        }
    }
    saveSystemFields();
}

VaultStore::RemoteOrder CloudSync::orderOf(const ck::Record &record, bool changedHere) const
{
    if (!changedHere)
        return VaultStore::RemoteOrder::later;
    // The tag this device last had is the copy its unsent change was made on.
    std::optional<QString> base;
    const auto cached = m_systemFields.map().constFind(record.recordID().recordName);
    if (cached != m_systemFields.map().cend())
        if (const ck::RecordPtr known = ck::Record::fromSystemFields(*cached); known && known->recordID() == record.recordID())
            base = known->recordChangeTag();
    return base && base == record.recordChangeTag() ? VaultStore::RemoteOrder::base : VaultStore::RemoteOrder::concurrent;
}

VaultStore::MergeResult CloudSync::merge(const ck::RecordID &id, const Secret &incoming, VaultStore::RemoteOrder order,
                                         bool &resend)
{
    const bool wasHere = m_c.store.queries().secretWithID(incoming.id).has_value();
    const VaultStore::MergeResult result = m_c.store.mergeRemote(incoming, order);
    if (result == VaultStore::MergeResult::keptAside)
        m_keptAside.append(keyLabel(id.recordName));
    // A deletion made here while the key changed elsewhere: the key came back, and the deletion
    // waiting to go out must not take the later change away.
    const bool cameBack = result == VaultStore::MergeResult::applied && order == VaultStore::RemoteOrder::concurrent && !wasHere;
    resend = result == VaultStore::MergeResult::keptLocal || result == VaultStore::MergeResult::keptAside
        || result == VaultStore::MergeResult::merged || cameBack;
    return result;
}

bool CloudSync::applyFetchedRecord(const ck::RecordPtr &record, bool changedHere)
{
    if (!record)
        return false;
    // Decided before the record's tag becomes the one this device knows.
    const VaultStore::RemoteOrder order = orderOf(*record, changedHere);
    storeSystemFields(*record);
    if (record->recordType() == QLatin1String(ck::kShareRecordType)) {
        applyShare(std::dynamic_pointer_cast<ck::Share>(record));
        return false;
    }

    const ck::RecordID id = record->recordID();
    const std::optional<QUuid> name = VaultJson::uuidFromText(id.recordName);
    const std::optional<QByteArray> payload = CloudRecordCodec::payloadOf(*record);

    // A record whose values did not open (corrupted, or sealed under a key this device lacks) is
    // fetched again at the next pass, then shown, rather than dropped. A change made here goes
    // out on top of it.
    if (record->hasUnopenedValues() && (record->recordType() == CloudRecordCodec::teamSecretType || record->recordType() == CloudRecordCodec::secretType)) {
        m_problems.noteUnreadable(id);
        return changedHere;
    }
    if (record->recordType() == CloudRecordCodec::teamSecretType) {
        if (!payload || id.zoneID == vaultZoneID())
            return false;
        Result<Secret> decoded = CloudRecordCodec::decodeTeamPayload(*payload);
        if (!decoded) {
            m_problems.noteUnreadable(id);
            return changedHere;
        }
        Secret incoming = std::move(decoded).value();
        const QString team = teamKey(id.zoneID);
        if (!name || incoming.id != *name || !fitsLocal(incoming.id, team))
            return false;
        ensureTeam(id.zoneID);
        incoming.team = team;
        if (const std::optional<Secret> local = m_c.store.queries().secretWithID(incoming.id)) {
            incoming.isFavorite = local->isFavorite;
            incoming.lastCopiedAt = local->lastCopiedAt;
        }
        bool resend = false;
        if (merge(id, incoming, order, resend) == VaultStore::MergeResult::notApplied) {
            m_notApplied = true;
            return false;
        }
        m_problems.clear(id.recordName);
        return resend;
    }

    // A personal record: it belongs in the personal zone only.
    if (!payload || id.zoneID != vaultZoneID())
        return false;
    std::optional<Secret> opened = openPersonal(id.recordName, *payload);
    if (!opened) {
        hold(id.recordName, *payload);
        return false;
    }
    opened->team.reset();
    if (!name || opened->id != *name || !fitsLocal(opened->id, std::nullopt)) {
        release(id.recordName);
        return false;
    }
    bool resend = false;
    if (merge(id, *opened, order, resend) == VaultStore::MergeResult::notApplied) {
        // Opened but not stored: kept for the next unlock rather than lost.
        hold(id.recordName, *payload);
        m_notApplied = true;
        return false;
    }
    release(id.recordName);
    m_problems.clear(id.recordName);
    return resend;
}

void CloudSync::tellKeptAside()
{
    const QStringList names = std::exchange(m_keptAside, {});
    if (names.isEmpty())
        return;
    const QString text = names.size() == 1
        ? Tr::text("%@ vừa được đổi trên máy khác: bản sửa của bạn được giữ lại làm giá trị trước", names.constFirst())
        : Tr::count("%n key vừa được đổi trên máy khác: bản sửa của bạn được giữ lại làm giá trị trước", nullptr,
                   qlonglong(names.size()));
    qCInfo(lcSync).noquote() << QStringLiteral("edits kept aside: %1").arg(names.size());
    if (m_c.toast)
        m_c.toast(text, QStringLiteral("clock.arrow.circlepath"));
}

void CloudSync::applyHeld()
{
    const QHash<QString, QByteArray> snapshot = m_pending;
    // Their tags are gone with the pages that brought them: a key changed here meanwhile counts
    // as changed at once, so its value is set aside rather than lost.
    const QSet<ck::RecordID> unsent = unsentChanges();
    bool changed = false;
    for (auto it = snapshot.cbegin(); it != snapshot.cend(); ++it) {
        std::optional<Secret> opened = openPersonal(it.key(), it.value());
        if (!opened)
            continue;
        opened->team.reset();
        const std::optional<QUuid> name = VaultJson::uuidFromText(it.key());
        // One that opens yet names another key, or one of another vault, never will fit.
        const ck::RecordID id{it.key(), vaultZoneID()};
        if (name && opened->id == *name && fitsLocal(opened->id, std::nullopt)
            && m_c.store.mergeRemote(*opened, unsent.contains(id) ? VaultStore::RemoteOrder::concurrent
                                                                  : VaultStore::RemoteOrder::later)
                   == VaultStore::MergeResult::notApplied)
            continue;
        m_pending.remove(it.key());
        changed = true;
    }
    if (changed)
        savePending();
}

// --- Outgoing changes --------------------------------------------------------------------------

std::optional<ck::RecordID> CloudSync::recordID(const QUuid &id, const std::optional<QString> &team) const
{
    if (!team)
        return ck::RecordID{recordNameOf(id), vaultZoneID()};
    const std::optional<Team> known = m_c.store.queries().teamForKey(*team);
    if (!known)
        return std::nullopt;
    return ck::RecordID{recordNameOf(id), ck::ZoneID{known->zoneName, known->ownerName}};
}

void CloudSync::handleLocalChange(const QUuid &id, bool deleted, const std::optional<QString> &team)
{
    const std::optional<ck::RecordID> record = recordID(id, team);
    if (!record)
        return;
    // A refused save is tried again with the change; a deleted key has nothing left to sync.
    if (deleted || m_problems.isRefused(record->recordName))
        m_problems.clear(record->recordName);
    const PendingRecordZoneChange change{deleted ? PendingRecordZoneChange::DeleteRecord : PendingRecordZoneChange::SaveRecord,
                                         *record};
    const ck::SyncEngine *engine = isCurrentUser(record->zoneID.ownerName) ? m_engine.get() : m_sharedEngine.get();
    if (!engine) {
        // Its engine comes with a bring-up under way or a later start (sync off, locked, not
        // started yet): kept until then, in order, on disk, the last change of a key only.
        m_heldChanges.hold(change);
        return;
    }
    enqueue({change});
}

void CloudSync::enqueueHeldChanges()
{
    enqueue(m_heldChanges.takeAll());
}

QString CloudSync::heldChangesFilePath() const
{
    return fileName(QStringLiteral("ck-unsent"), QStringLiteral(".json"));
}

void CloudSync::enqueue(const QList<PendingRecordZoneChange> &changes)
{
    if (changes.isEmpty())
        return;
    QList<PendingRecordZoneChange> mine;
    QList<PendingRecordZoneChange> shared;
    for (const PendingRecordZoneChange &change : changes) {
        if (isCurrentUser(change.recordID.zoneID.ownerName)) {
            if (m_engine)
                mine.append(change);
        } else if (m_sharedEngine) {
            shared.append(change);
        }
    }
    if (!mine.isEmpty())
        m_engine->state().add(mine);
    if (!shared.isEmpty())
        m_sharedEngine->state().add(shared);
    scheduleSend(sendDelay);
}

void CloudSync::scheduleSend(std::chrono::milliseconds delay)
{
    m_sendTimer->start(delay);
}

QCoro::Task<> CloudSync::sendPending()
{
    // A send that falls due while locked waits: the unlock's pass sends everything.
    if (m_c.isLocked())
        co_return;
    const QPointer<CloudSync> self(this);
    const quint64 generation = m_generation;
    const auto current = [&self, generation] { return self && self->isCurrent(generation); };
    try {
        const ck::SendChangesOptions options;
        if (m_engine
            && (!m_engine->state().pendingRecordZoneChanges().isEmpty()
                || !m_engine->state().pendingDatabaseChanges().isEmpty())) {
            co_await m_engine->sendChanges(options);
            if (!current())
                co_return;
        }
        if (m_sharedEngine && !m_sharedEngine->state().pendingRecordZoneChanges().isEmpty()) {
            co_await m_sharedEngine->sendChanges(options);
            if (!current())
                co_return;
        }
        setLastSync(m_c.clock.now());
    } catch (const ck::CloudError &error) {
        if (!current())
            co_return;
        qCCritical(lcSync).noquote() << QStringLiteral("send failed: %1").arg(error.localizedDescription());
        if (outOfReach(error.code()))
            reconnectLater();
        else
            scheduleSend(retryDelay);
    }
    if (current())
        foldJournals();
}

QList<PendingRecordZoneChange> CloudSync::changeBatch(const ck::SendChangesContext &context, ck::SyncEngine &engine)
{
    const QList<PendingRecordZoneChange> pending = engine.state().pendingRecordZoneChanges();
    if (!currentKey()) {
        qCInfo(lcSync).noquote() << QStringLiteral("send skipped: vault locked, %1 pending kept").arg(pending.size());
        return {};
    }
    QList<PendingRecordZoneChange> batch;
    for (const PendingRecordZoneChange &change : pending)
        if (context.options.scope.contains(change))
            batch.append(change);
    return batch;
}

// --- Events ------------------------------------------------------------------------------------

void CloudSync::handleEngineEvent(const ck::SyncEngineEvent::Event &event, bool shared)
{
    namespace E = ck::SyncEngineEvent;
    if (const auto *update = std::get_if<E::StateUpdate>(&event))
        stateFile(shared).update(*update);
    else if (const auto *account = std::get_if<E::AccountChange>(&event)) {
        // The shared engine follows the same account: one reaction is enough.
        if (!shared)
            handleAccountChange(account->changeType);
    } else if (const auto *zones = std::get_if<E::FetchedDatabaseChanges>(&event))
        handleFetchedZones(*zones, shared);
    else if (const auto *records = std::get_if<E::FetchedRecordZoneChanges>(&event))
        handleFetchedRecords(*records, shared);
    else if (const auto *sent = std::get_if<E::SentRecordZoneChanges>(&event))
        handleSentRecords(*sent, shared);
}

QList<PendingRecordZoneChange> CloudSync::personalSaves() const
{
    QList<PendingRecordZoneChange> saves;
    for (const QUuid &id : m_c.store.queries().personalSecretIDs())
        saves.append({PendingRecordZoneChange::SaveRecord, ck::RecordID{recordNameOf(id), vaultZoneID()}});
    return saves;
}

void CloudSync::handleAccountChange(ck::SyncEngineEvent::AccountChange::Type type)
{
    using Type = ck::SyncEngineEvent::AccountChange::Type;
    if (type == Type::SignIn) {
        enqueue(personalSaves());
        return;
    }
    // Signed out or another account: nothing of the old account's teams may stay, and the next
    // bring-up starts from scratch. Personal keys are the user's own and stay.
    m_systemFields.clear();
    saveSystemFields();
    m_problems.clearAll();
    m_heldChanges.clear();
    m_stateFile.remove();
    m_sharedStateFile.remove();
    const QList<Team> teams = m_c.store.queries().teams();
    VaultStore::Batch batch(m_c.store);
    for (const Team &team : teams)
        m_c.store.removeTeam(team.id());
    batch.end();
    setStatus(Status{Status::Kind::NoAccount, 0, {}});
}

void CloudSync::handleFetchedZones(const ck::SyncEngineEvent::FetchedDatabaseChanges &changes, bool shared)
{
    VaultStore::Batch batch(m_c.store);
    for (const ck::ZoneID &zone : changes.deletions) {
        if (zone.zoneName.startsWith(QLatin1String("team-"))) {
            teamZoneDeleted(zone);
        } else if (zone == vaultZoneID() && !shared) {
            // The personal zone was deleted on the server: make it again and fill it.
            m_systemFields.clear();
            saveSystemFields();
            if (m_engine)
                m_engine->state().add(QList<ck::PendingDatabaseChange>{
                    ck::PendingDatabaseChange{ck::PendingDatabaseChange::SaveZone, ck::RecordZone{vaultZoneID()}}});
            const QList<PendingRecordZoneChange> saves = personalSaves();
            if (m_engine)
                m_engine->state().add(saves);
            if (!saves.isEmpty())
                scheduleSend(sendDelay);
        }
    }
}

void CloudSync::handleFetchedRecords(const ck::SyncEngineEvent::FetchedRecordZoneChanges &changes, bool shared)
{
    qCInfo(lcSync).noquote() << QStringLiteral("fetched: mods=%1 dels=%2 shared=%3")
                                    .arg(changes.modifications.size())
                                    .arg(changes.deletions.size())
                                    .arg(shared ? QStringLiteral("true") : QStringLiteral("false"));
    // The teams as they were before this page: one first seen in it, or being joined, gives
    // no notices.
    QSet<QString> knownTeams;
    for (const Team &team : m_c.store.queries().teams()) {
        if (!m_joining.contains(team.id()))
            knownTeams.insert(team.id());
    }
    QHash<QString, QList<TeamChange>> teamChanges;
    QList<PendingRecordZoneChange> resend;
    const QSet<ck::RecordID> unsent = unsentChanges();
    m_notApplied = false;
    // The page is stored whole, and the vault written once, before the engine moves past it.
    VaultStore::Batch batch(m_c.store);
    for (const ck::RecordPtr &record : changes.modifications) {
        if (!record)
            continue;
        const QString type = record->recordType();
        if (type != QLatin1String(ck::kShareRecordType) && type != CloudRecordCodec::teamSecretType && type != CloudRecordCodec::secretType)
            continue;
        const bool teamSecret = type == CloudRecordCodec::teamSecretType;
        bool added = false;
        if (teamSecret) {
            const std::optional<QUuid> uuid = VaultJson::uuidFromText(record->recordID().recordName);
            added = !uuid || !m_c.store.queries().secretWithID(*uuid);
        }
        if (applyFetchedRecord(record, unsent.contains(record->recordID())))
            resend.append({PendingRecordZoneChange::SaveRecord, record->recordID()});
        if (teamSecret) {
            if (std::optional<TeamChange> change = makeTeamChange(*record, added, knownTeams))
                teamChanges[teamKey(record->recordID().zoneID)].append(std::move(*change));
        }
    }
    for (const auto &[id, type] : changes.deletions) {
        m_systemFields.remove(id.recordName);
        m_problems.clear(id.recordName);
        const std::optional<QUuid> uuid = VaultJson::uuidFromText(id.recordName);
        if (!uuid)
            continue;
        // Only the item of the deleted record's own zone goes: a deletion in a team zone must
        // never remove a personal key (or another team's) that shares its identity.
        const std::optional<Secret> local = m_c.store.queries().secretWithID(*uuid);
        if (!local)
            continue;
        // Edited here and not sent yet: the edit stands and makes the key again, rather than
        // vanishing with a deletion it never saw.
        if (unsent.contains(id))
            continue;
        const bool sameZone = id.zoneID == vaultZoneID() ? !local->team : (local->team && *local->team == teamKey(id.zoneID));
        if (sameZone && !m_c.store.applyRemoteDeletion(*uuid))
            m_notApplied = true;
    }
    const bool saved = batch.end();
    if (!saved || std::exchange(m_notApplied, false)) {
        // Nothing of the page may count as done: the engine keeps its token and delivers the
        // page again with the next fetch. What went into the cache is what the server holds,
        // so it may stay.
        saveSystemFields();
        throw std::runtime_error("fetched changes not stored: the vault could not be loaded or saved");
    }
    // Only what is on disk is announced.
    notifyTeamChanges(teamChanges);
    tellKeptAside();
    saveSystemFields();
    enqueue(resend);
    setLastSync(m_c.clock.now());
}

void CloudSync::handleSentRecords(const ck::SyncEngineEvent::SentRecordZoneChanges &sent, bool shared)
{
    qCInfo(lcSync).noquote() << QStringLiteral("sent: saved=%1 failed=%2 shared=%3")
                                    .arg(sent.savedRecords.size())
                                    .arg(sent.failedRecordSaves.size())
                                    .arg(shared ? QStringLiteral("true") : QStringLiteral("false"));
    // A key changed again while its save was under way has a change still to send: what it was
    // before its first change stays recorded until that one is saved too.
    // Looked up per record saved: a set of everything pending, made after each batch, cost as
    // much as the batch again on a first send of many keys.
    ck::SyncEngine *engine = shared ? m_sharedEngine.get() : m_engine.get();
    const auto stillPending = [engine](const ck::RecordID &id) {
        return engine
            && (engine->state().versionOf({PendingRecordZoneChange::SaveRecord, id})
                || engine->state().versionOf({PendingRecordZoneChange::DeleteRecord, id}));
    };
    QList<QUuid> inStep;
    // Changed again meanwhile: the later change was made on what the store holds now.
    QList<SyncBase> rebased;
    for (const ck::RecordPtr &record : sent.savedRecords) {
        storeSystemFields(*record);
        m_problems.clear(record->recordID().recordName);
        std::optional<SyncBase> sentAs;
        if (const auto it = m_sending.constFind(record->recordID().recordName); it != m_sending.cend()) {
            sentAs = *it;
            m_sending.erase(it);
        }
        const std::optional<QUuid> id = VaultJson::uuidFromText(record->recordID().recordName);
        if (id && !stillPending(record->recordID()))
            inStep.append(*id);
        else if (id && sentAs && sentAs->id == *id)
            rebased.append(*sentAs);
    }
    for (const ck::SyncEngineEvent::FailedRecordSave &failure : sent.failedRecordSaves)
        if (failure.record)
            m_sending.remove(failure.record->recordID().recordName);

    QList<PendingRecordZoneChange> resend;
    // Refused for lack of permission, by team.
    QHash<QString, QList<ck::RecordID>> refused;
    VaultStore::Batch batch(m_c.store);
    if (!inStep.isEmpty())
        m_c.store.forgetSyncBases(inStep);
    if (!rebased.isEmpty())
        m_c.store.rebaseSync(rebased);
    for (const ck::SyncEngineEvent::FailedRecordSave &failure : sent.failedRecordSaves) {
        if (!failure.record)
            continue;
        const ck::RecordID id = failure.record->recordID();
        const ck::CloudError &error = failure.error;
        qCCritical(lcSync).noquote() << QStringLiteral("save failed %1 zone=%2 code=%3 %4")
                                            .arg(id.recordName, id.zoneID.zoneName)
                                            .arg(int(error.code()))
                                            .arg(error.localizedDescription());
        const bool personal = id.zoneID == vaultZoneID();
        switch (error.code()) {
        case ck::ErrorCode::NetworkUnavailable:
        case ck::ErrorCode::NetworkFailure:
        case ck::ErrorCode::ServiceUnavailable:
        case ck::ErrorCode::RequestRateLimited:
        case ck::ErrorCode::NotAuthenticated:
        case ck::ErrorCode::OperationCancelled:
        case ck::ErrorCode::ZoneBusy:
            scheduleSend(retryDelay);
            break;
        case ck::ErrorCode::PermissionFailure:
            // The user's rights in the team changed: read again below, once per team.
            if (!personal)
                refused[teamKey(id.zoneID)].append(id);
            break;
        case ck::ErrorCode::UnknownItem:
            m_systemFields.remove(id.recordName);
            resend.append({PendingRecordZoneChange::SaveRecord, id});
            break;
        case ck::ErrorCode::ServerRecordChanged:
            // Refused because the store's copy moved on since this one was made: merged in
            // the store's order.
            if (const ck::RecordPtr server = error.serverRecord(); server && applyFetchedRecord(server, true))
                resend.append({PendingRecordZoneChange::SaveRecord, id});
            break;
        case ck::ErrorCode::ZoneNotFound:
            if (personal) {
                if (m_engine)
                    m_engine->state().add(QList<ck::PendingDatabaseChange>{
                        ck::PendingDatabaseChange{ck::PendingDatabaseChange::SaveZone, ck::RecordZone{vaultZoneID()}}});
                resend.append({PendingRecordZoneChange::SaveRecord, id});
            } else {
                teamZoneDeleted(id.zoneID);
            }
            break;
        case ck::ErrorCode::UserDeletedZone:
            if (!personal) {
                teamZoneDeleted(id.zoneID);
                break;
            }
            [[fallthrough]];
        default:
            // The store will not take this record as it is (too large, a full zone, ...): the
            // key stays on this computer, and the settings say which and why.
            m_problems.noteRefused(id, error.code());
            setStatus(Status::error(error.code()));
            break;
        }
    }
    if (!batch.end())
        qCCritical(lcSync) << "server copies of refused saves not stored: the vault could not be saved";
    else
        tellKeptAside();
    for (auto it = refused.cbegin(); it != refused.cend(); ++it) {
        if (const std::optional<Team> team = m_c.store.queries().teamForKey(it.key()))
            QTimer::singleShot(0, this, [this, team = *team, ids = it.value()] {
                Async::start(refreshTeamAndFetch(team, ids));
            });
        else
            qCInfo(lcSync).noquote() << "permission failure in an unknown team:" << it.key();
    }
    saveSystemFields();
    enqueue(resend);
    setLastSync(m_c.clock.now());
}

void CloudSync::teamZoneDeleted(const ck::ZoneID &zone)
{
    const QString key = teamKey(zone);
    const std::optional<Team> team = m_c.store.queries().teamForKey(key);
    if (!team)
        return;
    for (const Secret &secret : m_c.store.queries().teamSecrets(key))
        m_systemFields.remove(recordNameOf(secret.id));
    m_problems.clearZone(zone);
    m_c.store.removeTeam(key);
    saveSystemFields();
    if (team->isOwner)
        return;
    const QString text = Tr::text("Bạn không còn trong nhóm %@", team->name);
    qCInfo(lcSync).noquote() << "team gone:" << team->id();
    if (m_c.toast)
        m_c.toast(text, QStringLiteral("person.2.slash"));
}

QSet<ck::RecordID> CloudSync::unsentChanges() const
{
    QSet<ck::RecordID> ids;
    for (ck::SyncEngine *engine : {m_engine.get(), m_sharedEngine.get()})
        if (engine)
            for (const PendingRecordZoneChange &change : engine->state().pendingRecordZoneChanges())
                ids.insert(change.recordID);
    for (const PendingRecordZoneChange &change : m_heldChanges.changes())
        ids.insert(change.recordID);
    return ids;
}

// --- Sync problems ---------------------------------------------------------------------------

QCoro::Task<> CloudSync::retryUnreadable()
{
    const QList<CloudSyncProblems::Problem> unreadable = m_problems.unreadable();
    if (unreadable.isEmpty())
        co_return;
    const QPointer<CloudSync> self(this);
    for (const CloudSyncProblems::Problem &problem : unreadable) {
        ck::Database &database = isCurrentUser(problem.id.zoneID.ownerName) ? m_c.container.privateCloudDatabase()
                                                                            : m_c.container.sharedCloudDatabase();
        ck::RecordPtr record;
        bool gone = false;
        try {
            record = co_await database.record(problem.id);
        } catch (const ck::CloudError &error) {
            gone = error.code() == ck::ErrorCode::UnknownItem || error.code() == ck::ErrorCode::ZoneNotFound;
            // Anything else (the store out of reach): the pass itself tells, and this waits.
            if (!gone)
                throw;
        }
        if (!self)
            co_return;
        if (gone) {
            m_problems.clear(problem.id.recordName);
            continue;
        }
        VaultStore::Batch batch(m_c.store);
        const bool resend = applyFetchedRecord(record, unsentChanges().contains(problem.id));
        batch.end();
        tellKeptAside();
        saveSystemFields();
        if (resend)
            enqueue({{ck::PendingRecordZoneChange::SaveRecord, problem.id}});
        // Fetched again and still unreadable: now the user is told.
        m_problems.fetchedAgainUnreadable(problem.id.recordName);
    }
}

QString CloudSync::keyLabel(const QString &recordName) const
{
    if (const std::optional<QUuid> id = VaultJson::uuidFromText(recordName))
        if (const std::optional<Secret> secret = m_c.store.queries().secretWithID(*id))
            return secret->envName.isEmpty() ? secret->name : secret->envName;
    return recordName.left(8);
}

QStringList CloudSync::problems() const { return m_problems.lines(); }
