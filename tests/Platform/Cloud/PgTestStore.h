/*
 * Gives the simulator's tests a store on a real PostgreSQL server, where each simulated device
 * talks to the server under its own user's login. PgTestStore makes a fresh database and hands out
 * PgSimBackend objects that share one PgLogins. A sign-in goes first to the server over the
 * operator's connection and then into PgLogins; the device's next call looks its login up there
 * and gets a new connection when that login is not the connected one. Two JSON files, store.json
 * and logins.json, carry the same state to a helper process, which builds a backend from them with
 * connectTo().
 */
#pragma once

#include "Cloud/PostgresBackend.h"
#include "PgTestServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSaveFile>

#include <memory>

namespace ck::testing {

// Who signs in for whom on a test store: the logins the simulator made and the user each
// device is bound to. Written to a file too, so a helper process connects as the same login.
class PgLogins {
public:
    // Keeps only the path: the file is first written when a change calls save(). To start from an
    // existing file, use load().
    explicit PgLogins(QString file) : m_file(std::move(file)) {}

    struct Login {
        QString login, password;
    };

    void addUser(const QString &userName, const Login &login)
    {
        QMutexLocker lock(&m_mutex);
        m_users.insert(userName, login);
        save();
    }
    void bind(const QString &device, const QString &userName)
    {
        QMutexLocker lock(&m_mutex);
        // An empty name means signed out: the entry goes, and loginFor() then falls back to
        // m_nobody.
        if (userName.isEmpty())
            m_devices.remove(device);
        else
            m_devices.insert(device, userName);
        save();
    }
    // Until this has run, m_nobody is an empty login, so the PgTestStore constructor calls it
    // before the store can hand out a backend.
    void setNobody(const Login &login)
    {
        QMutexLocker lock(&m_mutex);
        m_nobody = login;
        save();
    }
    // The login the device's user signs in with; a device bound to nobody signs in as a user
    // without devices, so the server itself answers that it is not signed in.
    Login loginFor(const QString &device)
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_devices.constFind(device);
        // With d1 bound to u1 and u1 added, d1 gets u1's login. An unbound d2 gets m_nobody, and
        // so does a d3 bound to a name that addUser() never saw.
        return it == m_devices.cend() ? m_nobody : m_users.value(*it, m_nobody);
    }

    static std::shared_ptr<PgLogins> load(const QString &file)
    {
        // The result is a snapshot: what another process writes to the file later is not seen
        // here. The maps are filled without the mutex because nobody else holds the object yet.
        auto logins = std::make_shared<PgLogins>(file);
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(file));
        // Only an unreadable file ends the program. Text that is not a JSON object, or lacks a
        // key, gives empty maps and empty logins.
        const QJsonObject o = QJsonDocument::fromJson(in.readAll()).object();
        const auto loginFrom = [](const QJsonValue &v) {
            return Login{v[QStringLiteral("login")].toString(), v[QStringLiteral("password")].toString()};
        };
        const QJsonObject users = o[QStringLiteral("users")].toObject();
        for (auto it = users.begin(); it != users.end(); ++it)
            logins->m_users.insert(it.key(), loginFrom(it.value()));
        const QJsonObject devices = o[QStringLiteral("devices")].toObject();
        for (auto it = devices.begin(); it != devices.end(); ++it)
            logins->m_devices.insert(it.key(), it.value().toString());
        logins->m_nobody = loginFrom(o[QStringLiteral("nobody")]);
        return logins;
    }

private:
    // Writes the whole state, not just the change. Callers hold m_mutex already; locking it here
    // again would deadlock, as QMutex is not recursive.
    void save()
    {
        const auto loginJson = [](const Login &l) {
            return QJsonObject{{QStringLiteral("login"), l.login}, {QStringLiteral("password"), l.password}};
        };
        QJsonObject users;
        for (auto it = m_users.cbegin(); it != m_users.cend(); ++it)
            users.insert(it.key(), loginJson(*it));
        QJsonObject devices;
        for (auto it = m_devices.cbegin(); it != m_devices.cend(); ++it)
            devices.insert(it.key(), *it);
        // QSaveFile writes beside the target and renames on commit, so a helper process that reads
        // meanwhile finds the old state or the new one, never half a file.
        QSaveFile out(m_file);
        if (!out.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(m_file));
        out.write(QJsonDocument(QJsonObject{{QStringLiteral("users"), users}, {QStringLiteral("devices"), devices},
                                            {QStringLiteral("nobody"), loginJson(m_nobody)}})
                      .toJson());
        out.commit();
    }

    QString m_file;
    // Guards the two maps and m_nobody: backends that share this object may be used from different
    // threads.
    QMutex m_mutex;
    // By the user name that the store's createUser() returned.
    QHash<QString, Login> m_users;
    // Device to user name, not to login; loginFor() takes the second step through m_users.
    QHash<QString, QString> m_devices;
    Login m_nobody;
};

