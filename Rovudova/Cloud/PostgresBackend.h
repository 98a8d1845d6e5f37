#pragma once

#include "Cloud/CloudBackend.h"

#include <QJsonObject>
#include <QMap>
#include <QSqlDriver>
#include <QSqlError>

#include <memory>
#include <optional>

namespace ck {

// Where the server store is and who signs in to it.
struct ServerAddress {
    QString host; // a name or address (TCP, verified TLS), or a folder (a Unix socket, no TLS)
    int port = 5432;
    QString database;
    QString caFile; // the CA that must have signed the server's certificate (TCP)
    QString login;
    QString password;
    // The operator's own libpq connection string (key=value or URI); when set, the fields above
    // but the password are not used. A password travels in `password`, never in it.
    QString conninfo;

    // Whether every host of `host` (a libpq host list) is a Unix-socket folder.
    static bool onlySocketFolders(const QString &hostList);
    // A connection string's options, as libpq reads it; none when it cannot be read.
    static std::optional<QMap<QString, QString>> parseConninfo(const QString &conninfo);
    // Whether the connection reaches only Unix sockets: every host a socket folder, no host
    // address. Anything else goes over TCP and must use verified TLS.
    bool onlySockets() const;
};

// The server store: PostgreSQL holds the tables and the logic, in functions that are the only
// thing a client role may call. Each call is one statement, so one round trip and one
// transaction of the server; the server checks the caller (its login) and the device.
class PostgresBackend final : public CloudBackend {
public:
    static constexpr int kSchemaVersion = 4;

    explicit PostgresBackend(ServerAddress address);
    ~PostgresBackend() override;

    const ServerAddress &address() const { return m_address; }

    // The SQL that makes or upgrades the store (the operator's `init`).
    static QString installScript();
    void install();
    // The operator's connection: removes the login and its role; the user record stays.
    void deleteLogin(const QString &login);
    // The operator's connection: changes one of the store's settings (time-outs and limits).
    void setSetting(const QString &name, const QString &value);
    // 120 random bits as 24 characters of lower-case base32.
    static QString randomPassword();
    // A SCRAM-SHA-256 verifier for `password`, as the server keeps it, with a fresh salt.
    static QString scramVerifier(const QString &password);
    // Binds this device to the signed-in login's user (signing in); gives the user record name.
    QString bindDevice(const QString &device);
    // Unbinds this device from the signed-in user (signing out).
    void unbindDevice(const QString &device);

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
    // The server store binds no device by itself: signing in does.
    bool bindUnseenDevice(const QString &device, const UserInfo &account) override;
    DatabaseChanges databaseChanges(const QString &device, DatabaseScope scope, const QString &token) override;
    RecordZoneChanges recordZoneChanges(const QString &device, DatabaseScope scope, const ZoneID &zone,
                                        const QString &token) override;
    // LISTENs on the device's two channels (its account's changes, its binding); `pollInterval`
    // is not used.
    void watch(const QString &device, std::chrono::milliseconds pollInterval, std::function<void()> changed) override;

    // The operator's connection only.
    QString createUser(const UserInfo &user) override;
    void signIn(const QString &device, const QString &userName, const QString &label) override;
    void signOut(const QString &device) override;
    void deleteZone(const QString &userName, const QString &zoneName) override;
    StoreDump dump() override;

private:
    void ensureOpen();
    QJsonObject call(const char *function, QJsonObject arguments);
    // A failed statement's error; one whose connection is gone marks it for making anew.
    CloudError failure(const QSqlError &error, const char *function);
    QJsonValue adminCall(const QString &sql, const QVariantList &binds);
    void subscribe();
    void notified(const QString &name);
    void takeNotifications();

    RecordPtr recordFrom(const QJsonObject &o, const ZoneID &zone) const;
    // A save the store answered with its tag alone: the record as it was sent.
    RecordPtr savedAsSent(const Record &sent, const QJsonObject &o) const;

    ServerAddress m_address;
    QString m_connectionName;
    bool m_open = false;
    bool m_broken = false;
    QString m_watchedDevice;
    QString m_deviceChannel;
    std::function<void()> m_changed;
    QMetaObject::Connection m_notifications;
};

} // namespace ck
