// What every cloud store must do, checked through the public interface only. Each test runs
// once per store of the table in initTestCase_data(), on a fresh store each time.

#include "Cloud/CloudCrypto.h"
#include "Cloud/CloudSim.h"
#include "Cloud/KeyRing.h"
#include "Cloud/SqliteBackend.h"
#include "SimulatedStore.h"
#include "TestStore.h"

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
using ck::testing::SimulatedStore;
using ck::testing::TestStore;
using ck::testing::wait;

namespace {

// Zone the helpers below fall back on. It names no owner, and accountNames() expects the feed to
// give an equal ZoneID whose owner is the current-user placeholder. To reach such a zone from
// another account, a test has to build a ZoneID with the owner's real record name, as
// strangersZoneIsNotShared() does.
const ZoneID kVault{QStringLiteral("Vault")};

// The zone is part of a record's identity. A test on a shared zone has to pass it; leaving the
// argument out addresses Vault instead, with no complaint from the compiler.
RecordID recordID(const QString &name, const ZoneID &zone = kVault) { return RecordID{name, zone}; }

// Flattens an optional field so that QCOMPARE can compare and print it. The marker for a missing
// field keeps "not there" apart from an empty string, which the save table relies on when it
// checks field b.
QString text(const std::optional<FieldValue> &value)
{
    if (!value)
        return QStringLiteral("<none>");
    if (const auto *s = std::get_if<QString>(&*value))
        return *s;
    // std::get throws std::bad_variant_access for a type other than the two handled here, so a
    // field of a new type needs its own branch above. The bytes are read as UTF-8 because secret()
    // stores its payload that way.
    return QString::fromUtf8(std::get<QByteArray>(*value));
}

// The code a call threw, or none when it returned.
template <typename T>
std::optional<ErrorCode> thrownCode(QCoro::Task<T> task)
{
    // Runs the call to its end and turns a CloudError into a plain value that QCOMPARE can check.
    // The result of a call that succeeds is dropped, and an exception of another type is not
    // caught, so it still breaks the test.
    try {
        wait(std::move(task));
        return std::nullopt;
    } catch (const CloudError &error) {
        return error.code();
    }
}

// Gives null both when the result has no entry for the record and when the entry is an error. A
// test that needs to know which one it was asks saveError() as well.
RecordPtr savedRecord(const ModifyRecordsResult &result, const RecordID &id)
{
    const auto it = result.saveResults.constFind(id);
    // The end check has to come first: dereferencing cend() to look at the variant would be
    // undefined.
    if (it == result.saveResults.cend() || !std::holds_alternative<RecordPtr>(*it))
        return nullptr;
    return std::get<RecordPtr>(*it);
}

// The counterpart of savedRecord(). An empty answer also covers a record missing from the result,
// so by itself it does not prove a save; tests that need the proof check savedRecord() too.
std::optional<ErrorCode> saveError(const ModifyRecordsResult &result, const RecordID &id)
{
    const auto it = result.saveResults.constFind(id);
    if (it == result.saveResults.cend() || !std::holds_alternative<CloudError>(*it))
        return std::nullopt;
    return std::get<CloudError>(*it).code();
}

// Builds a record that has not been saved and so carries no change tag. Saved with the default
// policy it counts as a create: it succeeds on a free name and conflicts with a live record of the
// same name.
RecordPtr secret(const QString &name, const QString &payload, const ZoneID &zone = kVault)
{
    auto record = std::make_shared<Record>(QStringLiteral("Secret"), recordID(name, zone));
    // Stored as bytes, not as a string. sealedPayload() returns an empty array for a payload that
    // is not a QByteArray, so the type matters to the key rotation tests.
    record->setEncryptedValue(QStringLiteral("payload"), payload.toUtf8());
    // A plain field beside the encrypted one. It is the control value of several tests: it must be
    // found in the store's files, and it must stay readable on a device that cannot open the
    // payload.
    record->setValue(QStringLiteral("keyID"), QStringLiteral("abcdef012345"));
    return record;
}

// With the default arguments the items succeed or fail one by one and a stale or missing tag is a
// conflict. It only saves; tests that also delete call modifyRecords() themselves.
ModifyRecordsResult save(Database &db, QList<RecordPtr> records, SavePolicy policy = SavePolicy::IfServerRecordUnchanged,
                         bool atomically = false)
{
    return wait(db.modifyRecords(std::move(records), {}, policy, atomically));
}

// A QVERIFY that fails here returns from this helper only, so the calling test runs on, although
// it is already marked as failed. Saving a zone that exists counts as success, which lets tests
// call this more than once.
void saveZone(Container &device, const ZoneID &zone = kVault)
{
    const ModifyZonesResult result = wait(device.privateCloudDatabase().modifyRecordZones({RecordZone{zone}}, {}));
    // Needed before the next check: value() of a missing key gives an empty optional, which would
    // look just like a zone saved without error.
    QVERIFY(result.saveResults.contains(zone));
    QVERIFY(!result.saveResults.value(zone).has_value());
}

// Every page of a zone's changes from `token`; the last token comes back in `token`.
struct FeedPages {
    // Record names in the order the feed gave them, across the pages. A name delivered twice
    // appears twice, which is how the paging tests notice repeats.
    QStringList modified;
    // The string is the type of the deleted record, as feedTombstonesAndEmptyToken() checks.
    QList<std::pair<RecordID, QString>> deleted;
    // One entry per page, counting modified and deleted records together, because both take up
    // room in a page.
    QList<int> pageSizes;
};

// An empty token reads the zone from its start. Afterwards the token stands behind the last page,
// so a second call with the same variable returns only what changed in between; many tests use
// that to show that nothing did.
FeedPages readZone(Database &db, const ZoneID &zone, QString &token)
{
    FeedPages pages;
    for (;;) {
        // An error leaves this function as a CloudError. The token then still belongs to the last
        // page that arrived, because it is moved only after a page has been taken in.
        const RecordZoneChanges page = wait(db.recordZoneChanges(zone, token));
        for (const RecordPtr &r : page.modifications)
            pages.modified.append(r->recordID().recordName);
        pages.deleted += page.deletions;
        pages.pageSizes.append(int(page.modifications.size() + page.deletions.size()));
        // Taken over before the check for more pages: the next round has to ask from here or it
        // would fetch the same page again, and after the last page the caller needs this token.
        token = page.changeToken;
        if (!page.moreComing)
            return pages;
    }
}

// Tags are strings, but the tests need their order, and as text "10" sorts before "9". A missing
// tag or one that is not a number becomes 0, so a check that a tag is greater than that of an
// earlier save fails for it.
qint64 tagNumber(const RecordPtr &record) { return record->recordChangeTag().value_or(QString()).toLongLong(); }

// The team zone as its owner names it. Members have to use annasTeam(), which carries the owner's
// real record name.
const ZoneID kTeam{QStringLiteral("team-1")};
// Must stay equal to the field name in secret(); the checks that read a payload through it would
// otherwise find no value.
const QString kPayload = QStringLiteral("payload");

// Gives null for a null pointer and also for a record that is not a Share, so a caller's null
// check covers both.
SharePtr asShare(const RecordPtr &record) { return std::dynamic_pointer_cast<Share>(record); }

// The share of a zone as `db` gives it.
SharePtr fetchShare(Database &db, const ZoneID &zone)
{
    // A zone's share is an ordinary record under a fixed name inside that zone, so record() can
    // fetch it. If the zone or the share cannot be seen, the CloudError passes through to the
    // caller.
    return asShare(wait(db.record(RecordID{QString::fromLatin1(kZoneWideShareRecordName), zone})));
}

// Saves a share and gives the saved one, or the error it failed with.
std::variant<SharePtr, ErrorCode> saveShare(Database &db, const SharePtr &share, SavePolicy policy = SavePolicy::ChangedKeys)
{
    // The call holds one item, so saving atomically changes nothing about other records. The
    // default ChangedKeys policy matters more: it lets a share fetched earlier be saved after
    // someone else changed it, which concurrentShareEditsAreBothKept() depends on.
    const ModifyRecordsResult result = wait(db.modifyRecords({share}, {}, policy, true));
    if (const std::optional<ErrorCode> code = saveError(result, share->recordID()))
        return *code;
    // Still null if the result held neither an error nor a share for this ID. Callers therefore
    // pass the outcome through saved() and check the pointer.
    return asShare(savedRecord(result, share->recordID()));
}

// Reduces the outcome to a pointer so that QVERIFY(saved(...)) is enough in a test. The error code
// would be lost in the null, so it is written to the log first.
SharePtr saved(const std::variant<SharePtr, ErrorCode> &outcome)
{
    if (const auto *code = std::get_if<ErrorCode>(&outcome)) {
        qWarning() << "share save failed with" << int(*code);
        return nullptr;
    }
    return std::get<SharePtr>(outcome);
}

// Which participants a share lists, as "name:role:permission:status" with the sim's user names.
QStringList roster(const SharePtr &share, const QHash<QString, QString> &names)
{
    // Keeps the order in which the share lists its participants; tests compare the whole list. For
    // example "me:1:3:2" is the owner with read-write permission who has accepted, and
    // "dave:3:3:1" is an invited user with read-write permission who is still pending.
    QStringList out;
    // A name the table does not know is printed as it is, so an unexpected participant shows up in
    // the comparison instead of being dropped.
    for (const ParticipantPtr &p : share->participants())
        out.append(QStringLiteral("%1:%2:%3:%4")
                       .arg(names.value(p->userName(), p->userName()))
                       .arg(int(p->role()))
                       .arg(int(p->permission()))
                       .arg(int(p->acceptanceStatus())));
    return out;
}

// Puts three enum values into one string, so that a single QCOMPARE checks them together and a
// failure prints the whole combination. Unlike roster() it carries no user name.
QString participantText(ParticipantRole role, ParticipantPermission permission, ParticipantAcceptanceStatus status)
{
    return QStringLiteral("%1:%2:%3").arg(int(role)).arg(int(permission)).arg(int(status));
}

// The helper process of twoProcessesSaveOneRecord (--save-loop KIND LOCATION DEVICE COUNT):
// saves one record COUNT times, printing "saved TAG", "14" or "23" per attempt.
int saveLoop(int argc, char **argv)
{
    // The helper does not reach the test runner, so it needs its own application object for the
    // calls it waits on. main() has checked that there are six arguments, which is what makes
    // argv[2] to argv[5] valid here.
    QCoreApplication app(argc, argv);
    const QString kind = QString::fromLocal8Bit(argv[2]);
    const QString location = QString::fromLocal8Bit(argv[3]);
    ContainerConfig config;
    // The parent process already signed this device in through the simulator, so the same ID is
    // enough to act for its account. No account secret is set; that works because the record saved
    // here has plain fields only.
    config.deviceID = QString::fromLocal8Bit(argv[4]);
    const int count = QByteArray(argv[5]).toInt();
    Container container(TestStore::connectTo(kind, location), config);
    Database &db = container.privateCloudDatabase();
    const RecordID id = recordID(QStringLiteral("shared-record"));
    // Null means that the next attempt has to fetch the record first. Otherwise it is the newest
    // copy this process knows, with the tag the next save will be checked against.
    RecordPtr base;
    for (int i = 0; i < count; ++i) {
        try {
            // Inside the try, so that a failed fetch uses up an attempt and prints a line like a
            // failed save does.
            if (!base)
                base = wait(db.record(id));
            // The edit goes into a copy, which keeps the tag of base. base itself stays what the
            // server last said until a save succeeds.
            auto next = base->clone();
            // Read, add one, write back. If base says 7, this process offers 8. Should the other
            // process have saved its own 8 meanwhile, the tag no longer matches, the save is
            // refused, and the next attempt offers 9.
            next->setValue(QStringLiteral("n"), QString::number(text(base->value(QStringLiteral("n"))).toInt() + 1));
            // The policy has to be the one that checks the tag. ChangedKeys would write over a
            // newer counter and lose the other process's increment.
            const ModifyRecordsResult result = wait(db.modifyRecords({next}, {}, SavePolicy::IfServerRecordUnchanged, false));
            if (RecordPtr saved = savedRecord(result, id)) {
                // One line per attempt is the contract with the parent, which counts the lines and
                // reads the tag behind the word "saved".
                std::cout << "saved " << saved->recordChangeTag()->toStdString() << std::endl;
                // The saved record carries the new tag, so the next attempt can start from it
                // without a fetch.
                base = saved;
                continue;
            }
            // A refusal of the single item comes back inside the result, not as an exception, so
            // its code has to be printed here to keep to one line per attempt.
            const CloudError error = std::get<CloudError>(result.saveResults.value(id));
            std::cout << int(error.code()) << std::endl;
            // A conflict brings the server's current record along, and the next attempt builds on
            // that. Other errors bring nothing to build on, so the record is fetched again.
            base = error.code() == ErrorCode::ServerRecordChanged ? error.serverRecord() : nullptr;
        } catch (const CloudError &error) {
            std::cout << int(error.code()) << std::endl;
            base = nullptr;
        }
    }
    return 0;
}

} // namespace

// Runs each test on a store of its own: init() makes the store and its simulator, the test reaches
// them through simulated devices, and cleanup() takes them down. Qt Test runs private slots that
// return void and take no parameter as tests, apart from its reserved names such as init and those
// ending in _data. The helpers declared among the slots must therefore keep a return value or a
// parameter, or they would be run as tests too.
class CloudConformance : public QObject {
    Q_OBJECT

    QString m_kind;
    // Filled by init() and emptied by cleanup(). The Container references that tests get from its
    // simulator belong to it, so they must not be kept beyond the test.
    SimulatedStore m_cloud;

private Q_SLOTS:
    // Global data multiplies with the rows of a test: the twelve rows of saveTable() run once for
    // each of the two stores, which makes 24 runs.
    void initTestCase_data() { TestStore::addRows(); }

    // Prepares one run before its body starts. The order matters: the store's kind is read from
    // the global row, then checked for being able to run here, and only then started.
    void init()
    {
        QFETCH_GLOBAL(QString, store);
        // Kept for twoProcessesSaveOneRecord(), which has to tell its helper processes which kind
        // of store to connect to.
        m_kind = store;
        // Comes before start(), so that a machine without the server's programs reports the row as
        // skipped, with a reason, and not as failed.
        if (!ck::testing::storeAvailable(store))
            QSKIP(qPrintable(ck::testing::PgTestServer::skipReason()));
        // If this fails, Qt Test does not run the body, so the tests can use the simulator and the
        // store without checking them for null.
        QVERIFY(m_cloud.start(store));
    }

    // Also runs after a body that stopped at a failed check, so a broken test does not hand its
    // store on to the next one.
    void cleanup() { m_cloud.stop(); }

    // The save rules as one table: policy × what the server holds × the tag the caller sends.
    void saveTable_data()
    {
        // The enum travels as an int and is cast back where saveTable() saves.
        QTest::addColumn<int>("policy");
        QTest::addColumn<QString>("server"); // "none", "tombstone", "live"
        QTest::addColumn<QString>("tag");    // "none", "same", "other"
        QTest::addColumn<QString>("outcome"); // "created", "written", "14", "11"
        QTest::addColumn<QString>("fieldB");  // field b on the server afterwards

        const int unchanged = int(SavePolicy::IfServerRecordUnchanged);
        const int changedKeys = int(SavePolicy::ChangedKeys);
        // The two values expected for field b. The caller sends only field a, so b tells whether
        // the write replaced the whole record (b is gone) or merged into it (b keeps the server's
        // value).
        const QString none = QStringLiteral("<none>");
        const QString kept = QStringLiteral("server-b");
        // First group: a caller without a tag claims to create the record. That works on a free
        // name and on a deleted one, and conflicts with a live one.
        QTest::newRow("unchanged/new/absent") << unchanged << "none" << "none" << "created" << none;
        QTest::newRow("unchanged/new/tombstone") << unchanged << "tombstone" << "none" << "created" << none;
        QTest::newRow("unchanged/new/live") << unchanged << "live" << "none" << "14" << kept;
        // A caller with a tag claims to change an existing record. Where none is live the outcome
        // is "11", which saveTable() checks as UnknownItem; the record must not be created as a
        // side effect.
        QTest::newRow("unchanged/tag/absent") << unchanged << "none" << "other" << "11" << none;
        QTest::newRow("unchanged/tag/tombstone") << unchanged << "tombstone" << "same" << "11" << none;
        // A matching tag lets the caller's record replace the server's as a whole, so field b,
        // which the caller did not send, disappears.
        QTest::newRow("unchanged/same tag") << unchanged << "live" << "same" << "written" << none;
        QTest::newRow("unchanged/other tag") << unchanged << "live" << "other" << "14" << kept;
        // Second group: ChangedKeys ignores the tag. The same call creates a missing or deleted
        // record and merges into a live one, whichever tag came with it.
        QTest::newRow("changedKeys/absent") << changedKeys << "none" << "none" << "created" << none;
        QTest::newRow("changedKeys/tombstone") << changedKeys << "tombstone" << "same" << "created" << none;
        QTest::newRow("changedKeys/no tag") << changedKeys << "live" << "none" << "written" << kept;
        QTest::newRow("changedKeys/same tag") << changedKeys << "live" << "same" << "written" << kept;
        QTest::newRow("changedKeys/other tag") << changedKeys << "live" << "other" << "written" << kept;
    }

