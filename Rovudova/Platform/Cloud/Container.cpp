/*
 * Runs cloud store calls on a dedicated thread and hands their results back through coroutines. A
 * Database call packs its arguments into a function object, Container::call() adds the backend and
 * the device ID, and runOnStoreThread() queues the work on the worker object and awaits its
 * future. One thread works through the queue, so the backend sees one call at a time, in the order
 * queued. News of remote commits travels the other way, from the backend's watch through the
 * worker's signal to the container. The shared m_gone flag makes calls still queued at destruction
 * end as cancelled.
 */
#include "Container.h"

#include "AtomicFile.h"
#include "CloudBackend.h"
#include "Logging.h"
#include "Paths.h"
#include "SqliteBackend.h"
#include "UserDefaults.h"

#include <QCoreApplication>
#include <QFile>
#include <QFuture>
#include <QPromise>
#include <QThread>
#include <QUuid>

#include <atomic>

#include <QCoroFuture>

#ifndef ROVUDOVA_CLOUD_ENV
#define ROVUDOVA_CLOUD_ENV "dev"
#endif

namespace ck {

// The cloudBackend preference picks the backend. ROVUDOVA_CLOUD_DB overrides the path of the
// store; without it the file name carries the environment, so `dev` gives cloud-dev.sqlite and
// environments do not share a file.
ContainerConfig ContainerConfig::standard(const QString &identifier)
{
    ContainerConfig config;
    config.identifier = identifier;
    config.environment = QStringLiteral(ROVUDOVA_CLOUD_ENV);
    config.backend = UserDefaults::shared().stringOrDefault(QStringLiteral("cloudBackend"), QStringLiteral("local"));
    const QString dataFolder = Paths::appDataDirectory();
    config.databasePath = qEnvironmentVariable("ROVUDOVA_CLOUD_DB");
    if (config.databasePath.isEmpty())
        config.databasePath = dataFolder + QStringLiteral("/cloud-%1.sqlite").arg(config.environment);
    config.deviceID = deviceIDForDataFolder(dataFolder);
    return config;
}

// Returns the ID kept in the folder's cloud-device file, or makes and stores one when the file is
// missing or holds no UUID. An ID that cannot be stored is not handed out: the next start would
// make a different one, and a sign-in bound to the first would be lost.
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

// An unknown backend name gives null. The container still works then, but its calls fail with
// ServiceUnavailable.
std::shared_ptr<CloudBackend> makeBackend(const ContainerConfig &config)
{
    if (config.backend == QLatin1String("local"))
        return std::make_shared<SqliteBackend>(config.databasePath);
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
Container *s_shared = nullptr;
}

Container::Container(std::shared_ptr<CloudBackend> backend, ContainerConfig config, QObject *parent)
    : QObject(parent), m_config(std::move(config)), m_backend(std::move(backend)),
      m_private(this, DatabaseScope::Private), m_shared(this, DatabaseScope::Shared)
{
    m_thread = new QThread(this);
    m_thread->setObjectName(QStringLiteral("cloud-store"));
    // Made without a parent, because Qt does not move an object that has one to another thread;
    // the destructor therefore deletes it by hand.
    m_worker = new Worker;
    m_worker->moveToThread(m_thread);
    // The signal is emitted on the store thread; the queued connection brings it to the
    // container's own thread.
    connect(m_worker, &Worker::changed, this, &Container::remoteNotification, Qt::QueuedConnection);
    m_thread->start();
    if (m_backend) {
        // Queued before any call, so watching starts on the store thread, which owns the
        // connection and the poll timer. The callback holds a bare worker pointer; that works
        // because the destructor closes the backend, which drops the callback, before it deletes
        // the worker.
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
    if (s_shared == this)
        s_shared = nullptr;
    // Calls still queued end as cancelled; the one running finishes.
    m_gone->store(true);
    // Blocks until everything queued earlier has been through the loop, where each call sees the
    // flag and ends as cancelled. Running this destructor on the store thread itself would
    // deadlock here.
    if (m_backend) {
        // The connection is the store thread's: it is released there.
        QMetaObject::invokeMethod(m_worker, [backend = m_backend] { backend->close(); }, Qt::BlockingQueuedConnection);
    }
    // The thread must have stopped before the worker is deleted, since the worker lives on it.
    m_thread->quit();
    m_thread->wait();
    // Work still queued is dropped with the worker; its callers get OperationCancelled.
    delete m_worker.data();
}

// The first call makes the container, as a child of the application object. Later calls get that
// same one, even for a different identifier, which is only logged.
Container &Container::forIdentifier(const QString &identifier)
{
    if (s_shared) {
        if (s_shared->config().identifier != identifier)
            qCWarning(lcSync) << "only one cloud container exists; asked for" << identifier;
        return *s_shared;
    }
    ContainerConfig config = ContainerConfig::standard(identifier);
    std::shared_ptr<CloudBackend> backend = makeBackend(config);
    s_shared = new Container(std::move(backend), std::move(config), QCoreApplication::instance());
    return *s_shared;
}

// Takes no ownership and does not delete the container it replaces. Null makes the next
// forIdentifier() build a new one.
void Container::setShared(Container *container) { s_shared = container; }

namespace {

// How the queued work answers: it sets either the value or the error before it finishes the
// promise. Both empty means that the work never ran.
template <typename T>
struct CallState {
    std::optional<T> value;
    std::exception_ptr error;
};

// Takes nothing of the container after it resumes, so a container destroyed meanwhile is safe.
template <typename T>
QCoro::Task<T> runOnStoreThread(QObject *worker, std::shared_ptr<const std::atomic<bool>> gone,
                                std::shared_ptr<CloudBackend> backend, QString device,
                                std::function<T(CloudBackend &, const QString &)> work)
{
    if (!backend)
        throw CloudError(ErrorCode::ServiceUnavailable, QStringLiteral("no cloud backend"));
    // Shared between the coroutine and the queued work, so it stays alive for whichever of the two
    // ends last.
    auto state = std::make_shared<CallState<T>>();
    QFuture<void> done;
    {
        // Only the queued work holds the promise: dropped unrun, it cancels the future.
        auto promise = std::make_shared<QPromise<void>>();
        // The local promise pointer must go out of scope before the co_await. Kept in the
        // coroutine frame, it would hold the future open when the work is dropped, and the caller
        // would wait forever.
        done = promise->future();
        promise->start();
        const bool posted = worker
            && QMetaObject::invokeMethod(
                worker,
                [state, promise, gone, backend, device, work = std::move(work)] {
                    try {
                        if (*gone)
                            throw CloudError(ErrorCode::OperationCancelled, QStringLiteral("the container went away"));
                        state->value.emplace(work(*backend, device));
                    } catch (const CloudError &) {
                        state->error = std::current_exception();
                    } catch (const std::exception &e) {
                        // Other exceptions are wrapped, so callers have just CloudError to handle.
                        state->error = std::make_exception_ptr(CloudError(ErrorCode::InternalError, QString::fromUtf8(e.what())));
                    }
                    promise->finish();
                },
                Qt::QueuedConnection);
        if (!posted)
            throw CloudError(ErrorCode::OperationCancelled);
    }
    co_await done;
    if (state->error)
        std::rethrow_exception(state->error);
    // Reached when the future was cancelled because the worker was deleted with this work still in
    // its queue.
    if (!state->value)
        throw CloudError(ErrorCode::OperationCancelled, QStringLiteral("the container went away"));
    co_return std::move(*state->value);
}

} // namespace

template <typename T>
QCoro::Task<T> Container::call(std::function<T(CloudBackend &, const QString &device)> work)
{
    // Everything is passed by value into the coroutine frame, so nothing there refers to the
    // container's members.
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

QCoro::Task<RecordPtr> Database::record(RecordID id)
{
    // Copied to a local so that the queued work does not capture the Database, which is a part of
    // the container and may be gone by then.
    const DatabaseScope scope = m_scope;
    return m_container->call<RecordPtr>([scope, id](CloudBackend &backend, const QString &device) {
        return backend.fetchRecord(device, scope, id);
    });
}

QCoro::Task<ModifyRecordsResult> Database::modifyRecords(QList<RecordPtr> saving, QList<RecordID> deleting,
                                                         SavePolicy policy, bool atomically)
{
    // The caller keeps its objects; the store thread reads copies.
    QList<RecordPtr> copies;
    // Cloned on the calling thread before anything is queued, so edits the caller makes while
    // waiting do not reach this save. Null entries are skipped and get no result.
    copies.reserve(saving.size());
    for (const RecordPtr &record : saving)
        if (record)
            copies.append(record->clone());
    const DatabaseScope scope = m_scope;
    return m_container->call<ModifyRecordsResult>(
        [scope, copies = std::move(copies), deleting = std::move(deleting), policy, atomically](CloudBackend &backend,
                                                                                                const QString &device) {
            return backend.modifyRecords(device, scope, copies, deleting, policy, atomically);
        });
}

QCoro::Task<ModifyZonesResult> Database::modifyRecordZones(QList<RecordZone> saving, QList<ZoneID> deleting)
{
    QList<ZoneID> zones;
    for (const RecordZone &zone : saving)
        zones.append(zone.zoneID);
    const DatabaseScope scope = m_scope;
    return m_container->call<ModifyZonesResult>(
        [scope, zones = std::move(zones), deleting = std::move(deleting)](CloudBackend &backend, const QString &device) {
            return backend.modifyZones(device, scope, zones, deleting);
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
        [scope, zone = std::move(zone), token = std::move(token)](CloudBackend &backend, const QString &device) {
            return backend.recordZoneChanges(device, scope, zone, token);
        });
}

} // namespace ck

#include "Container.moc"
