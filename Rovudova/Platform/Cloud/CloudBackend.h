#pragma once

#include "CloudTypes.h"

#include <chrono>
#include <functional>

namespace ck {

// A user as the administration tool makes one.
struct UserInfo {
    QString givenName;
    QString familyName;
    QString email; // empty: none
    QString phone; // empty: none
};

// What `rovudova-cloud dump` shows: names, types and tags, never a field value.
struct StoreDump {
    struct User { QString name, givenName, familyName, email, phone; };
    struct Device { QString deviceID, label, userName; };
    struct RecordEntry { QString recordName, recordType, changeTag; bool deleted = false; };
    struct Zone { QString owner, zoneName; bool deleted = false; qint64 seq = 0; QList<RecordEntry> records; };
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

    virtual RecordPtr fetchRecord(const QString &device, DatabaseScope scope, const RecordID &id) = 0;
    virtual ModifyRecordsResult modifyRecords(const QString &device, DatabaseScope scope,
                                              const QList<RecordPtr> &saving, const QList<RecordID> &deleting,
                                              SavePolicy policy, bool atomically) = 0;
    virtual ModifyZonesResult modifyZones(const QString &device, DatabaseScope scope, const QList<ZoneID> &saving,
                                          const QList<ZoneID> &deleting) = 0;
    virtual DatabaseChanges databaseChanges(const QString &device, DatabaseScope scope, const QString &token) = 0;
    virtual RecordZoneChanges recordZoneChanges(const QString &device, DatabaseScope scope, const ZoneID &zone,
                                                const QString &token) = 0;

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
    void setStatementHook(std::function<void(int)> hook) { m_statementHook = std::move(hook); }

protected:
    void resetStatementCount() { m_statementCount = 0; }
    void statementDone()
    {
        ++m_statementCount;
        if (m_statementHook)
            m_statementHook(m_statementCount);
    }

private:
    std::function<void(int)> m_statementHook;
    int m_statementCount = 0;
};

} // namespace ck
