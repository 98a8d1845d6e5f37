// What every cloud store must do, checked through the public interface only. Each test runs
// once per store of the table in initTestCase_data(), on a fresh store each time.

#include "CloudSim.h"
#include "SqliteBackend.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <iostream>

using namespace ck;
using ck::testing::CloudSim;
using ck::testing::wait;

namespace {

const ZoneID kVault{QStringLiteral("Vault")};

RecordID recordID(const QString &name, const ZoneID &zone = kVault) { return RecordID{name, zone}; }

QString text(const std::optional<FieldValue> &value)
{
    if (!value)
        return QStringLiteral("<none>");
    if (const auto *s = std::get_if<QString>(&*value))
        return *s;
    return QString::fromUtf8(std::get<QByteArray>(*value));
}

// The code a call threw, or none when it returned.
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

RecordPtr savedRecord(const ModifyRecordsResult &result, const RecordID &id)
{
    const auto it = result.saveResults.constFind(id);
    if (it == result.saveResults.cend() || !std::holds_alternative<RecordPtr>(*it))
        return nullptr;
    return std::get<RecordPtr>(*it);
}

std::optional<ErrorCode> saveError(const ModifyRecordsResult &result, const RecordID &id)
{
    const auto it = result.saveResults.constFind(id);
    if (it == result.saveResults.cend() || !std::holds_alternative<CloudError>(*it))
        return std::nullopt;
    return std::get<CloudError>(*it).code();
}

RecordPtr secret(const QString &name, const QString &payload, const ZoneID &zone = kVault)
{
    auto record = std::make_shared<Record>(QStringLiteral("Secret"), recordID(name, zone));
    record->setEncryptedValue(QStringLiteral("payload"), payload.toUtf8());
    record->setValue(QStringLiteral("keyID"), QStringLiteral("abcdef012345"));
    return record;
}

ModifyRecordsResult save(Database &db, QList<RecordPtr> records, SavePolicy policy = SavePolicy::IfServerRecordUnchanged,
                         bool atomically = false)
{
    return wait(db.modifyRecords(std::move(records), {}, policy, atomically));
}

void saveZone(Container &device, const ZoneID &zone = kVault)
{
    const ModifyZonesResult result = wait(device.privateCloudDatabase().modifyRecordZones({RecordZone{zone}}, {}));
    QVERIFY(result.saveResults.contains(zone));
    QVERIFY(!result.saveResults.value(zone).has_value());
}

// Every page of a zone's changes from `token`; the last token comes back in `token`.
struct FeedPages {
    QStringList modified;
    QList<std::pair<RecordID, QString>> deleted;
    QList<int> pageSizes;
};

FeedPages readZone(Database &db, const ZoneID &zone, QString &token)
{
    FeedPages pages;
    for (;;) {
        const RecordZoneChanges page = wait(db.recordZoneChanges(zone, token));
        for (const RecordPtr &r : page.modifications)
            pages.modified.append(r->recordID().recordName);
        pages.deleted += page.deletions;
        pages.pageSizes.append(int(page.modifications.size() + page.deletions.size()));
        token = page.changeToken;
        if (!page.moreComing)
            return pages;
    }
}

qint64 tagNumber(const RecordPtr &record) { return record->recordChangeTag().value_or(QString()).toLongLong(); }

// What the suite needs of a store beyond the public interface: new connections, a way for a
// helper process to reach it, a store that cannot be opened, and one made by a newer version.
// A new backend adds a kind here and a row to initTestCase_data().
class TestStore {
public:
    virtual ~TestStore() = default;
    virtual std::shared_ptr<CloudBackend> connect() = 0;
    // One argument from which connectTo() reaches the same store in another process.
    virtual QString location() const = 0;
    virtual std::shared_ptr<CloudBackend> unreachable() = 0;
    virtual void makeSchemaNewer() = 0;

    static std::unique_ptr<TestStore> make(const QString &kind, const QString &folder);
    static std::shared_ptr<CloudBackend> connectTo(const QString &kind, const QString &location);
};

class SqliteTestStore final : public TestStore {
public:
    explicit SqliteTestStore(QString folder) : m_folder(std::move(folder)) {}
    std::shared_ptr<CloudBackend> connect() override { return std::make_shared<SqliteBackend>(location()); }
    QString location() const override { return m_folder + QStringLiteral("/cloud.sqlite"); }

    std::shared_ptr<CloudBackend> unreachable() override
    {
        // A file where the store's folder should be.
        const QString blocker = m_folder + QStringLiteral("/not-a-folder");
        QFile file(blocker);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot make %s", qPrintable(blocker));
        return std::make_shared<SqliteBackend>(blocker + QStringLiteral("/cloud.sqlite"));
    }

    void makeSchemaNewer() override
    {
        const QString name = QStringLiteral("newer");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(location());
            if (!db.open())
                qFatal("cannot open the store");
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("UPDATE meta SET value = %1 WHERE key = 'schema'").arg(SqliteBackend::kSchemaVersion + 1)))
                qFatal("cannot age the store");
        }
        QSqlDatabase::removeDatabase(name);
    }

private:
    QString m_folder;
};

std::unique_ptr<TestStore> TestStore::make(const QString &kind, const QString &folder)
{
    if (kind == QLatin1String("sqlite"))
        return std::make_unique<SqliteTestStore>(folder);
    return nullptr;
}

