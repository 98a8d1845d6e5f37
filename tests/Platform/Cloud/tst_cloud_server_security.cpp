// The server store checks every caller itself: a client role connected with raw SQL reaches no
// table, and its API calls act only for its own devices, zones and shares.

#include "Cloud/CloudSim.h"
#include "CloudToolRun.h"
#include "PgRawConnection.h"
#include "TestStore.h" // before PgTestStore.h, which it includes
#include "SimulatedStore.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace ck;
using ck::testing::PgTestServer;
using ck::testing::PgTestStore;
using ck::testing::SimulatedStore;
using ck::testing::wait;

namespace {

// Both anna and bob own a zone of this name, so a request for it differs between them by its owner
// alone. The raw JSON below spells the name out again as "Vault", so the two must change together.
const ZoneID kVault{QStringLiteral("Vault")};
const ZoneID kTeam{QStringLiteral("team-1")};

// The compact text serves substring searches over a whole answer, which find a value at whatever
// depth or under whatever key it sits.
QString json(const QJsonObject &o) { return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)); }

// A zone as the raw API calls take it: the owner travels beside the name, so a caller can name a
// zone that belongs to somebody else.
QJsonObject zoneJson(const QString &name, const QString &owner)
{
    return QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("owner"), owner}};
}

using RawConnection = ck::testing::PgRawConnection;

} // namespace

// One simulated cloud on a PostgreSQL store serves all the tests, which run in the order of their
// declaration and share the data made in initTestCase. Two routes lead to the server: the device
// containers go through the client library, while raw connections log in with the same device's
// credentials and send SQL or JSON of the test's choosing. Comparing the two shows that a refusal
// comes from the server and not from the client code.
class CloudServerSecurity : public QObject {
    Q_OBJECT

    SimulatedStore m_cloud;
    // Not owned: it points into m_cloud.store and is null until initTestCase has started the
    // cloud.
    PgTestStore *m_store = nullptr;

    Container &anna() { return m_cloud.sim->device(QStringLiteral("anna"), QStringLiteral("laptop")); }
    Container &bob() { return m_cloud.sim->device(QStringLiteral("bob"), QStringLiteral("laptop")); }

    // Logs in with the credentials the store keeps for this device's ID, so the server sees the
    // login of that device and not an operator. The caller owns the connection, which lasts as
    // long as the returned pointer.
    std::unique_ptr<RawConnection> connectAs(Container &device)
    {
        const testing::PgLogins::Login login = m_store->logins().loginFor(device.config().deviceID);
        return std::make_unique<RawConnection>(m_store->server(), m_store->database(), login.login, login.password);
    }

    // Reads the change counter over the test server's own connection string, since the client
    // logins under test may not read it. The result stays -1 if the connection or the query fails.
    qint64 counter()
    {
        qint64 value = -1;
        const QString connection = QStringLiteral("counter");
        {
            // The inner block ends the query and the database handle before removeDatabase below;
            // Qt requires that no object still uses a connection when it is removed.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
            db.setConnectOptions(m_store->server().conninfo(m_store->database()));
            if (db.open()) {
                QSqlQuery q(db);
                // Selecting last_value looks at the sequence without advancing it, so measuring
                // does not disturb what is measured.
                if (q.exec(QStringLiteral("SELECT last_value FROM ck.change_seq")) && q.next())
                    value = q.value(0).toLongLong();
            }
        }
        // Frees the connection name, so the next call can add it again.
        QSqlDatabase::removeDatabase(connection);
        return value;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A skip here skips the whole class, so a machine without a PostgreSQL server reports
        // skipped tests and not failed ones.
        if (!PgTestServer::shared())
            QSKIP(qPrintable(PgTestServer::skipReason()));
        QVERIFY(m_cloud.start(QStringLiteral("postgres")));
        // The cast is unchecked and holds because the cloud was started with "postgres" just
        // above. It has to follow start(), which sets up the store.
        m_store = static_cast<PgTestStore *>(m_cloud.store.get());

        // Anna owns a vault and a team that bob may read; bob owns a vault and has an escrow.
        for (const ZoneID &zone : {kVault, kTeam})
            QVERIFY(!wait(anna().privateCloudDatabase().modifyRecordZones({RecordZone{zone}}, {})).saveResults.value(zone));
        QVERIFY(!wait(bob().privateCloudDatabase().modifyRecordZones({RecordZone{kVault}}, {})).saveResults.value(kVault));
        auto share = std::make_shared<Share>(kTeam);
        const ParticipantPtr reader = wait(anna().shareParticipantForEmailAddress(QStringLiteral("bob@sim.invalid")));
        reader->setRole(ParticipantRole::PrivateUser);
        // This permission is what the refused writes at the end of callsActOnlyForTheCaller rest
        // on; with write access they would be expected to succeed.
        reader->setPermission(ParticipantPermission::ReadOnly);
        share->addParticipant(reader);
        const ModifyRecordsResult saved =
            wait(anna().privateCloudDatabase().modifyRecords({share}, {}, SavePolicy::IfServerRecordUnchanged, true));
        // The address is taken from the copy the server returned, not from the local share.
        // std::get throws if the result holds something other than a record, and the cast gives
        // null if that record is not a share.
        const auto savedShare = std::dynamic_pointer_cast<Share>(std::get<RecordPtr>(saved.saveResults.value(share->recordID())));
        QVERIFY(savedShare && savedShare->url());
        // Bob has to accept before the tests run: the shared scope holds accepted shares alone, so
        // without this step his write would fail for a missing zone and not for his read-only
        // permission.
        wait(bob().accept(wait(bob().shareMetadata(*savedShare->url()))));
        // The bytes are a marker that escrowIsTheOwnersAlone looks for, both raw and as base64, so
        // they must stay the same in both places.
        wait(bob().publishEscrow(QByteArray("BOBS-ESCROW-SEALED"), QStringLiteral("bobkey")));
    }

