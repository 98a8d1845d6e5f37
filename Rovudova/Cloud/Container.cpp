#include "Cloud/Container.h"

#include "Cloud/CloudBackend.h"
#include "Cloud/KeyRing.h"
#include "Cloud/SqliteBackend.h"
#include "Platform/KeyStore/KeyStore.h"
#include "Support/AtomicFile.h"
#include "Support/Logging.h"
#include "Support/Paths.h"
#include "Support/UserDefaults.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFuture>
#include <QFutureWatcher>
#include <QMutex>
#include <QPromise>
#include <QSqlDatabase>
#include <QThread>
#include <QUuid>

#include <atomic>

#include <QCoroSignal>

#ifndef ROVUDOVA_CLOUD_ENV
#define ROVUDOVA_CLOUD_ENV "dev"
#endif

namespace ck {

ContainerConfig ContainerConfig::standard(const QString &identifier, const UserDefaults &settings)
{
    return forFolders(identifier, Paths::appDataDirectory(), settings);
}

ContainerConfig ContainerConfig::forFolders(const QString &identifier, const QString &dataFolder,
                                            const UserDefaults &settings)
{
    ContainerConfig config;
    config.identifier = identifier;
    config.environment = QStringLiteral(ROVUDOVA_CLOUD_ENV);
    config.backend = settings.stringOrDefault(QStringLiteral("cloudBackend"), QStringLiteral("local"));
    config.server.host = settings.stringOrDefault(QStringLiteral("cloudServerHost"));
    config.server.port = int(settings.intOrDefault(QStringLiteral("cloudServerPort"), 5432));
    config.server.database = settings.stringOrDefault(QStringLiteral("cloudServerDatabase"));
    config.server.caFile = settings.stringOrDefault(QStringLiteral("cloudServerCA"));
    config.server.login = settings.stringOrDefault(QStringLiteral("cloudServerLogin"));
    config.databasePath = qEnvironmentVariable("ROVUDOVA_CLOUD_DB");
    if (config.databasePath.isEmpty())
        config.databasePath = dataFolder + QStringLiteral("/cloud-%1.sqlite").arg(config.environment);
    config.deviceID = deviceIDForDataFolder(dataFolder);
    return config;
}

QString ContainerConfig::deviceIDForDataFolder(const QString &dataFolder)
{
    const QString path = dataFolder + QStringLiteral("/cloud-device");
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QString stored = QString::fromUtf8(file.read(64)).trimmed();
        if (!QUuid::fromString(stored).isNull())
            return stored;
        qCWarning(lcSync) << "the cloud device file is unreadable; making a new device";
    }
    const QString made = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (const Result<void> written = AtomicFile::writeText(path, made + QLatin1Char('\n')); !written) {
        qCWarning(lcSync) << "cannot write the cloud device file:" << written.errorMessage();
        return {};
    }
    return made;
}

QString serverPasswordItem(const QString &login, const QString &host)
{
    const QString plain = QStringLiteral("cloud-password.%1@%2").arg(login, host);
    if (KeyStore::isValidItemName(plain))
        return plain;
    const QByteArray digest = QCryptographicHash::hash((login + QLatin1Char('@') + host).toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("cloud-password.h-") + QString::fromLatin1(digest.left(20).toHex());
}

bool readServerPassword(ContainerConfig &config, KeyStore &keys)
{
    if (config.backend != QLatin1String("server"))
        return true;
    // The login's password is a key-store item, never a setting.
    const Result<std::optional<QByteArray>> password = keys.readItem(serverPasswordItem(config.server.login, config.server.host));
    if (!password || !password.value())
        return false;
    config.server.password = QString::fromUtf8(*password.value());
    return true;
}

std::shared_ptr<CloudBackend> makeBackend(const ContainerConfig &config)
{
    if (config.backend == QLatin1String("local"))
        return std::make_shared<SqliteBackend>(config.databasePath);
    if (config.backend == QLatin1String("server"))
        return std::make_shared<PostgresBackend>(config.server);
    qCWarning(lcSync) << "cloud backend" << config.backend << "is not available";
    return nullptr;
}

// Owns nothing; lives on the store thread so that queued work runs there.
class Container::Worker : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    void changed();
};

