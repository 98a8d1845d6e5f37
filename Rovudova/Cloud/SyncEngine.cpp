#include "Cloud/SyncEngine.h"

#include "Cloud/Container.h"
#include "Support/Async.h"
#include "Support/Logging.h"

#include <QFuture>
#include <QPromise>
#include <QTimer>

#include <QCoroFuture>

#include <deque>

namespace ck {

SyncEngineDelegate::~SyncEngineDelegate() = default;

// Everything an engine's calls need after they resume: a call holds it, so it outlives an
// engine destroyed during the call, which then ends with OperationCancelled.
struct SyncEngineCore {
    SyncEngine *engine = nullptr; // null once the engine is gone
    Database *database = nullptr;
    SyncEngineDelegate *delegate = nullptr;
    SyncEngineState state;

    // One call at a time: the others wait in line, each for its promise.
    bool busy = false;
    std::deque<std::shared_ptr<QPromise<void>>> waiting;

    bool updateScheduled = false;
    // Advanced when the account changes: a state update asked for before then is not delivered.
    quint64 generation = 0;

    explicit SyncEngineCore(const std::optional<SyncEngineState::Serialization> &serialization)
        : state(serialization ? SyncEngineState(*serialization) : SyncEngineState())
    {
    }

    void ensureAlive() const
    {
        if (!engine)
            throw CloudError(ErrorCode::OperationCancelled, QStringLiteral("the sync engine went away"));
    }