    void saveTable()
    {
        // Runs one row in three steps: the phone brings the server into the wanted state, the
        // laptop saves with the wanted tag, and then both the answer and the stored record are
        // checked. Using two devices makes sure that the check does not rely on what the writer
        // itself remembers.
        QFETCH(int, policy);
        QFETCH(QString, server);
        QFETCH(QString, tag);
        QFETCH(QString, outcome);
        QFETCH(QString, fieldB);

        Container &laptop = m_cloud.sim->device(QStringLiteral("anna"), QStringLiteral("laptop"));
        Container &phone = m_cloud.sim->device(QStringLiteral("anna"), QStringLiteral("phone"));
        Database &db = laptop.privateCloudDatabase();
        saveZone(laptop);
        const RecordID id = recordID(QStringLiteral("R"));

        // The server's side, written from the other device.
        std::optional<QString> sameTag;
        // The tag of the first save, outdated once the second save is through. Both tags stay
        // empty in rows where the server holds nothing.
        std::optional<QString> otherTag;
        if (server != QLatin1String("none")) {
            auto first = std::make_shared<Record>(QStringLiteral("Secret"), id);
            first->setValue(QStringLiteral("a"), QStringLiteral("server-a"));
            first->setValue(QStringLiteral("b"), QStringLiteral("server-b"));
            const RecordPtr s1 = savedRecord(save(phone.privateCloudDatabase(), {first}), id);
            QVERIFY(s1);
            otherTag = s1->recordChangeTag();
            // Saves the same values once more, only to get a second and higher tag. After this
            // "other" is a real but old tag and "same" is the current one.
            auto second = s1->clone();
            second->setValue(QStringLiteral("a"), QStringLiteral("server-a"));
            const RecordPtr s2 = savedRecord(save(phone.privateCloudDatabase(), {second}), id);
            QVERIFY(s2);
            sameTag = s2->recordChangeTag();
            QVERIFY(tagNumber(s2) > tagNumber(s1));
            // Deleted after both saves, so in the tombstone rows "same" is the last tag the live
            // record had.
            if (server == QLatin1String("tombstone")) {
                const ModifyRecordsResult deleted =
                    wait(phone.privateCloudDatabase().modifyRecords({}, {id}, SavePolicy::IfServerRecordUnchanged, false));
                QVERIFY(!deleted.deleteResults.value(id).has_value());
            }
        }
        // Set only for a live record, because that is the state in which a conflict can happen.
        const std::optional<QString> serverTag = server == QLatin1String("live") ? sameTag : std::nullopt;

        // The caller's side: a new record, or one made from archived system fields with a tag.
        RecordPtr mine;
        if (tag == QLatin1String("none")) {
            mine = std::make_shared<Record>(QStringLiteral("Secret"), id);
        } else {
            // An archive of system fields holds identity and tag but no field values. A record
            // made from it is therefore known to the server by its tag and yet carries just the
            // field set below.
            Record archived(QStringLiteral("Secret"), id);
            // Without a server record there is no real tag to use, so the text "1" is sent. In the
            // row "unchanged/tag/absent" that is enough to claim an earlier version.
            const QString chosen = tag == QLatin1String("same") ? sameTag.value_or(QStringLiteral("1"))
                                                                : otherTag.value_or(QStringLiteral("1"));
            archived.setSystemFields(chosen, userRecordIDFor(QString::fromLatin1(kCurrentUserDefaultName)));
            mine = Record::fromSystemFields(archived.encodeSystemFields());
            QVERIFY(mine);
        }
        // The only field the caller sets. Example: the server holds a = server-a and b = server-b.
        // With the matching tag the unchanged policy leaves a = client-a and no b, while
        // ChangedKeys leaves a = client-a and b = server-b.
        mine->setValue(QStringLiteral("a"), QStringLiteral("client-a"));

        const ModifyRecordsResult result = save(db, {mine}, SavePolicy(policy));
        if (outcome == QLatin1String("created") || outcome == QLatin1String("written")) {
            const RecordPtr saved = savedRecord(result, id);
            // The fallback code is used only in the message, for the case that the result holds
            // neither a record nor an error.
            QVERIFY2(saved, qPrintable(QString::number(int(saveError(result, id).value_or(ErrorCode::InternalError)))));
            QVERIFY(saved->recordChangeTag().has_value());
            // Also holds for a name that was deleted: the new tag must be above the last one the
            // old record had, or a device that still remembers the old tag could take the new
            // record for something it already knows.
            if (sameTag)
                QVERIFY(tagNumber(saved) > sameTag->toLongLong());
            // An account sees its own writes under the placeholder, not under its real record
            // name.
            QCOMPARE(saved->lastModifiedUserRecordID()->recordName, QString::fromLatin1(kCurrentUserDefaultName));
            QCOMPARE(text(saved->value(QStringLiteral("a"))), QStringLiteral("client-a"));
            // The other device sees what was written, tag and modifier included.
            const RecordPtr fetched = wait(phone.privateCloudDatabase().record(id));
            QCOMPARE(fetched->recordChangeTag(), saved->recordChangeTag());
            QCOMPARE(fetched->lastModifiedUserRecordID()->recordName, QString::fromLatin1(kCurrentUserDefaultName));
            QCOMPARE(text(fetched->value(QStringLiteral("a"))), QStringLiteral("client-a"));
            QCOMPARE(text(fetched->value(QStringLiteral("b"))), fieldB);
            // The record handed back to the writer has to match what is stored after the merge,
            // not what was sent. In the ChangedKeys rows on a live record, b must appear here
            // although the caller did not set it.
            QCOMPARE(text(saved->value(QStringLiteral("b"))), fieldB);
        } else if (outcome == QLatin1String("14")) {
            QCOMPARE(saveError(result, id), std::optional(ErrorCode::ServerRecordChanged));
            const CloudError error = std::get<CloudError>(result.saveResults.value(id));
            // A conflict has to bring the server's copy along, because the caller merges with it
            // and saves again under its tag, as saveLoop() does.
            QVERIFY(error.serverRecord());
            QCOMPARE(error.serverRecord()->recordChangeTag(), serverTag);
            QCOMPARE(text(error.serverRecord()->value(QStringLiteral("a"))), QStringLiteral("server-a"));
            QCOMPARE(text(error.serverRecord()->value(QStringLiteral("b"))), fieldB);
            // The tag on the server is still the one from before, which shows that the refused
            // save wrote nothing.
            QCOMPARE(wait(db.record(id))->recordChangeTag(), serverTag);
        } else {
            QCOMPARE(saveError(result, id), std::optional(ErrorCode::UnknownItem));
            // There is no live record to hand over, so the error must not carry one.
            QCOMPARE(std::get<CloudError>(result.saveResults.value(id)).serverRecord(), nullptr);
            QCOMPARE(thrownCode(db.record(id)), std::optional(ErrorCode::UnknownItem));
        }
    }

    // Fixes which type a name can have over its life: while the record lives its type cannot
    // change, and once it is deleted the name is free for another type.
    void recordTypeIsFixedAtCreation()
    {
        Container &laptop = m_cloud.sim->device(QStringLiteral("anna"), QStringLiteral("laptop"));
        Database &db = laptop.privateCloudDatabase();
        saveZone(laptop);
        const RecordID id = recordID(QStringLiteral("R"));
        const RecordPtr saved = savedRecord(save(db, {secret(QStringLiteral("R"), QStringLiteral("x"))}), id);
        QVERIFY(saved);

        auto other = std::make_shared<Record>(QStringLiteral("TeamSecret"), id);
        other->setEncryptedValue(QStringLiteral("payload"), QByteArray("y"));
        // ChangedKeys would ignore a missing tag, so the refusal can only come from the different
        // record type and not from a conflict.
        QCOMPARE(saveError(save(db, {other}, SavePolicy::ChangedKeys), id), std::optional(ErrorCode::InvalidArguments));
        QCOMPARE(wait(db.record(id))->recordType(), QStringLiteral("Secret"));

        // Deleted, it may come back as anything: a create revives the name with a new tag.
        QVERIFY(!wait(db.modifyRecords({}, {id}, SavePolicy::IfServerRecordUnchanged, false)).deleteResults.value(id));
        // The record refused above is saved again. It still has no tag, so under the default
        // policy this counts as a create, which a deleted name allows.
        const RecordPtr revived = savedRecord(save(db, {other}), id);
        QVERIFY(revived);
        QCOMPARE(revived->recordType(), QStringLiteral("TeamSecret"));
        QVERIFY(tagNumber(revived) > tagNumber(saved));
    }

    // Deletes one live record and one that was never saved. A missing record counts as deleted, so
    // a caller can repeat a deletion whose answer it did not receive.
    void deletionsAreUnconditional()
    {
        Container &laptop = m_cloud.sim->device(QStringLiteral("anna"), QStringLiteral("laptop"));
        Database &db = laptop.privateCloudDatabase();
        saveZone(laptop);
        QVERIFY(savedRecord(save(db, {secret(QStringLiteral("R"), QStringLiteral("x"))}), recordID(QStringLiteral("R"))));
        const QList<RecordID> ids{recordID(QStringLiteral("R")), recordID(QStringLiteral("never-saved"))};
        // In the second round both records are missing. The batch is atomic, so if a missing
        // record counted as an error it would also fail the item beside it.
        for (int round = 0; round < 2; ++round) {
            const ModifyRecordsResult result = wait(db.modifyRecords({}, ids, SavePolicy::IfServerRecordUnchanged, true));
            for (const RecordID &id : ids) {
                // Checked first because a missing entry would read as "no error" in the next line.
                QVERIFY(result.deleteResults.contains(id));
                QVERIFY(!result.deleteResults.value(id).has_value());
            }
        }
        QCOMPARE(thrownCode(db.record(ids.first())), std::optional(ErrorCode::UnknownItem));
    }

    // Checks that the archive of system fields is enough to save a record again later and holds
    // none of its field values, neither the encrypted one nor the plain one.
    void systemFieldsRoundTrip()
    {
        Container &laptop = m_cloud.sim->device(QStringLiteral("anna"), QStringLiteral("laptop"));
        saveZone(laptop);
        const RecordPtr saved = savedRecord(save(laptop.privateCloudDatabase(), {secret(QStringLiteral("R"), QStringLiteral("MARKER"))}),
                                            recordID(QStringLiteral("R")));
        QVERIFY(saved);
        // The saved record holds what was sent, opened, whether the store answered with it whole or with its tag.
        QCOMPARE(text(saved->encryptedValue(QStringLiteral("payload"))), QStringLiteral("MARKER"));
        QCOMPARE(text(saved->value(QStringLiteral("keyID"))), QStringLiteral("abcdef012345"));
        const QByteArray archive = saved->encodeSystemFields();
        // Looks for the opened payload. The record was handed back with its value readable, so the
        // archive could contain it if fields were written along.
        QVERIFY(!archive.contains("MARKER"));
        QVERIFY(!archive.contains("abcdef012345"));
        const RecordPtr back = Record::fromSystemFields(archive);
        QVERIFY(back);
        QCOMPARE(back->recordID(), saved->recordID());
        QCOMPARE(back->recordType(), saved->recordType());
        QCOMPARE(back->recordChangeTag(), saved->recordChangeTag());
        QCOMPARE(back->lastModifiedUserRecordID(), saved->lastModifiedUserRecordID());
        // The plain field must be missing as well, so that a record made from an archive does not
        // seem to have values it was never given.
        QVERIFY(!back->value(QStringLiteral("keyID")));

        // Inputs that have to give null: nothing at all, JSON that breaks off, a list where an
        // object belongs, an object without a record type, and a version number other than the one
        // read here. An archive kept by a program may be damaged, so reading it must not throw.
        for (const QByteArray &bad : {QByteArray(), QByteArray("{"), QByteArray("[]"), QByteArray("{\"version\":1}"),
                                      QByteArray("{\"version\":9,\"recordType\":\"Secret\"}")})
            QVERIFY2(!Record::fromSystemFields(bad), bad.constData());
    }

    // An account has a real record name that others see, and a placeholder for itself. This test
    // checks the form of the first and the place of the second.
    void accountNames()
    {
        Container &laptop = m_cloud.sim->device(QStringLiteral("anna"), QStringLiteral("laptop"));
        QCOMPARE(wait(laptop.accountStatus()), AccountStatus::Available);
        const RecordID me = wait(laptop.userRecordID());
        QCOMPARE(me.recordName, m_cloud.sim->userRecordName(QStringLiteral("anna")));
        // An underscore followed by 32 lowercase hexadecimal digits; the anchors rule out anything
        // before or after.
        QVERIFY(QRegularExpression(QStringLiteral("^_[0-9a-f]{32}$")).match(me.recordName).hasMatch());
        QVERIFY(me.recordName != m_cloud.sim->userRecordName(QStringLiteral("bob")));
        // Its own zones are owned by the placeholder, in the feed too.
        saveZone(laptop);
        // With an empty token the feed lists the zones from the start, so the zone must be in it
        // even though this device made it itself.
        const DatabaseChanges zones = wait(laptop.privateCloudDatabase().databaseChanges(QString()));
        QCOMPARE(zones.modifications, QList<ZoneID>{kVault});
        QCOMPARE(zones.modifications.first().ownerName, QString::fromLatin1(kCurrentUserDefaultName));
    }

    // The row name selects the call in unboundDevice(). The last one, "sharedRecord", has no
    // branch of its own there and is handled by the final else, so a name added here without a
    // branch would quietly test that call again.
    void unboundDevice_data()
    {
        QTest::addColumn<QString>("call");
        for (const char *call : {"userRecordID", "record", "modifyRecords", "modifyRecordZones", "databaseChanges",
                                 "recordZoneChanges", "sharedRecord"})
            QTest::newRow(call) << QString::fromLatin1(call);
    }

    // A device whose account is gone keeps its Container, and accountStatus() still answers. The
    // calls that need an account must fail with NotAuthenticated and must not return an empty
    // result, which a caller could take for deleted data.
    void unboundDevice()
    {
        QFETCH(QString, call);
        Container &laptop = m_cloud.sim->device(QStringLiteral("anna"), QStringLiteral("laptop"));
        saveZone(laptop);
        m_cloud.sim->signOut(laptop);
        QCOMPARE(wait(laptop.accountStatus()), AccountStatus::NoAccount);
        Database &db = laptop.privateCloudDatabase();
        // Stays empty if the call returns normally, which then fails the comparison below.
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
        m_cloud.sim->signIn(laptop, QStringLiteral("anna"));
        QCOMPARE(wait(laptop.accountStatus()), AccountStatus::Available);
        // UnknownItem and not ZoneNotFound: the record was never saved, but the zone was found.
        // That is the proof that signing out left the data alone.
        QCOMPARE(thrownCode(db.record(recordID(QStringLiteral("R")))), std::optional(ErrorCode::UnknownItem));
    }

