#pragma once

#include "Cloud/CloudBackend.h"

#include <QHash>
#include <QSqlQuery>
#include <QVariantList>

#include <memory>

class QTimer;

namespace ck {

// The embedded store: one SQLite file shared by every device and process on the machine.
// Writers serialise on the database lock and each takes the next number of the one counter
// under it, so commit order is seq order and change tokens neither skip nor repeat.
class SqliteBackend final : public CloudBackend {
public:
    static constexpr int kSchemaVersion = 5;

    explicit SqliteBackend(QString path);
    ~SqliteBackend() override;

    QString path() const { return m_path; }

    void close() override;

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
    struct Row;
    struct StoredRecord;
    struct ZoneAccess;
    struct SharedZone;
    // A zone's live records' size as this call changes it.
    struct ZoneSize {
        qint64 zoneRow = 0;
        qint64 bytes = 0;
        qint64 stored = 0;
        int keyVersion = 1; // of the zone's newest key
    };

    void ensureOpen();
    void openConnection();
    void switchToWal();
    void prepareSchema();

    // Statements. Every result is read whole and the statement reset, so none is left running
    // when the transaction ends.
    QSqlQuery &prepared(const QString &sql);
    QList<QVariantList> rows(const QString &sql, const QVariantList &binds = {});
    std::optional<QVariantList> row(const QString &sql, const QVariantList &binds = {});
    void run(const QString &sql, const QVariantList &binds = {});
    int changes(const QString &sql, const QVariantList &binds = {});
    void plain(const QString &sql); // outside any transaction, never prepared

    template <typename Body>
    auto readTransaction(Body &&body);
    // `body(seq)` gives {result, commit}: false rolls the whole call back.
    template <typename Body>
    auto writeTransaction(Body &&body);
    void rollbackQuietly();

    QString boundUser(const QString &device);   // none: empty
    QString requireUser(const QString &device); // NotAuthenticated when unbound
    std::optional<qint64> liveZoneRow(const QString &owner, const QString &zoneName);
    // A zone named by the caller, when the caller can see it in that database.
    std::optional<ZoneAccess> visibleZone(const ZoneID &zone, const QString &user, DatabaseScope scope);
    ZoneKeyWrap keyWrap(const ZoneAccess &access, const QString &user);
    QString callerOwnerName(const QString &owner, const QString &user) const;
    std::optional<StoredRecord> storedRecord(qint64 zoneRow, const QString &recordName);
    // A store setting (the table "settings"), or `fallback`.
    qint64 setting(const char *name, qint64 fallback);
    // The limits a record's new fields must keep (`grows`: how much its zone's live records
    // grow by); none when it keeps them, and then the zone's size counts it.
    std::optional<CloudError> overLimits(qint64 bytes, ZoneSize &zone, qint64 grows);
    ZoneSize zoneSize(qint64 zoneRow);
    void storeZoneSize(const ZoneSize &zone);
    RecordPtr recordFrom(const StoredRecord &stored, const RecordID &id, const QString &user, qint64 zoneRow);
    SharePtr shareFrom(const StoredRecord &stored, const RecordID &id, const QString &user, qint64 zoneRow);
    std::variant<RecordPtr, CloudError> saveShare(const ZoneAccess &access, const RecordPtr &record, SavePolicy policy,
                                                  const QString &user, const QString &device, qint64 seq, ZoneSize &size);
    void deleteShare(const ZoneAccess &access, const QString &user, const QString &device, qint64 seq, ZoneSize &size);
    // (record_row, record_type, deleted, seq, plain_fields, encrypted_fields, modified_by, ...)
    static StoredRecord storedFromRow(const QVariantList &row);
    // A ChangedKeys write: the stored fields with the keys set since the fetch laid over them.
    static void mergeChangedKeys(const Record &record, const StoredRecord &stored, Fields &plain, Fields &encrypted);
    // The share link's zone; UnknownItem when no live share has that token.
    SharedZone sharedZoneForToken(const QString &token);
    // Writes a record's row (a tombstone or absent row revives or is made), stamped with `seq`.
    void writeRecordRow(const std::optional<StoredRecord> &stored, qint64 zoneRow, const Record &record,
                        const Fields &plainFields, const Fields &encryptedFields, const QString &user,
                        const QString &device, qint64 seq, int keyVersion);
    // Every change to a share gives its record a new tag, so every member fetches it again.
    void touchShare(qint64 zoneRow, qint64 seq, const QString &device);
    void endParticipation(qint64 zoneRow, const QString &userName, qint64 seq, const QString &device);
    void deleteZoneRow(qint64 zoneRow, qint64 seq, const QString &device);
    qint64 currentSeq();
    void poll();

    QString m_path;
    QString m_connectionName;
    bool m_open = false;
    bool m_inTransaction = false;
    QHash<QString, QSqlQuery> m_statements;

    QString m_watchedDevice;
    std::function<void()> m_changed;
    std::unique_ptr<QTimer> m_pollTimer;
    std::optional<qint64> m_dataVersion;
    std::optional<qint64> m_seenSeq;
};

} // namespace ck
