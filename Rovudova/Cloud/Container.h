#pragma once

#include "Cloud/CloudBackend.h"
#include "Cloud/CloudTypes.h"
#include "Cloud/PostgresBackend.h"

#include <QObject>
#include <QPointer>

#include <QCoroTask>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

class KeyStore;
class QThread;
class UserDefaults;

namespace ck {

class CloudBackend;
class Container;
class KeyRing;

inline constexpr char kContainerIdentifier[] = "iCloud.com.zureriziv.rovudova";

// How the process's container is made.
struct ContainerConfig {
    QString identifier = QString::fromLatin1(kContainerIdentifier);
    QString environment = QStringLiteral("dev"); // "dev" or "prod"
    QString backend = QStringLiteral("local");   // "local" (the embedded store) or "server"
    QString databasePath;                        // the embedded store's file
    // The server store (settings cloudServerHost, -Port, -Database, -CA, -Login); its password
    // comes from the key store, never from a setting.
    ServerAddress server;
    QString deviceID;
    QString shareHost = QString::fromLatin1(kShareHost);
    std::chrono::milliseconds pollInterval{1000};

    // The application's configuration: the build's environment, the setting "cloudBackend" of
    // `settings`, ROVUDOVA_CLOUD_DB or "cloud-<env>.sqlite" in the data folder, the data
    // folder's device.
    static ContainerConfig standard(const QString &identifier, const UserDefaults &settings);
    // The same for an application whose data folder and settings are given (tools, tests).
    static ContainerConfig forFolders(const QString &identifier, const QString &dataFolder, const UserDefaults &settings);
    // The device ID kept in "cloud-device" of an application data folder, made on first use
    // (0600). Empty when it can neither be read nor made.
    static QString deviceIDForDataFolder(const QString &dataFolder);
};

// The key-store item that holds a server login's password: "cloud-password.<login>@<host>".
// Where that is no item name (a socket folder's "/", an IPv6 address's ":"), "cloud-password.h-"
// and the first 20 bytes of SHA-256("<login>@<host>") in hexadecimal.
QString serverPasswordItem(const QString &login, const QString &host);

// For the server store: the login's password from that item of `keys` into config.server. False
// (and the password left empty) when the item is missing or unreadable; true for other stores.
bool readServerPassword(ContainerConfig &config, KeyStore &keys);

// The backend a configuration names; null when that backend is not available in this build.
std::shared_ptr<CloudBackend> makeBackend(const ContainerConfig &config);

// One of the account's two databases. Calls run on the container's store thread and resume on
// the caller's; each throws CloudError for a failure of the whole call.
class Database {
public:
    DatabaseScope scope() const { return m_scope; }
    // The container the database belongs to: a sync engine asks it for the account.
    Container &container() const { return *m_container; }

    // UnknownItem when absent or deleted; ZoneNotFound when the zone cannot be seen.
    QCoro::Task<RecordPtr> record(RecordID id);
    QCoro::Task<ModifyRecordsResult> modifyRecords(QList<RecordPtr> saving, QList<RecordID> deleting,
                                                   SavePolicy policy, bool atomically);
    QCoro::Task<ModifyZonesResult> modifyRecordZones(QList<RecordZone> saving, QList<ZoneID> deleting);
    // One page of zone changes since `token` (empty: the live zones).
    QCoro::Task<DatabaseChanges> databaseChanges(QString token);
    // One page of a zone's record changes since `token` (empty: the live records).
    QCoro::Task<RecordZoneChanges> recordZoneChanges(ZoneID zone, QString token);

private:
    friend class Container;
    Database(Container *container, DatabaseScope scope) : m_container(container), m_scope(scope) {}
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    Container *m_container;
    DatabaseScope m_scope;
};

// A device's view of the cloud: its account and both databases. Public objects live on the
// main thread; the store connection lives on a thread of the container's own for its whole life.
class Container : public QObject {
    Q_OBJECT
public:
    Container(std::shared_ptr<CloudBackend> backend, ContainerConfig config, QObject *parent = nullptr);
    ~Container() override;


    const ContainerConfig &config() const { return m_config; }

    // Available while the device is bound to a user; ServiceUnavailable when the store cannot be opened.
    QCoro::Task<AccountStatus> accountStatus();
    QCoro::Task<RecordID> userRecordID();
    Database &privateCloudDatabase() { return m_private; }
    Database &sharedCloudDatabase() { return m_shared; }

    // A user with a published account key and this e-mail or phone number, as a participant to
    // add to a share (status Unknown); UnknownItem when there is none.
    QCoro::Task<ParticipantPtr> shareParticipantForEmailAddress(QString email);
    QCoro::Task<ParticipantPtr> shareParticipantForPhoneNumber(QString phone);
    // What a share link is to the caller: InvalidArguments for a link that is not a share link,
    // UnknownItem for a share that is gone or a participant removed from it,
    // ParticipantMayNeedVerification for someone not invited.
    QCoro::Task<ShareMetadata> shareMetadata(QUrl url);
    // Makes the caller an accepted participant (again: no change); the zone enters its shared database.
    QCoro::Task<SharePtr> accept(ShareMetadata metadata);

    // The secret the account key is derived from: 32 bytes; empty = none. Publishes the account
    // key when the user has none published yet.
    void setAccountSecret(QByteArray secret);
    QCoro::Task<AccountKeyState> accountKeyState();
    // Whether the signed-in user has published an account key (from any device).
    QCoro::Task<bool> accountKeyPublished();
    // The caller's own key escrow (none before a recovery code was made), and its replacement.
    QCoro::Task<std::optional<KeyEscrow>> escrow();
    QCoro::Task<> publishEscrow(QByteArray sealed, QString keyID);
    // The signed-in user's names and e-mail.
    QCoro::Task<UserInfo> accountInfo();
    // Binds this device to `account` (made when missing) unless the store has seen the device:
    // true when it bound.
    QCoro::Task<bool> bindUnseenDevice(UserInfo account);
    // Puts another store behind the container (signing in to a server): later calls go to it,
    // and the old connection is closed on the store thread.
    void useBackend(std::shared_ptr<CloudBackend> backend);
    // Unbinds this device on the server store behind the container (signing out); nothing on
    // the embedded store, whose bindings are the tool's.
    QCoro::Task<> unbindFromServer();

Q_SIGNALS:
    // Another device or user changed something this account sees, or the device's binding changed.
    void remoteNotification();

private:
    friend class Database;
    class Worker;

    // Runs `work` on the store thread with the backend and this device's ID.
    template <typename T>
    QCoro::Task<T> call(std::function<T(CloudBackend &, const QString &device)> work);
    // Ends the store thread, which closes the backend as it finishes; queued calls end as
    // cancelled. Called again, it does nothing.
    void stopStoreThread();
    // stopStoreThread() of every container, as the application object goes.
    static void stopAll();

    ContainerConfig m_config;
    std::shared_ptr<CloudBackend> m_backend;
    std::shared_ptr<KeyRing> m_keys;
    QThread *m_thread = nullptr;
    QPointer<Worker> m_worker;
    std::shared_ptr<std::atomic<bool>> m_gone = std::make_shared<std::atomic<bool>>(false);
    Database m_private;
    Database m_shared;
};

} // namespace ck
