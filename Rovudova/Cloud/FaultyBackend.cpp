/*
 * Puts a fault-injecting layer in front of a real store. Most calls pass one common gate that
 * counts, holds, delays or fails them, and are then forwarded unchanged to the inner backend.
 * Faults tied to a record name are applied while fetching and modifying records, and a statement
 * fault fires from inside the inner store through a hook that the constructor installs. The
 * switches sit behind one mutex, so one thread can set them while another is in the middle of a
 * call. Closing, watching and the administrative calls bypass the gate.
 */
#include "Cloud/FaultyBackend.h"

#include <QMutexLocker>
#include <QThread>

namespace ck {

void CloudFaults::setCallError(std::optional<ErrorCode> code)
{
    QMutexLocker lock(&m_mutex);
    m_callError = code;
}

// The key is the bare record name, so one entry hits records of that name in every zone and in
// both databases.
void CloudFaults::setRecordError(const QString &recordName, std::optional<ErrorCode> code)
{
    QMutexLocker lock(&m_mutex);
    if (code)
        m_recordErrors.insert(recordName, *code);
    else
        m_recordErrors.remove(recordName);
}

// There is a single slot, so arming again replaces the earlier fault. The number is matched
// exactly: armed with 3, statements 1 and 2 pass and 3 throws; if a call ends after 2, the fault
// stays armed for a later one.
void CloudFaults::failAfterStatement(int statement, ErrorCode code)
{
    QMutexLocker lock(&m_mutex);
    m_statementFault = std::pair(statement, code);
}

void CloudFaults::setDelay(std::chrono::milliseconds delay)
{
    QMutexLocker lock(&m_mutex);
    m_delay = delay;
}

// A hold is not lifted here: a call parked in waitIfHeld() stays there until release().
void CloudFaults::clear()
{
    QMutexLocker lock(&m_mutex);
    m_callError.reset();
    m_recordErrors.clear();
    m_statementFault.reset();
    m_delay = std::chrono::milliseconds(0);
}

// One name is held at a time; a second hold() replaces the first but wakes nobody.
void CloudFaults::hold(const QString &name)
{
    QMutexLocker lock(&m_mutex);
    m_held = name;
}

int CloudFaults::held() const
{
    QMutexLocker lock(&m_mutex);
    return m_waiting;
}

void CloudFaults::release()
{
    QMutexLocker lock(&m_mutex);
    // The name has to be cleared before the waiters run, since each rechecks it on waking and
    // would otherwise go back to sleep.
    m_held.clear();
    m_released.wakeAll();
}

void CloudFaults::waitIfHeld(const QString &name)
{
    QMutexLocker lock(&m_mutex);
    if (m_held.isEmpty() || m_held != name)
        return;
    // Counted under the mutex that wait() gives up, so another thread that reads 1 from held()
    // knows the call has really parked.
    ++m_waiting;
    // The loop covers spurious wake-ups, and also a new hold() of the same name made before this
    // thread gets the mutex back.
    while (m_held == name)
        m_released.wait(&m_mutex);
    --m_waiting;
}

int CloudFaults::calls(const QString &name) const
{
    QMutexLocker lock(&m_mutex);
    // value() gives 0 for a name that was never counted and inserts nothing.
    return m_calls.value(name);
}

void CloudFaults::countCall(const QString &name)
{
    QMutexLocker lock(&m_mutex);
    ++m_calls[name];
}

std::optional<ErrorCode> CloudFaults::callError() const
{
    QMutexLocker lock(&m_mutex);
    return m_callError;
}

std::optional<ErrorCode> CloudFaults::recordError(const QString &recordName) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_recordErrors.constFind(recordName);
    return it == m_recordErrors.cend() ? std::nullopt : std::optional<ErrorCode>(*it);
}

std::chrono::milliseconds CloudFaults::delay() const
{
    QMutexLocker lock(&m_mutex);
    return m_delay;
}

// Runs inside a call of the inner store, through the hook, so the exception unwinds through that
// store's own code.
void CloudFaults::checkStatement(int statement)
{
    QMutexLocker lock(&m_mutex);
    if (!m_statementFault || m_statementFault->first != statement)
        return;
    // Copied out first, because the reset destroys the pair that holds it.
    const ErrorCode code = m_statementFault->second;
    // Disarmed before throwing, so that a retry of the same call gets past this statement.
    m_statementFault.reset();
    throw CloudError(code, QStringLiteral("injected after statement %1").arg(statement));
}