std::shared_ptr<CloudBackend> TestStore::connectTo(const QString &kind, const QString &location)
{
    if (kind == QLatin1String("sqlite"))
        return std::make_shared<SqliteBackend>(location);
    return nullptr;
}

// The helper process of twoProcessesSaveOneRecord (--save-loop KIND LOCATION DEVICE COUNT):
// saves one record COUNT times, printing "saved TAG", "14" or "23" per attempt.
int saveLoop(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString kind = QString::fromLocal8Bit(argv[2]);
    const QString location = QString::fromLocal8Bit(argv[3]);
    ContainerConfig config;
    config.deviceID = QString::fromLocal8Bit(argv[4]);
    const int count = QByteArray(argv[5]).toInt();
    Container container(TestStore::connectTo(kind, location), config);
    Database &db = container.privateCloudDatabase();
    const RecordID id = recordID(QStringLiteral("shared-record"));
    RecordPtr base;
    for (int i = 0; i < count; ++i) {
        try {
            if (!base)
                base = wait(db.record(id));
            auto next = base->clone();
            next->setValue(QStringLiteral("n"), QString::number(text(base->value(QStringLiteral("n"))).toInt() + 1));
            const ModifyRecordsResult result = wait(db.modifyRecords({next}, {}, SavePolicy::IfServerRecordUnchanged, false));
            if (RecordPtr saved = savedRecord(result, id)) {
                std::cout << "saved " << saved->recordChangeTag()->toStdString() << std::endl;
                base = saved;
                continue;
            }
            const CloudError error = std::get<CloudError>(result.saveResults.value(id));
            std::cout << int(error.code()) << std::endl;
            base = error.code() == ErrorCode::ServerRecordChanged ? error.serverRecord() : nullptr;
        } catch (const CloudError &error) {
            std::cout << int(error.code()) << std::endl;
            base = nullptr;
        }
    }
    return 0;
}

} // namespace

class CloudConformance : public QObject {
    Q_OBJECT

    QString m_kind;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestStore> m_store;
    std::unique_ptr<CloudSim> m_sim;

private Q_SLOTS:
    void initTestCase_data()
    {
        QTest::addColumn<QString>("store");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
    }

    void init()
    {
        QFETCH_GLOBAL(QString, store);
        m_kind = store;
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_store = TestStore::make(store, m_dir->path());
        QVERIFY(m_store);
        m_sim = std::make_unique<CloudSim>([store = m_store.get()] { return store->connect(); });
    }

    void cleanup()
    {
        m_sim.reset();
        m_store.reset();
        m_dir.reset();
    }

    // The save rules as one table: policy × what the server holds × the tag the caller sends.
    void saveTable_data()
    {
        QTest::addColumn<int>("policy");
        QTest::addColumn<QString>("server"); // "none", "tombstone", "live"
        QTest::addColumn<QString>("tag");    // "none", "same", "other"
        QTest::addColumn<QString>("outcome"); // "created", "written", "14", "11"
        QTest::addColumn<QString>("fieldB");  // field b on the server afterwards

        const int unchanged = int(SavePolicy::IfServerRecordUnchanged);
        const int changedKeys = int(SavePolicy::ChangedKeys);
        const QString none = QStringLiteral("<none>");
        const QString kept = QStringLiteral("server-b");
        QTest::newRow("unchanged/new/absent") << unchanged << "none" << "none" << "created" << none;
        QTest::newRow("unchanged/new/tombstone") << unchanged << "tombstone" << "none" << "created" << none;
        QTest::newRow("unchanged/new/live") << unchanged << "live" << "none" << "14" << kept;
        QTest::newRow("unchanged/tag/absent") << unchanged << "none" << "other" << "11" << none;
        QTest::newRow("unchanged/tag/tombstone") << unchanged << "tombstone" << "same" << "11" << none;
        QTest::newRow("unchanged/same tag") << unchanged << "live" << "same" << "written" << none;
        QTest::newRow("unchanged/other tag") << unchanged << "live" << "other" << "14" << kept;
        QTest::newRow("changedKeys/absent") << changedKeys << "none" << "none" << "created" << none;
        QTest::newRow("changedKeys/tombstone") << changedKeys << "tombstone" << "same" << "created" << none;
        QTest::newRow("changedKeys/no tag") << changedKeys << "live" << "none" << "written" << kept;
        QTest::newRow("changedKeys/same tag") << changedKeys << "live" << "same" << "written" << kept;
        QTest::newRow("changedKeys/other tag") << changedKeys << "live" << "other" << "written" << kept;
    }