namespace {

// The containers that exist. The application object's destructor first runs the routines of
// qAddPostRoutine, and QtSql closes every database connection in one of them, while the
// containers it owns (and their store threads, which may be using a connection) are destroyed
// only after. So their threads are stopped by a routine that runs before QtSql's: routines run
// last added first, and ours is added once QtSql's exists.
QMutex s_liveMutex;
QList<Container *> s_live;
} // namespace

void Container::stopAll()
{
    QMutexLocker lock(&s_liveMutex);
    for (Container *container : std::as_const(s_live))
        container->stopStoreThread();
}

Container::Container(std::shared_ptr<CloudBackend> backend, ContainerConfig config, QObject *parent)
    : QObject(parent), m_config(std::move(config)), m_backend(std::move(backend)), m_keys(std::make_shared<KeyRing>()),
      m_private(this, DatabaseScope::Private), m_shared(this, DatabaseScope::Shared)
{
    if (m_backend)
        m_backend->setShareHost(m_config.shareHost);
    m_thread = new QThread(this);
    m_thread->setObjectName(QStringLiteral("cloud-store"));
    m_worker = new Worker;
    m_worker->moveToThread(m_thread);
    connect(m_worker, &Worker::changed, this, &Container::remoteNotification, Qt::QueuedConnection);
    // The connection and its poll timer are the store thread's and are released there, as the
    // thread's last act. Not through a queued call from the destructor: a container that goes
    // with the application object is destroyed when no thread delivers events any more, and the
    // backend would then be closed on this thread while its timer still sat in the store
    // thread's event loop (a crash at exit now and then).
    connect(
        m_thread, &QThread::finished, m_thread,
        [this] {
            if (m_backend)
                m_backend->close();
        },
        Qt::DirectConnection);
    m_thread->start();
    static const bool stopAllAdded = [] {
        QSqlDatabase::drivers(); // adds QtSql's routine if it is not there yet
        qAddPostRoutine(&Container::stopAll);
        return true;
    }();
    Q_UNUSED(stopAllAdded);
    {
        QMutexLocker lock(&s_liveMutex);
        s_live.append(this);
    }
    if (m_backend) {
        QMetaObject::invokeMethod(
            m_worker,
            [backend = m_backend, worker = m_worker.data(), device = m_config.deviceID,
             interval = m_config.pollInterval] {
                backend->watch(device, interval, [worker] { Q_EMIT worker->changed(); });
            },
            Qt::QueuedConnection);
    }
}

Container::~Container()
{
    {
        QMutexLocker lock(&s_liveMutex);
        s_live.removeOne(this);
    }
    stopStoreThread();
    // Work still queued is dropped with the worker; its callers get OperationCancelled.
    delete m_worker.data();
}

void Container::stopStoreThread()
{
    // Calls still queued end as cancelled; the one running finishes.
    m_gone->store(true);
    m_thread->quit(); // the thread closes the backend as it finishes
    m_thread->wait();
}

namespace {

template <typename T>
struct CallState {
    std::optional<T> value;
    std::exception_ptr error;
};

// Takes nothing of the container after it resumes, so a container destroyed meanwhile is safe.
// The caller resumes from its event loop, whenever the answer comes: never inside the call
// that asked, even when the store answered before the answer was awaited.
template <typename T>
QCoro::Task<T> runOnStoreThread(QObject *worker, std::shared_ptr<const std::atomic<bool>> gone,
                                std::shared_ptr<CloudBackend> backend, QString device,
                                std::function<T(CloudBackend &, const QString &)> work)
{
    auto state = std::make_shared<CallState<T>>();
    QFuture<void> done;
    {
        // Only the queued work holds the promise: dropped unrun, it cancels the future.
        auto promise = std::make_shared<QPromise<void>>();
        done = promise->future();
        promise->start();
        if (!backend) {
            state->error = std::make_exception_ptr(CloudError(ErrorCode::ServiceUnavailable, QStringLiteral("no cloud backend")));
            promise->finish();
        } else if (worker) {
            QMetaObject::invokeMethod(
                worker,
                [state, promise, gone, backend, device, work = std::move(work)] {
                    try {
                        if (*gone)
                            throw CloudError(ErrorCode::OperationCancelled, QStringLiteral("the container went away"));
                        state->value.emplace(work(*backend, device));
                    } catch (const CloudError &) {
                        state->error = std::current_exception();
                    } catch (const std::exception &e) {
                        state->error = std::make_exception_ptr(CloudError(ErrorCode::InternalError, QString::fromUtf8(e.what())));
                    }
                    promise->finish();
                },
                Qt::QueuedConnection);
        }
    }
    // A watcher reports even a future finished already through the event loop.
    QFutureWatcher<void> watcher;
    watcher.setFuture(done);
    co_await qCoro(&watcher, &QFutureWatcher<void>::finished);
    if (state->error)
        std::rethrow_exception(state->error);
    if (!state->value)
        throw CloudError(ErrorCode::OperationCancelled, QStringLiteral("the container went away"));
    co_return std::move(*state->value);
}

} // namespace

