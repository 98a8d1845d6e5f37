// The embedded store's file on disk and the rovudova-cloud tool around it.

#include "Cloud/CloudSim.h"
#include "Cloud/SqliteBackend.h"
#include "CloudToolRun.h"
#include "Support/Paths.h"
#include "Support/UserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <latch>
#include <thread>
#include <vector>

#include <sys/stat.h>

using namespace ck;
using ck::testing::wait;

namespace {

// Gives a path's permission bits, set-id and sticky bits included, without the file type: a
// regular file whose st_mode is 0100600 gives 0600. A failing stat gives 0, which equals none of
// the modes expected here, so a missing file fails its comparison.
mode_t modeOf(const QString &path)
{
    // The word struct is needed, since the function stat hides the type of the same name.
    struct stat st {};
    // The encoded name is a temporary that lives until the end of the full expression, long enough
    // for the call to read through its pointer.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

} // namespace

// Each test works in a QTemporaryDir of its own and makes its store there, so the slots share no
// members and can run alone or in any order. Qt Test calls a slot's `_data` twin first and then
// runs the slot once per row.
class CloudStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Three rows cover the cases, because a file cannot be there before its folder. The mode
    // travels as a plain int and is cast to mode_t where it is used.
    void storeAndFolderArePrivate_data()
    {
        QTest::addColumn<bool>("folderExists");
        QTest::addColumn<int>("earlierFileMode"); // 0: no file yet
        QTest::newRow("new folder, new file") << false << 0;
        QTest::newRow("existing folder, new file") << true << 0;
        QTest::newRow("file readable by others") << true << 0644;
    }