    void saveTable()
    {
        QFETCH(int, policy);
        QFETCH(QString, server);
        QFETCH(QString, tag);
        QFETCH(QString, outcome);
        QFETCH(QString, fieldB);

        Container &laptop = m_sim->device(QStringLiteral("anna"), QStringLiteral("laptop"));
        Container &phone = m_sim->device(QStringLiteral("anna"), QStringLiteral("phone"));
        Database &db = laptop.privateCloudDatabase();
        saveZone(laptop);
        const RecordID id = recordID(QStringLiteral("R"));

        // The server's side, written from the other device.
        std::optional<QString> sameTag;
        std::optional<QString> otherTag;
        if (server != QLatin1String("none")) {
            auto first = std::make_shared<Record>(QStringLiteral("Secret"), id);
            first->setValue(QStringLiteral("a"), QStringLiteral("server-a"));
            first->setValue(QStringLiteral("b"), QStringLiteral("server-b"));
            const RecordPtr s1 = savedRecord(save(phone.privateCloudDatabase(), {first}), id);
            QVERIFY(s1);
            otherTag = s1->recordChangeTag();
            auto second = s1->clone();
            second->setValue(QStringLiteral("a"), QStringLiteral("server-a"));
            const RecordPtr s2 = savedRecord(save(phone.privateCloudDatabase(), {second}), id);
            QVERIFY(s2);
            sameTag = s2->recordChangeTag();
            QVERIFY(tagNumber(s2) > tagNumber(s1));
            if (server == QLatin1String("tombstone")) {
                const ModifyRecordsResult deleted =
                    wait(phone.privateCloudDatabase().modifyRecords({}, {id}, SavePolicy::IfServerRecordUnchanged, false));
                QVERIFY(!deleted.deleteResults.value(id).has_value());
            }
        }
        const std::optional<QString> serverTag = server == QLatin1String("live") ? sameTag : std::nullopt;

        // The caller's side: a new record, or one made from archived system fields with a tag.
        RecordPtr mine;
        if (tag == QLatin1String("none")) {
            mine = std::make_shared<Record>(QStringLiteral("Secret"), id);
        } else {
            Record archived(QStringLiteral("Secret"), id);
            const QString chosen = tag == QLatin1String("same") ? sameTag.value_or(QStringLiteral("1"))
                                                                : otherTag.value_or(QStringLiteral("1"));
            archived.setSystemFields(chosen, userRecordIDFor(QString::fromLatin1(kCurrentUserDefaultName)));
            mine = Record::fromSystemFields(archived.encodeSystemFields());
            QVERIFY(mine);
        }
        mine->setValue(QStringLiteral("a"), QStringLiteral("client-a"));

        const ModifyRecordsResult result = save(db, {mine}, SavePolicy(policy));
        if (outcome == QLatin1String("created") || outcome == QLatin1String("written")) {
            const RecordPtr saved = savedRecord(result, id);
            QVERIFY2(saved, qPrintable(QString::number(int(saveError(result, id).value_or(ErrorCode::InternalError)))));
            QVERIFY(saved->recordChangeTag().has_value());
            if (sameTag)
                QVERIFY(tagNumber(saved) > sameTag->toLongLong());
            QCOMPARE(saved->lastModifiedUserRecordID()->recordName, QString::fromLatin1(kCurrentUserDefaultName));
            QCOMPARE(text(saved->value(QStringLiteral("a"))), QStringLiteral("client-a"));
            // The other device sees what was written, tag and modifier included.
            const RecordPtr fetched = wait(phone.privateCloudDatabase().record(id));
            QCOMPARE(fetched->recordChangeTag(), saved->recordChangeTag());
            QCOMPARE(fetched->lastModifiedUserRecordID()->recordName, QString::fromLatin1(kCurrentUserDefaultName));
            QCOMPARE(text(fetched->value(QStringLiteral("a"))), QStringLiteral("client-a"));
            QCOMPARE(text(fetched->value(QStringLiteral("b"))), fieldB);
            QCOMPARE(text(saved->value(QStringLiteral("b"))), fieldB);
        } else if (outcome == QLatin1String("14")) {
            QCOMPARE(saveError(result, id), std::optional(ErrorCode::ServerRecordChanged));
            const CloudError error = std::get<CloudError>(result.saveResults.value(id));
            QVERIFY(error.serverRecord());
            QCOMPARE(error.serverRecord()->recordChangeTag(), serverTag);
            QCOMPARE(text(error.serverRecord()->value(QStringLiteral("a"))), QStringLiteral("server-a"));
            QCOMPARE(text(error.serverRecord()->value(QStringLiteral("b"))), fieldB);
            QCOMPARE(wait(db.record(id))->recordChangeTag(), serverTag);
        } else {
            QCOMPARE(saveError(result, id), std::optional(ErrorCode::UnknownItem));
            QCOMPARE(std::get<CloudError>(result.saveResults.value(id)).serverRecord(), nullptr);
            QCOMPARE(thrownCode(db.record(id)), std::optional(ErrorCode::UnknownItem));
        }
    }

    void recordTypeIsFixedAtCreation()
    {
        Container &laptop = m_sim->device(QStringLiteral("anna"), QStringLiteral("laptop"));
        Database &db = laptop.privateCloudDatabase();
        saveZone(laptop);
        const RecordID id = recordID(QStringLiteral("R"));
        const RecordPtr saved = savedRecord(save(db, {secret(QStringLiteral("R"), QStringLiteral("x"))}), id);
        QVERIFY(saved);

        auto other = std::make_shared<Record>(QStringLiteral("TeamSecret"), id);
        other->setEncryptedValue(QStringLiteral("payload"), QByteArray("y"));
        QCOMPARE(saveError(save(db, {other}, SavePolicy::ChangedKeys), id), std::optional(ErrorCode::InvalidArguments));
        QCOMPARE(wait(db.record(id))->recordType(), QStringLiteral("Secret"));

        // Deleted, it may come back as anything: a create revives the name with a new tag.
        QVERIFY(!wait(db.modifyRecords({}, {id}, SavePolicy::IfServerRecordUnchanged, false)).deleteResults.value(id));
        const RecordPtr revived = savedRecord(save(db, {other}), id);
        QVERIFY(revived);
        QCOMPARE(revived->recordType(), QStringLiteral("TeamSecret"));
        QVERIFY(tagNumber(revived) > tagNumber(saved));
    }

