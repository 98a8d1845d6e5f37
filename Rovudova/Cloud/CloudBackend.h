#pragma once

#include "Cloud/CloudTypes.h"

#include <chrono>
#include <functional>

namespace ck {

// What a store accepts, as shipped; the server's operator may change the store's own
// (`rovudova-cloud --server CONNINFO set NAME VALUE`, the settings of the same names).
namespace limits {
// Records a call may save and delete together.
inline constexpr int kItemsPerCall = 400;
// "record_bytes": a record's fields as stored JSON. 64 KiB of sealed values take about 87 KiB in base64.
inline constexpr qint64 kRecordBytes = 96 * 1024;
// "page_bytes": a page of changes stops once it holds this much (it holds at least one record).
inline constexpr qint64 kPageBytes = 2 * 1024 * 1024;
// "zone_bytes": what a zone's live records may hold together.
inline constexpr qint64 kZoneBytes = 128 * 1024 * 1024;
// What the client lets one record's values take, sealed: it refuses a bigger one before sending.
inline constexpr qint64 kSealedBytes = 64 * 1024;
} // namespace limits

// A user as the administration tool makes one.
struct UserInfo {
    QString givenName;
    QString familyName;
    QString email; // empty: none
    QString phone; // empty: none
    // The server store only: the login role and its SCRAM-SHA-256 password verifier.
    QString login;
    QString passwordVerifier;
};

// What `rovudova-cloud dump` shows: names, types and tags, never a field value.
struct StoreDump {
    struct User { QString name, givenName, familyName, email, phone; };
    struct Device { QString deviceID, label, userName; };
    struct RecordEntry { QString recordName, recordType, changeTag; bool deleted = false; };
    struct Participant {
        QString userName, givenName, familyName;
        ParticipantRole role;
        ParticipantPermission permission;
        ParticipantAcceptanceStatus status; // Removed for a participation that ended
    };
    struct Zone {
        QString owner, zoneName;
        bool deleted = false;
        qint64 seq = 0;
        QList<RecordEntry> records;
        bool shared = false; // a live share
        std::optional<QString> shareTitle;
        QList<Participant> participants; // every participation, ended ones too
    };
    QList<User> users;
    QList<Device> devices;
    QList<Zone> zones;
    qint64 seq = 0;
};

// The store behind a container. One instance serves one container (or one admin tool) and is
// called from one thread only: the connection it opens belongs to that thread. Every call is
// exactly one transaction of the store and throws CloudError for a failure of the whole call;
// per-item failures come back as values. The calling device is named by its device ID, and the
// backend resolves it to its user: permissions and change tokens are the backend's business.
class CloudBackend {
public:
    virtual ~CloudBackend();

    // Releases the connection; called on the thread that made the calls. Later calls reopen.
    virtual void close() = 0;

    virtual AccountStatus accountStatus(const QString &device) = 0;
    // The real name of the device's user.
    virtual QString userRecordName(const QString &device) = 0;

