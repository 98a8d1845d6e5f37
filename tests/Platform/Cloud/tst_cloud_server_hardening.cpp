// The server store against bad luck and bad actors, on its own throwaway server: no login's open
// transaction stalls another's writes, a killed connection heals, every peer that is not a local
// socket must prove itself over TLS, notifications go where nobody else listens, a signed-out
// device ID stays its user's, the directory cannot be read out, the API does not run as the
// superuser, and a store made by the first version keeps its data through the upgrade.

#include "Cloud/CloudSim.h"
#include "PgRawConnection.h"
#include "TestStore.h" // before PgTestStore.h, which it includes
#include "SimulatedStore.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace ck;
using ck::testing::CloudSim;
using ck::testing::PgLogins;
using ck::testing::PgRawConnection;
using ck::testing::PgSimBackend;
using ck::testing::PgTestServer;
using ck::testing::PgTestStore;
using ck::testing::SimulatedStore;
using ck::testing::wait;

namespace {

const ZoneID kVault{QStringLiteral("Vault")};
const ZoneID kTeam{QStringLiteral("team-1")};

template <typename T>
std::optional<ErrorCode> thrownCode(QCoro::Task<T> task)
{
    try {
        wait(std::move(task));
        return std::nullopt;
    } catch (const CloudError &error) {
        return error.code();
    }
}

RecordPtr secret(const QString &name, const ZoneID &zone, const QString &payload = QStringLiteral("v"))
{
    auto record = std::make_shared<Record>(QStringLiteral("Secret"), RecordID{name, zone});
    record->setEncryptedValue(QStringLiteral("payload"), payload.toUtf8());
    return record;
}

// The outcome of saving one record: none when saved, else its code; a failed call's code too.
std::optional<ErrorCode> saveOne(Database &db, const RecordPtr &record)
{
    try {
        const ModifyRecordsResult result = wait(db.modifyRecords({record}, {}, SavePolicy::IfServerRecordUnchanged, false));
        const auto outcome = result.saveResults.value(record->recordID());
        if (std::holds_alternative<CloudError>(outcome))
            return std::get<CloudError>(outcome).code();
        return std::nullopt;
    } catch (const CloudError &error) {
        return error.code();
    }
}

QJsonObject zoneJson(const QString &name, const QString &owner)
{
    return QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("owner"), owner}};
}

// A server that answers as PostgreSQL would and asks for the password in clear: whatever a
// client sends it is kept.
class Impostor : public QObject {
public:
    Impostor()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                    const QByteArray bytes = socket->readAll();
                    m_received += bytes;
                    static const QByteArray sslRequest = QByteArray::fromHex("0000000804d2162f");
                    if (bytes == sslRequest)
                        socket->write("N"); // no TLS here
                    else if (bytes.size() > 8 && bytes.mid(4, 4) == QByteArray::fromHex("00030000"))
                        socket->write(QByteArray::fromHex("520000000800000003")); // AuthenticationCleartextPassword
                });
            }
        });
    }
    int port() const { return m_server.serverPort(); }
    QByteArray received() const { return m_received; }

private:
    QTcpServer m_server;
    QByteArray m_received;
};

} // namespace

class CloudServerHardening : public QObject {
    Q_OBJECT

    SimulatedStore m_cloud;
    PgTestStore *m_store = nullptr;