    void deletionsAreUnconditional()
    {
        Container &laptop = m_sim->device(QStringLiteral("anna"), QStringLiteral("laptop"));
        Database &db = laptop.privateCloudDatabase();
        saveZone(laptop);
        QVERIFY(savedRecord(save(db, {secret(QStringLiteral("R"), QStringLiteral("x"))}), recordID(QStringLiteral("R"))));
        const QList<RecordID> ids{recordID(QStringLiteral("R")), recordID(QStringLiteral("never-saved"))};
        for (int round = 0; round < 2; ++round) {
            const ModifyRecordsResult result = wait(db.modifyRecords({}, ids, SavePolicy::IfServerRecordUnchanged, true));
            for (const RecordID &id : ids) {
                QVERIFY(result.deleteResults.contains(id));
                QVERIFY(!result.deleteResults.value(id).has_value());
            }
        }
        QCOMPARE(thrownCode(db.record(ids.first())), std::optional(ErrorCode::UnknownItem));
    }

    void systemFieldsRoundTrip()
    {
        Container &laptop = m_sim->device(QStringLiteral("anna"), QStringLiteral("laptop"));
        saveZone(laptop);
        const RecordPtr saved = savedRecord(save(laptop.privateCloudDatabase(), {secret(QStringLiteral("R"), QStringLiteral("MARKER"))}),
                                            recordID(QStringLiteral("R")));
        QVERIFY(saved);
        const QByteArray archive = saved->encodeSystemFields();
        QVERIFY(!archive.contains("MARKER"));
        QVERIFY(!archive.contains("abcdef012345"));
        const RecordPtr back = Record::fromSystemFields(archive);
        QVERIFY(back);
        QCOMPARE(back->recordID(), saved->recordID());
        QCOMPARE(back->recordType(), saved->recordType());
        QCOMPARE(back->recordChangeTag(), saved->recordChangeTag());
        QCOMPARE(back->lastModifiedUserRecordID(), saved->lastModifiedUserRecordID());
        QVERIFY(!back->value(QStringLiteral("keyID")));

        for (const QByteArray &bad : {QByteArray(), QByteArray("{"), QByteArray("[]"), QByteArray("{\"version\":1}"),
                                      QByteArray("{\"version\":9,\"recordType\":\"Secret\"}")})
            QVERIFY2(!Record::fromSystemFields(bad), bad.constData());
    }

    void accountNames()
    {
        Container &laptop = m_sim->device(QStringLiteral("anna"), QStringLiteral("laptop"));
        QCOMPARE(wait(laptop.accountStatus()), AccountStatus::Available);
        const RecordID me = wait(laptop.userRecordID());
        QCOMPARE(me.recordName, m_sim->userRecordName(QStringLiteral("anna")));
        QVERIFY(QRegularExpression(QStringLiteral("^_[0-9a-f]{32}$")).match(me.recordName).hasMatch());
        QVERIFY(me.recordName != m_sim->userRecordName(QStringLiteral("bob")));
        // Its own zones are owned by the placeholder, in the feed too.
        saveZone(laptop);
        const DatabaseChanges zones = wait(laptop.privateCloudDatabase().databaseChanges(QString()));
        QCOMPARE(zones.modifications, QList<ZoneID>{kVault});
        QCOMPARE(zones.modifications.first().ownerName, QString::fromLatin1(kCurrentUserDefaultName));
    }

    void unboundDevice_data()
    {
        QTest::addColumn<QString>("call");
        for (const char *call : {"userRecordID", "record", "modifyRecords", "modifyRecordZones", "databaseChanges",
                                 "recordZoneChanges", "sharedRecord"})
            QTest::newRow(call) << QString::fromLatin1(call);
    }

    void unboundDevice()
    {
        QFETCH(QString, call);
        Container &laptop = m_sim->device(QStringLiteral("anna"), QStringLiteral("laptop"));
        saveZone(laptop);
        m_sim->signOut(laptop);
        QCOMPARE(wait(laptop.accountStatus()), AccountStatus::NoAccount);
        Database &db = laptop.privateCloudDatabase();
        std::optional<ErrorCode> code;
        if (call == QLatin1String("userRecordID"))
            code = thrownCode(laptop.userRecordID());
        else if (call == QLatin1String("record"))
            code = thrownCode(db.record(recordID(QStringLiteral("R"))));
        else if (call == QLatin1String("modifyRecords"))
            code = thrownCode(db.modifyRecords({secret(QStringLiteral("R"), QStringLiteral("x"))}, {},
                                               SavePolicy::IfServerRecordUnchanged, false));
        else if (call == QLatin1String("modifyRecordZones"))
            code = thrownCode(db.modifyRecordZones({RecordZone{kVault}}, {}));
        else if (call == QLatin1String("databaseChanges"))
            code = thrownCode(db.databaseChanges(QString()));
        else if (call == QLatin1String("recordZoneChanges"))
            code = thrownCode(db.recordZoneChanges(kVault, QString()));
        else
            code = thrownCode(laptop.sharedCloudDatabase().record(recordID(QStringLiteral("R"))));
        QCOMPARE(code, std::optional(ErrorCode::NotAuthenticated));

        // Signed in again, the same zone is there.
        m_sim->signIn(laptop, QStringLiteral("anna"));
        QCOMPARE(wait(laptop.accountStatus()), AccountStatus::Available);
        QCOMPARE(thrownCode(db.record(recordID(QStringLiteral("R")))), std::optional(ErrorCode::UnknownItem));
    }