template <typename T>
QCoro::Task<T> Container::call(std::function<T(CloudBackend &, const QString &device)> work)
{
    return runOnStoreThread<T>(m_worker.data(), m_gone, m_backend, m_config.deviceID, std::move(work));
}

QCoro::Task<AccountStatus> Container::accountStatus()
{
    return call<AccountStatus>([](CloudBackend &backend, const QString &device) { return backend.accountStatus(device); });
}

QCoro::Task<RecordID> Container::userRecordID()
{
    return call<RecordID>([](CloudBackend &backend, const QString &device) {
        return userRecordIDFor(backend.userRecordName(device));
    });
}

namespace {

// The token of a share link; InvalidArguments for anything that is not one.
QString shareToken(const QUrl &url, const QString &shareHost)
{
    const QString host = url.host().toLower();
    const QString path = url.path(QUrl::FullyEncoded);
    const QString prefix = QStringLiteral("/share/");
    const QString token = path.mid(prefix.size());
    if (!url.isValid() || (host != shareHost && host != QStringLiteral("www.") + shareHost) || !path.startsWith(prefix)
        || token.isEmpty() || token.contains(QLatin1Char('/')))
        throw CloudError(ErrorCode::InvalidArguments, QStringLiteral("not a share link"));
    return token;
}

bool isNewParticipant(const Share &share, const ParticipantPtr &p)
{
    return p->role() != ParticipantRole::Owner && p->userName() != QLatin1String(kCurrentUserDefaultName)
        && !share.fetchedParticipants().contains(p->userName());
}

// Someone the share had when it was fetched, other than the owner, is no longer in it.
bool removesSomeone(const Share &share)
{
    const QList<ParticipantPtr> listed = share.participants();
    for (auto it = share.fetchedParticipants().cbegin(); it != share.fetchedParticipants().cend(); ++it) {
        if (it.key() == QLatin1String(kCurrentUserDefaultName))
            continue;
        if (std::none_of(listed.cbegin(), listed.cend(), [&](const ParticipantPtr &p) { return p->userName() == it.key(); }))
            return true;
    }
    return false;
}

qint64 valueBytes(const Fields &fields)
{
    qint64 bytes = 0;
    for (const FieldValue &value : fields)
        bytes += std::holds_alternative<QString>(value) ? std::get<QString>(value).toUtf8().size() : std::get<QByteArray>(value).size();
    return bytes;
}

// A record bigger than the store accepts is refused here, before anything is sent: its values
// sealed, with the plain ones beside them.
std::optional<CloudError> tooLarge(const Record &record)
{
    if (valueBytes(record.plainFields()) + valueBytes(record.encryptedFields()) <= limits::kSealedBytes)
        return std::nullopt;
    return CloudError(ErrorCode::LimitExceeded, QStringLiteral("the record is larger than 64 KiB"));
}

// Seals a record's encrypted values and wraps the zone key for the participants a share adds;
// none when it may go to the store, else the error it fails with.
std::optional<CloudError> prepareForStore(Record &record, SavePolicy policy, const QHash<ZoneID, ZoneKeyWrap> &zoneKeys,
                                          KeyRing &keys)
{
    // Written whole, a record read without its key would erase the values it could not open.
    if (record.hasUnopenedValues() && policy == SavePolicy::IfServerRecordUnchanged)
        return CloudError(ErrorCode::NotAuthenticated, QStringLiteral("the record lacks values it could not open"));
    const ZoneID zone = record.recordID().zoneID;
    auto *share = dynamic_cast<Share *>(&record);
    const bool addsParticipants =
        share && std::any_of(share->participants().cbegin(), share->participants().cend(),
                             [&](const ParticipantPtr &p) { return isNewParticipant(*share, p); });
    const bool removesParticipants = share && removesSomeone(*share);
    if (record.encryptedFields().isEmpty() && !addsParticipants && !removesParticipants)
        return tooLarge(record);
    const auto key = zoneKeys.constFind(zone);
    if (key == zoneKeys.cend())
        return CloudError(ErrorCode::ZoneNotFound);
    if (!keys.seal(record, *key))
        return CloudError(ErrorCode::NotAuthenticated, QStringLiteral("the zone key cannot be opened"));
    // A share's wraps are of that key too.
    record.setKeyVersion(key->version);
    if (std::optional<CloudError> refused = tooLarge(record))
        return refused;
    if (!addsParticipants && !removesParticipants)
        return std::nullopt;
    const QHash<int, QByteArray> opened = keys.zoneKeys(*key, zone.zoneName);
    if (!opened.contains(key->version))
        return CloudError(ErrorCode::NotAuthenticated, QStringLiteral("the zone key cannot be opened"));
    const auto wrapFor = [&](const QByteArray &zoneKey, const ParticipantPtr &p) {
        return KeyRing::wrapFor(zoneKey, p->userName(), p->accountPublicKey(), key->ownerName, zone.zoneName);
    };
    // Someone removed: a new key for everyone who stays, so nothing written from now on opens
    // with a key the removed person held. Those added get it too, and the earlier keys, which
    // open the records not sealed again yet.
    std::optional<QByteArray> newKey;
    Share::KeyRotation rotation;
    if (removesParticipants) {
        const std::optional<crypto::AccountKey> account = keys.accountKey();
        if (!account)
            return CloudError(ErrorCode::NotAuthenticated, QStringLiteral("the account key is missing"));
        newKey = crypto::randomBytes(crypto::kKeySize);
        rotation.version = key->version + 1;
        rotation.wraps.insert(QString::fromLatin1(kCurrentUserDefaultName),
                              KeyRing::wrapFor(*newKey, key->readerName, account->publicKey, key->ownerName, zone.zoneName));
    }
    for (const ParticipantPtr &p : share->participants()) {
        const bool added = isNewParticipant(*share, p);
        if (p->role() == ParticipantRole::Owner || p->userName() == QLatin1String(kCurrentUserDefaultName)
            || (!added && !newKey))
            continue;
        if (p->accountPublicKey().isEmpty())
            return CloudError(ErrorCode::InvalidArguments, QStringLiteral("a participant comes from a lookup"));
        if (newKey)
            rotation.wraps.insert(p->userName(), wrapFor(*newKey, p));
        if (!added)
            continue;
        share->setKeyWrap(p->userName(), wrapFor(opened.value(key->version), p));
        QHash<int, QByteArray> earlier;
        for (auto it = opened.cbegin(); it != opened.cend(); ++it)
            if (it.key() != key->version)
                earlier.insert(it.key(), wrapFor(it.value(), p));
        share->setEarlierKeyWraps(p->userName(), std::move(earlier));
    }
    if (newKey)
        share->setKeyRotation(std::move(rotation));
    return std::nullopt;
}

// Opens what the store sent back: saved records and the server copies of conflicts.
void openResults(ModifyRecordsResult &result, QHash<ZoneID, ZoneKeyWrap> &zoneKeys, KeyRing &keys,
                 CloudBackend &backend, const QString &device, DatabaseScope scope)
{
    QList<RecordPtr> sealed;
    for (const auto &outcome : std::as_const(result.saveResults)) {
        RecordPtr record = std::holds_alternative<RecordPtr>(outcome) ? std::get<RecordPtr>(outcome)
                                                                      : std::get<CloudError>(outcome).serverRecord();
        if (record && !record->encryptedFields().isEmpty())
            sealed.append(std::move(record));
    }
    QList<ZoneID> missing;
    for (const RecordPtr &record : sealed)
        if (!zoneKeys.contains(record->recordID().zoneID) && !missing.contains(record->recordID().zoneID))
            missing.append(record->recordID().zoneID);
    if (!missing.isEmpty())
        zoneKeys.insert(backend.zoneKeys(device, scope, missing));
    for (const RecordPtr &record : sealed)
        keys.open(*record, zoneKeys.value(record->recordID().zoneID));
}

// After a member's removal the owner seals the zone's older records again with the newest
// key, a few pages at each fetch of the zone, so the work is spread over passes and picks up
// where it stopped after an interruption: the store knows which records are left. A failure
// here fails no fetch.
void resealSome(CloudBackend &backend, const QString &device, const ZoneID &zone, KeyRing &keys)
{
    constexpr int kPage = 200;
    constexpr int kPagesPerFetch = 5;
    try {
        for (int round = 0; round < kPagesPerFetch; ++round) {
            ZoneKeyWrap key;
            const QList<RecordPtr> stale = backend.staleRecords(device, zone, kPage, &key);
            QList<RecordPtr> sealed;
            for (const RecordPtr &record : stale) {
                keys.open(*record, key);
                // What does not open cannot be sealed again: it stays as it is.
                if (!record->hasUnopenedValues() && keys.seal(*record, key))
                    sealed.append(record);
            }
            if (sealed.isEmpty() || backend.resealRecords(device, zone, sealed) == 0 || stale.size() < kPage)
                return;
        }
    } catch (const CloudError &error) {
        qCInfo(lcSync) << "records of zone" << zone.zoneName << "not sealed again yet:" << error.what();
    }
}

// Someone stopped reading an owned zone (left it, or its sharing stopped) and may keep the key
// they held: the owner makes a new one for everyone who still reads it, as a removal does, and
// the older records are sealed again with it. `key` is the owner's newest. A failure here fails
// no fetch: the store still says a key is due at the next one.
void rotateIfDue(CloudBackend &backend, const QString &device, const ZoneID &zone, const ZoneKeyWrap &key, KeyRing &keys)
{
    try {
        const std::optional<QHash<QString, QByteArray>> readers = backend.dueKeyReaders(device, zone);
        if (!readers)
            return;
        const std::optional<crypto::AccountKey> account = keys.accountKey();
        if (!account)
            return;
        const QByteArray newKey = crypto::randomBytes(crypto::kKeySize);
        QHash<QString, QByteArray> wraps{
            {QString::fromLatin1(kCurrentUserDefaultName),
             KeyRing::wrapFor(newKey, key.readerName, account->publicKey, key.ownerName, zone.zoneName)}};
        for (auto it = readers->cbegin(); it != readers->cend(); ++it)
            wraps.insert(it.key(), KeyRing::wrapFor(newKey, it.key(), it.value(), key.ownerName, zone.zoneName));
        backend.rotateZoneKey(device, zone, key.version + 1, wraps);
    } catch (const CloudError &error) {
        qCInfo(lcSync) << "zone" << zone.zoneName << "keeps its key for now:" << error.what();
    }
}

} // namespace