    void cleanupTestCase() { m_cloud.stop(); }

    // Every table, every kind of statement: refused before a row is looked at.
    void tablesAreClosed_data()
    {
        // Each row is one SQL statement, and its tag names the target and the kind, so a failure
        // report shows which right was open.
        QTest::addColumn<QString>("sql");
        for (const char *table : {"meta", "users", "devices", "zones", "records", "shares", "participants", "zone_keys"}) {
            const QString t = QStringLiteral("ck.") + QString::fromLatin1(table);
            QTest::newRow(qPrintable(t + QStringLiteral(" select"))) << QStringLiteral("SELECT * FROM %1").arg(t);
            QTest::newRow(qPrintable(t + QStringLiteral(" insert"))) << QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(t);
            // The column is assigned to itself, so the statement asks for the update right without
            // meaning to change a value.
            QTest::newRow(qPrintable(t + QStringLiteral(" update"))) << QStringLiteral("UPDATE %1 SET seq = seq").arg(t);
            // There is no WHERE clause: if this were let through, it could empty the table and
            // take the data of the later tests with it.
            QTest::newRow(qPrintable(t + QStringLiteral(" delete"))) << QStringLiteral("DELETE FROM %1").arg(t);
        }
        for (const char *table : {"settings", "server_secret", "lookup_budget"}) {
            const QString t = QStringLiteral("ck.") + QString::fromLatin1(table);
            QTest::newRow(qPrintable(t + QStringLiteral(" select"))) << QStringLiteral("SELECT * FROM %1").arg(t);
            QTest::newRow(qPrintable(t + QStringLiteral(" delete"))) << QStringLiteral("DELETE FROM %1").arg(t);
        }
        // Written apart from the loops because it names the column and a value of this one table.
        QTest::newRow("settings update") << QStringLiteral("UPDATE ck.settings SET value = '0'");
        // The helpers behind the API and the operator's functions are closed too.
        QTest::newRow("counter helper") << QStringLiteral("SELECT ck.next_seq()");
        QTest::newRow("channel helper") << QStringLiteral("SELECT ck.channel('a', 'b')");
        QTest::newRow("operator setting") << QStringLiteral("SELECT ck_admin.set_setting('lock_timeout', '0')");
        QTest::newRow("operator sign-in") << QStringLiteral("SELECT ck_admin.sign_out('x')");
        QTest::newRow("operator dump") << QStringLiteral("SELECT ck_admin.dump()");
    }
    void tablesAreClosed()
    {
        QFETCH(QString, sql);
        // Taken before the attempt for the comparison at the end. PostgreSQL does not roll back a
        // sequence step, so a statement that advanced the counter and then failed would still
        // show.
        const qint64 before = counter();
        const auto raw = connectAs(anna());
        // A failed login must not pass for a refused statement, so the connection is checked
        // first.
        QVERIFY(raw->isOpen());
        QCOMPARE(raw->state(sql), QStringLiteral("42501")); // insufficient_privilege
        QCOMPARE(counter(), before);
    }