    void storeThatCannotBeOpened()
    {
        ContainerConfig config;
        config.deviceID = QStringLiteral("some-device");
        Container broken(m_store->unreachable(), config);
        QCOMPARE(thrownCode(broken.accountStatus()), std::optional(ErrorCode::ServiceUnavailable));
        QCOMPARE(thrownCode(broken.privateCloudDatabase().record(recordID(QStringLiteral("R")))),
                 std::optional(ErrorCode::ServiceUnavailable));
        QVERIFY(CloudError(ErrorCode::ServiceUnavailable).isTransient());
    }

    void storeOfANewerVersion()
    {
        Container &laptop = m_sim->device(QStringLiteral("anna"), QStringLiteral("laptop"));
        QCOMPARE(wait(laptop.accountStatus()), AccountStatus::Available);
        m_store->makeSchemaNewer();
        ContainerConfig config;
        config.deviceID = laptop.config().deviceID;
        Container later(m_store->connect(), config);
        QCOMPARE(thrownCode(later.accountStatus()), std::optional(ErrorCode::BadContainer));
        QCOMPARE(thrownCode(later.privateCloudDatabase().databaseChanges(QString())), std::optional(ErrorCode::BadContainer));
    }

    void zoneSavedTwiceIsOneZone()
    {
        Container &laptop = m_sim->device(QStringLiteral("anna"), QStringLiteral("laptop"));
        Container &phone = m_sim->device(QStringLiteral("anna"), QStringLiteral("phone"));
        saveZone(laptop);
        QVERIFY(savedRecord(save(laptop.privateCloudDatabase(), {secret(QStringLiteral("R"), QStringLiteral("x"))}),
                            recordID(QStringLiteral("R"))));
        QString token = wait(phone.privateCloudDatabase().databaseChanges(QString())).changeToken;
        saveZone(phone); // a second device's first run queues the zone again
        const DatabaseChanges after = wait(phone.privateCloudDatabase().databaseChanges(token));
        QVERIFY(after.modifications.isEmpty());
        QVERIFY(after.deletions.isEmpty());
        const DatabaseChanges all = wait(phone.privateCloudDatabase().databaseChanges(QString()));
        QCOMPARE(all.modifications, QList<ZoneID>{kVault});
        QVERIFY(wait(phone.privateCloudDatabase().record(recordID(QStringLiteral("R")))));
    }

    void zoneDeletionReachesOtherDevices()
    {
        Container &laptop = m_sim->device(QStringLiteral("anna"), QStringLiteral("laptop"));
        Container &phone = m_sim->device(QStringLiteral("anna"), QStringLiteral("phone"));
        Container &bob = m_sim->device(QStringLiteral("bob"), QStringLiteral("laptop"));
        saveZone(laptop);
        saveZone(bob);
        const RecordID id = recordID(QStringLiteral("R"));
        QVERIFY(savedRecord(save(laptop.privateCloudDatabase(), {secret(QStringLiteral("R"), QStringLiteral("x"))}), id));
        Database &db = phone.privateCloudDatabase();
        const QString token = wait(db.databaseChanges(QString())).changeToken;

        const ModifyZonesResult deleted = wait(laptop.privateCloudDatabase().modifyRecordZones({}, {kVault}));
        QVERIFY(!deleted.deleteResults.value(kVault).has_value());

        const DatabaseChanges changes = wait(db.databaseChanges(token));
        QCOMPARE(changes.deletions, QList<ZoneID>{kVault});
        QVERIFY(changes.modifications.isEmpty());
        QCOMPARE(thrownCode(db.record(id)), std::optional(ErrorCode::ZoneNotFound));
        QCOMPARE(saveError(save(db, {secret(QStringLiteral("R"), QStringLiteral("y"))}), id),
                 std::optional(ErrorCode::ZoneNotFound));
        QCOMPARE(thrownCode(db.recordZoneChanges(kVault, QString())), std::optional(ErrorCode::ZoneNotFound));
        // Deleting again succeeds: nothing is left to delete. Another user's zone of that name stays.
        QVERIFY(!wait(db.modifyRecordZones({}, {kVault})).deleteResults.value(kVault).has_value());
        QCOMPARE(wait(bob.privateCloudDatabase().databaseChanges(QString())).modifications, QList<ZoneID>{kVault});
    }

    void recreatedZoneRestartsOldTokens()
    {
        Container &laptop = m_sim->device(QStringLiteral("anna"), QStringLiteral("laptop"));
        Container &phone = m_sim->device(QStringLiteral("anna"), QStringLiteral("phone"));
        Database &db = phone.privateCloudDatabase();
        saveZone(laptop);
        QVERIFY(savedRecord(save(laptop.privateCloudDatabase(), {secret(QStringLiteral("old"), QStringLiteral("x"))}),
                            recordID(QStringLiteral("old"))));
        QString dbToken = wait(db.databaseChanges(QString())).changeToken;
        QString zoneToken;
        QCOMPARE(readZone(db, kVault, zoneToken).modified, QStringList{QStringLiteral("old")});

        wait(laptop.privateCloudDatabase().modifyRecordZones({}, {kVault}));
        saveZone(laptop);
        QVERIFY(savedRecord(save(laptop.privateCloudDatabase(), {secret(QStringLiteral("new"), QStringLiteral("y"))}),
                            recordID(QStringLiteral("new"))));

        // The zone is there again, and the old zone token reads the new zone from its start.
        const DatabaseChanges changes = wait(db.databaseChanges(dbToken));
        QCOMPARE(changes.modifications, QList<ZoneID>{kVault});
        const FeedPages pages = readZone(db, kVault, zoneToken);
        QCOMPARE(pages.modified, QStringList{QStringLiteral("new")});
        QVERIFY(pages.deleted.isEmpty());
        QVERIFY(readZone(db, kVault, zoneToken).modified.isEmpty());
    }