    Container &device(const QString &user, const QString &label = QStringLiteral("laptop"))
    {
        return m_cloud.sim->device(user, label);
    }
    QString userName(const QString &user) { return m_cloud.sim->userRecordName(user); }
    PgLogins::Login loginOf(Container &device) { return m_store->logins().loginFor(device.config().deviceID); }
    std::unique_ptr<PgRawConnection> connectAs(Container &device)
    {
        const PgLogins::Login login = loginOf(device);
        return std::make_unique<PgRawConnection>(m_store->server(), m_store->database(), login.login, login.password);
    }
    std::unique_ptr<PgRawConnection> connectAsOperator(const QString &database = {})
    {
        return std::make_unique<PgRawConnection>(m_store->server(), database.isEmpty() ? m_store->database() : database,
                                                 QStringLiteral("postgres"), m_store->server().superPassword());
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!PgTestServer::shared())
            QSKIP(qPrintable(PgTestServer::skipReason()));
        QVERIFY(m_cloud.start(QStringLiteral("postgres")));
        m_store = static_cast<PgTestStore *>(m_cloud.store.get());
        // Short bounds for this store's logins, set before any of them connects: a lock is
        // waited for 300 ms, an idle transaction lives on (the test ending one sets its own).
        m_store->setLimit(QStringLiteral("lock_timeout"), 300);
        m_store->setLimit(QStringLiteral("idle_in_transaction_session_timeout"), 600000);