    // `key` receives the caller's key to the record's zone, read in the same transaction.
    virtual RecordPtr fetchRecord(const QString &device, DatabaseScope scope, const RecordID &id, ZoneKeyWrap *key) = 0;
    // Encrypted values arrive sealed; a share carries the key wraps of the participants it adds.
    virtual ModifyRecordsResult modifyRecords(const QString &device, DatabaseScope scope,
                                              const QList<RecordPtr> &saving, const QList<RecordID> &deleting,
                                              SavePolicy policy, bool atomically) = 0;
    // `ownerWraps`: the new zone key wrapped to the caller, written when the save creates the
    // zone; creating one without it fails with NotAuthenticated.
    virtual ModifyZonesResult modifyZones(const QString &device, DatabaseScope scope, const QList<ZoneID> &saving,
                                          const QList<ZoneID> &deleting, const QHash<ZoneID, QByteArray> &ownerWraps) = 0;
    // The caller's keys to the zones it can see in that database; the others are left out.
    virtual QHash<ZoneID, ZoneKeyWrap> zoneKeys(const QString &device, DatabaseScope scope, const QList<ZoneID> &zones) = 0;
    // The owner's: records of its zone whose values are still sealed with an earlier key than
    // the newest (at most `limit`), sealed as stored, with the caller's key.
    virtual QList<RecordPtr> staleRecords(const QString &device, const ZoneID &zone, int limit, ZoneKeyWrap *key) = 0;
    // The owner's: the same records sealed again with the newest key. A record changed since it
    // was read, or sealed with another key than the newest, is left as it is. Neither a change
    // tag nor the feed moves: the values are the same. Gives how many were written.
    virtual int resealRecords(const QString &device, const ZoneID &zone, const QList<RecordPtr> &records) = 0;
    // The owner's: whether someone stopped reading the zone (left it, or its sharing stopped)
    // since its newest key was made, and if so everyone else who reads it, by user name, with
    // their account public keys (the owner not included). None when no new key is due.
    virtual std::optional<QHash<QString, QByteArray>> dueKeyReaders(const QString &device, const ZoneID &zone) = 0;
    // The owner's: a new zone key, `version` the zone's newest plus one (ZoneBusy otherwise),
    // wrapped for everyone who reads the zone (the owner under kCurrentUserDefaultName;
    // NotAuthenticated when one lacks a wrap). Older records are sealed again afterwards.
    virtual void rotateZoneKey(const QString &device, const ZoneID &zone, int version,
                               const QHash<QString, QByteArray> &wraps) = 0;
    virtual DatabaseChanges databaseChanges(const QString &device, DatabaseScope scope, const QString &token) = 0;
    virtual RecordZoneChanges recordZoneChanges(const QString &device, DatabaseScope scope, const ZoneID &zone,
                                                const QString &token) = 0;

    // A user with a published account key whose e-mail (or else phone) matches; UnknownItem otherwise.
    virtual ParticipantPtr lookUpParticipant(const QString &device, const QString &email, const QString &phone) = 0;
    // The share of a link's token as the caller sees it.
    virtual ShareMetadata shareMetadata(const QString &device, const QString &token) = 0;
    virtual SharePtr acceptShare(const QString &device, const QString &token) = 0;
    // Publishes the caller's account public key unless one is published; gives the published one.
    virtual QByteArray publishAccountKey(const QString &device, const QByteArray &publicKey) = 0;
    // The caller's published account public key; empty when none.
    virtual QByteArray accountPublicKey(const QString &device) = 0;
    // The caller's names and e-mail.
    virtual UserInfo accountInfo(const QString &device) = 0;
    // The caller's own key escrow; none before a recovery code was made. Replaced whole.
    virtual std::optional<KeyEscrow> escrow(const QString &device) = 0;
    virtual void publishEscrow(const QString &device, const QByteArray &sealed, const QString &keyID) = 0;
    // Binds a device the store has never seen to the user with `account`'s e-mail, made from
    // `account` when missing; true when it bound. A device the store knows keeps its binding
    // (signed out or bound to anyone), so nothing here undoes what a tool decided.
    virtual bool bindUnseenDevice(const QString &device, const UserInfo &account) = 0;

    // Starts watching for commits by other devices that this device's account can see;
    // `changed` runs on the calling thread, at most once per commit noticed. Stops on close().
    virtual void watch(const QString &device, std::chrono::milliseconds pollInterval,
                       std::function<void()> changed) = 0;

    // Administration (the `rovudova-cloud` tool and tests).
    virtual QString createUser(const UserInfo &user) = 0; // the new user record name
    virtual void signIn(const QString &device, const QString &userName, const QString &label) = 0;
    virtual void signOut(const QString &device) = 0;
    virtual void deleteZone(const QString &userName, const QString &zoneName) = 0;
    virtual StoreDump dump() = 0;

    // Called after each statement inside a transaction with its number (1 = the counter row);
    // a hook that throws aborts the call as the store failing there would. For tests.
    // The host of the links that shares carry. Set before the first call.
    virtual void setShareHost(QString host) { m_shareHost = std::move(host); }
    QString shareHost() const { return m_shareHost; }

    void setStatementHook(std::function<void(int)> hook) { m_statementHook = std::move(hook); }

protected:
    bool hasStatementHook() const { return bool(m_statementHook); }
    void resetStatementCount() { m_statementCount = 0; }
    void statementDone()
    {
        ++m_statementCount;
        if (m_statementHook)
            m_statementHook(m_statementCount);
    }

private:
    QString m_shareHost = QString::fromLatin1(kShareHost);
    std::function<void(int)> m_statementHook;
    int m_statementCount = 0;
};

} // namespace ck