    void sharedDatabaseHoldsNothingYet()
    {
        Container &laptop = m_sim->device(QStringLiteral("anna"), QStringLiteral("laptop"));
        Container &bob = m_sim->device(QStringLiteral("bob"), QStringLiteral("laptop"));
        saveZone(bob);
        const ZoneID bobsVault{QStringLiteral("Vault"), m_sim->userRecordName(QStringLiteral("bob"))};
        Database &shared = laptop.sharedCloudDatabase();
        const ModifyZonesResult result = wait(shared.modifyRecordZones({RecordZone{kVault}}, {}));
        QCOMPARE(result.saveResults.value(kVault)->code(), ErrorCode::PermissionFailure);
        const DatabaseChanges zones = wait(shared.databaseChanges(QString()));
        QVERIFY(zones.modifications.isEmpty());
        QVERIFY(zones.deletions.isEmpty());
        QCOMPARE(thrownCode(shared.record(recordID(QStringLiteral("R"), bobsVault))), std::optional(ErrorCode::ZoneNotFound));
        QCOMPARE(thrownCode(shared.recordZoneChanges(bobsVault, QString())), std::optional(ErrorCode::ZoneNotFound));
        QCOMPARE(saveError(save(shared, {secret(QStringLiteral("R"), QStringLiteral("x"), bobsVault)}),
                           recordID(QStringLiteral("R"), bobsVault)),
                 std::optional(ErrorCode::ZoneNotFound));
        // Nor is a stranger's zone visible through the private database.
        QCOMPARE(thrownCode(laptop.privateCloudDatabase().recordZoneChanges(bobsVault, QString())),
                 std::optional(ErrorCode::ZoneNotFound));
    }