// One store on the test server as the simulator needs it: administration over the operator's
// connection, and each device's calls over a connection of its own user's login, made again
// when the device is bound to another user.
class PgSimBackend final : public CloudBackend {
public:
    // For the program that runs the server: addresses are taken from `server`, which must outlive
    // this object.
    PgSimBackend(PgTestServer *server, QString database, std::shared_ptr<PgLogins> logins)
        : m_server(server), m_database(std::move(database)), m_logins(std::move(logins))
    {
    }
    // For a helper process, which has no PgTestServer: m_server stays null, and that makes admin()
    // and user() use the address given here.
    PgSimBackend(QString conninfo, QString socket, int port, QString database, std::shared_ptr<PgLogins> logins)
        : m_conninfo(std::move(conninfo)), m_socket(std::move(socket)), m_port(port), m_database(std::move(database)),
          m_logins(std::move(logins))
    {
    }

    static PgLogins::Login makeLogin()
    {
        // PostgreSQL roles belong to the whole server, not to one database, so names must differ
        // between stores and processes too. The counter separates logins within a process, the
        // random tag those of different processes: sim_1a2b3c4d_1, then another tag with _2.
        static std::atomic<int> count{0};
        const QString tag = QUuid::createUuid().toString(QUuid::Id128).left(8);
        return {QStringLiteral("sim_%1_%2").arg(tag).arg(++count), QUuid::createUuid().toString(QUuid::Id128)};
    }

    void setShareHost(QString host) override
    {
        // The open connection gets the host now; the base class keeps it for connections that
        // user() makes later. `host` is moved from last, as both need it.
        if (m_user)
            m_user->setShareHost(host);
        CloudBackend::setShareHost(std::move(host));
    }

    // The objects stay in place: a later call under the same login uses the same PostgresBackend
    // again.
    void close() override
    {
        if (m_user)
            m_user->close();
        if (m_admin)
            m_admin->close();
    }

    // Here and in the calls below, `d` is used twice: user() picks the login by it, and the
    // backend behind it still needs to know which device is asking.
    AccountStatus accountStatus(const QString &d) override { return user(d).accountStatus(d); }
    QString userRecordName(const QString &d) override { return user(d).userRecordName(d); }
    RecordPtr fetchRecord(const QString &d, DatabaseScope s, const RecordID &id, ZoneKeyWrap *k) override
    {
        return user(d).fetchRecord(d, s, id, k);
    }
    ModifyRecordsResult modifyRecords(const QString &d, DatabaseScope s, const QList<RecordPtr> &saving,
                                      const QList<RecordID> &deleting, SavePolicy p, bool a) override
    {
        return user(d).modifyRecords(d, s, saving, deleting, p, a);
    }
    ModifyZonesResult modifyZones(const QString &d, DatabaseScope s, const QList<ZoneID> &saving, const QList<ZoneID> &deleting,
                                  const QHash<ZoneID, QByteArray> &w) override
    {
        return user(d).modifyZones(d, s, saving, deleting, w);
    }
    QList<RecordPtr> staleRecords(const QString &d, const ZoneID &z, int limit, ZoneKeyWrap *key) override
    {
        return user(d).staleRecords(d, z, limit, key);
    }
    int resealRecords(const QString &d, const ZoneID &z, const QList<RecordPtr> &records) override
    {
        return user(d).resealRecords(d, z, records);
    }
    std::optional<QHash<QString, QByteArray>> dueKeyReaders(const QString &d, const ZoneID &z) override
    {
        return user(d).dueKeyReaders(d, z);
    }
    void rotateZoneKey(const QString &d, const ZoneID &z, int version, const QHash<QString, QByteArray> &wraps) override
    {
        user(d).rotateZoneKey(d, z, version, wraps);
    }
    QHash<ZoneID, ZoneKeyWrap> zoneKeys(const QString &d, DatabaseScope s, const QList<ZoneID> &z) override
    {
        return user(d).zoneKeys(d, s, z);
    }
    DatabaseChanges databaseChanges(const QString &d, DatabaseScope s, const QString &t) override
    {
        return user(d).databaseChanges(d, s, t);
    }
    RecordZoneChanges recordZoneChanges(const QString &d, DatabaseScope s, const ZoneID &z, const QString &t) override
    {
        return user(d).recordZoneChanges(d, s, z, t);
    }
    ParticipantPtr lookUpParticipant(const QString &d, const QString &e, const QString &p) override
    {
        return user(d).lookUpParticipant(d, e, p);
    }
    ShareMetadata shareMetadata(const QString &d, const QString &t) override { return user(d).shareMetadata(d, t); }
    SharePtr acceptShare(const QString &d, const QString &t) override { return user(d).acceptShare(d, t); }
    QByteArray publishAccountKey(const QString &d, const QByteArray &k) override { return user(d).publishAccountKey(d, k); }
    QByteArray accountPublicKey(const QString &d) override { return user(d).accountPublicKey(d); }
    UserInfo accountInfo(const QString &d) override { return user(d).accountInfo(d); }
    std::optional<KeyEscrow> escrow(const QString &d) override { return user(d).escrow(d); }
    void publishEscrow(const QString &d, const QByteArray &s, const QString &k) override { user(d).publishEscrow(d, s, k); }
    bool bindUnseenDevice(const QString &d, const UserInfo &a) override { return user(d).bindUnseenDevice(d, a); }
    void watch(const QString &d, std::chrono::milliseconds interval, std::function<void()> changed) override
    {
        m_watch = [this, d, interval, changed] { m_user->watch(d, interval, changed); };
        user(d);
    }