    // Building a Container on a store that cannot be opened must not fail by itself. The error
    // comes out of the calls, accountStatus() included, so that "no answer" is not mistaken for
    // "no account".
    void storeThatCannotBeOpened()
    {
        ContainerConfig config;
        config.deviceID = QStringLiteral("some-device");
        Container broken(m_cloud.store->unreachable(), config);
        QCOMPARE(thrownCode(broken.accountStatus()), std::optional(ErrorCode::ServiceUnavailable));
        QCOMPARE(thrownCode(broken.privateCloudDatabase().record(recordID(QStringLiteral("R")))),
                 std::optional(ErrorCode::ServiceUnavailable));
        // Marked as passing, so that callers may try again instead of giving up on the account.
        QVERIFY(CloudError(ErrorCode::ServiceUnavailable).isTransient());
    }

    // A program that is older than the store must refuse to work with it, because it cannot know
    // what the newer layout means.
    void storeOfANewerVersion()
    {
        Container &laptop = m_cloud.sim->device(QStringLiteral("anna"), QStringLiteral("laptop"));
        // The answered call shows that the store exists with its tables; makeSchemaNewer() changes
        // a row in them.
        QCOMPARE(wait(laptop.accountStatus()), AccountStatus::Available);
        m_cloud.store->makeSchemaNewer();
        ContainerConfig config;
        // The ID of a device that is signed in. With an unknown device the calls could fail for
        // another reason than the version.
        config.deviceID = laptop.config().deviceID;
        // A new connection, because the laptop's one was opened while the version was still the
        // known one.
        Container later(m_cloud.store->connect(), config);
        QCOMPARE(thrownCode(later.accountStatus()), std::optional(ErrorCode::BadContainer));
        QCOMPARE(thrownCode(later.privateCloudDatabase().databaseChanges(QString())), std::optional(ErrorCode::BadContainer));
    }

    // Two devices of one account may both create the zone on their first run. The second save has
    // to succeed without being reported as a change and without touching the records.
    void zoneSavedTwiceIsOneZone()
    {
        Container &laptop = m_cloud.sim->device(QStringLiteral("anna"), QStringLiteral("laptop"));
        Container &phone = m_cloud.sim->device(QStringLiteral("anna"), QStringLiteral("phone"));
        saveZone(laptop);
        QVERIFY(savedRecord(save(laptop.privateCloudDatabase(), {secret(QStringLiteral("R"), QStringLiteral("x"))}),
                            recordID(QStringLiteral("R"))));
        // Taken after the first save and before the second, so the next read from it would show an
        // entry that the second save caused.
        QString token = wait(phone.privateCloudDatabase().databaseChanges(QString())).changeToken;
        saveZone(phone); // a second device's first run queues the zone again
        const DatabaseChanges after = wait(phone.privateCloudDatabase().databaseChanges(token));
        QVERIFY(after.modifications.isEmpty());
        QVERIFY(after.deletions.isEmpty());
        const DatabaseChanges all = wait(phone.privateCloudDatabase().databaseChanges(QString()));
        QCOMPARE(all.modifications, QList<ZoneID>{kVault});
        // Throws if the record is gone, so this also shows that saving the zone again did not
        // empty it.
        QVERIFY(wait(phone.privateCloudDatabase().record(recordID(QStringLiteral("R")))));
    }

    // Deletes a zone on one device and checks what a second device of the account gets to see: the
    // feed, a read, a save and the zone's own feed. Another user has a zone of the same name, to
    // show that zones are told apart by owner.
    void zoneDeletionReachesOtherDevices()
    {
        Container &laptop = m_cloud.sim->device(QStringLiteral("anna"), QStringLiteral("laptop"));
        Container &phone = m_cloud.sim->device(QStringLiteral("anna"), QStringLiteral("phone"));
        Container &bob = m_cloud.sim->device(QStringLiteral("bob"), QStringLiteral("laptop"));
        saveZone(laptop);
        saveZone(bob);
        const RecordID id = recordID(QStringLiteral("R"));
        QVERIFY(savedRecord(save(laptop.privateCloudDatabase(), {secret(QStringLiteral("R"), QStringLiteral("x"))}), id));
        Database &db = phone.privateCloudDatabase();
        // Taken while the zone is still there. Only a reader who knew the zone has to be told that
        // it went away.
        const QString token = wait(db.databaseChanges(QString())).changeToken;

        const ModifyZonesResult deleted = wait(laptop.privateCloudDatabase().modifyRecordZones({}, {kVault}));
        QVERIFY(!deleted.deleteResults.value(kVault).has_value());

        const DatabaseChanges changes = wait(db.databaseChanges(token));
        QCOMPARE(changes.deletions, QList<ZoneID>{kVault});
        QVERIFY(changes.modifications.isEmpty());
        // ZoneNotFound where a missing record alone would give UnknownItem, so a device can tell
        // that the whole zone is gone.
        QCOMPARE(thrownCode(db.record(id)), std::optional(ErrorCode::ZoneNotFound));
        QCOMPARE(saveError(save(db, {secret(QStringLiteral("R"), QStringLiteral("y"))}), id),
                 std::optional(ErrorCode::ZoneNotFound));
        QCOMPARE(thrownCode(db.recordZoneChanges(kVault, QString())), std::optional(ErrorCode::ZoneNotFound));
        // Deleting again succeeds: nothing is left to delete. Another user's zone of that name stays.
        QVERIFY(!wait(db.modifyRecordZones({}, {kVault})).deleteResults.value(kVault).has_value());
        QCOMPARE(wait(bob.privateCloudDatabase().databaseChanges(QString())).modifications, QList<ZoneID>{kVault});
    }

    // A zone that is deleted and made again has the same name and owner but new contents. A token
    // from the old zone must not be read as a position in the new one, or the device could miss
    // the records at its start.
    void recreatedZoneRestartsOldTokens()
    {
        Container &laptop = m_cloud.sim->device(QStringLiteral("anna"), QStringLiteral("laptop"));
        Container &phone = m_cloud.sim->device(QStringLiteral("anna"), QStringLiteral("phone"));
        Database &db = phone.privateCloudDatabase();
        saveZone(laptop);
        QVERIFY(savedRecord(save(laptop.privateCloudDatabase(), {secret(QStringLiteral("old"), QStringLiteral("x"))}),
                            recordID(QStringLiteral("old"))));
        // Both tokens are taken before the deletion: one for the list of zones, one for the
        // contents of this zone.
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
        // The token that came with the read above belongs to the new zone, so reading on from it
        // finds nothing more.
        QVERIFY(readZone(db, kVault, zoneToken).modified.isEmpty());
    }

    // A user without an invitation gets the same answer for someone else's zone as for one that
    // does not exist, whether by reading, by its feed or by saving, so nothing tells him that the
    // zone is there.
    void strangersZoneIsNotShared()
    {
        Container &laptop = m_cloud.sim->device(QStringLiteral("anna"), QStringLiteral("laptop"));
        Container &bob = m_cloud.sim->device(QStringLiteral("bob"), QStringLiteral("laptop"));
        saveZone(bob);
        // The same zone name with the real record name of its owner, which is the form a member
        // would use.
        const ZoneID bobsVault{QStringLiteral("Vault"), m_cloud.sim->userRecordName(QStringLiteral("bob"))};
        Database &shared = laptop.sharedCloudDatabase();
        const ModifyZonesResult result = wait(shared.modifyRecordZones({RecordZone{kVault}}, {}));
        // This is about creating a zone, which the shared database does not allow: it only shows
        // zones that others have shared.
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

    // The records of one transaction share one change tag, and the feed is cut into pages in the
    // middle of them. A token that remembered only the tag would either repeat the first half or
    // skip the second.
    void feedPageBoundaryInsideOneTransaction()
    {
        Container &laptop = m_cloud.sim->device(QStringLiteral("anna"), QStringLiteral("laptop"));
        Container &phone = m_cloud.sim->device(QStringLiteral("anna"), QStringLiteral("phone"));
        Database &db = phone.privateCloudDatabase();
        saveZone(laptop);
        QVERIFY(savedRecord(save(laptop.privateCloudDatabase(), {secret(QStringLiteral("before"), QStringLiteral("x"))}),
                            recordID(QStringLiteral("before"))));
        QString token;
        // Moves the token past what was there before, so the pages read later hold only the big
        // batch.
        QCOMPARE(readZone(db, kVault, token).modified, QStringList{QStringLiteral("before")});

        QList<RecordPtr> batch;
        QStringList names;
        for (int i = 0; i < 400; ++i) {
            // Padded to three digits, R000 to R399, so that the alphabetical order after the sort
            // is also the order in which the names were made.
            names.append(QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0')));
            batch.append(secret(names.last(), QStringLiteral("v")));
        }
        // Atomic and 400 records long. limits() shows that one more than that is refused, so this
        // is the largest batch that fits in one call.
        const ModifyRecordsResult result = save(laptop.privateCloudDatabase(), batch, SavePolicy::IfServerRecordUnchanged, true);
        QCOMPARE(result.saveResults.size(), 400);
        // First and last have the same tag: the batch counts as one change, and the page boundary
        // really falls inside it.
        QCOMPARE(savedRecord(result, recordID(names.first()))->recordChangeTag(),
                 savedRecord(result, recordID(names.last()))->recordChangeTag());

        const FeedPages pages = readZone(db, kVault, token);
        QCOMPARE(pages.pageSizes, (QList<int>{200, 200}));
        QStringList seen = pages.modified;
        // With no name lost or changed, 400 different names mean that no record came twice; the
        // comparison with the sorted list then shows that none is missing.
        QCOMPARE(QSet<QString>(seen.begin(), seen.end()).size(), 400);
        seen.sort();
        QCOMPARE(seen, names);
        QVERIFY(readZone(db, kVault, token).modified.isEmpty());
    }

    // What a store holds is bounded, and a refused item fails alone: a record bigger than the
    // client may send (refused before anything is sent), one bigger than the store accepts, a
    // zone over its quota (other zones go on), a call of too many items; a page of changes stops
    // at its byte limit.
    void limits()
    {
        Container &laptop = m_cloud.sim->device(QStringLiteral("anna"), QStringLiteral("laptop"));
        Container &phone = m_cloud.sim->device(QStringLiteral("anna"), QStringLiteral("phone"));
        saveZone(laptop);
        saveZone(laptop, kTeam);
        Database &db = laptop.privateCloudDatabase();
        // 2000 characters. Sealed and stored, such a record takes about 2.7 KB, the size on which
        // the numbers in the rest of this test are based.
        const QString kilobytes2(2000, QLatin1Char('k'));

        // 30 * 1024 * 1024 is 31,457,280 characters. The small record in the same call has to be
        // saved all the same.
        ModifyRecordsResult result = save(db, {secret(QStringLiteral("huge"), QString(30 * 1024 * 1024, QLatin1Char('h'))),
                                               secret(QStringLiteral("small"), QStringLiteral("s"))});
        QCOMPARE(saveError(result, recordID(QStringLiteral("huge"))), std::optional(ErrorCode::LimitExceeded));
        QVERIFY(savedRecord(result, recordID(QStringLiteral("small"))));
        QCOMPARE(thrownCode(db.record(recordID(QStringLiteral("huge")))), std::optional(ErrorCode::UnknownItem));

        // From here on the store's own limit applies. 5000 characters cannot fit in 4096 bytes,
        // while 2000 characters still do after sealing.
        m_cloud.store->setLimit(QStringLiteral("record_bytes"), 4096);
        result = save(db, {secret(QStringLiteral("big"), QString(5000, QLatin1Char('b'))),
                           secret(QStringLiteral("fits"), kilobytes2)});
        QCOMPARE(saveError(result, recordID(QStringLiteral("big"))), std::optional(ErrorCode::LimitExceeded));
        QVERIFY(savedRecord(result, recordID(QStringLiteral("fits"))));

        // At about 2.7 KB each, some seven records fit in 20,000 bytes, "fits" among them. Twelve
        // attempts are therefore enough to reach the limit, and at least four of them must succeed
        // before that.
        m_cloud.store->setLimit(QStringLiteral("zone_bytes"), 20000);
        QStringList kept;
        std::optional<ErrorCode> full;
        // Stops at the first refusal, whose code stays in full. If the limit were not enforced,
        // the loop would end after twelve saves with full empty and the comparison below would
        // fail.
        for (int i = 0; i < 12 && !full; ++i) {
            const QString name = QStringLiteral("Q%1").arg(i);
            full = saveError(save(db, {secret(name, kilobytes2)}), recordID(name));
            if (!full)
                kept.append(name);
        }
        QCOMPARE(full, std::optional(ErrorCode::QuotaExceeded));
        QVERIFY(kept.size() >= 4);
        // The quota is counted per zone, so a full Vault does not keep the team zone from growing.
        QVERIFY(savedRecord(save(db, {secret(QStringLiteral("T"), kilobytes2, kTeam)}), recordID(QStringLiteral("T"), kTeam)));
        // Deleting one record of the same size has to make room for the next. If deleted records
        // went on counting, a full zone could not be used again.
        wait(db.modifyRecords({}, {recordID(kept.first())}, SavePolicy::IfServerRecordUnchanged, false));
        QVERIFY(savedRecord(save(db, {secret(QStringLiteral("after"), kilobytes2)}), recordID(QStringLiteral("after"))));

        QList<RecordPtr> tooMany;
        for (int i = 0; i < 401; ++i)
            tooMany.append(secret(QStringLiteral("N%1").arg(i), QStringLiteral("n"), kTeam));
        // Here the whole call is refused with an exception, unlike the oversized records above,
        // which failed one by one inside the result.
        QCOMPARE(thrownCode(db.modifyRecords(tooMany, {}, SavePolicy::IfServerRecordUnchanged, false)),
                 std::optional(ErrorCode::InvalidArguments));

        m_cloud.store->setLimit(QStringLiteral("page_bytes"), 5000);
        QString token;
        const FeedPages pages = readZone(phone.privateCloudDatabase(), kVault, token);
        // "small", "fits", the kept ones but the deleted first, "after"; about 2.7 KB each but "small".
        const int live = int(kept.size()) + 2;
        QCOMPARE(pages.modified.size(), live);
        QCOMPARE(QSet<QString>(pages.modified.cbegin(), pages.modified.cend()).size(), live);
        // Two records of about 2.7 KB already pass 5000 bytes; the third place leaves room for
        // "small".
        for (int size : pages.pageSizes)
            QVERIFY2(size <= 3, qPrintable(QString::number(size)));
        // Follows from at most three records per page. With 8 live records the integer division
        // asks for at least 2 pages, so a single page holding everything would fail.
        QVERIFY(pages.pageSizes.size() >= live / 3);
    }

    // A deletion means something different to two readers. One who saw the record has to be told;
    // one who starts from nothing has no use for it and gets the live records only.
    void feedTombstonesAndEmptyToken()
    {
        Container &laptop = m_cloud.sim->device(QStringLiteral("anna"), QStringLiteral("laptop"));
        Container &phone = m_cloud.sim->device(QStringLiteral("anna"), QStringLiteral("phone"));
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
        // A deleted record must come as a deletion only and not as a change as well, or a reader
        // might bring it back.
        QVERIFY(changes.modified.isEmpty());
        // The type is delivered with the deletion, because by then the record can no longer be
        // fetched to ask for it.
        const QList<std::pair<RecordID, QString>> expected{{gone[0], QStringLiteral("Secret")},
                                                           {gone[1], QStringLiteral("Secret")}};
        QCOMPARE(changes.deleted, expected);

        // Empty, so this read starts over like a new device would.
        QString fresh;
        const FeedPages live = readZone(db, kVault, fresh);
        QCOMPARE(live.modified, (QStringList{QStringLiteral("R0"), QStringLiteral("R2"), QStringLiteral("R4")}));
        QVERIFY(live.deleted.isEmpty());

        // A token that cannot be read is an error of the caller. Treating it as empty would
        // silently start the whole zone over.
        QCOMPARE(thrownCode(db.recordZoneChanges(kVault, QStringLiteral("not a token"))), std::optional(ErrorCode::InvalidArguments));
    }

    void atomicBatch_data()
    {
        QTest::addColumn<bool>("atomically");
        QTest::newRow("all or nothing") << true;
        QTest::newRow("each on its own") << false;
    }

    // The batch has one item that must fail between two that could succeed. The atomic row loses
    // all three, the other row only the one in the middle.
    void atomicBatch()
    {
        QFETCH(bool, atomically);
        Container &laptop = m_cloud.sim->device(QStringLiteral("anna"), QStringLiteral("laptop"));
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
                // The bystanders get a code of their own, so a caller can see which item was the
                // cause and which ones only need to be sent again.
                QCOMPARE(saveError(result, recordID(name)), std::optional(ErrorCode::BatchRequestFailed));
                QCOMPARE(thrownCode(db.record(recordID(name))), std::optional(ErrorCode::UnknownItem));
            } else {
                QVERIFY(savedRecord(result, recordID(name)));
                QVERIFY(wait(db.record(recordID(name))));
            }
        }
        Q_UNUSED(deleted);

        // An injected per-item failure takes the batch's other items with it in the same way.
        m_cloud.sim->faults().setRecordError(QStringLiteral("C"), ErrorCode::QuotaExceeded);
        const ModifyRecordsResult injected = wait(db.modifyRecords(
            {secret(QStringLiteral("C"), QStringLiteral("c")), secret(QStringLiteral("D"), QStringLiteral("d"))},
            {existing}, SavePolicy::IfServerRecordUnchanged, atomically));
        QCOMPARE(saveError(injected, recordID(QStringLiteral("C"))), std::optional(ErrorCode::QuotaExceeded));
        if (atomically) {
            QCOMPARE(saveError(injected, recordID(QStringLiteral("D"))), std::optional(ErrorCode::BatchRequestFailed));
            // Deletions belong to the batch too: one failed save must keep the existing record
            // from being deleted.
            QCOMPARE(injected.deleteResults.value(existing)->code(), ErrorCode::BatchRequestFailed);
            QVERIFY(wait(db.record(existing)));
        } else {
            QVERIFY(savedRecord(injected, recordID(QStringLiteral("D"))));
            QCOMPARE(thrownCode(db.record(existing)), std::optional(ErrorCode::UnknownItem));
        }
    }