QCoro::Task<RecordPtr> Database::record(RecordID id)
{
    const DatabaseScope scope = m_scope;
    return m_container->call<RecordPtr>([scope, id, keys = m_container->m_keys](CloudBackend &backend,
                                                                                const QString &device) {
        ZoneKeyWrap key;
        RecordPtr record = backend.fetchRecord(device, scope, id, &key);
        keys->open(*record, key);
        return record;
    });
}

QCoro::Task<ModifyRecordsResult> Database::modifyRecords(QList<RecordPtr> saving, QList<RecordID> deleting,
                                                         SavePolicy policy, bool atomically)
{
    // The caller keeps its objects; the store thread reads copies.
    QList<RecordPtr> copies;
    copies.reserve(saving.size());
    for (const RecordPtr &record : saving)
        if (record)
            copies.append(record->clone());
    const DatabaseScope scope = m_scope;
    return m_container->call<ModifyRecordsResult>(
        [scope, copies = std::move(copies), deleting = std::move(deleting), policy, atomically,
         keys = m_container->m_keys](CloudBackend &backend, const QString &device) {
            // Values are sealed here: the store never sees one in clear.
            QList<ZoneID> zones;
            for (const RecordPtr &record : copies)
                if (!zones.contains(record->recordID().zoneID)
                    && (!record->encryptedFields().isEmpty() || dynamic_cast<const Share *>(record.get())))
                    zones.append(record->recordID().zoneID);
            QHash<ZoneID, ZoneKeyWrap> zoneKeys;
            if (!zones.isEmpty())
                zoneKeys = backend.zoneKeys(device, scope, zones);
            ModifyRecordsResult refused;
            QList<RecordPtr> passing;
            for (const RecordPtr &record : copies) {
                if (std::optional<CloudError> error = prepareForStore(*record, policy, zoneKeys, *keys))
                    refused.saveResults.insert(record->recordID(), std::move(*error));
                else
                    passing.append(record);
            }
            if (atomically && !refused.saveResults.isEmpty()) {
                // All or nothing, and one item cannot go: nothing reaches the store.
                for (const RecordPtr &record : passing)
                    refused.saveResults.insert(record->recordID(), CloudError(ErrorCode::BatchRequestFailed));
                for (const RecordID &id : deleting)
                    refused.deleteResults.insert(id, CloudError(ErrorCode::BatchRequestFailed));
                return refused;
            }
            ModifyRecordsResult result = backend.modifyRecords(device, scope, passing, deleting, policy, atomically);
            result.saveResults.insert(refused.saveResults);
            openResults(result, zoneKeys, *keys, backend, device, scope);
            return result;
        });
}