// Both pointers must be set: the inner backend is used at once and the faults on the first gated
// call.
FaultyBackend::FaultyBackend(std::shared_ptr<CloudBackend> inner, std::shared_ptr<CloudFaults> faults)
    : m_inner(std::move(inner)), m_faults(std::move(faults))
{
    // The qualified call runs the base version alone; the override would send the host back to the
    // inner backend it was just read from.
    CloudBackend::setShareHost(m_inner->shareHost());
    // The hook shares ownership of the faults and does not capture this object, so it stays valid
    // if the inner backend outlives the wrapper.
    m_inner->setStatementHook([faults = m_faults](int statement) { faults->checkStatement(statement); });
}

// The order matters. Counting comes first, so held and failing calls are counted too. Delay and
// error are read after the hold, so a test can park a call, set an error, release it and see that
// same call fail.
void FaultyBackend::beforeCall(const char *name)
{
    m_faults->countCall(QLatin1String(name));
    m_faults->waitIfHeld(QLatin1String(name));
    // delay() returns a copy and frees the mutex, so faults can still be changed during the sleep;
    // an error set meanwhile is seen below.
    if (const auto delay = m_faults->delay(); delay.count() > 0)
        QThread::msleep(static_cast<unsigned long>(delay.count())); // the container's own thread
    if (const auto code = m_faults->callError())
        throw CloudError(*code, QStringLiteral("injected"));
}

// Not gated, so a hold or a call error cannot keep the store from being closed.
void FaultyBackend::close() { m_inner->close(); }

void FaultyBackend::setShareHost(QString host)
{
    // The inner backend gets a copy first; the move below gives up the string.
    m_inner->setShareHost(host);
    CloudBackend::setShareHost(std::move(host));
}

AccountStatus FaultyBackend::accountStatus(const QString &device)
{
    beforeCall("accountStatus");
    return m_inner->accountStatus(device);
}

QString FaultyBackend::userRecordName(const QString &device)
{
    beforeCall("userRecordName");
    return m_inner->userRecordName(device);
}

RecordPtr FaultyBackend::fetchRecord(const QString &device, DatabaseScope scope, const RecordID &id, ZoneKeyWrap *key)
{
    beforeCall("fetchRecord");
    // Thrown before the inner store is asked, so `key` is left untouched.
    if (const auto code = m_faults->recordError(id.recordName))
        throw CloudError(*code, QStringLiteral("injected"));
    return m_inner->fetchRecord(device, scope, id, key);
}

// Splits the batch by record name. Say A and B are saved, C is deleted and B has a fault. Not
// atomic: A and C reach the store and B's error is added to its results. Atomic: the store is not
// called, B reports its own code, and A and C report BatchRequestFailed.
ModifyRecordsResult FaultyBackend::modifyRecords(const QString &device, DatabaseScope scope,
                                                 const QList<RecordPtr> &saving, const QList<RecordID> &deleting,
                                                 SavePolicy policy, bool atomically)
{
    beforeCall("modifyRecords");
    ModifyRecordsResult injected;
    QList<RecordPtr> passSaving;
    QList<RecordID> passDeleting;
    for (const RecordPtr &record : saving) {
        if (const auto code = m_faults->recordError(record->recordID().recordName))
            injected.saveResults.insert(record->recordID(), CloudError(*code, QStringLiteral("injected")));
        else
            passSaving.append(record);
    }
    for (const RecordID &id : deleting) {
        if (const auto code = m_faults->recordError(id.recordName))
            injected.deleteResults.insert(id, CloudError(*code, QStringLiteral("injected")));
        else
            passDeleting.append(id);
    }
    const bool anyInjected = !injected.saveResults.isEmpty() || !injected.deleteResults.isEmpty();
    if (atomically && anyInjected) {
        // The store never sees the batch: all or nothing means nothing.
        for (const RecordPtr &record : passSaving)
            injected.saveResults.insert(record->recordID(), CloudError(ErrorCode::BatchRequestFailed));
        for (const RecordID &id : passDeleting)
            injected.deleteResults.insert(id, CloudError(ErrorCode::BatchRequestFailed));
        return injected;
    }
    // Still called when every record was faulted, then with two empty lists.
    ModifyRecordsResult result = m_inner->modifyRecords(device, scope, passSaving, passDeleting, policy, atomically);
    // The faulted records were withheld from the store, so their errors are merged in to give the
    // caller an outcome for them too.
    for (auto it = injected.saveResults.cbegin(); it != injected.saveResults.cend(); ++it)
        result.saveResults.insert(it.key(), it.value());
    for (auto it = injected.deleteResults.cbegin(); it != injected.deleteResults.cend(); ++it)
        result.deleteResults.insert(it.key(), it.value());
    return result;
}

ModifyZonesResult FaultyBackend::modifyZones(const QString &device, DatabaseScope scope, const QList<ZoneID> &saving,
                                             const QList<ZoneID> &deleting, const QHash<ZoneID, QByteArray> &ownerWraps)
{
    beforeCall("modifyZones");
    return m_inner->modifyZones(device, scope, saving, deleting, ownerWraps);
}