    QString createUser(const UserInfo &info) override
    {
        const PgLogins::Login login = makeLogin();
        UserInfo withLogin = info;
        withLogin.login = login.login;
        // The server gets only the verifier. The plain password goes to m_logins, because a client
        // needs it to answer the SCRAM exchange.
        withLogin.passwordVerifier = PostgresBackend::scramVerifier(login.password);
        const QString name = admin().createUser(withLogin);
        // Comes after the server's answer, since the key is the user name the server chose.
        m_logins->addUser(name, login);
        return name;
    }
    void signIn(const QString &d, const QString &userName, const QString &label) override
    {
        admin().signIn(d, userName, label);
        // Bound only once the server has the sign-in: if that call throws, the device keeps its
        // former login.
        m_logins->bind(d, userName);
    }
    void signOut(const QString &d) override
    {
        admin().signOut(d);
        // The device's next call connects as the nobody login, so it is the server that refuses
        // it.
        m_logins->bind(d, {});
    }
    void deleteZone(const QString &u, const QString &z) override { admin().deleteZone(u, z); }
    StoreDump dump() override { return admin().dump(); }

    // Made on first use and kept as long as this object; unlike m_user it does not depend on a
    // device.
    PostgresBackend &admin()
    {
        if (!m_admin) {
            ServerAddress address;
            address.conninfo = m_server ? m_server->conninfo(m_database) : m_conninfo;
            m_admin = std::make_unique<PostgresBackend>(address);
        }
        return *m_admin;
    }

private:
    // The connection of the login the device's user signs in with.
    PostgresBackend &user(const QString &device)
    {
        const PgLogins::Login login = m_logins->loginFor(device);
        // Only one user connection exists at a time. Devices of one user share it, while calls for
        // users A, B and A in turn connect three times. The returned reference therefore holds
        // only until a call for a device with another login.
        if (!m_user || m_user->address().login != login.login) {
            ServerAddress address;
            address.host = m_server ? m_server->socketDir() : m_socket;
            address.port = m_server ? m_server->port() : m_port;
            address.database = m_database;
            address.login = login.login;
            address.password = login.password;
            m_user = std::make_unique<PostgresBackend>(address);
            // A new PostgresBackend knows nothing of what was set on the former one, so share
            // host, statement hook and watch are all handed over again.
            m_user->setShareHost(shareHost());
            if (hasStatementHook())
                m_user->setStatementHook([this](int n) {
                    // The inner backend passes its own running number. A 1 means it began counting
                    // afresh, so the count here is reset before the statement is reported; 2 and 3
                    // follow without a reset.
                    if (n == 1)
                        resetStatementCount();
                    statementDone();
                });
            // Must come after m_user is replaced: the stored function calls watch() on whatever
            // m_user points to when it runs.
            if (m_watch)
                m_watch();
        }
        return *m_user;
    }

    // Not owned; null in a helper process.
    PgTestServer *m_server = nullptr;
    QString m_conninfo;
    QString m_socket;
    int m_port = 0;
    QString m_database;
    std::shared_ptr<PgLogins> m_logins;
    std::unique_ptr<PostgresBackend> m_admin;
    std::unique_ptr<PostgresBackend> m_user;
    std::function<void()> m_watch;
};