    // Breaks a call in the middle of its transaction. The batch is not atomic, so single failures
    // would be reported per item; here the store itself fails, and the whole call has to throw and
    // leave nothing behind.
    void faultInsideTheTransactionLeavesNoTrace()
    {
        Container &laptop = m_cloud.sim->device(QStringLiteral("anna"), QStringLiteral("laptop"));
        Container &phone = m_cloud.sim->device(QStringLiteral("anna"), QStringLiteral("phone"));
        Database &db = laptop.privateCloudDatabase();
        saveZone(laptop);
        const RecordPtr first = savedRecord(save(db, {secret(QStringLiteral("first"), QStringLiteral("x"))}),
                                            recordID(QStringLiteral("first")));
        QVERIFY(first);
        QString token;
        // Only the token matters here. It marks the state before the fault, so the later read
        // shows a change that leaked out.
        readZone(phone.privateCloudDatabase(), kVault, token);

        // Not cleared afterwards: the calls that follow are expected to succeed, so the test
        // counts on the fault hitting one call.
        m_cloud.sim->faults().failAfterStatement(3);
        QCOMPARE(thrownCode(db.modifyRecords({secret(QStringLiteral("A"), QStringLiteral("a")),
                                              secret(QStringLiteral("B"), QStringLiteral("b"))},
                                             {recordID(QStringLiteral("first"))}, SavePolicy::IfServerRecordUnchanged, false)),
                 std::optional(ErrorCode::ServiceUnavailable));
        for (const QString &name : {QStringLiteral("A"), QStringLiteral("B")})
            QCOMPARE(thrownCode(db.record(recordID(name))), std::optional(ErrorCode::UnknownItem));
        // The deletion in the failed call was undone as well, and the record was not rewritten on
        // the way: its tag is the old one.
        QCOMPARE(wait(db.record(recordID(QStringLiteral("first"))))->recordChangeTag(), first->recordChangeTag());
        const FeedPages nothing = readZone(phone.privateCloudDatabase(), kVault, token);
        QVERIFY(nothing.modified.isEmpty());
        QVERIFY(nothing.deleted.isEmpty());

        // The counter did not move: the next write takes the number right after the last one.
        const RecordPtr next = savedRecord(save(db, {secret(QStringLiteral("A"), QStringLiteral("a"))}), recordID(QStringLiteral("A")));
        QVERIFY(next);
        // If the first record got tag 5, this one gets 6. A gap would mean that part of the failed
        // transaction had stayed.
        QCOMPARE(tagNumber(next), tagNumber(first) + 1);
    }

    // A fault that hits the call as a whole arrives as an exception with the given code. The
    // faults have to be cleared before the next call, which is expected to reach the store again.
    void wholeCallFaults()
    {
        Container &laptop = m_cloud.sim->device(QStringLiteral("anna"), QStringLiteral("laptop"));
        saveZone(laptop);
        m_cloud.sim->faults().setCallError(ErrorCode::NetworkFailure);
        QCOMPARE(thrownCode(laptop.privateCloudDatabase().databaseChanges(QString())), std::optional(ErrorCode::NetworkFailure));
        m_cloud.sim->faults().clear();
        QVERIFY(wait(laptop.privateCloudDatabase().databaseChanges(QString())).modifications.size() == 1);
    }

    // Destroying a Container while calls are open must end them. Their callers are waiting, so the
    // calls may not hang or touch the object that is gone.
    void containerGoneMidCall()
    {
        auto faults = std::make_shared<CloudFaults>();
        // Long compared with the 50 ms of the timer below, so the first call is still held back in
        // the store when the container is destroyed.
        faults->setDelay(std::chrono::milliseconds(1000));
        ContainerConfig config;
        config.deviceID = QStringLiteral("some-device");
        auto container = std::make_unique<Container>(
            std::make_shared<FaultyBackend>(m_cloud.store->connect(), faults), config);
        // Two calls queued; the container goes while the first waits in the store thread, so
        // the second never reaches the store.
        QCoro::Task<AccountStatus> first = container->accountStatus();
        QCoro::Task<AccountStatus> second = container->accountStatus();
        // Fires while wait() below keeps events running. The lambda refers to the local variable,
        // which lives on until the test ends, so resetting it there is valid.
        QTimer::singleShot(50, [&container] { container.reset(); });
        QCOMPARE(thrownCode(std::move(second)), std::optional(ErrorCode::OperationCancelled));
        const std::optional<ErrorCode> firstCode = thrownCode(std::move(first));
        // The first call had already started, so it may either finish or be cancelled; both are
        // accepted. What counts is that it comes to an end.
        QVERIFY(!firstCode || *firstCode == ErrorCode::OperationCancelled);
    }

    // Checks who is told about a write: other devices of the same account, but neither the writer
    // itself nor a stranger. Silence can only be shown by waiting, so the order of draining,
    // writing and waiting matters throughout.
    void remoteNotifications()
    {
        Container &laptop = m_cloud.sim->device(QStringLiteral("anna"), QStringLiteral("laptop"));
        Container &phone = m_cloud.sim->device(QStringLiteral("anna"), QStringLiteral("phone"));
        Container &bob = m_cloud.sim->device(QStringLiteral("bob"), QStringLiteral("laptop"));
        saveZone(laptop);
        saveZone(bob);
        // A call answered means the watch that the container started before it is running.
        for (Container *c : {&laptop, &phone, &bob})
            wait(c->accountStatus());
        QSignalSpy phoneSpy(&phone, &Container::remoteNotification);
        QSignalSpy laptopSpy(&laptop, &Container::remoteNotification);
        // Waits for twenty poll intervals and expects no signal during that time. It looks at new
        // signals only, so one that came earlier has to be checked by count or cleared first.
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
        // Otherwise the signal the laptop rightly got would be counted below as an answer to its
        // own write.
        laptopSpy.clear(); // the laptop did hear the phone

        // Another device of the account: one signal.
        save(laptop.privateCloudDatabase(), {secret(QStringLiteral("other"), QStringLiteral("x"))});
        QVERIFY(heard(phoneSpy));
        // One write must give one signal, so after the first has been heard there has to be
        // silence before the count is checked.
        QVERIFY(quiet(phoneSpy));
        QCOMPARE(phoneSpy.count(), 1);
        QVERIFY(quiet(laptopSpy));
        QCOMPARE(laptopSpy.count(), 0);

        // A change of the device's own binding.
        phoneSpy.clear();
        m_cloud.sim->signOut(phone);
        // Signing out is not a change of data, but the device has to learn of it as well, since
        // its calls fail from now on.
        QVERIFY(heard(phoneSpy));
    }

    // --- Shares, participants, links ---------------------------------------------------------

    // The zone `kTeam` of anna, shared; the share as anna's laptop saved it.
    SharePtr shareTeam(const QString &title = QStringLiteral("Nhóm một"))
    {
        // Works again after a share was deleted, because saving the zone a second time does no
        // harm. shareLinkAndMetadata() uses that to make a second share.
        Container &owner = m_cloud.sim->device(QStringLiteral("anna"), QStringLiteral("laptop"));
        saveZone(owner, kTeam);
        auto share = std::make_shared<Share>(kTeam);
        share->setTitle(title);
        share->setShareType(QStringLiteral("com.zureriziv.rovudova.team"));
        // Access comes from the list of participants only. secondNewShareAndBadShares() shows that
        // a share with another public permission is refused.
        share->setPublicPermission(ParticipantPermission::None);
        // Under this policy a new share for a zone that already has one is a conflict, so this
        // returns null instead of changing the existing share.
        return saved(saveShare(owner.privateCloudDatabase(), share, SavePolicy::IfServerRecordUnchanged));
    }

    // The team zone as everyone but its owner has to name it. It needs the running simulator,
    // which knows the owner's record name.
    ZoneID annasTeam() const { return ZoneID{kTeam.zoneName, m_cloud.sim->userRecordName(QStringLiteral("anna"))}; }

    // Finds a user as participant and fills in what a share needs. Role and permission are not
    // optional: a participant saved straight from the lookup is refused, as
    // secondNewShareAndBadShares() shows.
    ParticipantPtr lookUp(Container &device, const QString &user, ParticipantPermission permission)
    {
        const ParticipantPtr p = wait(device.shareParticipantForEmailAddress(user + QStringLiteral("@sim.invalid")));
        p->setPermission(permission);
        p->setRole(ParticipantRole::PrivateUser);
        return p;
    }

    // The owner's laptop adds `user` to the team's share.
    SharePtr invite(const QString &user, ParticipantPermission permission)
    {
        Container &owner = m_cloud.sim->device(QStringLiteral("anna"), QStringLiteral("laptop"));
        m_cloud.sim->device(user, QStringLiteral("laptop")); // the user exists and published a key
        // Fetched anew each time, so that the added participant joins the current list and not one
        // from an earlier step of the test.
        const SharePtr share = fetchShare(owner.privateCloudDatabase(), kTeam);
        share->addParticipant(lookUp(owner, user, permission));
        // Null if the save failed. join() checks for that, so the two can be nested in one line.
        return saved(saveShare(owner.privateCloudDatabase(), share));
    }

    void join(const QString &user, const SharePtr &share)
    {
        // A failed invite() arrives here as null and is reported as a failure instead of being
        // dereferenced in the next steps.
        QVERIFY(share && share->url());
        Container &device = m_cloud.sim->device(user, QStringLiteral("laptop"));
        // The order is that of a real recipient: the link gives the metadata, and the metadata is
        // what gets accepted. The link belongs to the share and not to one person, so the share
        // may have been fetched before this user was invited.
        const ShareMetadata metadata = wait(device.shareMetadata(*share->url()));
        wait(device.accept(metadata));
    }

    void removeFromTeam(const QString &user)
    {
        Container &owner = m_cloud.sim->device(QStringLiteral("anna"), QStringLiteral("laptop"));
        // The participants carry real record names, so the simulator's name for the user is what
        // the loop has to compare with.
        const SharePtr share = fetchShare(owner.privateCloudDatabase(), kTeam);
        for (const ParticipantPtr &p : share->participants())
            if (p->userName() == m_cloud.sim->userRecordName(user))
                share->removeParticipant(p);
        QVERIFY(saved(saveShare(owner.privateCloudDatabase(), share)));
    }

    QHash<QString, QString> simNames()
    {
        // Maps record names back to short ones for roster(). Whoever is asking appears as "me",
        // because a share shows the caller under the placeholder. A new user needs an entry here,
        // or the lists would show his raw record name.
        QHash<QString, QString> names{{QString::fromLatin1(kCurrentUserDefaultName), QStringLiteral("me")}};
        for (const char *user : {"anna", "bob", "carol", "dave", "erin", "frank"})
            names.insert(m_cloud.sim->userRecordName(QString::fromLatin1(user)), QString::fromLatin1(user));
        return names;
    }

    // Who may do what, per kind of caller. The owner works in its private database, everyone
    // else in the shared one.
    void permissionTable_data()
    {
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("code"); // 0: allowed

        // Zero stands for success here; permissionTable() turns an empty outcome into the same
        // number before it compares.
        const int ok = 0;
        const int denied = int(ErrorCode::PermissionFailure);
        const int unseen = int(ErrorCode::ZoneNotFound);
        // Six kinds of caller by four actions give 24 rows. The last column is 0 throughout,
        // because deleting a zone through the shared database means leaving it, and leaving a zone
        // one is not in changes nothing and succeeds.
        const QList<std::pair<const char *, QList<int>>> table{
            // read, write, save share, delete zone
            {"owner", {ok, ok, ok, ok}},
            {"read-write", {ok, ok, denied, ok}},
            {"read-only", {ok, denied, denied, ok}},
            {"pending", {unseen, unseen, unseen, ok}},
            {"removed", {unseen, unseen, unseen, ok}},
            {"stranger", {unseen, unseen, unseen, ok}},
        };
        // The order has to match the columns of the table above, since both are read with the same
        // index.
        const char *actions[] = {"read", "write", "save share", "delete zone"};
        for (const auto &[caller, codes] : table)
            for (int i = 0; i < 4; ++i)
                QTest::addRow("%s/%s", caller, actions[i]) << QString::fromLatin1(caller) << QString::fromLatin1(actions[i])
                                                           << codes[i];
    }