    void releaseTurn()
    {
        if (waiting.empty()) {
            busy = false;
            return;
        }
        // The turn passes straight on; the next call resumes from the event loop.
        const std::shared_ptr<QPromise<void>> next = waiting.front();
        waiting.pop_front();
        next->finish();
    }
};

namespace {

using Core = std::shared_ptr<SyncEngineCore>;

QCoro::Task<> takeTurn(Core core)
{
    core->ensureAlive();
    if (!core->busy) {
        core->busy = true;
        co_return;
    }
    QFuture<void> turn;
    {
        // Only the line holds the promise: an engine that goes away drops it, which ends the wait.
        auto promise = std::make_shared<QPromise<void>>();
        turn = promise->future();
        promise->start();
        core->waiting.push_back(std::move(promise));
    }
    co_await turn;
    core->ensureAlive();
}

// Gives the turn on when a call ends, however it ends.
struct Turn {
    Core core;
    ~Turn()
    {
        if (core->engine)
            core->releaseTurn();
    }
};

QCoro::Task<> deliver(Core core, SyncEngineEvent::Event event)
{
    core->ensureAlive();
    co_await core->delegate->handleEvent(event, *core->engine);
    core->ensureAlive();
}

QCoro::Task<> deliverStateUpdate(Core core)
{
    SyncEngineEvent::Event update = SyncEngineEvent::StateUpdate{core->state.serialization(), core->state.takeRecordSteps()};
    co_await deliver(core, std::move(update));
}

// The account as the container sees it now: its user's name, or empty when signed out.
QCoro::Task<QString> currentAccount(Core core)
{
    Container &container = core->database->container();
    const AccountStatus status = co_await container.accountStatus();
    core->ensureAlive();
    if (status != AccountStatus::Available)
        co_return QString();
    QString name;
    bool signedOut = false;
    try {
        name = (co_await container.userRecordID()).recordName;
    } catch (const CloudError &error) {
        // Signed out between the two questions.
        if (error.code() != ErrorCode::NotAuthenticated)
            throw;
        signedOut = true;
    }
    core->ensureAlive();
    co_return signedOut ? QString() : name;
}

// Before every call: a state that belongs to another account starts over, and the delegate
// hears of it once. While signed out nothing can be fetched or sent.
QCoro::Task<> checkAccount(Core core)
{
    const QString current = co_await currentAccount(core);
    const std::optional<QString> known = core->state.account();
    if (!known) {
        core->state.setAccount(current);
    } else if (*known != current) {
        const auto type = known->isEmpty()   ? SyncEngineEvent::AccountChange::SignIn
                          : current.isEmpty() ? SyncEngineEvent::AccountChange::SignOut
                                              : SyncEngineEvent::AccountChange::SwitchAccounts;
        qCInfo(lcSync) << "sync engine: the account changed" << int(type);
        // The application deletes its stored state on a change, so nothing asked for before
        // the reset may write it back.
        core->state.reset();
        ++core->generation;
        core->updateScheduled = false;
        SyncEngineEvent::Event change = SyncEngineEvent::AccountChange{type};
        co_await deliver(core, std::move(change));
        // Only once it was handled: a handler that failed hears of the change again.
        core->state.setAccount(current);
    }
    if (current.isEmpty())
        throw CloudError(ErrorCode::NotAuthenticated, QStringLiteral("no account"));
}

// A handler's own failure ends the call as a cloud error, like any other.
[[noreturn]] void rethrowAsCloudError(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const CloudError &) {
        throw;
    } catch (const std::exception &e) {
        throw CloudError(ErrorCode::InternalError, QString::fromUtf8(e.what()));
    } catch (...) {
        throw CloudError(ErrorCode::InternalError, QStringLiteral("unknown failure"));
    }
}

QCoro::Task<> fetchDatabaseChanges(Core core)
{
    Database &database = *core->database;
    for (;;) {
        const DatabaseChanges page = co_await database.databaseChanges(core->state.databaseChangeToken());
        core->ensureAlive();
        if (!page.modifications.isEmpty() || !page.deletions.isEmpty()) {
            SyncEngineEvent::Event event = SyncEngineEvent::FetchedDatabaseChanges{page.modifications, page.deletions};
            co_await deliver(core, std::move(event));
        }
        const bool zonesChanged = !page.modifications.isEmpty() || !page.deletions.isEmpty();
        const bool advanced = page.changeToken != core->state.databaseChangeToken();
        // A zone made again after its deletion is listed as live: deletions go first.
        for (const ZoneID &zone : page.deletions)
            core->state.removeZone(zone);
        for (const ZoneID &zone : page.modifications)
            if (!core->state.hasZone(zone))
                core->state.setZoneChangeToken(zone, QString());
        core->state.setDatabaseChangeToken(page.changeToken);
        if (zonesChanged || advanced)
            co_await deliverStateUpdate(core);
        if (!page.moreComing)
            co_return;
    }
}

QCoro::Task<> fetchZone(Core core, ZoneID zone)
{
    Database &database = *core->database;
    for (;;) {
        if (!core->state.hasZone(zone))
            co_return;
        const QString token = core->state.zoneChangeToken(zone);
        RecordZoneChanges page;
        bool gone = false;
        try {
            page = co_await database.recordZoneChanges(zone, token);
        } catch (const CloudError &error) {
            if (error.code() != ErrorCode::ZoneNotFound)
                throw;
            gone = true;
        }
        core->ensureAlive();
        if (gone) {
            // Its deletion comes with the next database changes.
            core->state.removeZone(zone);
            co_return;
        }
        // Its records come once the key does (the container logged why it does not open).
        if (page.zoneKeyMissing)
            co_return;
        if (!page.modifications.isEmpty() || !page.deletions.isEmpty()) {
            SyncEngineEvent::Event event = SyncEngineEvent::FetchedRecordZoneChanges{page.modifications, page.deletions};
            co_await deliver(core, std::move(event));
        }
        if (page.changeToken != token) {
            core->state.setZoneChangeToken(zone, page.changeToken);
            co_await deliverStateUpdate(core);
        }
        if (!page.moreComing)
            co_return;
    }
}

QCoro::Task<> runFetch(Core core)
{
    co_await takeTurn(core);
    Turn turn{core};
    std::exception_ptr failure;
    try {
        co_await checkAccount(core);
        co_await fetchDatabaseChanges(core);
        // Zones in the state's order: by owner, then by name.
        const QList<ZoneID> zones = core->state.zoneChangeTokens().keys();
        for (const ZoneID &zone : zones)
            co_await fetchZone(core, zone);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        rethrowAsCloudError(failure);
}

QCoro::Task<> sendZoneSaves(Core core)
{
    const QList<SyncEngineState::ZoneEntry> entries = core->state.zoneEntries();
    if (entries.isEmpty())
        co_return;
    QList<RecordZone> zones;
    for (const SyncEngineState::ZoneEntry &entry : entries)
        zones.append(entry.change.zone);
    const QList<ZoneID> deleting;
    const ModifyZonesResult result = co_await core->database->modifyRecordZones(zones, deleting);
    core->ensureAlive();
    for (const SyncEngineState::ZoneEntry &entry : entries) {
        const auto outcome = result.saveResults.constFind(entry.change.zone.zoneID);
        const bool failed = outcome != result.saveResults.cend() && outcome->has_value();
        if (failed && (*outcome)->isTransient())
            continue;
        if (failed)
            qCWarning(lcSync) << "sync engine: zone save dropped:" << (*outcome)->what();
        core->state.removeZoneChange(entry.change, entry.version);
    }
}

// Sends one batch; false when a failure worth trying again later ends this send.
QCoro::Task<bool> sendBatch(Core core, SendBookkeeping &books, RecordZoneChangeBatch batch)
{
    using Change = PendingRecordZoneChange;
    // What this send has not sent yet, with the version each change had when its batch was made.
    QList<RecordPtr> saving;
    QList<RecordID> deleting;
    QHash<Change, quint64> versions;
    const auto take = [&](const Change &change) {
        if (books.sent.contains(change))
            return false;
        books.sent.insert(change);
        const std::optional<quint64> version =
            books.versions.contains(change) ? std::optional(books.versions.value(change)) : core->state.versionOf(change);
        if (version)
            versions.insert(change, *version);
        return true;
    };
    for (const RecordPtr &record : batch.recordsToSave)
        if (record && take(Change{Change::SaveRecord, record->recordID()}))
            saving.append(record);
    for (const RecordID &id : batch.recordIDsToDelete)
        if (take(Change{Change::DeleteRecord, id}))
            deleting.append(id);
    if (saving.isEmpty() && deleting.isEmpty())
        co_return false;

    const ModifyRecordsResult result =
        co_await core->database->modifyRecords(saving, deleting, SavePolicy::IfServerRecordUnchanged, false);
    core->ensureAlive();

    bool transient = false;
    // Saved, deleted and refused for good all leave the state; the application queues again what it wants.
    const auto settle = [&](const Change &change, const std::optional<CloudError> &error) {
        if (error && error->isTransient()) {
            transient = true;
            return;
        }
        if (const auto version = versions.constFind(change); version != versions.cend())
            core->state.removeRecordChange(change, *version);
    };
    SyncEngineEvent::SentRecordZoneChanges sent;
    for (const RecordPtr &record : saving) {
        const RecordID id = record->recordID();
        const auto outcome = result.saveResults.constFind(id);
        if (outcome != result.saveResults.cend() && std::holds_alternative<RecordPtr>(*outcome)) {
            sent.savedRecords.append(std::get<RecordPtr>(*outcome));
            settle(Change{Change::SaveRecord, id}, std::nullopt);
            continue;
        }
        const CloudError error = outcome != result.saveResults.cend()
            ? std::get<CloudError>(*outcome)
            : CloudError(ErrorCode::InternalError, QStringLiteral("the store gave no result"));
        sent.failedRecordSaves.append(SyncEngineEvent::FailedRecordSave{record, error});
        settle(Change{Change::SaveRecord, id}, error);
    }
    for (const RecordID &id : deleting) {
        const auto outcome = result.deleteResults.constFind(id);
        const std::optional<CloudError> error = outcome == result.deleteResults.cend()
            ? std::optional(CloudError(ErrorCode::InternalError, QStringLiteral("the store gave no result")))
            : *outcome;
        if (error)
            sent.failedRecordDeletes.insert(id, *error);
        else
            sent.deletedRecordIDs.append(id);
        settle(Change{Change::DeleteRecord, id}, error);
    }
    SyncEngineEvent::Event event = std::move(sent);
    co_await deliver(core, std::move(event));
    co_await deliverStateUpdate(core);
    co_return !transient;
}

QCoro::Task<> runSend(Core core, SendChangesOptions options)
{
    co_await takeTurn(core);
    Turn turn{core};
    std::exception_ptr failure;
    try {
        co_await checkAccount(core);
        co_await sendZoneSaves(core);
        SendChangesContext context;
        context.options = options;
        context.bookkeeping->state = &core->state;
        for (;;) {
            core->ensureAlive();
            std::optional<RecordZoneChangeBatch> batch =
                co_await core->delegate->nextRecordZoneChangeBatch(context, *core->engine);
            core->ensureAlive();
            if (!batch)
                break;
            const bool goOn = co_await sendBatch(core, *context.bookkeeping, std::move(*batch));
            if (!goOn)
                break;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        rethrowAsCloudError(failure);
}

// The state update that follows the adds of one turn of the event loop, in line with the calls
// so that the delegate never handles two events at once.
QCoro::Task<> runScheduledUpdate(Core core, quint64 generation)
{
    try {
        co_await takeTurn(core);
        Turn turn{core};
        if (core->generation == generation)
            co_await deliverStateUpdate(core);
    } catch (const CloudError &error) {
        // An engine that went away meanwhile has no one left to tell.
        if (error.code() != ErrorCode::OperationCancelled)
            qCWarning(lcSync) << "sync engine: a state update was not handled:" << error.what();
    } catch (const std::exception &error) {
        qCWarning(lcSync) << "sync engine: a state update was not handled:" << error.what();
    }
}

void scheduleStateUpdate(const Core &core)
{
    if (!core->engine || core->updateScheduled)
        return;
    core->updateScheduled = true;
    QTimer::singleShot(0, core->engine, [weak = std::weak_ptr<SyncEngineCore>(core), generation = core->generation] {
        const Core core = weak.lock();
        if (!core || core->generation != generation)
            return;
        core->updateScheduled = false;
        Async::start(runScheduledUpdate(core, generation));
    });
}

} // namespace

std::optional<RecordZoneChangeBatch> RecordZoneChangeBatch::make(const SendChangesContext &context,
                                                                 QList<PendingRecordZoneChange> pending,
                                                                 RecordProvider provider)
{
    SendBookkeeping &books = *context.bookkeeping;
    RecordZoneChangeBatch batch;
    QSet<PendingRecordZoneChange> taken;
    int items = 0;
    for (const PendingRecordZoneChange &change : std::as_const(pending)) {
        if (items >= kMaximumItems)
            break;
        if (!context.options.scope.contains(change) || books.sent.contains(change) || books.skipped.contains(change)
            || taken.contains(change))
            continue;
        if (change.type == PendingRecordZoneChange::SaveRecord) {
            RecordPtr record = provider ? provider(change.recordID) : nullptr;
            if (!record) {
                // Kept pending: dropping it would lose an edit that cannot be built right now.
                books.skipped.insert(change);
                continue;
            }
            batch.recordsToSave.append(std::move(record));
        } else {
            batch.recordIDsToDelete.append(change.recordID);
        }
        taken.insert(change);
        if (books.state)
            if (const std::optional<quint64> version = books.state->versionOf(change))
                books.versions.insert(change, *version);
        ++items;
    }
    if (items == 0)
        return std::nullopt;
    return batch;
}

SyncEngine::SyncEngine(Configuration configuration, QObject *parent) : QObject(parent)
{
    if (configuration.automaticallySync)
        throw CloudError(ErrorCode::InvalidArguments, QStringLiteral("automatic syncing is not offered"));
    if (!configuration.database || !configuration.delegate)
        throw CloudError(ErrorCode::InvalidArguments, QStringLiteral("a sync engine needs a database and a delegate"));
    m_core = std::make_shared<SyncEngineCore>(configuration.stateSerialization);
    m_core->engine = this;
    m_core->database = configuration.database;
    m_core->delegate = configuration.delegate;
    m_core->state.setAddObserver([weak = std::weak_ptr<SyncEngineCore>(m_core)] {
        if (const Core core = weak.lock())
            scheduleStateUpdate(core);
    });
}

SyncEngine::~SyncEngine()
{
    m_core->engine = nullptr;
    m_core->delegate = nullptr;
    m_core->state.setAddObserver(nullptr);
    // Dropping the promises ends every wait in line; those calls then end as cancelled.
    m_core->waiting.clear();
}

Database &SyncEngine::database() const { return *m_core->database; }

SyncEngineState &SyncEngine::state() { return m_core->state; }

QCoro::Task<> SyncEngine::fetchChanges(FetchChangesOptions) { return runFetch(m_core); }

QCoro::Task<> SyncEngine::sendChanges(SendChangesOptions options) { return runSend(m_core, std::move(options)); }

} // namespace ck