QHash<ZoneID, ZoneKeyWrap> FaultyBackend::zoneKeys(const QString &device, DatabaseScope scope, const QList<ZoneID> &zones)
{
    beforeCall("zoneKeys");
    return m_inner->zoneKeys(device, scope, zones);
}

ParticipantPtr FaultyBackend::lookUpParticipant(const QString &device, const QString &email, const QString &phone)
{
    beforeCall("lookUpParticipant");
    return m_inner->lookUpParticipant(device, email, phone);
}

ShareMetadata FaultyBackend::shareMetadata(const QString &device, const QString &token)
{
    beforeCall("shareMetadata");
    return m_inner->shareMetadata(device, token);
}

SharePtr FaultyBackend::acceptShare(const QString &device, const QString &token)
{
    beforeCall("acceptShare");
    return m_inner->acceptShare(device, token);
}

// A call error is thrown before forwarding, so the store is unchanged; a failure partway through a
// write needs failAfterStatement().
QByteArray FaultyBackend::publishAccountKey(const QString &device, const QByteArray &publicKey)
{
    beforeCall("publishAccountKey");
    return m_inner->publishAccountKey(device, publicKey);
}

QByteArray FaultyBackend::accountPublicKey(const QString &device)
{
    beforeCall("accountPublicKey");
    return m_inner->accountPublicKey(device);
}

UserInfo FaultyBackend::accountInfo(const QString &device)
{
    beforeCall("accountInfo");
    return m_inner->accountInfo(device);
}

std::optional<KeyEscrow> FaultyBackend::escrow(const QString &device)
{
    beforeCall("escrow");
    return m_inner->escrow(device);
}

void FaultyBackend::publishEscrow(const QString &device, const QByteArray &sealed, const QString &keyID)
{
    beforeCall("publishEscrow");
    m_inner->publishEscrow(device, sealed, keyID);
}

bool FaultyBackend::bindUnseenDevice(const QString &device, const UserInfo &account)
{
    beforeCall("bindUnseenDevice");
    return m_inner->bindUnseenDevice(device, account);
}

DatabaseChanges FaultyBackend::databaseChanges(const QString &device, DatabaseScope scope, const QString &token)
{
    beforeCall("databaseChanges");
    return m_inner->databaseChanges(device, scope, token);
}

// Faults set by record name are not consulted here or in resealRecords(); the gate alone can fail
// these calls.
QList<RecordPtr> FaultyBackend::staleRecords(const QString &device, const ZoneID &zone, int limit, ZoneKeyWrap *key)
{
    beforeCall("staleRecords");
    return m_inner->staleRecords(device, zone, limit, key);
}

int FaultyBackend::resealRecords(const QString &device, const ZoneID &zone, const QList<RecordPtr> &records)
{
    beforeCall("resealRecords");
    return m_inner->resealRecords(device, zone, records);
}

std::optional<QHash<QString, QByteArray>> FaultyBackend::dueKeyReaders(const QString &device, const ZoneID &zone)
{
    beforeCall("dueKeyReaders");
    return m_inner->dueKeyReaders(device, zone);
}

void FaultyBackend::rotateZoneKey(const QString &device, const ZoneID &zone, int version,
                                  const QHash<QString, QByteArray> &wraps)
{
    beforeCall("rotateZoneKey");
    m_inner->rotateZoneKey(device, zone, version, wraps);
}

// A record with a fault on its name is still listed among the changes, as the page is passed on
// unfiltered.
RecordZoneChanges FaultyBackend::recordZoneChanges(const QString &device, DatabaseScope scope, const ZoneID &zone,
                                                   const QString &token)
{
    beforeCall("recordZoneChanges");
    return m_inner->recordZoneChanges(device, scope, zone, token);
}

// Registration is neither counted nor failed, and the callback goes to the inner store, so its
// notifications are not delayed by this layer.
void FaultyBackend::watch(const QString &device, std::chrono::milliseconds pollInterval, std::function<void()> changed)
{
    m_inner->watch(device, pollInterval, std::move(changed));
}

// Like the other administrative calls below, this skips the gate, so a test can arrange users and
// bindings while gated calls are failing or held.
QString FaultyBackend::createUser(const UserInfo &user) { return m_inner->createUser(user); }

void FaultyBackend::signIn(const QString &device, const QString &userName, const QString &label)
{
    m_inner->signIn(device, userName, label);
}

void FaultyBackend::signOut(const QString &device) { m_inner->signOut(device); }

void FaultyBackend::deleteZone(const QString &userName, const QString &zoneName) { m_inner->deleteZone(userName, zoneName); }

// Ungated, so the store can be inspected under a call error and without changing the call counts.
StoreDump FaultyBackend::dump() { return m_inner->dump(); }

} // namespace ck