QCoro::Task<ModifyZonesResult> Database::modifyRecordZones(QList<RecordZone> saving, QList<ZoneID> deleting)
{
    QList<ZoneID> zones;
    for (const RecordZone &zone : saving)
        zones.append(zone.zoneID);
    const DatabaseScope scope = m_scope;
    return m_container->call<ModifyZonesResult>([scope, zones = std::move(zones), deleting = std::move(deleting),
                                                 keys = m_container->m_keys](CloudBackend &backend,
                                                                             const QString &device) {
        // A zone this call creates gets a new key, wrapped to the account key everyone else
        // wraps to: the published one. A device whose key is another one makes no zone.
        QHash<ZoneID, QByteArray> wraps;
        const std::optional<crypto::AccountKey> account = keys->accountKey();
        if (scope == DatabaseScope::Private && !zones.isEmpty() && account) {
            QByteArray published = backend.accountPublicKey(device);
            if (published.isEmpty())
                published = backend.publishAccountKey(device, account->publicKey);
            if (published == account->publicKey) {
                const QString me = backend.userRecordName(device);
                for (const ZoneID &zone : zones)
                    wraps.insert(zone, keys->newZoneWrap(me, zone.zoneName));
            } else {
                qCWarning(lcSync) << "account key mismatch: no new zone can be made on this device";
            }
        }
        return backend.modifyZones(device, scope, zones, deleting, wraps);
    });
}