    // Sends hand-written requests with a valid login but with foreign devices, owners and zones in
    // them. call() returns the JSON answer and puts the error code of a failed call into its last
    // argument.
    void callsActOnlyForTheCaller()
    {
        const auto raw = connectAs(anna());
        const QString annasDevice = anna().config().deviceID;
        const QString bobsDevice = bob().config().deviceID;
        const QString bobsName = m_cloud.sim->userRecordName(QStringLiteral("bob"));
        const QString annasName = m_cloud.sim->userRecordName(QStringLiteral("anna"));

        // Another user's device: the caller is not signed in on it.
        QString failed;
        raw->call(QStringLiteral("database_changes"),
                  {{QStringLiteral("device"), bobsDevice}, {QStringLiteral("scope"), QStringLiteral("private")}}, &failed);
        QCOMPARE(failed, QStringLiteral("CK009"));
        // Cleared before each further use, so that the code of an earlier failure cannot satisfy
        // the next comparison.
        failed.clear();
        raw->call(QStringLiteral("account_info"), {{QStringLiteral("device"), bobsDevice}}, &failed);
        QCOMPARE(failed, QStringLiteral("CK009"));
        // Unlike account_info, which fails with CK009 for the same device, this call answers
        // normally and says that no account is available.
        QCOMPARE(raw->call(QStringLiteral("account_status"), {{QStringLiteral("device"), bobsDevice}})
                     .value(QStringLiteral("available")).toBool(),
                 false);
        // Signing in on it binds it for the caller alone: bob's binding stays as it was.
        failed.clear();
        QCOMPARE(raw->call(QStringLiteral("bind_device"), {{QStringLiteral("device"), bobsDevice}}, &failed)
                     .value(QStringLiteral("user")).toString(),
                 annasName);
        // Asked over bob's own login: the same device ID now has a binding for each of the two
        // users, and his must still lead to his name.
        QCOMPARE(wait(bob().userRecordID()).recordName, bobsName);
        QVERIFY(!json(raw->call(QStringLiteral("account_info"), {{QStringLiteral("device"), bobsDevice}})).contains(bobsName));
        // Removes anna's binding again. The check that follows shows that this did not sign bob
        // out of his own device.
        raw->call(QStringLiteral("unbind_device"), {{QStringLiteral("device"), bobsDevice}});
        QCOMPARE(wait(bob().accountStatus()), AccountStatus::Available);

        // Another owner's zone, named in the caller's private database: not there.
        const QJsonObject write{{QStringLiteral("device"), annasDevice},
                                {QStringLiteral("scope"), QStringLiteral("private")},
                                {QStringLiteral("saving"), QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("R")},
                                                                                  {QStringLiteral("zone"), zoneJson(QStringLiteral("Vault"), bobsName)},
                                                                                  {QStringLiteral("type"), QStringLiteral("Secret")}}}}};
        const QJsonObject answer = raw->call(QStringLiteral("modify_records"), write);
        // A batch call reports each refusal inside its answer, by position: saves[0] belongs to
        // the single record in "saving". Its 26 is the same number that fetch_record below gives
        // as the code CK026.
        QCOMPARE(answer[QStringLiteral("saves")][0][QStringLiteral("error")].toInt(), 26);
        // ... nor in the shared one, where only accepted shares are.
        QJsonObject shared = write;
        // Changes a copy, so the two requests differ in nothing but the scope.
        shared[QStringLiteral("scope")] = QStringLiteral("shared");
        QCOMPARE(raw->call(QStringLiteral("modify_records"), shared)[QStringLiteral("saves")][0][QStringLiteral("error")].toInt(), 26);
        failed.clear();
        raw->call(QStringLiteral("fetch_record"),
                  {{QStringLiteral("device"), annasDevice},
                   {QStringLiteral("scope"), QStringLiteral("private")},
                   {QStringLiteral("zone"), zoneJson(QStringLiteral("Vault"), bobsName)},
                   {QStringLiteral("name"), QStringLiteral("R")}},
                  &failed);
        QCOMPARE(failed, QStringLiteral("CK026"));

        // Bob may only read anna's team: a write through his own login is refused.
        const auto bobsRaw = connectAs(bob());
        // Device, login and accepted share are all in order here, which leaves the read-only
        // permission as the reason to refuse. The owner is anna's record name, because the zone is
        // hers.
        QJsonObject intoTeam{{QStringLiteral("device"), bobsDevice},
                             {QStringLiteral("scope"), QStringLiteral("shared")},
                             {QStringLiteral("saving"), QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("W")},
                                                                               {QStringLiteral("zone"), zoneJson(kTeam.zoneName, annasName)},
                                                                               {QStringLiteral("type"), QStringLiteral("Secret")}}}}};
        // 10 and not 26: the zone is found this time, but writing to it is refused.
        QCOMPARE(bobsRaw->call(QStringLiteral("modify_records"), intoTeam)[QStringLiteral("saves")][0][QStringLiteral("error")].toInt(), 10);
        // Turns the same request into a pure delete. No test puts a record R into this zone, so
        // the refusal has to come from the permission and not from the record being absent.
        intoTeam.remove(QStringLiteral("saving"));
        intoTeam[QStringLiteral("deleting")] = QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("R")},
                                                                      {QStringLiteral("zone"), zoneJson(kTeam.zoneName, annasName)}}};
        QCOMPARE(bobsRaw->call(QStringLiteral("modify_records"), intoTeam)[QStringLiteral("deletes")][0][QStringLiteral("error")].toInt(), 10);
    }

    void escrowIsTheOwnersAlone()
    {
        const auto raw = connectAs(anna());
        // Anna's own account answers without bob's escrow, and bob's device is not hers.
        const QJsonObject own = raw->call(QStringLiteral("account_info"), {{QStringLiteral("device"), anna().config().deviceID}});
        // An empty answer would pass both searches below without proving anything.
        QVERIFY(!own.isEmpty());
        QVERIFY(!own.contains(QStringLiteral("escrow")));
        // JSON carries bytes as text, so the search is for the base64 form, over the whole answer
        // and not just under the "escrow" key.
        QVERIFY(!json(own).contains(QLatin1String(QByteArray("BOBS-ESCROW-SEALED").toBase64())));
        QCOMPARE(raw->state(QStringLiteral("SELECT escrow FROM ck.users")), QStringLiteral("42501"));
        // Bob reads his own.
        const std::optional<KeyEscrow> bobs = wait(bob().escrow());
        QVERIFY(bobs);
        QCOMPARE(bobs->sealed, QByteArray("BOBS-ESCROW-SEALED"));
    }

    void counterMovesOnlyThroughCalls()
    {
        const auto raw = connectAs(anna());
        const qint64 before = counter();
        QCOMPARE(raw->state(QStringLiteral("UPDATE ck.meta SET value = value + 1 WHERE key = 'seq'")), QStringLiteral("42501"));
        // PostgreSQL grants rights on sequences separately from those on tables, so closed tables
        // alone would not prove this.
        QCOMPARE(raw->state(QStringLiteral("SELECT nextval('ck.change_seq')")), QStringLiteral("42501"));
        QCOMPARE(raw->state(QStringLiteral("SELECT nextval('ck.participant_order')")), QStringLiteral("42501"));
        QCOMPARE(counter(), before);
        const QJsonObject zone{{QStringLiteral("device"), anna().config().deviceID},
                               {QStringLiteral("scope"), QStringLiteral("private")},
                               {QStringLiteral("saving"), QJsonArray{zoneJson(QStringLiteral("Vault"), QStringLiteral("__defaultOwner__"))}}};
        QVERIFY(!raw->call(QStringLiteral("modify_zones"), zone).isEmpty());
        // Exactly one step for one call, for example from 41 to 42, although anna's Vault already
        // exists. This holds only while no other client changes the store between the two
        // readings.
        QCOMPARE(counter(), before + 1);
    }

    // The operator's tool: its own password never in the arguments (refused there, read from
    // standard input or a file), logins checked, a password made by the tool and printed once,
    // only its verifier sent, so the password is in no server log line.
    void operatorTool()
    {
        PgTestServer &server = m_store->server();
        const QString conninfo = server.operatorConninfo(m_store->database());
        // The newline ends the line the tool reads. The same bytes go to its standard input and
        // into the password file.
        const QByteArray input = server.superPassword().toUtf8() + '\n';
        // Puts the server and the password option before the command, so each call below names
        // just the command and its own arguments.
        const auto tool = [&](QStringList args) {
            return runTool(QStringList{QStringLiteral("--server"), conninfo, QStringLiteral("--password-stdin")} + args,
                           QProcessEnvironment::systemEnvironment(), input);
        };
        // The plain connection string is refused, and the message must point to the option to use
        // instead.
        const ToolRun inArguments = runTool({QStringLiteral("--server"), server.conninfo(m_store->database()), QStringLiteral("dump")});
        QCOMPARE(inArguments.exitCode, 1);
        QVERIFY(inArguments.err.contains(QLatin1String("--password-stdin")));
        QTemporaryDir folder;
        QFile file(folder.filePath(QStringLiteral("password")));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(input) == input.size());
        // Closing writes out the buffered bytes, so the tool finds the complete password when it
        // opens the file.
        file.close();
        QCOMPARE(runTool({QStringLiteral("--server"), conninfo, QStringLiteral("--password-file"), file.fileName(),
                          QStringLiteral("dump")})
                     .exitCode,
                 0);

        QCOMPARE(tool({QStringLiteral("init")}).exitCode, 0); // an upgrade: data kept
        // Each name breaks the rule in its own way: a capital, a single letter, a leading digit, a
        // hyphen, and SQL text. The name carol_ops below passes.
        for (const char *bad : {"Carol", "c", "9carol", "carol-ops", "carol; DROP ROLE postgres"}) {
            const ToolRun refused = tool({QStringLiteral("create-user"), QString::fromLatin1(bad)});
            QCOMPARE(refused.exitCode, 1);
            QVERIFY(refused.out.isEmpty());
        }
        const ToolRun made = tool({QStringLiteral("create-user"), QStringLiteral("carol_ops"), QStringLiteral("--given"),
                                   QStringLiteral("Carol"), QStringLiteral("--email"), QStringLiteral("carol@example.org")});
        QCOMPARE(made.exitCode, 0);
        const QStringList lines = made.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The output is two lines: a name starting with an underscore, which the dump must show
        // later, and then the password, which the dump must not show.
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].startsWith(QLatin1Char('_')));
        const QString password = lines[1];
        QCOMPARE(password.size(), 24);
        QVERIFY(RawConnection(server, m_store->database(), QStringLiteral("carol_ops"), password).isOpen());
        // The counter-check to the line above: one extra character must fail, which proves that
        // the server compares passwords and does not admit every login.
        QVERIFY(!RawConnection(server, m_store->database(), QStringLiteral("carol_ops"), password + QLatin1Char('x')).isOpen());
        // A second creation under the same name fails, and the first password has to stay valid,
        // since the sessions below still use it.
        QCOMPARE(tool({QStringLiteral("create-user"), QStringLiteral("carol_ops")}).exitCode, 1);

        const ToolRun dumped = tool({QStringLiteral("dump")});
        QCOMPARE(dumped.exitCode, 0);
        QVERIFY(dumped.out.contains(lines[0]));
        QVERIFY(!dumped.out.contains(password));
        QVERIFY(!server.serverLog().contains(password.toUtf8()));

        // The operator's settings: a time-out reaches the login's next session, a limit is a number.
        QCOMPARE(tool({QStringLiteral("set"), QStringLiteral("lock_timeout"), QStringLiteral("1500ms")}).exitCode, 0);
        // A new connection is opened because a setting stored for a login applies when a session
        // starts. PostgreSQL shows 1500ms unchanged, as it is not a whole number of seconds;
        // 3000ms would come back as 3s.
        QCOMPARE(RawConnection(server, m_store->database(), QStringLiteral("carol_ops"), password)
                     .value(QStringLiteral("SHOW lock_timeout")).toString(),
                 QStringLiteral("1500ms"));
        QCOMPARE(tool({QStringLiteral("set"), QStringLiteral("zone_bytes"), QStringLiteral("lots")}).exitCode, 1);
        // search_path is a real PostgreSQL parameter, yet the tool refuses it: it does not pass on
        // every name the server knows.
        QCOMPARE(tool({QStringLiteral("set"), QStringLiteral("search_path"), QStringLiteral("public")}).exitCode, 1);
        QCOMPARE(tool({QStringLiteral("set"), QStringLiteral("lock_timeout"), QStringLiteral("3s")}).exitCode, 0);

        QCOMPARE(tool({QStringLiteral("delete-user"), QStringLiteral("carol_ops")}).exitCode, 0);
        // The same name and password opened a session before the deletion, so the login itself
        // must be gone.
        QVERIFY(!RawConnection(server, m_store->database(), QStringLiteral("carol_ops"), password).isOpen());
        // Deleting a user who no longer exists is reported as a failure, not as already done.
        QCOMPARE(tool({QStringLiteral("delete-user"), QStringLiteral("carol_ops")}).exitCode, 1);
    }
};

// The test needs an event loop but no windows, so it runs without a display. The moc include below
// has to stay, because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(CloudServerSecurity)
#include "tst_cloud_server_security.moc"
