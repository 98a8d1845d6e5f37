#pragma once

#include "Cloud/CloudTypes.h"
#include "Cloud/SyncEngineState.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

namespace ck {

class Database;
class SyncEngine;
struct SyncEngineCore;

struct SendChangesScope {
    // Every pending change: the only scope the application sends with.
    static SendChangesScope all() { return {}; }
    bool contains(const PendingRecordZoneChange &) const { return true; }
};

struct SendChangesOptions {
    SendChangesScope scope = SendChangesScope::all();
};

struct FetchChangesOptions {};

// What one send has done so far, shared by the engine and the batches it is given.
struct SendBookkeeping {
    // Went out in a batch of this send.
    QSet<PendingRecordZoneChange> sent;
    // Could not be built in this send (the provider gave none): not offered again until the next.
    QSet<PendingRecordZoneChange> skipped;
    // The version of each change when its batch was made: a change added again after that stays.
    QHash<PendingRecordZoneChange, quint64> versions;
    const SyncEngineState *state = nullptr;
};

struct SendChangesContext {
    SendChangesOptions options;
    std::shared_ptr<SendBookkeeping> bookkeeping = std::make_shared<SendBookkeeping>();
};

struct RecordZoneChangeBatch {
    // None: the record cannot be built now; the change stays pending.
    using RecordProvider = std::function<RecordPtr(const RecordID &)>;
    static constexpr int kMaximumItems = 400;

    QList<RecordPtr> recordsToSave;
    QList<RecordID> recordIDsToDelete;

    // The changes of `pending`, in order, that this send has not tried yet, at most 400, each save
    // built by `provider`. None when nothing is left to send.
    static std::optional<RecordZoneChangeBatch> make(const SendChangesContext &context,
                                                     QList<PendingRecordZoneChange> pending, RecordProvider provider);
};

namespace SyncEngineEvent {
struct StateUpdate {
    SyncEngineState::Serialization stateSerialization;
    // What became of the pending record changes since this engine's update before this one
    // (or since it was made from its configuration's state); none when only the whole state
    // says it (after an account change). A delegate that stored each update may store these
    // steps instead of the whole state.
    std::optional<SyncEngineState::RecordSteps> recordSteps;
};
struct AccountChange {
    enum Type { SignIn, SignOut, SwitchAccounts };
    Type changeType;
};
struct FetchedDatabaseChanges {
    QList<ZoneID> modifications;
    QList<ZoneID> deletions;
};
struct FetchedRecordZoneChanges {
    QList<RecordPtr> modifications;
    QList<std::pair<RecordID, QString>> deletions; // ID and record type
};
struct FailedRecordSave {
    RecordPtr record;
    CloudError error;
};
struct SentRecordZoneChanges {
    QList<RecordPtr> savedRecords;
    QList<FailedRecordSave> failedRecordSaves;
    QList<RecordID> deletedRecordIDs;
    QHash<RecordID, CloudError> failedRecordDeletes;
};
using Event = std::variant<StateUpdate, AccountChange, FetchedDatabaseChanges, FetchedRecordZoneChanges,
                           SentRecordZoneChanges>;
} // namespace SyncEngineEvent

// Called on the main thread; each event is awaited before the next one is delivered.
class SyncEngineDelegate {
public:
    virtual ~SyncEngineDelegate();
    virtual QCoro::Task<> handleEvent(const SyncEngineEvent::Event &event, SyncEngine &engine) = 0;
    // None when there is nothing (more) to send now.
    virtual QCoro::Task<std::optional<RecordZoneChangeBatch>> nextRecordZoneChangeBatch(const SendChangesContext &context,
                                                                                       SyncEngine &engine) = 0;
};

// Keeps one database in step with the application: fetches what changed there and sends what
// the application queued, telling its delegate through events. Fetches and sends happen only
// when asked for, one at a time in the order asked.
class SyncEngine : public QObject {
    Q_OBJECT
public:
    struct Configuration {
        Database *database = nullptr;
        std::optional<SyncEngineState::Serialization> stateSerialization;
        SyncEngineDelegate *delegate = nullptr; // not owned: destroy the engine first
        bool automaticallySync = false;         // must be false
    };

    // Throws CloudError InvalidArguments for automatic syncing or a missing database or delegate.
    explicit SyncEngine(Configuration configuration, QObject *parent = nullptr);
    // A call under way ends with OperationCancelled.
    ~SyncEngine() override;

    Database &database() const;
    SyncEngineState &state();

    // Throw CloudError: NotAuthenticated while signed out; a failure of a whole store call.
    QCoro::Task<> fetchChanges(FetchChangesOptions options = {});
    QCoro::Task<> sendChanges(SendChangesOptions options = {});

private:
    std::shared_ptr<SyncEngineCore> m_core;
};

} // namespace ck