QCoro::Task<DatabaseChanges> Database::databaseChanges(QString token)
{
    const DatabaseScope scope = m_scope;
    return m_container->call<DatabaseChanges>([scope, token = std::move(token)](CloudBackend &backend, const QString &device) {
        return backend.databaseChanges(device, scope, token);
    });
}

QCoro::Task<RecordZoneChanges> Database::recordZoneChanges(ZoneID zone, QString token)
{
    const DatabaseScope scope = m_scope;
    return m_container->call<RecordZoneChanges>(
        [scope, zone = std::move(zone), token = std::move(token), keys = m_container->m_keys](CloudBackend &backend,
                                                                                              const QString &device) {
            RecordZoneChanges page = backend.recordZoneChanges(device, scope, zone, token);
            page.zoneKeyMissing = !keys->zoneKey(page.key, zone.zoneName);
            for (const RecordPtr &record : page.modifications)
                keys->open(*record, page.key);
            if (page.needsReseal && !page.zoneKeyMissing) {
                rotateIfDue(backend, device, zone, page.key, *keys);
                resealSome(backend, device, zone, *keys);
            }
            page.key = {};
            return page;
        });
}

QCoro::Task<ParticipantPtr> Container::shareParticipantForEmailAddress(QString email)
{
    return call<ParticipantPtr>([email = std::move(email)](CloudBackend &backend, const QString &device) {
        return backend.lookUpParticipant(device, email, QString());
    });
}

QCoro::Task<ParticipantPtr> Container::shareParticipantForPhoneNumber(QString phone)
{
    return call<ParticipantPtr>([phone = std::move(phone)](CloudBackend &backend, const QString &device) {
        return backend.lookUpParticipant(device, QString(), phone);
    });
}

