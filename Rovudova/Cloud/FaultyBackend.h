#pragma once

#include "Cloud/CloudBackend.h"

#include <QHash>
#include <QMutex>
#include <QWaitCondition>

#include <chrono>
#include <memory>
#include <optional>

namespace ck {

// What a FaultyBackend does wrong. Set from the test's thread, read on the container's.
class CloudFaults {
public:
    // Every call fails as a whole with `code` until cleared (none).
    void setCallError(std::optional<ErrorCode> code);
    // Saves and deletions of records of this name fail with `code` until cleared (none).
    void setRecordError(const QString &recordName, std::optional<ErrorCode> code);
    // The next write call fails right after its Nth statement (1 = taking the counter), as if
    // the store had broken there; the whole call rolls back.
    void failAfterStatement(int statement, ErrorCode code = ErrorCode::ServiceUnavailable);
    // Every call waits this long before it reaches the store.
    void setDelay(std::chrono::milliseconds delay);
    // Calls of that name wait at the store's door until release(), so a test can act while one
    // is under way (held() tells when one waits there).
    void hold(const QString &name);
    int held() const;
    void release();
    // The container's thread: waits while calls of that name are held.
    void waitIfHeld(const QString &name);
    void clear();

    // How many calls of that name (the backend's: "accountStatus", "modifyZones", …) reached
    // the store through any FaultyBackend of these faults; kept across clear().
    int calls(const QString &name) const;
    void countCall(const QString &name);

    std::optional<ErrorCode> callError() const;
    std::optional<ErrorCode> recordError(const QString &recordName) const;
    std::chrono::milliseconds delay() const;
    // Throws when the armed statement fault is due at `statement`, and disarms it.
    void checkStatement(int statement);

private:
    mutable QMutex m_mutex;
    std::optional<ErrorCode> m_callError;
    QHash<QString, ErrorCode> m_recordErrors;
    std::optional<std::pair<int, ErrorCode>> m_statementFault;
    std::chrono::milliseconds m_delay{0};
    QHash<QString, int> m_calls;
    QString m_held;
    int m_waiting = 0;
    QWaitCondition m_released;
};

// Wraps a backend and injects the faults a test asks for. Codes that the stores never produce
// themselves (network, quota, rate limits) come from here.
class FaultyBackend final : public CloudBackend {
public:
    FaultyBackend(std::shared_ptr<CloudBackend> inner, std::shared_ptr<CloudFaults> faults);

    CloudFaults &faults() { return *m_faults; }

    void close() override;
    void setShareHost(QString host) override;
    AccountStatus accountStatus(const QString &device) override;
    QString userRecordName(const QString &device) override;
    RecordPtr fetchRecord(const QString &device, DatabaseScope scope, const RecordID &id, ZoneKeyWrap *key) override;
    ModifyRecordsResult modifyRecords(const QString &device, DatabaseScope scope, const QList<RecordPtr> &saving,
                                      const QList<RecordID> &deleting, SavePolicy policy, bool atomically) override;
    ModifyZonesResult modifyZones(const QString &device, DatabaseScope scope, const QList<ZoneID> &saving,
                                  const QList<ZoneID> &deleting, const QHash<ZoneID, QByteArray> &ownerWraps) override;
    QList<RecordPtr> staleRecords(const QString &device, const ZoneID &zone, int limit, ZoneKeyWrap *key) override;
    int resealRecords(const QString &device, const ZoneID &zone, const QList<RecordPtr> &records) override;
    std::optional<QHash<QString, QByteArray>> dueKeyReaders(const QString &device, const ZoneID &zone) override;
    void rotateZoneKey(const QString &device, const ZoneID &zone, int version, const QHash<QString, QByteArray> &wraps) override;
    QHash<ZoneID, ZoneKeyWrap> zoneKeys(const QString &device, DatabaseScope scope, const QList<ZoneID> &zones) override;
    ParticipantPtr lookUpParticipant(const QString &device, const QString &email, const QString &phone) override;
    ShareMetadata shareMetadata(const QString &device, const QString &token) override;
    SharePtr acceptShare(const QString &device, const QString &token) override;
    QByteArray publishAccountKey(const QString &device, const QByteArray &publicKey) override;
    QByteArray accountPublicKey(const QString &device) override;
    UserInfo accountInfo(const QString &device) override;
    std::optional<KeyEscrow> escrow(const QString &device) override;
    void publishEscrow(const QString &device, const QByteArray &sealed, const QString &keyID) override;
    bool bindUnseenDevice(const QString &device, const UserInfo &account) override;
    DatabaseChanges databaseChanges(const QString &device, DatabaseScope scope, const QString &token) override;
    RecordZoneChanges recordZoneChanges(const QString &device, DatabaseScope scope, const ZoneID &zone,
                                        const QString &token) override;
    void watch(const QString &device, std::chrono::milliseconds pollInterval, std::function<void()> changed) override;
    QString createUser(const UserInfo &user) override;
    void signIn(const QString &device, const QString &userName, const QString &label) override;
    void signOut(const QString &device) override;
    void deleteZone(const QString &userName, const QString &zoneName) override;
    StoreDump dump() override;

private:
    void beforeCall(const char *name);

    std::shared_ptr<CloudBackend> m_inner;
    std::shared_ptr<CloudFaults> m_faults;
};

} // namespace ck