    void feedPageBoundaryInsideOneTransaction()
    {
        Container &laptop = m_sim->device(QStringLiteral("anna"), QStringLiteral("laptop"));
        Container &phone = m_sim->device(QStringLiteral("anna"), QStringLiteral("phone"));
        Database &db = phone.privateCloudDatabase();
        saveZone(laptop);
        QVERIFY(savedRecord(save(laptop.privateCloudDatabase(), {secret(QStringLiteral("before"), QStringLiteral("x"))}),
                            recordID(QStringLiteral("before"))));
        QString token;
        QCOMPARE(readZone(db, kVault, token).modified, QStringList{QStringLiteral("before")});

        QList<RecordPtr> batch;
        QStringList names;
        for (int i = 0; i < 450; ++i) {
            names.append(QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0')));
            batch.append(secret(names.last(), QStringLiteral("v")));
        }
        const ModifyRecordsResult result = save(laptop.privateCloudDatabase(), batch, SavePolicy::IfServerRecordUnchanged, true);
        QCOMPARE(result.saveResults.size(), 450);
        QCOMPARE(savedRecord(result, recordID(names.first()))->recordChangeTag(),
                 savedRecord(result, recordID(names.last()))->recordChangeTag());

        const FeedPages pages = readZone(db, kVault, token);
        QCOMPARE(pages.pageSizes, (QList<int>{200, 200, 50}));
        QStringList seen = pages.modified;
        QCOMPARE(QSet<QString>(seen.begin(), seen.end()).size(), 450);
        seen.sort();
        QCOMPARE(seen, names);
        QVERIFY(readZone(db, kVault, token).modified.isEmpty());
    }

    void feedTombstonesAndEmptyToken()
    {
        Container &laptop = m_sim->device(QStringLiteral("anna"), QStringLiteral("laptop"));
        Container &phone = m_sim->device(QStringLiteral("anna"), QStringLiteral("phone"));
        Database &db = phone.privateCloudDatabase();
        saveZone(laptop);
        QList<RecordPtr> batch;
        for (int i = 0; i < 5; ++i)
            batch.append(secret(QStringLiteral("R%1").arg(i), QStringLiteral("v")));
        save(laptop.privateCloudDatabase(), batch);
        QString token;
        QCOMPARE(readZone(db, kVault, token).modified.size(), 5);

        const QList<RecordID> gone{recordID(QStringLiteral("R1")), recordID(QStringLiteral("R3"))};
        wait(laptop.privateCloudDatabase().modifyRecords({}, gone, SavePolicy::IfServerRecordUnchanged, false));
        const FeedPages changes = readZone(db, kVault, token);
        QVERIFY(changes.modified.isEmpty());
        const QList<std::pair<RecordID, QString>> expected{{gone[0], QStringLiteral("Secret")},
                                                           {gone[1], QStringLiteral("Secret")}};
        QCOMPARE(changes.deleted, expected);

        QString fresh;
        const FeedPages live = readZone(db, kVault, fresh);
        QCOMPARE(live.modified, (QStringList{QStringLiteral("R0"), QStringLiteral("R2"), QStringLiteral("R4")}));
        QVERIFY(live.deleted.isEmpty());

        QCOMPARE(thrownCode(db.recordZoneChanges(kVault, QStringLiteral("not a token"))), std::optional(ErrorCode::InvalidArguments));
    }

    void atomicBatch_data()
    {
        QTest::addColumn<bool>("atomically");
        QTest::newRow("all or nothing") << true;
        QTest::newRow("each on its own") << false;
    }

    void atomicBatch()
    {
        QFETCH(bool, atomically);
        Container &laptop = m_sim->device(QStringLiteral("anna"), QStringLiteral("laptop"));
        Database &db = laptop.privateCloudDatabase();
        saveZone(laptop);
        const RecordID existing = recordID(QStringLiteral("existing"));
        QVERIFY(savedRecord(save(db, {secret(existing.recordName, QStringLiteral("x"))}), existing));

        // "existing" again as a new record: ServerRecordChanged.
        const QList<RecordPtr> batch{secret(QStringLiteral("A"), QStringLiteral("a")), secret(existing.recordName, QStringLiteral("y")),
                                     secret(QStringLiteral("B"), QStringLiteral("b"))};
        const RecordID deleted = existing;
        const ModifyRecordsResult result = wait(db.modifyRecords(batch, {}, SavePolicy::IfServerRecordUnchanged, atomically));
        QCOMPARE(saveError(result, existing), std::optional(ErrorCode::ServerRecordChanged));
        for (const QString &name : {QStringLiteral("A"), QStringLiteral("B")}) {
            if (atomically) {
                QCOMPARE(saveError(result, recordID(name)), std::optional(ErrorCode::BatchRequestFailed));
                QCOMPARE(thrownCode(db.record(recordID(name))), std::optional(ErrorCode::UnknownItem));
            } else {
                QVERIFY(savedRecord(result, recordID(name)));
                QVERIFY(wait(db.record(recordID(name))));
            }
        }
        Q_UNUSED(deleted);

        // An injected per-item failure takes the batch's other items with it in the same way.
        m_sim->faults().setRecordError(QStringLiteral("C"), ErrorCode::QuotaExceeded);
        const ModifyRecordsResult injected = wait(db.modifyRecords(
            {secret(QStringLiteral("C"), QStringLiteral("c")), secret(QStringLiteral("D"), QStringLiteral("d"))},
            {existing}, SavePolicy::IfServerRecordUnchanged, atomically));
        QCOMPARE(saveError(injected, recordID(QStringLiteral("C"))), std::optional(ErrorCode::QuotaExceeded));
        if (atomically) {
            QCOMPARE(saveError(injected, recordID(QStringLiteral("D"))), std::optional(ErrorCode::BatchRequestFailed));
            QCOMPARE(injected.deleteResults.value(existing)->code(), ErrorCode::BatchRequestFailed);
            QVERIFY(wait(db.record(existing)));
        } else {
            QVERIFY(savedRecord(injected, recordID(QStringLiteral("D"))));
            QCOMPARE(thrownCode(db.record(existing)), std::optional(ErrorCode::UnknownItem));
        }
    }

    void faultInsideTheTransactionLeavesNoTrace()
    {
        Container &laptop = m_sim->device(QStringLiteral("anna"), QStringLiteral("laptop"));
        Container &phone = m_sim->device(QStringLiteral("anna"), QStringLiteral("phone"));
        Database &db = laptop.privateCloudDatabase();
        saveZone(laptop);
        const RecordPtr first = savedRecord(save(db, {secret(QStringLiteral("first"), QStringLiteral("x"))}),
                                            recordID(QStringLiteral("first")));
        QVERIFY(first);
        QString token;
        readZone(phone.privateCloudDatabase(), kVault, token);

        m_sim->faults().failAfterStatement(3);
        QCOMPARE(thrownCode(db.modifyRecords({secret(QStringLiteral("A"), QStringLiteral("a")),
                                              secret(QStringLiteral("B"), QStringLiteral("b"))},
                                             {recordID(QStringLiteral("first"))}, SavePolicy::IfServerRecordUnchanged, false)),
                 std::optional(ErrorCode::ServiceUnavailable));
        for (const QString &name : {QStringLiteral("A"), QStringLiteral("B")})
            QCOMPARE(thrownCode(db.record(recordID(name))), std::optional(ErrorCode::UnknownItem));
        QCOMPARE(wait(db.record(recordID(QStringLiteral("first"))))->recordChangeTag(), first->recordChangeTag());
        const FeedPages nothing = readZone(phone.privateCloudDatabase(), kVault, token);
        QVERIFY(nothing.modified.isEmpty());
        QVERIFY(nothing.deleted.isEmpty());

        // The counter did not move: the next write takes the number right after the last one.
        const RecordPtr next = savedRecord(save(db, {secret(QStringLiteral("A"), QStringLiteral("a"))}), recordID(QStringLiteral("A")));
        QVERIFY(next);
        QCOMPARE(tagNumber(next), tagNumber(first) + 1);
    }

    void wholeCallFaults()
    {
        Container &laptop = m_sim->device(QStringLiteral("anna"), QStringLiteral("laptop"));
        saveZone(laptop);
        m_sim->faults().setCallError(ErrorCode::NetworkFailure);
        QCOMPARE(thrownCode(laptop.privateCloudDatabase().databaseChanges(QString())), std::optional(ErrorCode::NetworkFailure));
        m_sim->faults().clear();
        QVERIFY(wait(laptop.privateCloudDatabase().databaseChanges(QString())).modifications.size() == 1);
    }

    void containerGoneMidCall()
    {
        auto faults = std::make_shared<CloudFaults>();
        faults->setDelay(std::chrono::milliseconds(1000));
        ContainerConfig config;
        config.deviceID = QStringLiteral("some-device");
        auto container = std::make_unique<Container>(
            std::make_shared<FaultyBackend>(m_store->connect(), faults), config);
        // Two calls queued; the container goes while the first waits in the store thread, so
        // the second never reaches the store.
        QCoro::Task<AccountStatus> first = container->accountStatus();
        QCoro::Task<AccountStatus> second = container->accountStatus();
        QTimer::singleShot(50, [&container] { container.reset(); });
        QCOMPARE(thrownCode(std::move(second)), std::optional(ErrorCode::OperationCancelled));
        const std::optional<ErrorCode> firstCode = thrownCode(std::move(first));
        QVERIFY(!firstCode || *firstCode == ErrorCode::OperationCancelled);
    }

    void remoteNotifications()
    {
        Container &laptop = m_sim->device(QStringLiteral("anna"), QStringLiteral("laptop"));
        Container &phone = m_sim->device(QStringLiteral("anna"), QStringLiteral("phone"));
        Container &bob = m_sim->device(QStringLiteral("bob"), QStringLiteral("laptop"));
        saveZone(laptop);
        saveZone(bob);
        // A call answered means the watch that the container started before it is running.
        for (Container *c : {&laptop, &phone, &bob})
            wait(c->accountStatus());
        QSignalSpy phoneSpy(&phone, &Container::remoteNotification);
        QSignalSpy laptopSpy(&laptop, &Container::remoteNotification);
        const auto quiet = [](QSignalSpy &spy) { return !spy.wait(int(CloudSim::kPollInterval.count()) * 20); };
        // The signal may already have come while the write itself was awaited.
        const auto heard = [](QSignalSpy &spy) { return !spy.isEmpty() || spy.wait(5000); };

        // Drain what the zone saves above caused.
        phoneSpy.wait(int(CloudSim::kPollInterval.count()) * 20);
        phoneSpy.clear();
        laptopSpy.clear();

        // The device's own write and a stranger's write: nothing.
        save(phone.privateCloudDatabase(), {secret(QStringLiteral("own"), QStringLiteral("x"))});
        save(bob.privateCloudDatabase(), {secret(QStringLiteral("stranger"), QStringLiteral("x"))});
        QVERIFY(quiet(phoneSpy));
        QCOMPARE(phoneSpy.count(), 0);
        laptopSpy.clear(); // the laptop did hear the phone

        // Another device of the account: one signal.
        save(laptop.privateCloudDatabase(), {secret(QStringLiteral("other"), QStringLiteral("x"))});
        QVERIFY(heard(phoneSpy));
        QVERIFY(quiet(phoneSpy));
        QCOMPARE(phoneSpy.count(), 1);
        QVERIFY(quiet(laptopSpy));
        QCOMPARE(laptopSpy.count(), 0);

        // A change of the device's own binding.
        phoneSpy.clear();
        m_sim->signOut(phone);
        QVERIFY(heard(phoneSpy));
    }

    void twoProcessesSaveOneRecord()
    {
        Container &laptop = m_sim->device(QStringLiteral("anna"), QStringLiteral("laptop"));
        Container &p1 = m_sim->device(QStringLiteral("anna"), QStringLiteral("p1"));
        Container &p2 = m_sim->device(QStringLiteral("anna"), QStringLiteral("p2"));
        saveZone(laptop);
        const RecordID id = recordID(QStringLiteral("shared-record"));
        auto start = std::make_shared<Record>(QStringLiteral("Counter"), id);
        start->setValue(QStringLiteral("n"), QStringLiteral("0"));
        QVERIFY(savedRecord(save(laptop.privateCloudDatabase(), {start}), id));

        constexpr int kAttempts = 200;
        QList<QProcess *> helpers;
        for (Container *device : {&p1, &p2}) {
            auto *process = new QProcess(this);
            process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process->start(QCoreApplication::applicationFilePath(),
                           {QStringLiteral("--save-loop"), m_kind, m_store->location(), device->config().deviceID,
                            QString::number(kAttempts)});
            helpers.append(process);
        }
        qint64 lastSuccess = 0;
        int successes = 0;
        for (QProcess *process : helpers) {
            QVERIFY(process->waitForFinished(90000));
            QCOMPARE(process->exitCode(), 0);
            const QStringList lines = QString::fromUtf8(process->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            QCOMPARE(lines.size(), kAttempts);
            qint64 previous = 0;
            for (const QString &line : lines) {
                if (line.startsWith(QLatin1String("saved "))) {
                    const qint64 tag = line.mid(6).toLongLong();
                    QVERIFY2(tag > previous, qPrintable(line));
                    previous = tag;
                    lastSuccess = std::max(lastSuccess, tag);
                    ++successes;
                } else {
                    QVERIFY2(line == QLatin1String("14") || line == QLatin1String("23"), qPrintable(line));
                }
            }
        }
        const RecordPtr final = wait(laptop.privateCloudDatabase().record(id));
        QCOMPARE(tagNumber(final), lastSuccess);
        // No update was lost: every success counted once.
        QCOMPARE(text(final->value(QStringLiteral("n"))), QString::number(successes));
        QVERIFY(successes > 0);
    }
};

int main(int argc, char *argv[])
{
    if (argc == 6 && std::strcmp(argv[1], "--save-loop") == 0)
        return saveLoop(argc, argv);
    QCoreApplication app(argc, argv);
    CloudConformance test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cloud_conformance.moc"