QCoro::Task<ShareMetadata> Container::shareMetadata(QUrl url)
{
    return call<ShareMetadata>([url = std::move(url), host = m_config.shareHost](CloudBackend &backend,
                                                                                 const QString &device) {
        return backend.shareMetadata(device, shareToken(url, host));
    });
}

QCoro::Task<SharePtr> Container::accept(ShareMetadata metadata)
{
    const std::optional<QUrl> url = metadata.share ? metadata.share->url() : std::nullopt;
    return call<SharePtr>([url, host = m_config.shareHost](CloudBackend &backend, const QString &device) {
        if (!url)
            throw CloudError(ErrorCode::InvalidArguments, QStringLiteral("the metadata holds no share link"));
        return backend.acceptShare(device, shareToken(*url, host));
    });
}

void Container::setAccountSecret(QByteArray secret)
{
    m_keys->setSecret(secret);
    const std::optional<crypto::AccountKey> account = m_keys->accountKey();
    if (!account || !m_backend || !m_worker)
        return;
    // Queued like every call, so the calls made after this one see the key published.
    QMetaObject::invokeMethod(
        m_worker,
        [backend = m_backend, device = m_config.deviceID, publicKey = account->publicKey, gone = m_gone] {
            if (*gone)
                return;
            try {
                if (backend->publishAccountKey(device, publicKey) != publicKey)
                    qCWarning(lcSync) << "account key mismatch: the account published another key";
            } catch (const CloudError &error) {
                qCInfo(lcSync) << "the account key is not published yet:" << error.what();
            }
        },
        Qt::QueuedConnection);
}

QCoro::Task<AccountKeyState> Container::accountKeyState()
{
    return call<AccountKeyState>([keys = m_keys](CloudBackend &backend, const QString &device) {
        const std::optional<crypto::AccountKey> account = keys->accountKey();
        if (!account)
            return AccountKeyState::NoSecret;
        const QByteArray published = backend.accountPublicKey(device);
        if (published.isEmpty())
            return AccountKeyState::NonePublished;
        return published == account->publicKey ? AccountKeyState::Matches : AccountKeyState::Mismatch;
    });
}

QCoro::Task<bool> Container::accountKeyPublished()
{
    return call<bool>([](CloudBackend &backend, const QString &device) { return !backend.accountPublicKey(device).isEmpty(); });
}

QCoro::Task<std::optional<KeyEscrow>> Container::escrow()
{
    return call<std::optional<KeyEscrow>>([](CloudBackend &backend, const QString &device) { return backend.escrow(device); });
}

QCoro::Task<> Container::publishEscrow(QByteArray sealed, QString keyID)
{
    // Built before the co_await: g++ 12 mishandles a temporary inside an awaited call.
    std::function<bool(CloudBackend &, const QString &)> work = [sealed = std::move(sealed), keyID = std::move(keyID)](
                                                                    CloudBackend &backend, const QString &device) {
        backend.publishEscrow(device, sealed, keyID);
        return true;
    };
    co_await call<bool>(std::move(work));
}

QCoro::Task<UserInfo> Container::accountInfo()
{
    return call<UserInfo>([](CloudBackend &backend, const QString &device) { return backend.accountInfo(device); });
}

QCoro::Task<bool> Container::bindUnseenDevice(UserInfo account)
{
    return call<bool>([account = std::move(account)](CloudBackend &backend, const QString &device) {
        return backend.bindUnseenDevice(device, account);
    });
}

void Container::useBackend(std::shared_ptr<CloudBackend> backend)
{
    if (backend)
        backend->setShareHost(m_config.shareHost);
    std::shared_ptr<CloudBackend> old = std::exchange(m_backend, backend);
    QMetaObject::invokeMethod(
        m_worker,
        [old, backend, worker = m_worker.data(), device = m_config.deviceID, interval = m_config.pollInterval] {
            if (old)
                old->close();
            if (backend)
                backend->watch(device, interval, [worker] { Q_EMIT worker->changed(); });
        },
        Qt::QueuedConnection);
}

QCoro::Task<> Container::unbindFromServer()
{
    std::function<bool(CloudBackend &, const QString &)> work = [](CloudBackend &backend, const QString &device) {
        if (auto *server = dynamic_cast<PostgresBackend *>(&backend))
            server->unbindDevice(device);
        return true;
    };
    co_await call<bool>(std::move(work));
}

} // namespace ck

#include "Container.moc"