    // Sets up the whole cast in every row and then lets one caller do one action. The others are
    // there so that the answer depends on who is asking and not on who happens to exist.
    void permissionTable()
    {
        QFETCH(QString, caller);
        QFETCH(QString, action);
        QFETCH(int, code);

        QVERIFY(shareTeam());
        Container &owner = m_cloud.sim->device(QStringLiteral("anna"), QStringLiteral("laptop"));
        const RecordID ownersR = recordID(QStringLiteral("R"), kTeam);
        QVERIFY(savedRecord(save(owner.privateCloudDatabase(), {secret(QStringLiteral("R"), QStringLiteral("v1"), kTeam)}),
                            ownersR));
        join(QStringLiteral("bob"), invite(QStringLiteral("bob"), ParticipantPermission::ReadWrite));
        join(QStringLiteral("carol"), invite(QStringLiteral("carol"), ParticipantPermission::ReadOnly));
        // Invited but not joined, which makes this the pending caller.
        invite(QStringLiteral("dave"), ParticipantPermission::ReadWrite);
        join(QStringLiteral("erin"), invite(QStringLiteral("erin"), ParticipantPermission::ReadWrite));
        // Joined first and removed afterwards, so this caller once had the zone and must now be
        // treated like a stranger.
        removeFromTeam(QStringLiteral("erin"));
        // Only creates the user. Nobody invites him, so he stands for someone with an account but
        // no connection to the share.
        m_cloud.sim->device(QStringLiteral("frank"), QStringLiteral("laptop"));

        const QHash<QString, QString> users{{QStringLiteral("owner"), QStringLiteral("anna")},
                                            {QStringLiteral("read-write"), QStringLiteral("bob")},
                                            {QStringLiteral("read-only"), QStringLiteral("carol")},
                                            {QStringLiteral("pending"), QStringLiteral("dave")},
                                            {QStringLiteral("removed"), QStringLiteral("erin")},
                                            {QStringLiteral("stranger"), QStringLiteral("frank")}};
        const QString user = users.value(caller);
        Container &device = m_cloud.sim->device(user, QStringLiteral("laptop"));
        const bool isOwner = caller == QLatin1String("owner");
        // The owner has the zone in the private database under the short name; anyone else reaches
        // it through the shared one, under the owner's real name.
        Database &db = isOwner ? device.privateCloudDatabase() : device.sharedCloudDatabase();
        const ZoneID zone = isOwner ? kTeam : annasTeam();

        // Stays empty as long as nothing fails. The branches fill it in their own way, because
        // reads throw while saves and deletions report the error in their result.
        std::optional<ErrorCode> outcome;
        if (action == QLatin1String("read")) {
            try {
                const RecordPtr record = wait(db.record(recordID(QStringLiteral("R"), zone)));
                QCOMPARE(text(record->encryptedValue(kPayload)), QStringLiteral("v1"));
            } catch (const CloudError &error) {
                outcome = error.code();
            }
        } else if (action == QLatin1String("write")) {
            const RecordID id = recordID(QStringLiteral("W"), zone);
            outcome = saveError(save(db, {secret(QStringLiteral("W"), QStringLiteral("w"), zone)}), id);
            // A success is checked from the other side: the owner must find the member's record in
            // the private database and be able to open its value.
            if (!outcome)
                QCOMPARE(text(wait(owner.privateCloudDatabase().record(recordID(QStringLiteral("W"), kTeam)))
                                  ->encryptedValue(kPayload)),
                         QStringLiteral("w"));
        } else if (action == QLatin1String("save share")) {
            SharePtr share;
            // Callers who cannot see the zone cannot fetch its share either. They try with a share
            // built from nothing, so that the row tests the save and not the fetch.
            try {
                share = fetchShare(db, zone);
            } catch (const CloudError &) {
                share = std::make_shared<Share>(zone);
            }
            share->setTitle(QStringLiteral("Đổi tên"));
            const auto result = saveShare(db, share);
            if (const auto *error = std::get_if<ErrorCode>(&result))
                outcome = *error;
            // The title on the server must have changed exactly when the save went through. This
            // also catches a save that reported an error and yet wrote something.
            QCOMPARE(fetchShare(owner.privateCloudDatabase(), kTeam)->title(),
                     std::optional<QString>(outcome ? QStringLiteral("Nhóm một") : QStringLiteral("Đổi tên")));
        } else {
            const ModifyZonesResult result = wait(db.modifyRecordZones({}, {zone}));
            if (const auto error = result.deleteResults.value(zone))
                outcome = error->code();
            // What deleting did: the owner deleted the zone for everyone; a member left it; a
            // pending invitation stays as it was.
            if (isOwner) {
                // A member now gets ZoneNotFound, which shows that the zone is gone for the others
                // and not only for its owner.
                QCOMPARE(thrownCode(m_cloud.sim->device(QStringLiteral("bob"), QStringLiteral("laptop"))
                                        .sharedCloudDatabase()
                                        .record(recordID(QStringLiteral("R"), annasTeam()))),
                         std::optional(ErrorCode::ZoneNotFound));
            } else {
                const QStringList after = roster(fetchShare(owner.privateCloudDatabase(), kTeam), simNames());
                // The entries start with the short name and a colon, so the pattern matches one
                // user. A member who left is no longer listed and a stranger never was; a pending
                // invitation still counts as one.
                QCOMPARE(after.filter(QRegularExpression(QStringLiteral("^") + user + QStringLiteral(":"))).size(),
                         caller == QLatin1String("pending") ? 1 : 0);
            }
        }
        QCOMPARE(int(outcome.value_or(ErrorCode(0))), code);
    }

    // Follows a share link through its life: made, read by the owner, by an invited user and by a
    // stranger, accepted, withdrawn, and finally dead because the share or its zone is gone.
    void shareLinkAndMetadata()
    {
        const SharePtr share = shareTeam();
        QVERIFY(share);
        QVERIFY(share->url());
        const QString link = share->url()->toString();
        // The last part is 26 characters from the lowercase letters and the digits 2 to 7. The
        // anchors make sure that nothing else hangs on the link.
        QVERIFY2(QRegularExpression(QStringLiteral("^https://cloud\\.rovudova\\.invalid/share/[a-z2-7]{26}$")).match(link).hasMatch(),
                 qPrintable(link));
        // A new share already lists its owner: role 1, permission 3, status 2, the same
        // combination that the metadata below gives as Owner, ReadWrite and Accepted.
        QCOMPARE(roster(share, simNames()), QStringList{QStringLiteral("me:1:3:2")});
        QCOMPARE(share->currentUserParticipant(), share->participants().first());
        const QString token = link.section(QLatin1Char('/'), -1);

        Container &owner = m_cloud.sim->device(QStringLiteral("anna"), QStringLiteral("laptop"));
        const ShareMetadata own = wait(owner.shareMetadata(*share->url()));
        QCOMPARE(participantText(own.participantRole, own.participantPermission, own.participantStatus),
                 participantText(ParticipantRole::Owner, ParticipantPermission::ReadWrite, ParticipantAcceptanceStatus::Accepted));
        QCOMPARE(own.share->recordID().zoneID, annasTeam()); // the owner by real name
        QCOMPARE(own.share->title(), std::optional<QString>(QStringLiteral("Nhóm một")));

        invite(QStringLiteral("bob"), ParticipantPermission::ReadOnly);
        Container &bob = m_cloud.sim->device(QStringLiteral("bob"), QStringLiteral("laptop"));
        // Reading the metadata must be possible before accepting, because an invited user needs it
        // to decide; it does not change the pending state.
        const ShareMetadata pending = wait(bob.shareMetadata(*share->url()));
        QCOMPARE(participantText(pending.participantRole, pending.participantPermission, pending.participantStatus),
                 participantText(ParticipantRole::PrivateUser, ParticipantPermission::ReadOnly,
                                 ParticipantAcceptanceStatus::Pending));
        QCOMPARE(pending.share->recordID().zoneID, annasTeam());
        QVERIFY(pending.share->currentUserParticipant());

        // The same link on the "www." host, and in another letter case of the host.
        for (const QString &form : {QStringLiteral("https://www.cloud.rovudova.invalid/share/"),
                                    QStringLiteral("https://CLOUD.Rovudova.invalid/share/")}) {
            // The other spellings have to lead to the same share for the same user, so the state
            // is again the pending one.
            const ShareMetadata again = wait(bob.shareMetadata(QUrl(form + token)));
            QCOMPARE(again.participantStatus, ParticipantAcceptanceStatus::Pending);
        }
        // Not a share link at all.
        for (const QString &bad : {QStringLiteral("https://example.org/share/") + token,
                                   QStringLiteral("https://sub.cloud.rovudova.invalid/share/") + token,
                                   QStringLiteral("https://cloud.rovudova.invalid/Share/") + token,
                                   QStringLiteral("https://cloud.rovudova.invalid/share/"),
                                   QStringLiteral("https://cloud.rovudova.invalid/share/") + token + QStringLiteral("/x"),
                                   QStringLiteral("https://cloud.rovudova.invalid/") + token})
            QCOMPARE(thrownCode(bob.shareMetadata(QUrl(bad))), std::optional(ErrorCode::InvalidArguments));
        // The form is right but no share has this token. That is a different answer from the
        // malformed links above, which are refused as invalid arguments.
        QCOMPARE(thrownCode(bob.shareMetadata(QUrl(QStringLiteral("https://cloud.rovudova.invalid/share/aaaaaaaaaaaaaaaaaaaaaaaaaa")))),
                 std::optional(ErrorCode::UnknownItem));
        Container &frank = m_cloud.sim->device(QStringLiteral("frank"), QStringLiteral("laptop"));
        // The link exists, but this user is not on the list. Knowing the link is therefore not
        // enough to get in.
        QCOMPARE(thrownCode(frank.shareMetadata(*share->url())), std::optional(ErrorCode::ParticipantMayNeedVerification));
        // The metadata was fetched by bob. The store has to go by who is calling and not by what
        // the metadata says, so frank cannot use it.
        QCOMPARE(thrownCode(frank.accept(pending)), std::optional(ErrorCode::ParticipantMayNeedVerification));

        // Accepting twice: the second time changes nothing.
        const SharePtr accepted = wait(bob.accept(pending));
        QCOMPARE(accepted->currentUserParticipant()->acceptanceStatus(), ParticipantAcceptanceStatus::Accepted);
        const SharePtr again = wait(bob.accept(pending));
        // An unchanged tag shows that the second accept did not write the share again, so no
        // device gets a change to fetch.
        QCOMPARE(again->recordChangeTag(), accepted->recordChangeTag());
        QCOMPARE(wait(bob.shareMetadata(*share->url())).participantStatus, ParticipantAcceptanceStatus::Accepted);
        QCOMPARE(wait(bob.sharedCloudDatabase().databaseChanges(QString())).modifications, QList<ZoneID>{annasTeam()});

        // Removed: the link no longer leads anywhere for bob.
        removeFromTeam(QStringLiteral("bob"));
        // After the removal the same link that worked before answers as if there were no share,
        // and so does the metadata bob still holds.
        QCOMPARE(thrownCode(bob.shareMetadata(*share->url())), std::optional(ErrorCode::UnknownItem));
        QCOMPARE(thrownCode(bob.accept(pending)), std::optional(ErrorCode::UnknownItem));

        // The share deleted (sharing stopped), then the zone: gone for everyone.
        invite(QStringLiteral("carol"), ParticipantPermission::ReadOnly);
        const RecordID shareID{QString::fromLatin1(kZoneWideShareRecordName), kTeam};
        // Deleting the share record ends the sharing while the zone and its records stay. That is
        // why shareTeam() can share the same zone again below.
        QVERIFY(!wait(owner.privateCloudDatabase().modifyRecords({}, {shareID}, SavePolicy::IfServerRecordUnchanged, false))
                     .deleteResults.value(shareID));
        Container &carol = m_cloud.sim->device(QStringLiteral("carol"), QStringLiteral("laptop"));
        QCOMPARE(thrownCode(carol.shareMetadata(*share->url())), std::optional(ErrorCode::UnknownItem));
        QCOMPARE(thrownCode(owner.shareMetadata(*share->url())), std::optional(ErrorCode::UnknownItem));
        const SharePtr second = shareTeam();
        QVERIFY(second);
        // The new share must get a new link, or people holding the old one would be led to it.
        QVERIFY(second->url() != share->url());
        // This time the zone is deleted and the share goes with it, without having been deleted on
        // its own.
        wait(owner.privateCloudDatabase().modifyRecordZones({}, {kTeam}));
        QCOMPARE(thrownCode(owner.shareMetadata(*second->url())), std::optional(ErrorCode::UnknownItem));
    }

    // Tries shares that the store has to refuse, one mistake at a time, and checks at the end that
    // the original share is unchanged.
    void secondNewShareAndBadShares()
    {
        QVERIFY(shareTeam());
        Container &owner = m_cloud.sim->device(QStringLiteral("anna"), QStringLiteral("laptop"));
        Database &db = owner.privateCloudDatabase();
        // A second new share for the zone: the server's copy comes back with the conflict.
        auto second = std::make_shared<Share>(kTeam);
        const ModifyRecordsResult result = wait(db.modifyRecords({second}, {}, SavePolicy::IfServerRecordUnchanged, true));
        QCOMPARE(saveError(result, second->recordID()), std::optional(ErrorCode::ServerRecordChanged));
        // The server's copy has to arrive as a real Share, so that the caller can read its
        // participants and go on with it.
        const SharePtr server = asShare(std::get<CloudError>(result.saveResults.value(second->recordID())).serverRecord());
        QVERIFY(server);
        QCOMPARE(server->title(), std::optional<QString>(QStringLiteral("Nhóm một")));

        const SharePtr share = fetchShare(db, kTeam);
        share->setPublicPermission(ParticipantPermission::ReadOnly);
        QCOMPARE(std::get<ErrorCode>(saveShare(db, share)), ErrorCode::InvalidArguments);
        // Set back, so that the next refusal has only one possible cause, the owner in the list.
        share->setPublicPermission(ParticipantPermission::None);
        // The owner cannot be added as a participant, nor anyone without a role and permission.
        const ParticipantPtr self = wait(owner.shareParticipantForEmailAddress(QStringLiteral("anna@sim.invalid")));
        self->setRole(ParticipantRole::PrivateUser);
        self->setPermission(ParticipantPermission::ReadOnly);
        share->addParticipant(self);
        QCOMPARE(std::get<ErrorCode>(saveShare(db, share)), ErrorCode::InvalidArguments);
        m_cloud.sim->device(QStringLiteral("bob"), QStringLiteral("laptop"));
        // Fetched again because the object used before now contains the owner as a participant and
        // would be refused for that reason.
        const SharePtr withBob = fetchShare(db, kTeam);
        // The participant comes straight from the lookup, without the role and permission that
        // lookUp() would set.
        withBob->addParticipant(wait(owner.shareParticipantForEmailAddress(QStringLiteral("bob@sim.invalid"))));
        QCOMPARE(std::get<ErrorCode>(saveShare(db, withBob)), ErrorCode::InvalidArguments);
        // A plain record cannot take the share's name.
        auto impostor = std::make_shared<Record>(QStringLiteral("Secret"), RecordID{QString::fromLatin1(kZoneWideShareRecordName), kTeam});
        // The name is taken, so a conflict would also be possible. The expected code shows that
        // the record type is what gets refused.
        QCOMPARE(saveError(save(db, {impostor}), impostor->recordID()), std::optional(ErrorCode::InvalidArguments));
        QCOMPARE(roster(fetchShare(db, kTeam), simNames()), QStringList{QStringLiteral("me:1:3:2")});
    }

    // The rows fix how a contact is compared. For an e-mail, spaces around it and capital letters
    // do not count. For a phone number, spaces, brackets and hyphens do not count, but the leading
    // plus does. An unknown contact and a user without a published key give the same answer.
    void participantLookup_data()
    {
        QTest::addColumn<bool>("byEmail");
        QTest::addColumn<QString>("contact");
        QTest::addColumn<bool>("found");
        QTest::newRow("e-mail") << true << "lan@example.org" << true;
        QTest::newRow("e-mail, spaces and capitals") << true << "  Lan@Example.ORG \n" << true;
        QTest::newRow("phone") << false << "+84901234567" << true;
        QTest::newRow("phone, written loosely") << false << " +84 (90) 123-4567 " << true;
        QTest::newRow("phone without its plus") << false << "84901234567" << false;
        QTest::newRow("unknown e-mail") << true << "nobody@example.org" << false;
        QTest::newRow("empty") << true << "" << false;
        QTest::newRow("no published key") << true << "quiet@example.org" << false;
    }

    void participantLookup()
    {
        QFETCH(bool, byEmail);
        QFETCH(QString, contact);
        QFETCH(bool, found);
        Container &anna = m_cloud.sim->device(QStringLiteral("anna"), QStringLiteral("laptop"));
        const QString lan = m_cloud.sim->admin().createUser(
            UserInfo{QStringLiteral("Lan"), QStringLiteral("Trần"), QStringLiteral("lan@example.org"), QStringLiteral("+84901234567")});
        // This user exists and can be matched by e-mail, but no device of his ever published a
        // key. A participant without a key could not be given the zone's key, so the lookup has to
        // fail.
        m_cloud.sim->admin().createUser(UserInfo{QStringLiteral("Quiet"), {}, QStringLiteral("quiet@example.org"), {}});
        ContainerConfig config;
        config.deviceID = QStringLiteral("lans-device");
        m_cloud.sim->admin().signIn(config.deviceID, lan);
        Container lansDevice(m_cloud.store->connect(), config);
        lansDevice.setAccountSecret(CloudSim::accountSecret(QStringLiteral("lan")));
        // Waiting for this state also makes sure that the key has been published; before that the
        // lookup below would rightly find nobody.
        QCOMPARE(wait(lansDevice.accountKeyState()), AccountKeyState::Matches);

        try {
            const ParticipantPtr p = wait(byEmail ? anna.shareParticipantForEmailAddress(contact)
                                                  : anna.shareParticipantForPhoneNumber(contact));
            // Reaching this line means that the lookup succeeded, so rows that expect a failure
            // stop here.
            QVERIFY(found);
            const UserIdentity identity = p->userIdentity();
            QCOMPARE(identity.userRecordID->recordName, lan);
            QCOMPARE(identity.givenName, QStringLiteral("Lan"));
            QCOMPARE(identity.familyName, QStringLiteral("Trần"));
            // The contact it was found by, as written but for the spaces around it.
            QCOMPARE(identity.emailAddress, byEmail ? std::optional<QString>(contact.trimmed()) : std::nullopt);
            // The phone number comes back in its compact form even where the contact was written
            // with spaces and brackets, unlike the e-mail, which keeps its capitals.
            QCOMPARE(identity.phoneNumber, byEmail ? std::nullopt : std::optional<QString>(QStringLiteral("+84901234567")));
            // The participant is not part of a share yet, so there is no state of acceptance to
            // report.
            QCOMPARE(p->acceptanceStatus(), ParticipantAcceptanceStatus::Unknown);
        } catch (const CloudError &error) {
            // A row that should have found the user fails here and prints the error, before the
            // code is compared.
            QVERIFY2(!found, error.what());
            QCOMPARE(error.code(), ErrorCode::UnknownItem);
        }
    }