        // Anna owns a vault and a team that bob may write to; carol, a stranger, owns a vault.
        device(QStringLiteral("bob"));
        for (const ZoneID &zone : {kVault, kTeam})
            wait(device(QStringLiteral("anna")).privateCloudDatabase().modifyRecordZones({RecordZone{zone}}, {}));
        wait(device(QStringLiteral("carol")).privateCloudDatabase().modifyRecordZones({RecordZone{kVault}}, {}));
        auto share = std::make_shared<Share>(kTeam);
        const ParticipantPtr member = wait(device(QStringLiteral("anna")).shareParticipantForEmailAddress(QStringLiteral("bob@sim.invalid")));
        member->setRole(ParticipantRole::PrivateUser);
        member->setPermission(ParticipantPermission::ReadWrite);
        share->addParticipant(member);
        const ModifyRecordsResult saved = wait(
            device(QStringLiteral("anna")).privateCloudDatabase().modifyRecords({share}, {}, SavePolicy::IfServerRecordUnchanged, true));
        const auto savedShare = std::dynamic_pointer_cast<Share>(std::get<RecordPtr>(saved.saveResults.value(share->recordID())));
        QVERIFY(savedShare && savedShare->url());
        wait(device(QStringLiteral("bob")).accept(wait(device(QStringLiteral("bob")).shareMetadata(*savedShare->url()))));
    }

    void cleanupTestCase() { m_cloud.stop(); }

    // A login holds a transaction open after a write. A stranger's holds nothing of anna's; a
    // member's holds the team's zone, and anna's write there gives up after the lock time-out
    // (the transaction still open), while her own vault goes on.
    void openTransactionDelaysNoOtherLogin_data()
    {
        QTest::addColumn<QString>("holder");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<bool>("inTeam");
        QTest::addColumn<int>("annasTeamWrite"); // 0: saved, else the code
        QTest::newRow("stranger") << QStringLiteral("carol") << QStringLiteral("private") << false << 0;
        QTest::newRow("member") << QStringLiteral("bob") << QStringLiteral("shared") << true << int(ErrorCode::ZoneBusy);
    }
    void openTransactionDelaysNoOtherLogin()
    {
        QFETCH(QString, holder);
        QFETCH(QString, scope);
        QFETCH(bool, inTeam);
        QFETCH(int, annasTeamWrite);
        Container &anna = device(QStringLiteral("anna"));
        Container &holding = device(holder);
        const auto raw = connectAs(holding);
        QVERIFY(raw->database().transaction());
        const QJsonObject zone = inTeam ? zoneJson(kTeam.zoneName, userName(QStringLiteral("anna")))
                                        : zoneJson(kVault.zoneName, QString::fromLatin1(kCurrentUserDefaultName));
        const QJsonObject answer = raw->call(
            QStringLiteral("modify_records"),
            {{QStringLiteral("device"), holding.config().deviceID},
             {QStringLiteral("scope"), scope},
             {QStringLiteral("saving"), QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("held-") + holder},
                                                               {QStringLiteral("zone"), zone},
                                                               {QStringLiteral("type"), QStringLiteral("Secret")}}}}});
        QVERIFY(!answer.isEmpty());
        QVERIFY(!answer[QStringLiteral("saves")][0].toObject().contains(QStringLiteral("error")));

        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        QCOMPARE(saveOne(anna.privateCloudDatabase(), secret(QStringLiteral("vault-") + tag, kVault)), std::nullopt);
        QCOMPARE(int(saveOne(anna.privateCloudDatabase(), secret(QStringLiteral("team-") + tag, kTeam)).value_or(ErrorCode(0))),
                 annasTeamWrite);
        // It was open all along.
        QVERIFY(raw->database().commit());
    }

    // A transaction left open is ended by the server after the idle time-out, its write undone.
    void idleTransactionIsEnded()
    {
        m_store->setLimit(QStringLiteral("idle_in_transaction_session_timeout"), 500);
        Container &carol = device(QStringLiteral("carol"));
        const auto raw = connectAs(carol);
        const qint64 pid = raw->value(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
        QVERIFY(pid > 0);
        QVERIFY(raw->database().transaction());
        raw->call(QStringLiteral("modify_records"),
                  {{QStringLiteral("device"), carol.config().deviceID},
                   {QStringLiteral("scope"), QStringLiteral("private")},
                   {QStringLiteral("saving"), QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("abandoned")},
                                                                     {QStringLiteral("zone"), zoneJson(kVault.zoneName, QString::fromLatin1(kCurrentUserDefaultName))},
                                                                     {QStringLiteral("type"), QStringLiteral("Secret")}}}}});
        const auto operatorConnection = connectAsOperator();
        QTRY_VERIFY_WITH_TIMEOUT(
            operatorConnection->value(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = %1").arg(pid)).toInt() == 0,
            30000);
        QCOMPARE(thrownCode(carol.privateCloudDatabase().record(RecordID{QStringLiteral("abandoned"), kVault})),
                 std::optional(ErrorCode::UnknownItem));
        m_store->setLimit(QStringLiteral("idle_in_transaction_session_timeout"), 600000);
    }

    // The server ends a client's connection (a restart, an operator, a network drop): the next
    // call fails as a network failure and drops it, the one after connects again and hears
    // notifications again.
    void killedConnectionHeals()
    {
        Container &anna = device(QStringLiteral("anna"));
        Container &phone = device(QStringLiteral("anna"), QStringLiteral("phone"));
        QCOMPARE(wait(anna.accountStatus()), AccountStatus::Available);
        const auto operatorConnection = connectAsOperator();
        QVERIFY(operatorConnection->value(QStringLiteral("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity"
                                                         " WHERE usename = '%1'")
                                              .arg(loginOf(anna).login))
                    .toInt()
                > 0);
        // Both of anna's devices sign in with her login: both were cut off. A connection found
        // dead at a call fails that call, one the driver saw die is made again at once.
        for (Container *cut : {&anna, &phone}) {
            const std::optional<ErrorCode> first = thrownCode(cut->accountStatus());
            QVERIFY2(!first || *first == ErrorCode::NetworkFailure, qPrintable(QString::number(int(*first))));
            QCOMPARE(wait(cut->accountStatus()), AccountStatus::Available);
        }
        QSignalSpy heard(&anna, &Container::remoteNotification);
        QCOMPARE(saveOne(phone.privateCloudDatabase(), secret(QStringLiteral("after-kill"), kVault)), std::nullopt);
        QVERIFY(!heard.isEmpty() || heard.wait(10000));
    }

    // Verified TLS unless every host is a local socket folder, however the host is given: a
    // list, a host address, a host inside a connection string or a URI. The impostor hears at
    // most a request for TLS, never a password; a socket reaches the real server.
    void tlsWheneverNotASocket_data()
    {
        QTest::addColumn<QString>("host");     // the application's setting, "%p" the impostor's port
        QTest::addColumn<QString>("conninfo"); // or the operator's connection string
        QTest::addColumn<bool>("withCA");
        QTest::addColumn<bool>("reachesServer");
        const QString none;
        QTest::newRow("socket folder") << QStringLiteral("%s") << none << false << true;
        QTest::newRow("list with a TCP host") << QStringLiteral("/nonexistent,127.0.0.1") << none << false << false;
        QTest::newRow("list with a TCP host, CA given") << QStringLiteral("/nonexistent,127.0.0.1") << none << true << false;
        QTest::newRow("host naming another host") << QStringLiteral("/nonexistent host=127.0.0.1") << none << false << false;
        QTest::newRow("hostaddr") << none << QStringLiteral("host=/nonexistent hostaddr=127.0.0.1 port=%p dbname=x user=anna sslmode=disable")
                                  << false << false;
        QTest::newRow("host in a connection string") << none << QStringLiteral("dbname=x host=127.0.0.1 port=%p user=anna sslmode=prefer")
                                                     << false << false;
        QTest::newRow("URI") << none << QStringLiteral("postgresql://anna@127.0.0.1:%p/x?sslmode=disable") << false << false;
        QTest::newRow("URI without sslmode") << none << QStringLiteral("postgresql://anna@127.0.0.1:%p/x") << false << false;
    }
    void tlsWheneverNotASocket()
    {
        QFETCH(QString, host);
        QFETCH(QString, conninfo);
        QFETCH(bool, withCA);
        QFETCH(bool, reachesServer);
        Impostor impostor;
        const PgLogins::Login login = loginOf(device(QStringLiteral("anna")));
        ServerAddress address;
        address.host = QString(host).replace(QLatin1String("%s"), m_store->server().socketDir());
        address.port = reachesServer ? m_store->server().port() : impostor.port();
        address.database = m_store->database();
        address.login = login.login;
        address.password = login.password;
        address.caFile = withCA ? m_store->server().caFile() : QString();
        address.conninfo = QString(conninfo).replace(QLatin1String("%p"), QString::number(impostor.port()));
        ContainerConfig config;
        config.deviceID = device(QStringLiteral("anna")).config().deviceID;
        Container container(std::make_shared<PostgresBackend>(address), config);
        const std::optional<ErrorCode> code = thrownCode(container.accountStatus());
        if (reachesServer) {
            QCOMPARE(code, std::nullopt);
        } else {
            QVERIFY(code == ErrorCode::NetworkFailure || code == ErrorCode::NetworkUnavailable);
            // Nothing but requests for TLS (each connection attempt makes one).
            const QByteArray sslRequest = QByteArray::fromHex("0000000804d2162f");
            QVERIFY2(impostor.received() == sslRequest.repeated(impostor.received().size() / sslRequest.size()),
                     impostor.received().toHex().constData());
        }
        QVERIFY(!impostor.received().contains(login.password.toUtf8()));
    }

    // Channels are named by the server's key and told only to the device's own login:
    // nothing another login can name is one of them, and what arrives carries nothing.
    void notificationsGoWhereNobodyElseListens()
    {
        Container &laptop = device(QStringLiteral("anna"));
        Container &phone = device(QStringLiteral("anna"), QStringLiteral("phone"));
        const QString phoneDevice = phone.config().deviceID;
        const auto annas = connectAs(phone);
        const QJsonObject own = annas->call(QStringLiteral("account_status"), {{QStringLiteral("device"), phoneDevice}});
        const QStringList annasChannels{own[QStringLiteral("channel")].toString(), own[QStringLiteral("deviceChannel")].toString()};
        QVERIFY(!annasChannels.contains(QString()));

        const auto carols = connectAs(device(QStringLiteral("carol")));
        const QJsonObject guessed = carols->call(QStringLiteral("account_status"), {{QStringLiteral("device"), phoneDevice}});
        QCOMPARE(guessed[QStringLiteral("available")].toBool(), false);
        const QStringList carolsNames{guessed[QStringLiteral("channel")].toString(), QStringLiteral("ck_") + userName(QStringLiteral("anna")),
                                      QStringLiteral("ckd_") + phoneDevice};
        for (const QString &name : carolsNames) {
            QVERIFY2(!annasChannels.contains(name), qPrintable(name));
            carols->listen(name);
        }
        for (const QString &name : annasChannels)
            annas->listen(name);

        QCOMPARE(saveOne(laptop.privateCloudDatabase(), secret(QStringLiteral("told"), kVault)), std::nullopt);
        QTRY_VERIFY_WITH_TIMEOUT(!annas->received().isEmpty(), 10000);
        QCOMPARE(annas->received().constFirst(), (std::pair<QString, QString>{annasChannels.constFirst(), QString()}));
        // A round trip: whatever was sent to carol's session before it has arrived by now.
        carols->value(QStringLiteral("SELECT 1"));
        QCoreApplication::processEvents();
        QVERIFY(carols->received().isEmpty());
    }

    // Bob signs out on his phone; anna's login signs in with the same device ID and gets a
    // binding of her own; bob signs in again as himself, and his data stays his.
    void signedOutDeviceIDStaysItsUsers()
    {
        Container &phone = device(QStringLiteral("bob"), QStringLiteral("phone"));
        const QString id = phone.config().deviceID;
        const QString bobsName = userName(QStringLiteral("bob"));
        const auto bobs = connectAs(phone);
        bobs->call(QStringLiteral("unbind_device"), {{QStringLiteral("device"), id}});
        QCOMPARE(bobs->call(QStringLiteral("account_status"), {{QStringLiteral("device"), id}})[QStringLiteral("available")].toBool(), false);

        const auto annas = connectAs(device(QStringLiteral("anna")));
        QCOMPARE(annas->call(QStringLiteral("bind_device"), {{QStringLiteral("device"), id}})[QStringLiteral("user")].toString(),
                 userName(QStringLiteral("anna")));
        QString failed;
        annas->call(QStringLiteral("fetch_record"),
                    {{QStringLiteral("device"), id},
                     {QStringLiteral("scope"), QStringLiteral("private")},
                     {QStringLiteral("zone"), zoneJson(kVault.zoneName, bobsName)},
                     {QStringLiteral("name"), QStringLiteral("R")}},
                    &failed);
        QCOMPARE(failed, QStringLiteral("CK026"));

        QCOMPARE(bobs->call(QStringLiteral("bind_device"), {{QStringLiteral("device"), id}})[QStringLiteral("user")].toString(), bobsName);
        QCOMPARE(wait(phone.userRecordID()).recordName, bobsName);
    }

    // One contact a call, and a few look-ups a minute per login; another login still looks up.
    void directoryIsRateLimited()
    {
        m_store->setLimit(QStringLiteral("lookups_per_minute"), 5);
        const auto carols = connectAs(device(QStringLiteral("carol")));
        const QJsonObject ask{{QStringLiteral("device"), device(QStringLiteral("carol")).config().deviceID},
                              {QStringLiteral("email"), QStringLiteral("bob@sim.invalid")}};
        for (int i = 0; i < 5; ++i)
            QVERIFY(!carols->call(QStringLiteral("look_up_participant"), ask).isEmpty());
        QString failed;
        carols->call(QStringLiteral("look_up_participant"), ask, &failed);
        QCOMPARE(failed, QStringLiteral("CK007"));
        QCOMPARE(thrownCode(device(QStringLiteral("carol")).shareParticipantForEmailAddress(QStringLiteral("bob@sim.invalid"))),
                 std::optional(ErrorCode::RequestRateLimited));
        QVERIFY(wait(device(QStringLiteral("anna")).shareParticipantForEmailAddress(QStringLiteral("bob@sim.invalid"))));
        m_store->setLimit(QStringLiteral("lookups_per_minute"), 30);
    }

    // The API runs as a role of its own that is no superuser and cannot make roles.
    void apiIsNotTheSuperusers()
    {
        const auto operatorConnection = connectAsOperator();
        QCOMPARE(operatorConnection
                     ->value(QStringLiteral("SELECT string_agg(DISTINCT proowner::regrole::text, ',') FROM pg_proc"
                                            " WHERE pronamespace IN ('ck_api'::regnamespace, 'ck'::regnamespace)"
                                            " AND NOT EXISTS (SELECT FROM pg_depend d WHERE d.objid = pg_proc.oid AND d.deptype = 'e')"))
                     .toString(),
                 QStringLiteral("rovudova_owner"));
        QCOMPARE(operatorConnection->value(QStringLiteral("SELECT count(*) FROM pg_proc WHERE pronamespace = 'ck_api'::regnamespace"
                                                          " AND NOT prosecdef"))
                     .toInt(),
                 0);
        QCOMPARE(operatorConnection->value(QStringLiteral("SELECT string_agg(DISTINCT tableowner, ',') FROM pg_tables"
                                                          " WHERE schemaname = 'ck'"))
                     .toString(),
                 QStringLiteral("rovudova_owner"));
        QCOMPARE(operatorConnection->value(QStringLiteral("SELECT rolsuper OR rolcreaterole OR rolcanlogin OR rolbypassrls"
                                                          " FROM pg_roles WHERE rolname = 'rovudova_owner'"))
                     .toBool(),
                 false);
    }

    // A store made by the first version, in use (a shared team, a feed read half-way), is
    // upgraded by `init`: every record, tag, binding and participation stays, the feed goes on
    // where it was, new numbers come after the old ones, and the zones' sizes count.
    void upgradeKeepsAVersionOneStore()
    {
        PgTestServer &server = m_store->server();
        const QString database = QStringLiteral("ck_version_one");
        server.superQuery(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE %1").arg(database));
        QFile script(QStringLiteral(ROVUDOVA_TEST_DATA "/cloud-server-v1.sql"));
        QVERIFY(script.open(QIODevice::ReadOnly));
        server.superQuery(database, QStringLiteral("BEGIN;\n") + QString::fromUtf8(script.readAll()) + QStringLiteral("\nCOMMIT;"));

        QTemporaryDir folder;
        const auto logins = std::make_shared<PgLogins>(folder.filePath(QStringLiteral("logins.json")));
        CloudSim sim([&] { return std::make_shared<PgSimBackend>(&server, database, logins); });
        Container &laptop = sim.device(QStringLiteral("anna"), QStringLiteral("laptop"));
        Container &phone = sim.device(QStringLiteral("anna"), QStringLiteral("phone"));
        Container &bob = sim.device(QStringLiteral("bob"), QStringLiteral("laptop"));
        for (const ZoneID &zone : {kVault, kTeam})
            wait(laptop.privateCloudDatabase().modifyRecordZones({RecordZone{zone}}, {}));
        QList<RecordPtr> records;
        for (int i = 0; i < 5; ++i)
            records.append(secret(QStringLiteral("R%1").arg(i), kVault, QStringLiteral("value %1").arg(i)));
        records.append(secret(QStringLiteral("T"), kTeam, QStringLiteral("team value")));
        wait(laptop.privateCloudDatabase().modifyRecords(records, {}, SavePolicy::IfServerRecordUnchanged, false));
        auto share = std::make_shared<Share>(kTeam);
        const ParticipantPtr member = wait(laptop.shareParticipantForEmailAddress(QStringLiteral("bob@sim.invalid")));
        member->setRole(ParticipantRole::PrivateUser);
        member->setPermission(ParticipantPermission::ReadOnly);
        share->addParticipant(member);
        const ModifyRecordsResult shared = wait(laptop.privateCloudDatabase().modifyRecords({share}, {}, SavePolicy::IfServerRecordUnchanged, true));
        const auto savedShare = std::dynamic_pointer_cast<Share>(std::get<RecordPtr>(shared.saveResults.value(share->recordID())));
        QVERIFY(savedShare);
        wait(bob.accept(wait(bob.shareMetadata(*savedShare->url()))));
        QString token;
        for (RecordZoneChanges page;; token = page.changeToken) {
            page = wait(phone.privateCloudDatabase().recordZoneChanges(kVault, token));
            if (!page.moreComing) {
                token = page.changeToken;
                break;
            }
        }
        const StoreDump before = sim.admin().dump();

        ServerAddress operatorAddress;
        operatorAddress.conninfo = server.conninfo(database);
        PostgresBackend(operatorAddress).install();

        const StoreDump after = sim.admin().dump();
        QCOMPARE(after.users.size(), before.users.size());
        QCOMPARE(after.zones.size(), before.zones.size());
        for (qsizetype i = 0; i < before.zones.size(); ++i) {
            QCOMPARE(after.zones[i].records.size(), before.zones[i].records.size());
            for (qsizetype j = 0; j < before.zones[i].records.size(); ++j)
                QCOMPARE(after.zones[i].records[j].changeTag, before.zones[i].records[j].changeTag);
            QCOMPARE(after.zones[i].participants.size(), before.zones[i].participants.size());
        }
        QCOMPARE(wait(phone.accountStatus()), AccountStatus::Available);
        const RecordPtr kept = wait(phone.privateCloudDatabase().record(RecordID{QStringLiteral("R3"), kVault}));
        QCOMPARE(kept->encryptedValue(QStringLiteral("payload")), std::optional<FieldValue>(QByteArray("value 3")));
        const RecordPtr team = wait(bob.sharedCloudDatabase().record(RecordID{QStringLiteral("T"), ZoneID{kTeam.zoneName, sim.userRecordName(QStringLiteral("anna"))}}));
        QCOMPARE(team->encryptedValue(QStringLiteral("payload")), std::optional<FieldValue>(QByteArray("team value")));

        const ModifyRecordsResult added = wait(laptop.privateCloudDatabase().modifyRecords(
            {secret(QStringLiteral("new"), kVault)}, {}, SavePolicy::IfServerRecordUnchanged, false));
        const RecordPtr fresh = std::get<RecordPtr>(added.saveResults.value(RecordID{QStringLiteral("new"), kVault}));
        QVERIFY(fresh->recordChangeTag()->toLongLong() > kept->recordChangeTag()->toLongLong());
        const RecordZoneChanges next = wait(phone.privateCloudDatabase().recordZoneChanges(kVault, token));
        QCOMPARE(next.modifications.size(), 1);
        QCOMPARE(next.modifications.constFirst()->recordID().recordName, QStringLiteral("new"));

        // Removing bob from the upgraded team makes its second key, and the owner's next fetch
        // seals the team's record again with it.
        const auto current = std::dynamic_pointer_cast<Share>(wait(laptop.privateCloudDatabase().record(savedShare->recordID())));
        for (const ParticipantPtr &p : current->participants())
            if (p->userName() == sim.userRecordName(QStringLiteral("bob")))
                current->removeParticipant(p);
        const ModifyRecordsResult removed =
            wait(laptop.privateCloudDatabase().modifyRecords({current}, {}, SavePolicy::ChangedKeys, true));
        QVERIFY(std::holds_alternative<RecordPtr>(removed.saveResults.value(current->recordID())));
        QVERIFY(wait(laptop.privateCloudDatabase().recordZoneChanges(kTeam, QString())).needsReseal);
        QVERIFY(!wait(laptop.privateCloudDatabase().recordZoneChanges(kTeam, QString())).needsReseal);
        QCOMPARE(wait(laptop.privateCloudDatabase().record(RecordID{QStringLiteral("T"), kTeam}))->encryptedValue(QStringLiteral("payload")),
                 std::optional<FieldValue>(QByteArray("team value")));

        server.superQuery(database, QStringLiteral("SELECT ck_admin.set_setting('zone_bytes', '100')"));
        QCOMPARE(saveOne(laptop.privateCloudDatabase(), secret(QStringLiteral("over"), kVault)), std::optional(ErrorCode::QuotaExceeded));
    }
};

QTEST_GUILESS_MAIN(CloudServerHardening)
#include "tst_cloud_server_hardening.moc"