    // Prepares folder and file as the row says, lets CloudAdmin open and write the store, then
    // reads the modes back. In the last row the file goes from 0644 to 0600 while its folder stays
    // 0755.
    void storeAndFolderArePrivate()
    {
        QFETCH(bool, folderExists);
        QFETCH(int, earlierFileMode);
        QTemporaryDir dir;
        // A subfolder, so that the row decides whether it exists; the temporary directory itself
        // is there from the start.
        const QString folder = dir.filePath(QStringLiteral("cloud"));
        const QString path = folder + QStringLiteral("/store.sqlite");
        if (folderExists) {
            QVERIFY(QDir().mkpath(folder));
            // An explicit chmod, because the mode mkpath gives depends on the umask of whoever
            // runs the test.
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
        }
        // The file is left empty, which SQLite takes for a new database, so the store can still
        // build its tables in it.
        if (earlierFileMode) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.close();
            // Set after closing and by chmod, so the umask cannot turn the wanted 0644 into
            // something narrower that would hide a store that leaves the mode alone.
            QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(earlierFileMode)) == 0);
        }
        {
            // The admin lives in this inner block, so the modes are read after it is gone. Making
            // a user and signing a device in writes to the store, so more than an untouched file
            // is checked.
            CloudAdmin admin = CloudAdmin::forFile(path);
            const QString user = admin.createUser({});
            admin.signIn(QStringLiteral("device"), user);
        }
        // The same mode is expected in all three rows: unlike the folder, a file that was there
        // before is tightened.
        QCOMPARE(modeOf(path), mode_t(0600));
        // A folder we made is private; one that was there keeps the mode its owner gave it.
        QCOMPARE(modeOf(folder), folderExists ? mode_t(0755) : mode_t(0700));
        // SQLite normally removes the two side files when the last connection closes, so their
        // absence is no failure. If they remain they can hold the store's content and must be as
        // private as the main file.
        for (const QString &suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")})
            if (QFileInfo::exists(path + suffix))
                QCOMPARE(modeOf(path + suffix), mode_t(0600));
    }

    // Builds the standard configuration twice from one settings file, first with nothing set and
    // then with the variable and all cloud settings in place, and checks which parts follow and
    // which stay. The later one is then used to see what makeBackend does with a known and an
    // unknown backend name.
    void applicationConfiguration()
    {
        QTemporaryDir dir;
        UserDefaults settings(dir.filePath(QStringLiteral("settings.json")));
        const QString dataFolder = Paths::appDataDirectory();

        // The variable belongs to the whole process and may be inherited from the shell; left in
        // place it would replace the default path checked below.
        qunsetenv("ROVUDOVA_CLOUD_DB");
        const ContainerConfig standard = ContainerConfig::standard(QString::fromLatin1(kContainerIdentifier), settings);
        QVERIFY(standard.environment == QLatin1String("dev") || standard.environment == QLatin1String("prod"));
        QCOMPARE(standard.backend, QStringLiteral("local"));
        // The path is checked against the environment just read, so both builds pass: with "dev"
        // the file is cloud-dev.sqlite in the data folder.
        QCOMPARE(standard.databasePath, dataFolder + QStringLiteral("/cloud-%1.sqlite").arg(standard.environment));
        QCOMPARE(standard.shareHost, QStringLiteral("cloud.rovudova.invalid"));
        QCOMPARE(standard.pollInterval, std::chrono::milliseconds(1000));
        // QUuid gives a null id for text it cannot parse, so this shows that the device id is a
        // well-formed, non-null UUID.
        QVERIFY(!QUuid::fromString(standard.deviceID).isNull());
        QCOMPARE(modeOf(dataFolder + QStringLiteral("/cloud-device")), mode_t(0600));

        // The device stays the same; the store follows the environment variable; a backend this
        // build lacks leaves every call failing as an unavailable store.
        qputenv("ROVUDOVA_CLOUD_DB", dir.filePath(QStringLiteral("shared.sqlite")).toLocal8Bit());
        // Each write is checked, so that a setting that was not stored shows up here and not as a
        // puzzling default further down.
        QVERIFY(settings.setValue(QStringLiteral("cloudBackend"), QStringLiteral("elsewhere")));
        QVERIFY(settings.setValue(QStringLiteral("cloudServerHost"), QStringLiteral("db.example.org")));
        QVERIFY(settings.setValue(QStringLiteral("cloudServerPort"), 6543));
        QVERIFY(settings.setValue(QStringLiteral("cloudServerDatabase"), QStringLiteral("rovudova")));
        QVERIFY(settings.setValue(QStringLiteral("cloudServerCA"), QStringLiteral("/etc/rovudova/ca.crt")));
        QVERIFY(settings.setValue(QStringLiteral("cloudServerLogin"), QStringLiteral("anna")));
        const ContainerConfig later = ContainerConfig::standard(QString::fromLatin1(kContainerIdentifier), settings);
        // Removed as soon as the configuration is built and before the first comparison, since a
        // failing check leaves the function and would let the variable leak into the tests that
        // follow.
        qunsetenv("ROVUDOVA_CLOUD_DB");
        // The second configuration has to find the id the first one used; a fresh id per call
        // would make one installation look like a new device each time.
        QCOMPARE(later.deviceID, standard.deviceID);
        QCOMPARE(later.databasePath, dir.filePath(QStringLiteral("shared.sqlite")));
        QCOMPARE(later.backend, QStringLiteral("elsewhere"));
        QCOMPARE(later.server.host, QStringLiteral("db.example.org"));
        QCOMPARE(later.server.port, 6543);
        QCOMPARE(later.server.database, QStringLiteral("rovudova"));
        QCOMPARE(later.server.caFile, QStringLiteral("/etc/rovudova/ca.crt"));
        QCOMPARE(later.server.login, QStringLiteral("anna"));
        QVERIFY(later.server.password.isEmpty()); // a key-store item, never a setting
        // A copy that differs in the backend name alone, so the name is what picks the class. The
        // cast gives null for a missing backend as well as for one of another class.
        ContainerConfig server = later;
        server.backend = QStringLiteral("server");
        QVERIFY(std::dynamic_pointer_cast<PostgresBackend>(makeBackend(server)));
        QCOMPARE(makeBackend(later), nullptr);
        // A container accepts the null backend; the lack of a store shows when a call is made, not
        // when the container is built.
        Container container(makeBackend(later), later);
        try {
            wait(container.accountStatus());
            QFAIL("no backend, yet the call returned");
        } catch (const CloudError &error) {
            QCOMPARE(error.code(), ErrorCode::ServiceUnavailable);
        }
    }

    // Both values contain the word MARKER, so one search of the output covers the plain field and
    // the encrypted one. The names, tag, user and device are looked for first, which shows that
    // the dump did list this record.
    void dumpShowsNamesAndTagsNeverValues()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cloud.sqlite"));
        // The simulator takes a factory, not a store: whatever it makes opens the same file, so
        // the devices meet through the file as separate processes would.
        ck::testing::CloudSim sim([path] { return std::make_shared<SqliteBackend>(path); });
        Container &laptop = sim.device(QStringLiteral("anna"), QStringLiteral("laptop"));
        // The zone comes first, because the record saved next names it as its place.
        wait(laptop.privateCloudDatabase().modifyRecordZones({RecordZone{ZoneID{QStringLiteral("Vault")}}}, {}));
        auto record = std::make_shared<Record>(QStringLiteral("Secret"), RecordID{QStringLiteral("REC-0001"), ZoneID{QStringLiteral("Vault")}});
        record->setValue(QStringLiteral("keyID"), QStringLiteral("PLAIN-MARKER-7731"));
        record->setEncryptedValue(QStringLiteral("payload"), QByteArray("SEALED-MARKER-9124"));
        const ModifyRecordsResult result =
            wait(laptop.privateCloudDatabase().modifyRecords({record}, {}, SavePolicy::IfServerRecordUnchanged, false));
        // The result holds a variant per record. std::get throws if the entry is anything but a
        // record, so a refused save ends the test here.
        const RecordPtr saved = std::get<RecordPtr>(result.saveResults.value(record->recordID()));

        const ToolRun run = runTool({QStringLiteral("--db"), path, QStringLiteral("dump")});
        QCOMPARE(run.exitCode, 0);
        // The tag comes from the record the save returned, since the local one was built before
        // the store had given it a tag.
        QVERIFY2(run.out.contains(QStringLiteral("record REC-0001 type=Secret tag=%1").arg(*saved->recordChangeTag())),
                 qPrintable(run.out));
        QVERIFY(run.out.contains(sim.userRecordName(QStringLiteral("anna"))));
        QVERIFY(run.out.contains(laptop.config().deviceID));
        QVERIFY(!run.out.contains(QStringLiteral("MARKER")));
        // Base64 text would not contain the word MARKER, so the encrypted field's value is looked
        // for in that form separately.
        QVERIFY(!run.out.contains(QString::fromLatin1(QByteArray("SEALED-MARKER-9124").toBase64())));
    }

    // A store of the schema before key versions per record is upgraded when opened: its records
    // stay, open, and count as sealed with the zone's first key.
    void storeOfThePreviousSchemaIsUpgraded()
    {
        // The old store is made by going backwards: a current store is filled through the
        // simulator, its file is turned into the earlier schema with plain SQL, and then another
        // device opens it.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cloud.sqlite"));
        const ZoneID vault{QStringLiteral("Vault")};
        const RecordID id{QStringLiteral("REC-0001"), vault};
        ck::testing::CloudSim sim([path] { return std::make_shared<SqliteBackend>(path); });
        Container &laptop = sim.device(QStringLiteral("anna"), QStringLiteral("laptop"));
        wait(laptop.privateCloudDatabase().modifyRecordZones({RecordZone{vault}}, {}));
        auto record = std::make_shared<Record>(QStringLiteral("Secret"), id);
        record->setEncryptedValue(QStringLiteral("payload"), QByteArray("kept"));
        const ModifyRecordsResult result =
            wait(laptop.privateCloudDatabase().modifyRecords({record}, {}, SavePolicy::IfServerRecordUnchanged, false));
        const QString tag = *std::get<RecordPtr>(result.saveResults.value(id))->recordChangeTag();
        {
            // What schema 3 was: the same tables without the columns.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("downgrade"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            // Columns and schema number go back together. With the number left as it was, nothing
            // in the meta table would mark the store as an older one.
            QVERIFY(q.exec(QStringLiteral("ALTER TABLE records DROP COLUMN key_version")));
            QVERIFY(q.exec(QStringLiteral("ALTER TABLE zones DROP COLUMN rekey")));
            QVERIFY(q.exec(QStringLiteral("UPDATE meta SET value = 3 WHERE key = 'schema'")));
        }
        // Qt wants no QSqlDatabase or QSqlQuery of a connection alive when it is removed, which is
        // why both lived in the inner block.
        QSqlDatabase::removeDatabase(QStringLiteral("downgrade"));

        // A device opening it now upgrades it.
        Container &phone = sim.device(QStringLiteral("anna"), QStringLiteral("phone"));
        // The same tag means the upgrade did not count as a change to the record, and the readable
        // payload means its key is still found.
        const RecordPtr read = wait(phone.privateCloudDatabase().record(id));
        QCOMPARE(read->recordChangeTag(), std::optional(tag));
        QCOMPARE(read->encryptedValue(QStringLiteral("payload")), std::optional<FieldValue>(QByteArray("kept")));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            // The subquery puts the schema number beside the key version, one row per record; the
            // store holds a single record, so one next() reads it all.
            QVERIFY(q.exec(QStringLiteral("SELECT (SELECT value FROM meta WHERE key = 'schema'), key_version FROM records")));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), SqliteBackend::kSchemaVersion);
            // The column had been dropped together with its value, so this 1 was filled in by the
            // upgrade.
            QCOMPARE(q.value(1).toInt(), 1);
        }
        // The query object is gone with its block, as the removal requires.
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
    }

    // Connections that open a new store at once (the application and the tool, several
    // devices) make its file WAL together; every one of them gets in. Which one meets the
    // other's lock is chance, so it is done on many new files.
    void newStoreOpenedByManyAtOnce()
    {
        // Up to 40 files with 6 connections each, 240 openings in all. The loop ends after the
        // first store that had a failure, so the message shows that store's errors alone.
        constexpr int kStores = 40;
        constexpr int kConnections = 6;
        QStringList failures;
        // Guards the list while the threads append to it. The loop condition and the final check
        // read it without the lock, which is fine because all threads have been joined by then.
        QMutex failuresMutex;
        for (int n = 0; n < kStores && failures.isEmpty(); ++n) {
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("cloud.sqlite"));
            // Holds each thread until all six have built their store object, so that the first
            // calls start as close together as possible and compete for the new file.
            std::latch ready(kConnections);
            std::vector<std::thread> connections;
            for (int i = 0; i < kConnections; ++i)
                connections.emplace_back([&] {
                    SqliteBackend store(path); // a connection of this thread's own
                    ready.arrive_and_wait();
                    // An exception that left the thread function would end the whole process, so a
                    // CloudError is turned into text here and judged on the main thread.
                    try {
                        // The device was never signed in and the answer is ignored; what counts is
                        // that the call returns.
                        store.accountStatus(QStringLiteral("device"));
                    } catch (const CloudError &error) {
                        QMutexLocker lock(&failuresMutex);
                        failures.append(QString::fromUtf8(error.what()));
                    }
                });
            // The threads hold references to the path, the latch and the directory, which go away
            // at the end of this round, so all must be finished before it.
            for (std::thread &connection : connections)
                connection.join();
        }
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    }

    // Brings three participants to three different states: anna owns and has accepted, bob accepts
    // and leaves, carol never answers. The dump must then show accepted, removed and pending side
    // by side.
    void dumpShowsSharesAndParticipants()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cloud.sqlite"));
        ck::testing::CloudSim sim([path] { return std::make_shared<SqliteBackend>(path); });
        Container &anna = sim.device(QStringLiteral("anna"), QStringLiteral("laptop"));
        Container &bob = sim.device(QStringLiteral("bob"), QStringLiteral("laptop"));
        // carol does nothing herself; her device is made so that there is a user with her address
        // to invite.
        sim.device(QStringLiteral("carol"), QStringLiteral("laptop"));
        const ZoneID team{QStringLiteral("team-1")};
        wait(anna.privateCloudDatabase().modifyRecordZones({RecordZone{team}}, {}));
        auto share = std::make_shared<Share>(team);
        // Quotes and non-ASCII letters in the title show that the dump prints it as it is, without
        // escaping: the line reads title="Nhóm "một"".
        share->setTitle(QStringLiteral("Nhóm \"một\""));
        for (const auto &[user, permission] : {std::pair(QStringLiteral("bob"), ParticipantPermission::ReadWrite),
                                               std::pair(QStringLiteral("carol"), ParticipantPermission::ReadOnly)}) {
            // Role and permission are set on the participant before it is added and the share
            // saved, so they go to the store in one step with it.
            const ParticipantPtr p = wait(anna.shareParticipantForEmailAddress(user + QStringLiteral("@sim.invalid")));
            p->setRole(ParticipantRole::PrivateUser);
            p->setPermission(permission);
            share->addParticipant(p);
        }
        const ModifyRecordsResult result =
            wait(anna.privateCloudDatabase().modifyRecords({share}, {}, SavePolicy::IfServerRecordUnchanged, true));
        // The share that came back is needed, because its URL is what bob opens.
        const auto saved = std::dynamic_pointer_cast<Share>(std::get<RecordPtr>(result.saveResults.value(share->recordID())));
        QVERIFY(saved);
        // The inner wait turns the URL into metadata, which the outer one accepts.
        wait(bob.accept(wait(bob.shareMetadata(*saved->url()))));
        // For anna the zone needs no owner, but in bob's shared database it has to carry her user
        // record name, or it would not mean her zone.
        const ZoneID annas{team.zoneName, sim.userRecordName(QStringLiteral("anna"))};
        // Deleting a zone from the shared database gives up bob's share in it: anna's zone stays,
        // and bob stays listed as removed.
        wait(bob.sharedCloudDatabase().modifyRecordZones({}, {annas})); // bob leaves again

        const ToolRun run = runTool({QStringLiteral("--db"), path, QStringLiteral("dump")});
        QCOMPARE(run.exitCode, 0);
        // The pattern fixes the order of the lines, while sequence number and tag are left open as
        // digits. It is not anchored, so other output may stand around this part. The user names
        // can go in unescaped, as they are an underscore and hex digits.
        const QString expected = QStringLiteral("zone %1/team-1 seq=\\d+\n"
                                                "  share title=\"Nhóm \"một\"\"\n"
                                                "  participant %1 given=\"anna\" family=\"\" role=owner permission=readWrite status=accepted\n"
                                                "  participant %2 given=\"bob\" family=\"\" role=privateUser permission=readWrite status=removed\n"
                                                "  participant %3 given=\"carol\" family=\"\" role=privateUser permission=readOnly status=pending\n"
                                                "  record cloudkit.zoneshare type=cloudkit.share tag=\\d+\n")
                                     .arg(sim.userRecordName(QStringLiteral("anna")), sim.userRecordName(QStringLiteral("bob")),
                                          sim.userRecordName(QStringLiteral("carol")));
        QVERIFY2(QRegularExpression(expected).match(run.out).hasMatch(), qPrintable(run.out));
    }

    // Follows one user through the tool: create, sign a device in, use the store as the
    // application would, delete the zone, sign out. Containers on the same file check between the
    // commands what the tool did.
    void toolManagesUsersAndDevices()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cloud.sqlite"));
        const QStringList db{QStringLiteral("--db"), path};

        // The input is untidy on purpose. The e-mail loses its outer spaces but keeps its
        // capitals, and the phone number keeps the plus and the digits: "+84 (90) 123-4567"
        // becomes +84901234567.
        const ToolRun made = runTool(db + QStringList{QStringLiteral("create-user"), QStringLiteral("--given"), QStringLiteral("Anna"),
                                                      QStringLiteral("--email"), QStringLiteral("  Anna@Example.org "),
                                                      QStringLiteral("--phone"), QStringLiteral("+84 (90) 123-4567")});
        QCOMPARE(made.exitCode, 0);
        // The trimmed output must be the user name and nothing else, since it is passed on to the
        // next commands as it stands.
        const QString user = made.out.trimmed();
        QVERIFY2(QRegularExpression(QStringLiteral("^_[0-9a-f]{32}$")).match(user).hasMatch(), qPrintable(made.out));

        // A data folder not made yet (the application never ran) is made private; its device
        // gets its file on first use and keeps it.
        const QString dataDir = dir.filePath(QStringLiteral("share/Rovudova"));
        QCOMPARE(runTool(db + QStringList{QStringLiteral("sign-in"), QStringLiteral("--data-dir"), dataDir, user}).exitCode, 0);
        QCOMPARE(modeOf(dataDir), mode_t(0700));
        // Reads the id through the application's own function. The container below then finds the
        // new user under this id, which proves that tool and application mean the same device.
        const QString device = ContainerConfig::deviceIDForDataFolder(dataDir);
        QVERIFY(!device.isEmpty());
        QCOMPARE(modeOf(dataDir + QStringLiteral("/cloud-device")), mode_t(0600));

        // The device id is enough here, because the backend is handed to the container directly.
        ContainerConfig config;
        config.deviceID = device;
        {
            Container container(std::make_shared<SqliteBackend>(path), config);
            QCOMPARE(wait(container.userRecordID()).recordName, user);
            container.setAccountSecret(QByteArray(32, 'k')); // a new zone is made with its key
            // The container is confined to this block, so its backend is released before the tool
            // works on the file again.
            wait(container.privateCloudDatabase().modifyRecordZones({RecordZone{ZoneID{QStringLiteral("Vault")}}}, {}));
        }
        const ToolRun dump = runTool(db + QStringList{QStringLiteral("dump")});
        QVERIFY(dump.out.contains(QStringLiteral("email=Anna@Example.org phone=+84901234567")));
        QVERIFY(dump.out.contains(QStringLiteral("zone %1/Vault").arg(user)));

        QCOMPARE(runTool(db + QStringList{QStringLiteral("delete-zone"), user, QStringLiteral("Vault")}).exitCode, 0);
        QCOMPARE(runTool(db + QStringList{QStringLiteral("sign-out"), device}).exitCode, 0);
        // A new container for the same device: after the sign-out the call returns NoAccount and
        // does not throw.
        Container container(std::make_shared<SqliteBackend>(path), config);
        QCOMPARE(wait(container.accountStatus()), AccountStatus::NoAccount);
        // Passes only if the deleted zone still has its line in the dump.
        QVERIFY(runTool(db + QStringList{QStringLiteral("dump")}).out.contains(QStringLiteral("zone %1/Vault seq=").arg(user)));
    }

    // The rows are built before the temporary directory exists, so they carry placeholders: "@"
    // for the store, "@user" for a user in it and "@blocked" for a path that cannot be opened. The
    // second column is a piece of the error text, not the whole line.
    void toolFailuresAreOneLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("error");
        QTest::newRow("no store") << QStringList{QStringLiteral("dump")} << QStringLiteral("cách dùng");
        QTest::newRow("unknown command") << QStringList{QStringLiteral("--db"), QStringLiteral("@"), QStringLiteral("fly")}
                                         << QStringLiteral("không có lệnh fly");
        QTest::newRow("unknown user") << QStringList{QStringLiteral("--db"), QStringLiteral("@"), QStringLiteral("sign-in"),
                                                     QStringLiteral("dev"), QStringLiteral("_nobody")}
                                      << QStringLiteral("không có người dùng hay thiết bị này");
        QTest::newRow("unknown device") << QStringList{QStringLiteral("--db"), QStringLiteral("@"), QStringLiteral("sign-out"),
                                                       QStringLiteral("dev")}
                                        << QStringLiteral("không có người dùng hay thiết bị này");
        QTest::newRow("unknown zone") << QStringList{QStringLiteral("--db"), QStringLiteral("@"), QStringLiteral("delete-zone"),
                                                     QStringLiteral("@user"), QStringLiteral("Vault")}
                                      << QStringLiteral("người dùng không có vùng này");
        QTest::newRow("e-mail taken") << QStringList{QStringLiteral("--db"), QStringLiteral("@"), QStringLiteral("create-user"),
                                                     QStringLiteral("--email"), QStringLiteral("ANNA@example.org")}
                                      << QStringLiteral("dữ liệu không hợp lệ");
        QTest::newRow("missing value") << QStringList{QStringLiteral("--db"), QStringLiteral("@"), QStringLiteral("create-user"),
                                                      QStringLiteral("--given")}
                                       << QStringLiteral("thiếu giá trị");
        QTest::newRow("store cannot open") << QStringList{QStringLiteral("--db"), QStringLiteral("@blocked"), QStringLiteral("dump")}
                                           << QStringLiteral("không mở được kho");
    }

    // Replaces the placeholders, runs the tool once and checks the contract for failures: exit
    // code 1, nothing on standard output, and the reason on standard error.
    void toolFailuresAreOneLine()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, error);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cloud.sqlite"));
        QString user;
        {
            // The store and one user are made first, so that each row fails for its own reason and
            // not because the store is missing.
            CloudAdmin admin = CloudAdmin::forFile(path);
            UserInfo anna;
            anna.email = QStringLiteral("anna@example.org");
            user = admin.createUser(anna);
        }
        // A plain file used as if it were a folder: no path below it can be opened, whatever
        // rights the test runs with.
        QFile blocker(dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Whole arguments are compared, so "@user" is not mistaken for "@" with text behind it,
        // and ordinary arguments pass unchanged.
        for (QString &arg : args) {
            if (arg == QLatin1String("@"))
                arg = path;
            else if (arg == QLatin1String("@blocked"))
                arg = blocker.fileName() + QStringLiteral("/cloud.sqlite");
            else if (arg == QLatin1String("@user"))
                arg = user;
        }
        const ToolRun run = runTool(args);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(error), qPrintable(run.err));
        QVERIFY(run.out.isEmpty());
        // The usage text may take several lines. Any other message must hold exactly one newline.
        if (!run.err.startsWith(QStringLiteral("cách dùng")))
            QCOMPARE(run.err.count(QLatin1Char('\n')), 1);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(CloudStoreTest)
#include "tst_cloudstore.moc"