// One database on the shared server plus the files in `folder` that describe it to other
// processes.
class PgTestStore final : public TestStore {
public:
    // None when no server program is installed.
    static std::unique_ptr<PgTestStore> make(const QString &folder)
    {
        PgTestServer *server = PgTestServer::shared();
        if (!server)
            return nullptr;
        // The constructor is private, so std::make_unique cannot reach it.
        return std::unique_ptr<PgTestStore>(new PgTestStore(server, folder));
    }

    // Each backend has connections of its own but shares m_logins, so a sign-in made through one
    // holds for all.
    std::shared_ptr<CloudBackend> connect() override { return std::make_shared<PgSimBackend>(m_server, m_database, m_logins); }
    QString location() const override { return m_folder + QStringLiteral("/store.json"); }

    std::shared_ptr<CloudBackend> unreachable() override
    {
        ServerAddress address;
        // The server itself runs and accepts the operator's password; connecting fails because
        // createStore() only makes names such as ck_1, never this one.
        address.conninfo = m_server->conninfo(QStringLiteral("no_such_store"));
        return std::make_shared<PostgresBackend>(address);
    }

    void makeSchemaNewer() override
    {
        // Stores a version one above what this program knows, as if a later program had upgraded
        // the store. `meta` needs no schema name, since superQuery() puts ck first in the search
        // path.
        execute(QStringLiteral("UPDATE meta SET value = %1 WHERE key = 'schema'").arg(PostgresBackend::kSchemaVersion + 1));
    }

    void execute(const QString &sql) override { m_server->superQuery(m_database, sql); }
    void setLimit(const QString &name, qint64 value) override
    {
        // ck_admin is written out because the search path holds only ck and public.
        execute(QStringLiteral("SELECT ck_admin.set_setting('%1', '%2')").arg(name).arg(value));
    }
    // pg_dump writes SQL text, so bytea values show up as hex digits, not as their raw bytes.
    QByteArray storedBytes() override { return m_server->dumpDatabase(m_database); }

    PgTestServer &server() { return *m_server; }
    QString database() const { return m_database; }
    PgLogins &logins() { return *m_logins; }

    // The counterpart of location(), for a process that did not make the store. The `logins` entry
    // is itself a path, so a second file is read.
    static std::shared_ptr<CloudBackend> connectTo(const QString &location)
    {
        QFile in(location);
        if (!in.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(location));
        const QJsonObject o = QJsonDocument::fromJson(in.readAll()).object();
        return std::make_shared<PgSimBackend>(o[QStringLiteral("conninfo")].toString(), o[QStringLiteral("socket")].toString(),
                                              o[QStringLiteral("port")].toInt(), o[QStringLiteral("database")].toString(),
                                              PgLogins::load(o[QStringLiteral("logins")].toString()));
    }

private:
    PgTestStore(PgTestServer *server, QString folder)
        : m_server(server), m_folder(std::move(folder)), m_database(server->createStore()),
          m_logins(std::make_shared<PgLogins>(m_folder + QStringLiteral("/logins.json")))
    {
        // The login of devices bound to nobody: a user with no devices at all.
        PgSimBackend admin(m_server, m_database, m_logins);
        // Made through admin() directly rather than PgSimBackend::createUser(), which would list
        // it among the users; it must be reachable only as m_nobody.
        const PgLogins::Login nobody = PgSimBackend::makeLogin();
        UserInfo info;
        info.login = nobody.login;
        info.passwordVerifier = PostgresBackend::scramVerifier(nobody.password);
        admin.admin().createUser(info);
        m_logins->setNobody(nobody);
        // Written last: setNobody() has already saved logins.json, so whoever finds this file can
        // also read the one it names.
        QSaveFile out(location());
        if (!out.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(location()));
        // conninfo includes the superuser's password, which lets the helper's backend administer
        // the store as well.
        out.write(QJsonDocument(QJsonObject{{QStringLiteral("conninfo"), m_server->conninfo(m_database)},
                                            {QStringLiteral("socket"), m_server->socketDir()},
                                            {QStringLiteral("port"), m_server->port()},
                                            {QStringLiteral("database"), m_database},
                                            {QStringLiteral("logins"), m_folder + QStringLiteral("/logins.json")}})
                      .toJson());
        out.commit();
    }

    // The members are initialised in this order, and it matters: m_logins builds its path from
    // m_folder.
    PgTestServer *m_server;
    QString m_folder;
    QString m_database;
    std::shared_ptr<PgLogins> m_logins;
};

} // namespace ck::testing