    // A member who deletes the zone in his shared database leaves it. The test checks that this
    // touches neither the zone nor the other members, and what the owner and the leaver see in
    // their feeds.
    void leavingEndsOnlyOwnParticipation()
    {
        const SharePtr share = shareTeam();
        join(QStringLiteral("bob"), invite(QStringLiteral("bob"), ParticipantPermission::ReadWrite));
        join(QStringLiteral("carol"), invite(QStringLiteral("carol"), ParticipantPermission::ReadOnly));
        Container &owner = m_cloud.sim->device(QStringLiteral("anna"), QStringLiteral("laptop"));
        Container &bob = m_cloud.sim->device(QStringLiteral("bob"), QStringLiteral("laptop"));
        Database &bobs = bob.sharedCloudDatabase();
        const SharePtr before = fetchShare(owner.privateCloudDatabase(), kTeam);
        QCOMPARE(before->participants().size(), 3);
        // Taken while bob is still a member, so that his feed has a zone to report as gone.
        const QString token = wait(bobs.databaseChanges(QString())).changeToken;
        QString ownersZoneToken;
        // Only the token is wanted. What is read from it later is the effect of bob's leaving
        // alone.
        readZone(owner.privateCloudDatabase(), kTeam, ownersZoneToken);

        // Only the owner deletes the share.
        const RecordID shareID{QString::fromLatin1(kZoneWideShareRecordName), annasTeam()};
        // Deleting the share would end it for everyone, so a member is refused even though he may
        // write records in the zone.
        QCOMPARE(wait(bobs.modifyRecords({}, {shareID}, SavePolicy::IfServerRecordUnchanged, false)).deleteResults.value(shareID)->code(),
                 ErrorCode::PermissionFailure);

        QVERIFY(!wait(bobs.modifyRecordZones({}, {annasTeam()})).deleteResults.value(annasTeam()));
        const SharePtr after = fetchShare(owner.privateCloudDatabase(), kTeam);
        // Carol's entry is unchanged: role 3, permission 2, status 2, which is a member with
        // read-only permission who has accepted.
        QCOMPARE(roster(after, simNames()), (QStringList{QStringLiteral("me:1:3:2"), QStringLiteral("carol:3:2:2")}));
        QVERIFY(tagNumber(after) > tagNumber(before));
        // The owner's feed delivers the changed share again; the leaver's reports the zone gone.
        QCOMPARE(readZone(owner.privateCloudDatabase(), kTeam, ownersZoneToken).modified,
                 QStringList{QString::fromLatin1(kZoneWideShareRecordName)});
        const DatabaseChanges changes = wait(bobs.databaseChanges(token));
        QCOMPARE(changes.deletions, QList<ZoneID>{annasTeam()});
        QVERIFY(changes.modifications.isEmpty());
        QCOMPARE(thrownCode(bobs.record(recordID(QStringLiteral("R"), annasTeam()))), std::optional(ErrorCode::ZoneNotFound));
        // Carol is still in.
        QVERIFY(fetchShare(m_cloud.sim->device(QStringLiteral("carol"), QStringLiteral("laptop")).sharedCloudDatabase(), annasTeam()));
        // Invited again, bob starts over as pending.
        invite(QStringLiteral("bob"), ParticipantPermission::ReadOnly);
        // The old acceptance must not come back with the new invitation, or bob would be in again
        // without having agreed.
        QCOMPARE(wait(bob.shareMetadata(*share->url())).participantStatus, ParticipantAcceptanceStatus::Pending);
    }

    // Follows one shared zone through bob's two feeds. The database feed reports zones that appear
    // or go away; the zone's own feed reports records. The tokens are carried from step to step,
    // so each check sees only what the last step caused.
    void sharedDatabaseFeed()
    {
        const SharePtr share = shareTeam();
        Container &owner = m_cloud.sim->device(QStringLiteral("anna"), QStringLiteral("laptop"));
        Container &bob = m_cloud.sim->device(QStringLiteral("bob"), QStringLiteral("laptop"));
        Container &bobsPhone = m_cloud.sim->device(QStringLiteral("bob"), QStringLiteral("phone"));
        saveZone(m_cloud.sim->device(QStringLiteral("carol"), QStringLiteral("laptop")), kTeam); // another owner's zone of that name
        Database &shared = bobsPhone.sharedCloudDatabase();
        // Taken before the invitation, so that the following reads can show when the zone appears.
        QString token = wait(shared.databaseChanges(QString())).changeToken;

        // Invited only: nothing yet.
        invite(QStringLiteral("bob"), ParticipantPermission::ReadWrite);
        DatabaseChanges changes = wait(shared.databaseChanges(token));
        QVERIFY(changes.modifications.isEmpty() && changes.deletions.isEmpty());
        token = changes.changeToken;

        join(QStringLiteral("bob"), share);
        changes = wait(shared.databaseChanges(token));
        QCOMPARE(changes.modifications, QList<ZoneID>{annasTeam()});
        token = changes.changeToken;
        QString zoneToken;
        const FeedPages first = readZone(shared, annasTeam(), zoneToken);
        // So far the zone holds nothing but the share itself, which members receive like any other
        // record.
        QCOMPARE(first.modified, QStringList{QString::fromLatin1(kZoneWideShareRecordName)});

        // The owner's edit reaches bob's devices (the phone is told) through the zone's own feed;
        // the database's feed tells of zones that come and go, not of their records.
        wait(bobsPhone.accountStatus());
        // Created before the owner writes, so the signal is caught even if it comes while the save
        // is still awaited.
        QSignalSpy heard(&bobsPhone, &Container::remoteNotification);
        QVERIFY(savedRecord(save(owner.privateCloudDatabase(), {secret(QStringLiteral("R"), QStringLiteral("x"), kTeam)}),
                            recordID(QStringLiteral("R"), kTeam)));
        QVERIFY(!heard.isEmpty() || heard.wait(5000));
        changes = wait(shared.databaseChanges(token));
        QVERIFY(changes.modifications.isEmpty() && changes.deletions.isEmpty());
        token = changes.changeToken;
        const FeedPages edit = readZone(shared, annasTeam(), zoneToken);
        QCOMPARE(edit.modified, QStringList{QStringLiteral("R")});
        const RecordPtr seen = wait(shared.record(recordID(QStringLiteral("R"), annasTeam())));
        QCOMPARE(seen->lastModifiedUserRecordID()->recordName, m_cloud.sim->userRecordName(QStringLiteral("anna")));
        // Bob's own write names him by the placeholder.
        QVERIFY(savedRecord(save(bob.sharedCloudDatabase(), {secret(QStringLiteral("B"), QStringLiteral("y"), annasTeam())}),
                            recordID(QStringLiteral("B"), annasTeam())));
        // The same write is shown under two names: the placeholder for bob, on both his devices,
        // and his real record name for the owner.
        QCOMPARE(wait(shared.record(recordID(QStringLiteral("B"), annasTeam())))->lastModifiedUserRecordID()->recordName,
                 QString::fromLatin1(kCurrentUserDefaultName));
        QCOMPARE(wait(owner.privateCloudDatabase().record(recordID(QStringLiteral("B"), kTeam)))->lastModifiedUserRecordID()->recordName,
                 m_cloud.sim->userRecordName(QStringLiteral("bob")));
        token = wait(shared.databaseChanges(token)).changeToken;

        // A permission change is a change to the share, which every member fetches again.
        const SharePtr current = fetchShare(owner.privateCloudDatabase(), kTeam);
        // Changes the others only. The owner's own entry has to stay as it is.
        for (const ParticipantPtr &p : current->participants())
            if (p->role() != ParticipantRole::Owner)
                p->setPermission(ParticipantPermission::ReadOnly);
        QVERIFY(saved(saveShare(owner.privateCloudDatabase(), current)));
        readZone(shared, annasTeam(), zoneToken);
        QCOMPARE(fetchShare(shared, annasTeam())->currentUserParticipant()->permission(), ParticipantPermission::ReadOnly);
        // PermissionFailure and not ZoneNotFound: bob can still see the zone, he just may no
        // longer write in it.
        QCOMPARE(saveError(save(bob.sharedCloudDatabase(), {secret(QStringLiteral("C"), QStringLiteral("z"), annasTeam())}),
                           recordID(QStringLiteral("C"), annasTeam())),
                 std::optional(ErrorCode::PermissionFailure));

        // The owner deletes the zone: a deletion in bob's feed.
        token = wait(shared.databaseChanges(token)).changeToken;
        wait(owner.privateCloudDatabase().modifyRecordZones({}, {kTeam}));
        changes = wait(shared.databaseChanges(token));
        QCOMPARE(changes.deletions, QList<ZoneID>{annasTeam()});
        // A read from the start must not list the zone either. The deletion is told only to those
        // who knew it.
        QVERIFY(wait(shared.databaseChanges(QString())).modifications.isEmpty());
    }

    // Two devices of the owner fetch the same share and each makes a different change. Saved with
    // ChangedKeys, the second save must add its own change to the server's list and not bring its
    // outdated copy back.
    void concurrentShareEditsAreBothKept()
    {
        QVERIFY(shareTeam());
        invite(QStringLiteral("carol"), ParticipantPermission::ReadOnly);
        join(QStringLiteral("bob"), invite(QStringLiteral("bob"), ParticipantPermission::ReadOnly));
        m_cloud.sim->device(QStringLiteral("dave"), QStringLiteral("laptop"));
        Container &laptop = m_cloud.sim->device(QStringLiteral("anna"), QStringLiteral("laptop"));
        Container &phone = m_cloud.sim->device(QStringLiteral("anna"), QStringLiteral("phone"));
        // Both copies are fetched before either is changed, so they start from the same tag and
        // the same participants.
        const SharePtr onLaptop = fetchShare(laptop.privateCloudDatabase(), kTeam);
        const SharePtr onPhone = fetchShare(phone.privateCloudDatabase(), kTeam);

        // The laptop's sweep withdraws carol's invitation; the phone invites dave meanwhile.
        for (const ParticipantPtr &p : onLaptop->participants())
            if (p->acceptanceStatus() == ParticipantAcceptanceStatus::Pending)
                onLaptop->removeParticipant(p);
        QVERIFY(saved(saveShare(laptop.privateCloudDatabase(), onLaptop)));
        onPhone->addParticipant(lookUp(phone, QStringLiteral("dave"), ParticipantPermission::ReadWrite));
        // The phone's copy still lists carol and carries the old tag. Only the difference to what
        // it fetched may count, which is dave, so carol must stay withdrawn.
        const SharePtr both = saved(saveShare(phone.privateCloudDatabase(), onPhone));
        QVERIFY(both);
        // Carol is gone through the laptop, dave is there as pending through the phone, and bob is
        // untouched.
        QCOMPARE(roster(both, simNames()),
                 (QStringList{QStringLiteral("me:1:3:2"), QStringLiteral("bob:3:2:2"), QStringLiteral("dave:3:3:1")}));

        // Re-inviting an accepted member as read-write keeps them accepted.
        const SharePtr again = fetchShare(laptop.privateCloudDatabase(), kTeam);
        again->addParticipant(lookUp(laptop, QStringLiteral("bob"), ParticipantPermission::ReadWrite));
        const SharePtr upgraded = saved(saveShare(laptop.privateCloudDatabase(), again));
        QVERIFY(upgraded);
        // Bob has one entry and not two. His permission went from 2 to 3 while the accepted state
        // stayed, so he can write at once, as the save below shows.
        QCOMPARE(roster(upgraded, simNames()),
                 (QStringList{QStringLiteral("me:1:3:2"), QStringLiteral("bob:3:3:2"), QStringLiteral("dave:3:3:1")}));
        QVERIFY(savedRecord(save(m_cloud.sim->device(QStringLiteral("bob"), QStringLiteral("laptop")).sharedCloudDatabase(),
                                 {secret(QStringLiteral("by-bob"), QStringLiteral("x"), annasTeam())}),
                            recordID(QStringLiteral("by-bob"), annasTeam())));

        // A save under the old tag does not pass; the whole list is written only over the current one.
        onLaptop->setTitle(QStringLiteral("stale"));
        // The laptop's old object is used once more, this time with the policy that checks the
        // tag. The tag has moved on, so the save has to be refused instead of replacing the
        // current list.
        QCOMPARE(std::get<ErrorCode>(saveShare(laptop.privateCloudDatabase(), onLaptop, SavePolicy::IfServerRecordUnchanged)),
                 ErrorCode::ServerRecordChanged);
    }

    // --- Field encryption ----------------------------------------------------------------------

    void encryptedValuesNeverReachTheStore()
    {
        // A text that is unlikely to occur by chance, so that finding it in the store's bytes
        // could only mean that a value was written unsealed.
        const QByteArray marker("MARKER-7f3a9c");
        QVERIFY(shareTeam());
        join(QStringLiteral("bob"), invite(QStringLiteral("bob"), ParticipantPermission::ReadWrite));
        Container &owner = m_cloud.sim->device(QStringLiteral("anna"), QStringLiteral("laptop"));
        Container &bob = m_cloud.sim->device(QStringLiteral("bob"), QStringLiteral("laptop"));
        saveZone(owner);
        auto both = secret(QStringLiteral("P"), QString::fromLatin1(marker + "-text"));
        // A second encrypted field, this one a string and not bytes, to check that both kinds are
        // sealed and that the type survives.
        both->setEncryptedValue(QStringLiteral("note"), QStringLiteral("%1-note").arg(QString::fromLatin1(marker)));
        QVERIFY(savedRecord(save(owner.privateCloudDatabase(), {both}), both->recordID()));
        QVERIFY(savedRecord(save(owner.privateCloudDatabase(), {secret(QStringLiteral("T"), QString::fromLatin1(marker + "-team"), kTeam)}),
                            recordID(QStringLiteral("T"), kTeam)));
        const RecordID bobs = recordID(QStringLiteral("B"), annasTeam());
        QVERIFY(savedRecord(save(bob.sharedCloudDatabase(), {secret(QStringLiteral("B"), QString::fromLatin1(marker + "-bob"), annasTeam())}),
                            bobs));

        // Read after the owner's and bob's saves, so the search covers values written by either of
        // them.
        const QByteArray stored = m_cloud.store->storedBytes();
        QVERIFY(!stored.isEmpty());
        QVERIFY(!stored.contains(marker));
        // Twelve Base64 characters stand for the first nine bytes, which do not depend on what
        // follows the marker. This finds a value that was merely encoded and not encrypted.
        QVERIFY(!stored.contains(marker.toBase64().left(12)));
        QVERIFY(stored.contains("abcdef012345")); // the plain field is there, so the search can find things

        // A conflict carries the server's copy opened.
        const ModifyRecordsResult conflict = save(owner.privateCloudDatabase(), {secret(QStringLiteral("P"), QStringLiteral("other"))});
        QCOMPARE(saveError(conflict, both->recordID()), std::optional(ErrorCode::ServerRecordChanged));
        // The writer holds the key, so the copy that comes with the conflict must be readable like
        // a fetched record; merging would be impossible otherwise.
        QCOMPARE(text(std::get<CloudError>(conflict.saveResults.value(both->recordID())).serverRecord()->encryptedValue(kPayload)),
                 QString::fromLatin1(marker + "-text"));

        // Every reader of the zone reads them back.
        const RecordPtr p = wait(m_cloud.sim->device(QStringLiteral("anna"), QStringLiteral("phone")).privateCloudDatabase().record(both->recordID()));
        QCOMPARE(text(p->encryptedValue(kPayload)), QString::fromLatin1(marker + "-text"));
        // Compared as a FieldValue and not through text(), because that helper would hide a string
        // that came back as bytes.
        QCOMPARE(p->encryptedValue(QStringLiteral("note")), std::optional<FieldValue>(QString::fromLatin1(marker + "-note")));
        QCOMPARE(text(wait(owner.privateCloudDatabase().record(recordID(QStringLiteral("B"), kTeam)))->encryptedValue(kPayload)),
                 QString::fromLatin1(marker + "-bob"));
        QCOMPARE(text(wait(bob.sharedCloudDatabase().record(recordID(QStringLiteral("T"), annasTeam())))->encryptedValue(kPayload)),
                 QString::fromLatin1(marker + "-team"));
    }

    // Goes through the states between a device's secret and the key its account has published: no
    // secret, nothing published yet, matching, and different. Only the account's first key gets
    // published; a device with another secret must not replace it.
    void accountKeyStates()
    {
        Container &laptop = m_cloud.sim->device(QStringLiteral("anna"), QStringLiteral("laptop"));
        QCOMPARE(wait(laptop.accountKeyState()), AccountKeyState::Matches);

        // A user whose first device set its secret before it was signed in: nothing published yet.
        const QString lan = m_cloud.sim->admin().createUser(UserInfo{QStringLiteral("Lan"), {}, QStringLiteral("lan@example.org"), {}});
        ContainerConfig config;
        config.deviceID = QStringLiteral("lans-laptop");
        Container lans(m_cloud.store->connect(), config);
        // Answered although the device is not signed in: without a secret there is nothing to
        // compare with the store.
        QCOMPARE(wait(lans.accountKeyState()), AccountKeyState::NoSecret);
        lans.setAccountSecret(CloudSim::accountSecret(QStringLiteral("lan")));
        // With a secret the published key has to be looked up, and that needs an account.
        QCOMPARE(thrownCode(lans.accountKeyState()), std::optional(ErrorCode::NotAuthenticated));
        m_cloud.sim->admin().signIn(config.deviceID, lan);
        QCOMPARE(wait(lans.accountKeyState()), AccountKeyState::NonePublished);
        // The user exists with this e-mail, but nobody can share with him before he has a key.
        QCOMPARE(thrownCode(laptop.shareParticipantForEmailAddress(QStringLiteral("lan@example.org"))),
                 std::optional(ErrorCode::UnknownItem));
        // Its first zone publishes the key, and the user can be found.
        saveZone(lans);
        QCOMPARE(wait(lans.accountKeyState()), AccountKeyState::Matches);
        QVERIFY(wait(laptop.shareParticipantForEmailAddress(QStringLiteral("lan@example.org"))));

        // Another secret on a second device: the published key stays, and this device's differs.
        ContainerConfig other;
        other.deviceID = QStringLiteral("lans-phone");
        m_cloud.sim->admin().signIn(other.deviceID, lan);
        Container phone(m_cloud.store->connect(), other);
        // The right length but different bytes, so it is accepted as a secret and only the
        // comparison with the published key fails.
        phone.setAccountSecret(QByteArray(32, 'x'));
        QCOMPARE(wait(phone.accountKeyState()), AccountKeyState::Mismatch);
        // The first device still matches, which shows that the second one did not overwrite the
        // published key.
        QCOMPARE(wait(lans.accountKeyState()), AccountKeyState::Matches);
        // A secret of the wrong size is no secret.
        phone.setAccountSecret(QByteArray(16, 'x'));
        QCOMPARE(wait(phone.accountKeyState()), AccountKeyState::NoSecret);
    }

    void zoneKeyNeedsTheAccountKey_data()
    {
        QTest::addColumn<bool>("noSecret");
        QTest::newRow("no account secret") << true;
        QTest::newRow("a wrong account secret") << false;
    }

    // A device may be signed in and still lack the account's key. It has to show what it can read,
    // say that the key is missing, and refuse the writes that would need it or would destroy a
    // sealed value.
    void zoneKeyNeedsTheAccountKey()
    {
        QFETCH(bool, noSecret);
        QVERIFY(shareTeam());
        join(QStringLiteral("bob"), invite(QStringLiteral("bob"), ParticipantPermission::ReadWrite));
        Container &owner = m_cloud.sim->device(QStringLiteral("anna"), QStringLiteral("laptop"));
        const RecordID id = recordID(QStringLiteral("R"), kTeam);
        QVERIFY(savedRecord(save(owner.privateCloudDatabase(), {secret(QStringLiteral("R"), QStringLiteral("v1"), kTeam)}), id));
        // An empty array counts as no secret; 32 other bytes are a secret that does not fit. Both
        // rows must behave the same from here on, apart from the reported state.
        const QByteArray wrong = noSecret ? QByteArray() : QByteArray(32, 'w');

        // A member's device without the key reads the record without the value, and cannot write one.
        Container &tablet = m_cloud.sim->device(QStringLiteral("bob"), QStringLiteral("tablet"));
        tablet.setAccountSecret(wrong);
        QCOMPARE(wait(tablet.accountKeyState()), noSecret ? AccountKeyState::NoSecret : AccountKeyState::Mismatch);
        Database &shared = tablet.sharedCloudDatabase();
        const RecordPtr read = wait(shared.record(recordID(QStringLiteral("R"), annasTeam())));
        // The value is missing and not an error, so the record's plain fields remain usable.
        QVERIFY(!read->encryptedValue(kPayload));
        QCOMPARE(text(read->value(QStringLiteral("keyID"))), QStringLiteral("abcdef012345"));
        QString token;
        const RecordZoneChanges page = wait(shared.recordZoneChanges(annasTeam(), token));
        // The flag is what lets a caller tell "no encrypted value was set" from "the value cannot
        // be opened on this device".
        QVERIFY(page.zoneKeyMissing);
        for (const RecordPtr &record : page.modifications)
            QVERIFY(record->encryptedFields().isEmpty());
        // The laptop of the same user has the right secret, so the flag describes the device and
        // not the membership.
        QVERIFY(!wait(m_cloud.sim->device(QStringLiteral("bob"), QStringLiteral("laptop"))
                          .sharedCloudDatabase()
                          .recordZoneChanges(annasTeam(), QString()))
                     .zoneKeyMissing);
        const RecordID mine = recordID(QStringLiteral("M"), annasTeam());
        QCOMPARE(saveError(save(shared, {secret(QStringLiteral("M"), QStringLiteral("m"), annasTeam())}), mine),
                 std::optional(ErrorCode::NotAuthenticated));
        // The right secret may still arrive, so a refused save is worth keeping for another try.
        QVERIFY(CloudError(ErrorCode::NotAuthenticated).isTransient());
        auto plainOnly = std::make_shared<Record>(QStringLiteral("Note"), recordID(QStringLiteral("N"), annasTeam()));
        plainOnly->setValue(QStringLiteral("text"), QStringLiteral("plain"));
        // Has no encrypted field, so it needs no key and must pass.
        QVERIFY(savedRecord(save(shared, {plainOnly}), plainOnly->recordID()));
        // The record read without its value is not written back whole (that would erase the
        // value); its changed keys are.
        read->setValue(QStringLiteral("keyID"), QStringLiteral("fedcba"));
        QCOMPARE(saveError(save(shared, {read}), read->recordID()), std::optional(ErrorCode::NotAuthenticated));
        // Sends only keyID, so the sealed payload on the server is not touched. The end of the
        // test checks that it is still "v1".
        QVERIFY(savedRecord(save(shared, {read}, SavePolicy::ChangedKeys), read->recordID()));

        // The owner's device without the key: no participant added, no new zone; what exists stays.
        Container &ownersTablet = m_cloud.sim->device(QStringLiteral("anna"), QStringLiteral("tablet"));
        ownersTablet.setAccountSecret(wrong);
        m_cloud.sim->device(QStringLiteral("carol"), QStringLiteral("laptop"));
        const SharePtr share = fetchShare(ownersTablet.privateCloudDatabase(), kTeam);
        share->addParticipant(lookUp(ownersTablet, QStringLiteral("carol"), ParticipantPermission::ReadOnly));
        // A new participant has to be given the zone key, which this device cannot open, so the
        // share must not be saved without it.
        QCOMPARE(std::get<ErrorCode>(saveShare(ownersTablet.privateCloudDatabase(), share)), ErrorCode::NotAuthenticated);
        const ZoneID fresh{QStringLiteral("team-2")};
        const ModifyZonesResult zones = wait(ownersTablet.privateCloudDatabase().modifyRecordZones({RecordZone{fresh}, RecordZone{kTeam}}, {}));
        QCOMPARE(zones.saveResults.value(fresh)->code(), ErrorCode::NotAuthenticated);
        // The team zone already has its key and needs nothing new, so it succeeds next to the new
        // zone that fails.
        QVERIFY(!zones.saveResults.value(kTeam));

        // With the right secret the same device reads and writes again.
        tablet.setAccountSecret(CloudSim::accountSecret(QStringLiteral("bob")));
        const RecordPtr again = wait(shared.record(recordID(QStringLiteral("R"), annasTeam())));
        // The payload is the original one although the record was written meanwhile by a device
        // that could not read it; keyID below shows that this write did arrive.
        QCOMPARE(text(again->encryptedValue(kPayload)), QStringLiteral("v1"));
        QCOMPARE(text(again->value(QStringLiteral("keyID"))), QStringLiteral("fedcba"));
        QVERIFY(savedRecord(save(shared, {secret(QStringLiteral("M"), QStringLiteral("m"), annasTeam())}), mine));
    }

    // Moves sealed data around inside the store and checks that it does not open in its new place.
    // Encryption alone would not notice that, so a sealed value has to be bound to its record and
    // a wrapped key to its reader.
    void sealedValuesStayInTheirPlace()
    {
        QVERIFY(shareTeam());
        join(QStringLiteral("bob"), invite(QStringLiteral("bob"), ParticipantPermission::ReadWrite));
        Container &owner = m_cloud.sim->device(QStringLiteral("anna"), QStringLiteral("laptop"));
        save(owner.privateCloudDatabase(), {secret(QStringLiteral("A"), QStringLiteral("alpha"), kTeam),
                                            secret(QStringLiteral("B"), QStringLiteral("beta"), kTeam)});

        // A's sealed value copied into B: it opens only where it was sealed.
        m_cloud.store->execute(QStringLiteral("UPDATE records SET encrypted_fields = (SELECT encrypted_fields FROM records"
                                        " WHERE record_name = 'A') WHERE record_name = 'B'"));
        Database &db = owner.privateCloudDatabase();
        QCOMPARE(text(wait(db.record(recordID(QStringLiteral("A"), kTeam)))->encryptedValue(kPayload)), QStringLiteral("alpha"));
        const RecordPtr b = wait(db.record(recordID(QStringLiteral("B"), kTeam)));
        // The zone key is the right one, but the record name is part of what the value was sealed
        // with, and B is not A. The value is reported as missing while the plain field stays
        // readable.
        QVERIFY(!b->encryptedValue(kPayload));
        QCOMPARE(text(b->value(QStringLiteral("keyID"))), QStringLiteral("abcdef012345"));

        // The owner's wrap copied to bob's row: bob cannot open it.
        m_cloud.store->execute(QStringLiteral("UPDATE zone_keys SET wrapped_key = (SELECT k.wrapped_key FROM zone_keys k"
                                        " WHERE k.zone_row = zone_keys.zone_row AND k.user_name = '%1') WHERE user_name = '%2'")
                             .arg(m_cloud.sim->userRecordName(QStringLiteral("anna")), m_cloud.sim->userRecordName(QStringLiteral("bob"))));
        // A device that has not used the zone in this test yet, so it has to take the changed key
        // from the store.
        Container &bobsPhone = m_cloud.sim->device(QStringLiteral("bob"), QStringLiteral("phone"));
        const RecordPtr a = wait(bobsPhone.sharedCloudDatabase().record(recordID(QStringLiteral("A"), annasTeam())));
        QVERIFY(!a->encryptedValue(kPayload));
    }

    // Anna's team, with bob writing and carol reading in it.
    bool shareWithBobAndCarol()
    {
        if (!shareTeam())
            return false;
        join(QStringLiteral("bob"), invite(QStringLiteral("bob"), ParticipantPermission::ReadWrite));
        join(QStringLiteral("carol"), invite(QStringLiteral("carol"), ParticipantPermission::ReadOnly));
        // A failed check inside join() returns only from join(), so the state of the running test
        // has to be asked for. Without this the tests would go on with an incomplete team.
        return !QTest::currentTestFailed();
    }

    // The zone key as the store hands it to `device`, opened with its user's account secret:
    // what that person holds once they ever saw the zone.
    QByteArray openedZoneKey(Container &device, const QString &user, DatabaseScope scope, const ZoneID &zone)
    {
        // Goes to the store directly and not through a Container, because a Container does not
        // show the wrapped key. The connection is closed again as soon as the key has been
        // fetched.
        const std::shared_ptr<CloudBackend> backend = m_cloud.store->connect();
        const QHash<ZoneID, ZoneKeyWrap> keys = backend->zoneKeys(device.config().deviceID, scope, {zone});
        backend->close();
        // If the store has no key for this reader, this is an empty wrap. It does not open, so the
        // function returns an empty array, which is what the rotation test expects for the removed
        // member.
        const ZoneKeyWrap key = keys.value(zone);
        // The wrap opens only with the account key of its reader and with the same reader, owner
        // and zone names it was made with.
        const std::optional<QByteArray> opened = crypto::unwrapZoneKey(
            key.wrap, *crypto::deriveAccountKey(CloudSim::accountSecret(user)),
            crypto::wrapAssociatedData(key.readerName, key.ownerName, zone.zoneName));
        return opened.value_or(QByteArray());
    }

    // A record's payload as the store keeps it, sealed.
    QByteArray sealedPayload(Container &device, DatabaseScope scope, const RecordID &id)
    {
        const std::shared_ptr<CloudBackend> backend = m_cloud.store->connect();
        // Read below the Container, which would open the value. At this level the payload is still
        // the sealed bytes.
        const RecordPtr record = backend->fetchRecord(device.config().deviceID, scope, id, nullptr);
        backend->close();
        const std::optional<FieldValue> value = record->encryptedValue(kPayload);
        // Empty if the field is missing or is not made of bytes, so a check of the key version on
        // it fails instead of throwing.
        return value && std::holds_alternative<QByteArray>(*value) ? std::get<QByteArray>(*value) : QByteArray();
    }

    // Removing a member makes a new zone key that the removed one never held: what is written
    // after the removal does not open with their material, older records are sealed again by
    // the owner's next fetch of the zone (its tags and feed unchanged), and everyone who stays,
    // or joins later, reads everything.
    void removingAMemberRotatesTheZoneKey()
    {
        QVERIFY(shareWithBobAndCarol());
        Container &owner = m_cloud.sim->device(QStringLiteral("anna"), QStringLiteral("laptop"));
        Container &bob = m_cloud.sim->device(QStringLiteral("bob"), QStringLiteral("laptop"));
        Container &carol = m_cloud.sim->device(QStringLiteral("carol"), QStringLiteral("laptop"));
        Database &db = owner.privateCloudDatabase();
        const RecordID old = recordID(QStringLiteral("OLD"), kTeam);
        const RecordPtr oldSaved = savedRecord(save(db, {secret(QStringLiteral("OLD"), QStringLiteral("before"), kTeam)}), old);
        QVERIFY(oldSaved);
        // Fetched while carol is still a member, as she could have done herself. All later checks
        // use this copy, because the store will not give it to her again.
        const QByteArray carolsKey = openedZoneKey(carol, QStringLiteral("carol"), DatabaseScope::Shared, annasTeam());
        QCOMPARE(carolsKey.size(), crypto::kKeySize);
        QString ownersToken;
        readZone(db, kTeam, ownersToken);

        removeFromTeam(QStringLiteral("carol"));
        const RecordID fresh = recordID(QStringLiteral("NEW"), kTeam);
        QVERIFY(savedRecord(save(db, {secret(QStringLiteral("NEW"), QStringLiteral("after"), kTeam)}), fresh));

        // Sealed with the second key, which carol's does not open.
        const QByteArray sealed = sealedPayload(owner, DatabaseScope::Private, fresh);
        // The first key of a zone has version 1, so 2 means that the removal made a new one and
        // the save already used it.
        QCOMPARE(crypto::sealedKeyVersion(sealed), std::optional<int>(2));
        const QByteArray data = crypto::valueAssociatedData(m_cloud.sim->userRecordName(QStringLiteral("anna")),
                                                            kTeam.zoneName, fresh.recordName, kPayload);
        // The same sealed value is tried three ways, with version 2, without a version and with
        // version 1, so that the result does not hang on the version number given.
        QVERIFY(!crypto::openValue(carolsKey, 2, data, sealed));
        QVERIFY(!crypto::openValue(carolsKey, data, sealed));
        QVERIFY(!crypto::openValue(carolsKey, 1, data, sealed));
        QCOMPARE(openedZoneKey(owner, QStringLiteral("anna"), DatabaseScope::Private, kTeam).size(), crypto::kKeySize);
        QVERIFY(openedZoneKey(owner, QStringLiteral("anna"), DatabaseScope::Private, kTeam) != carolsKey);
        // The store has no key for her any more, neither the new one nor the old one.
        QVERIFY(openedZoneKey(carol, QStringLiteral("carol"), DatabaseScope::Shared, annasTeam()).isEmpty());
        QCOMPARE(thrownCode(carol.sharedCloudDatabase().record(recordID(QStringLiteral("NEW"), annasTeam()))),
                 std::optional(ErrorCode::ZoneNotFound));

        // A value sealed with the key carol held is refused; the writer's next try takes the new one.
        {
            const std::shared_ptr<CloudBackend> backend = m_cloud.store->connect();
            // Fetched directly, so the record keeps its value sealed with version 1, just like a
            // save that was prepared before the removal and arrives after it.
            const RecordPtr stale = backend->fetchRecord(bob.config().deviceID, DatabaseScope::Shared,
                                                         recordID(QStringLiteral("OLD"), annasTeam()), nullptr);
            QCOMPARE(stale->keyVersion(), 1);
            const ModifyRecordsResult refused = backend->modifyRecords(bob.config().deviceID, DatabaseScope::Shared, {stale},
                                                                       {}, SavePolicy::IfServerRecordUnchanged, false);
            backend->close();
            // ZoneBusy and not a conflict: the record's tag is current, only the key is old. The
            // caller has to fetch the key and seal again.
            QCOMPARE(saveError(refused, stale->recordID()), std::optional(ErrorCode::ZoneBusy));
        }

        // Who stays, and who joins now, reads both; the old record is still sealed the old way.
        join(QStringLiteral("dave"), invite(QStringLiteral("dave"), ParticipantPermission::ReadOnly));
        Container &dave = m_cloud.sim->device(QStringLiteral("dave"), QStringLiteral("laptop"));
        // Bob was there before the change of key and dave came after it. Both need the old key for
        // the one record and the new key for the other.
        for (Container *reader : {&bob, &dave}) {
            Database &shared = reader->sharedCloudDatabase();
            QCOMPARE(text(wait(shared.record(recordID(QStringLiteral("OLD"), annasTeam())))->encryptedValue(kPayload)),
                     QStringLiteral("before"));
            QCOMPARE(text(wait(shared.record(recordID(QStringLiteral("NEW"), annasTeam())))->encryptedValue(kPayload)),
                     QStringLiteral("after"));
        }
        // Reading by members does not seal anything again; that is left to the owner.
        QCOMPARE(crypto::sealedKeyVersion(sealedPayload(owner, DatabaseScope::Private, old)), std::optional<int>(1));

        // The owner's next fetch seals it again: same tag, nothing new in the feed, still readable.
        const FeedPages after = readZone(db, kTeam, ownersToken);
        QCOMPARE(crypto::sealedKeyVersion(sealedPayload(owner, DatabaseScope::Private, old)), std::optional<int>(2));
        const RecordPtr resealed = wait(db.record(old));
        // The contents did not change, so the tag must not either, or every device would fetch the
        // record again for nothing.
        QCOMPARE(resealed->recordChangeTag(), oldSaved->recordChangeTag());
        QCOMPARE(text(resealed->encryptedValue(kPayload)), QStringLiteral("before"));
        QVERIFY(!after.modified.contains(old.recordName));
        QVERIFY(readZone(db, kTeam, ownersToken).modified.isEmpty());
        // Dave must still be able to read the record in its new form, so sealing again did not
        // shut out a member.
        QCOMPARE(text(wait(dave.sharedCloudDatabase().record(recordID(QStringLiteral("OLD"), annasTeam())))->encryptedValue(kPayload)),
                 QStringLiteral("before"));
    }

    // Carol leaving, or the owner stopping sharing, ends reading as a removal does, and carol may
    // keep the key she unwrapped: the owner's next fetch of the zone makes a new key for whoever
    // still reads it and seals the older records again, so nothing then written or stored opens
    // with carol's material. Nobody who stays loses a record.
    void leavingOrStoppingSharingRotatesTheZoneKey_data()
    {
        QTest::addColumn<bool>("stopSharing");
        QTest::newRow("a member leaves") << false;
        QTest::newRow("sharing stops") << true;
    }
    void leavingOrStoppingSharingRotatesTheZoneKey()
    {
        // Both rows differ only in how carol stops reading; what must follow for the zone key is
        // the same.
        QFETCH(bool, stopSharing);
        QVERIFY(shareWithBobAndCarol());
        Container &owner = m_cloud.sim->device(QStringLiteral("anna"), QStringLiteral("laptop"));
        Container &bob = m_cloud.sim->device(QStringLiteral("bob"), QStringLiteral("laptop"));
        Container &carol = m_cloud.sim->device(QStringLiteral("carol"), QStringLiteral("laptop"));
        Database &db = owner.privateCloudDatabase();
        const RecordID old = recordID(QStringLiteral("OLD"), kTeam);
        QVERIFY(savedRecord(save(db, {secret(QStringLiteral("OLD"), QStringLiteral("before"), kTeam)}), old));
        // Kept from the time when she could read. The checks at the end try to open the stored
        // values with it.
        const QByteArray carolsKey = openedZoneKey(carol, QStringLiteral("carol"), DatabaseScope::Shared, annasTeam());
        QCOMPARE(carolsKey.size(), crypto::kKeySize);
        QString ownersToken;
        readZone(db, kTeam, ownersToken);
        // Before anything happens there is no work waiting. Without this check the same result
        // after the rotation would prove little.
        QVERIFY(!wait(db.recordZoneChanges(kTeam, ownersToken)).needsReseal);

        if (stopSharing) {
            const RecordID shareID{QString::fromLatin1(kZoneWideShareRecordName), kTeam};
            // Deleting the share ends reading for bob as well, not only for carol.
            QVERIFY(!wait(db.modifyRecords({}, {shareID}, SavePolicy::IfServerRecordUnchanged, false)).deleteResults.value(shareID));
        } else {
            // Carol leaves by herself. Her device cannot make a new key for the others, so unlike
            // a removal by the owner the new key has to wait for the owner's next fetch.
            QVERIFY(!wait(carol.sharedCloudDatabase().modifyRecordZones({}, {annasTeam()})).deleteResults.value(annasTeam()));
        }
        // The owner's next fetch makes the key and seals the old record again.
        readZone(db, kTeam, ownersToken);
        // The fetch above did the work completely: a second one finds nothing left to seal.
        QVERIFY(!wait(db.recordZoneChanges(kTeam, ownersToken)).needsReseal);
        const QByteArray ownersKey = openedZoneKey(owner, QStringLiteral("anna"), DatabaseScope::Private, kTeam);
        QCOMPARE(ownersKey.size(), crypto::kKeySize);
        QVERIFY(ownersKey != carolsKey);

        const RecordID fresh = recordID(QStringLiteral("NEW"), kTeam);
        QVERIFY(savedRecord(save(db, {secret(QStringLiteral("NEW"), QStringLiteral("after"), kTeam)}), fresh));
        const QString anna = m_cloud.sim->userRecordName(QStringLiteral("anna"));
        for (const RecordID &id : {old, fresh}) {
            const QByteArray sealed = sealedPayload(owner, DatabaseScope::Private, id);
            QCOMPARE(crypto::sealedKeyVersion(sealed), std::optional<int>(2));
            const QByteArray data = crypto::valueAssociatedData(anna, kTeam.zoneName, id.recordName, kPayload);
            QVERIFY(!crypto::openValue(carolsKey, 2, data, sealed));
            // The counterpart of the check before it. It shows that the value and the names are
            // right, so carol's key fails because of the key and not because of a mistake in the
            // test.
            QVERIFY(crypto::openValue(ownersKey, 2, data, sealed));
        }
        QCOMPARE(text(wait(db.record(old))->encryptedValue(kPayload)), QStringLiteral("before"));
        if (!stopSharing) {
            // Bob still reads both, and writes with the new key.
            for (const QString &name : {QStringLiteral("OLD"), QStringLiteral("NEW")})
                QVERIFY(wait(bob.sharedCloudDatabase().record(recordID(name, annasTeam())))->encryptedValue(kPayload));
            QVERIFY(savedRecord(save(bob.sharedCloudDatabase(), {secret(QStringLiteral("BOB"), QStringLiteral("bobs"), annasTeam())}),
                                recordID(QStringLiteral("BOB"), annasTeam())));
            // Read through the owner, but written by bob, so members pick up the new key for their
            // writes too.
            QCOMPARE(crypto::sealedKeyVersion(sealedPayload(owner, DatabaseScope::Private, recordID(QStringLiteral("BOB"), kTeam))),
                     std::optional<int>(2));
        } else {
            // With the sharing stopped the zone no longer exists for bob, so there is nothing for
            // him to read with either key.
            QCOMPARE(thrownCode(bob.sharedCloudDatabase().record(recordID(QStringLiteral("NEW"), annasTeam()))),
                     std::optional(ErrorCode::ZoneNotFound));
        }
    }

    // Sealing again never overwrites: a record changed since it was read keeps its new value,
    // and a round tried twice writes nothing the second time.
    void resealingKeepsLaterChanges()
    {
        // Plays the steps of sealing again by hand, so that another device's write can be put
        // between reading the old records and writing them back.
        QVERIFY(shareWithBobAndCarol());
        Container &owner = m_cloud.sim->device(QStringLiteral("anna"), QStringLiteral("laptop"));
        Container &bob = m_cloud.sim->device(QStringLiteral("bob"), QStringLiteral("laptop"));
        Database &db = owner.privateCloudDatabase();
        save(db, {secret(QStringLiteral("A"), QStringLiteral("a1"), kTeam), secret(QStringLiteral("B"), QStringLiteral("b1"), kTeam)});
        removeFromTeam(QStringLiteral("carol"));

        // Read for sealing again, then B changes before the write.
        const std::shared_ptr<CloudBackend> backend = m_cloud.store->connect();
        ZoneKeyWrap key;
        // Returns up to ten records that are still sealed with an older key and fills in the key
        // to use now. Both records count, because carol's removal has made version 2.
        const QList<RecordPtr> stale = backend->staleRecords(owner.config().deviceID, kTeam, 10, &key);
        QCOMPARE(stale.size(), 2);
        QCOMPARE(key.version, 2);
        // Bob's save uses the new key, so B is no longer an old record, and its value has changed
        // from "b1" to "b2". The copy in the list still says "b1".
        QVERIFY(savedRecord(save(bob.sharedCloudDatabase(), {secret(QStringLiteral("B"), QStringLiteral("b2"), annasTeam())},
                                 SavePolicy::ChangedKeys),
                            recordID(QStringLiteral("B"), annasTeam())));
        KeyRing ring;
        ring.setSecret(CloudSim::accountSecret(QStringLiteral("anna")));
        for (const RecordPtr &record : stale) {
            // Opened with the key it was sealed with, then sealed with the current one. The order
            // matters: what is sealed has to be the readable value.
            ring.open(*record, key);
            QVERIFY(ring.seal(*record, key));
        }
        // Only A is written. B has changed since it was read, so its outdated copy must be left
        // out.
        QCOMPARE(backend->resealRecords(owner.config().deviceID, kTeam, stale), 1);
        // The same list once more, as after a lost answer. A has the new key by now, so nothing is
        // left to write.
        QCOMPARE(backend->resealRecords(owner.config().deviceID, kTeam, stale), 0);
        backend->close();
        QCOMPARE(text(wait(db.record(recordID(QStringLiteral("B"), kTeam)))->encryptedValue(kPayload)), QStringLiteral("b2"));
        QCOMPARE(text(wait(db.record(recordID(QStringLiteral("A"), kTeam)))->encryptedValue(kPayload)), QStringLiteral("a1"));
        QCOMPARE(crypto::sealedKeyVersion(sealedPayload(owner, DatabaseScope::Private, recordID(QStringLiteral("B"), kTeam))),
                 std::optional<int>(2));
        // Nothing is left to seal again.
        QVERIFY(!wait(db.recordZoneChanges(kTeam, QString())).needsReseal);
    }

    // Two processes with their own connections raise one counter at the same time. A store that
    // checks the tag and writes in one step loses no increment, so the counter must end up equal
    // to the number of saves reported as successful.
    void twoProcessesSaveOneRecord()
    {
        Container &laptop = m_cloud.sim->device(QStringLiteral("anna"), QStringLiteral("laptop"));
        Container &p1 = m_cloud.sim->device(QStringLiteral("anna"), QStringLiteral("p1"));
        Container &p2 = m_cloud.sim->device(QStringLiteral("anna"), QStringLiteral("p2"));
        saveZone(laptop);
        const RecordID id = recordID(QStringLiteral("shared-record"));
        // Starts at zero, which is what makes the final value comparable with the count of
        // successes.
        auto start = std::make_shared<Record>(QStringLiteral("Counter"), id);
        start->setValue(QStringLiteral("n"), QStringLiteral("0"));
        QVERIFY(savedRecord(save(laptop.privateCloudDatabase(), {start}), id));

        constexpr int kAttempts = 200;
        QList<QProcess *> helpers;
        for (Container *device : {&p1, &p2}) {
            auto *process = new QProcess(this);
            // The helper's error output goes to the test's own, while its standard output is
            // captured, because that is where the result lines come from.
            process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            // Starts this same program again; main() sees the first argument and goes into
            // saveLoop() instead of running tests. The store's location is passed along, so both
            // processes work on the parent's store.
            process->start(QCoreApplication::applicationFilePath(),
                           {QStringLiteral("--save-loop"), m_kind, m_cloud.store->location(), device->config().deviceID,
                            QString::number(kAttempts)});
            helpers.append(process);
        }
        qint64 lastSuccess = 0;
        int successes = 0;
        // Both helpers are already running when the first is waited for, so waiting one after the
        // other does not keep them from overlapping.
        for (QProcess *process : helpers) {
            QVERIFY(process->waitForFinished(90000));
            QCOMPARE(process->exitCode(), 0);
            const QStringList lines = QString::fromUtf8(process->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            // Every attempt prints one line whether it worked or not, so fewer lines mean that a
            // helper stopped early.
            QCOMPARE(lines.size(), kAttempts);
            qint64 previous = 0;
            for (const QString &line : lines) {
                if (line.startsWith(QLatin1String("saved "))) {
                    const qint64 tag = line.mid(6).toLongLong();
                    // Within one process the tags must rise, since each save builds on a newer
                    // state than the one before.
                    QVERIFY2(tag > previous, qPrintable(line));
                    previous = tag;
                    // The two outputs are read one after the other, so the highest tag of both is
                    // the last save, no matter which process made it.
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
        // Without at least one success the comparisons above would hold for a counter that was
        // never written.
        QVERIFY(successes > 0);
    }
};

// The program has two roles: the test runner, and the helper that twoProcessesSaveOneRecord()
// starts. The six arguments are the program name, the option and the four values that saveLoop()
// reads. The check comes before the application object, because saveLoop() makes its own and Qt
// allows only one at a time.
int main(int argc, char *argv[])
{
    if (argc == 6 && std::strcmp(argv[1], "--save-loop") == 0)
        return saveLoop(argc, argv);
    QCoreApplication app(argc, argv);
    CloudConformance test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cloud_conformance.moc"
