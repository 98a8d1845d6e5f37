// The sync engine against each store of the table in initTestCase_data(), through a delegate
// that records every event it is given.

#include "Cloud/CloudSim.h"
#include "Cloud/SqliteBackend.h"
#include "Cloud/SyncEngine.h"
#include "SimulatedStore.h"
#include "TestStore.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <functional>
#include <memory>
#include <stdexcept>

using namespace ck;
using ck::testing::CloudSim;
using ck::testing::SimulatedStore;
using ck::testing::TestStore;
using ck::testing::wait;
using Change = PendingRecordZoneChange;

namespace {

// These zones name no owner, which suits the user's own private database. In the shared database a
// zone needs its owner's user record name as well.
const ZoneID kVault{QStringLiteral("Vault")};
const ZoneID kAlpha{QStringLiteral("Alpha")};
const ZoneID kBeta{QStringLiteral("Beta")};
// The one encrypted field that the records here carry; payloadRecord writes it and valueOf reads
// it.
const QString kPayload = QStringLiteral("payload");

// Shorthand for a pending change, in the Vault zone unless another is given.
Change save(const QString &name, const ZoneID &zone = kVault) { return Change{Change::SaveRecord, RecordID{name, zone}}; }
Change remove(const QString &name, const ZoneID &zone = kVault)
{
    return Change{Change::DeleteRecord, RecordID{name, zone}};
}

QString valueOf(const RecordPtr &record)
{
    const std::optional<FieldValue> value = record ? record->encryptedValue(kPayload) : std::nullopt;
    return value ? QString::fromUtf8(std::get<QByteArray>(*value)) : QStringLiteral("<none>");
}

// The record is built from scratch and carries no change tag. If the server already has one of
// that name, a save from the engine meets a conflict, which failuresByCode makes use of.
RecordPtr payloadRecord(const RecordID &id, const QString &value)
{
    auto record = std::make_shared<Record>(QStringLiteral("Secret"), id);
    record->setEncryptedValue(kPayload, value.toUtf8());
    return record;
}

// Puts the sign before each zone name, keeping the order given: Beta and Alpha with a plus become
// "+Beta +Alpha". An empty list gives an empty string, which describe drops.
QString zoneText(const QList<ZoneID> &zones, QChar sign)
{
    QStringList out;
    for (const ZoneID &zone : zones)
        out.append(sign + zone.zoneName);
    return out.join(QLatin1Char(' '));
}

// Turns an event into one short line, so that a test can compare a whole run as a list of strings.
// The counts and zone names are in the line; the records themselves have to be looked up in the
// delegate's `events`.
QString describe(const SyncEngineEvent::Event &event)
{
    using namespace SyncEngineEvent;
    if (std::holds_alternative<StateUpdate>(event))
        return QStringLiteral("state");
    if (const auto *change = std::get_if<AccountChange>(&event)) {
        // Indexed by the enum's value, so the names must stand in the order of the enumerators.
        static const char *const names[] = {"SignIn", "SignOut", "SwitchAccounts"};
        return QStringLiteral("account ") + QLatin1String(names[change->changeType]);
    }
    // The filter keeps the parts with at least one character. With deletions alone the line is "db
    // -Beta", without a double space in the middle.
    if (const auto *db = std::get_if<FetchedDatabaseChanges>(&event))
        return QStringList({QStringLiteral("db"), zoneText(db->modifications, QLatin1Char('+')),
                            zoneText(db->deletions, QLatin1Char('-'))})
            .filter(QRegularExpression(QStringLiteral(".")))
            .join(QLatin1Char(' '));
    if (const auto *zone = std::get_if<FetchedRecordZoneChanges>(&event)) {
        // An event is about one zone, so its first record names it. With no modifications the
        // first deletion is used, which counts on an event having at least one of the two. A page
        // of 200 changed records reads "records Alpha 200/0".
        const QString name = !zone->modifications.isEmpty() ? zone->modifications.first()->recordID().zoneID.zoneName
                                                              : zone->deletions.first().first.zoneID.zoneName;
        return QStringLiteral("records %1 %2/%3").arg(name).arg(zone->modifications.size()).arg(zone->deletions.size());
    }
    // What is left must be a sent batch; std::get throws if a new kind of event reaches this
    // point. The four counts are saves, failed saves, deletions and failed deletions, so one save
    // and one deletion that worked read "sent 1/0/1/0".
    const auto &sent = std::get<SentRecordZoneChanges>(event);
    return QStringLiteral("sent %1/%2/%3/%4")
        .arg(sent.savedRecords.size())
        .arg(sent.failedRecordSaves.size())
        .arg(sent.deletedRecordIDs.size())
        .arg(sent.failedRecordDeletes.size());
}

// Records every event as a line of `log` and builds records on request.
class RecordingDelegate final : public SyncEngineDelegate {
public:
    // Tests compare this list as a whole, so an event too many fails them just as a missing one
    // does.
    QStringList log;
    // The same events in full. logEnd writes to `log` alone, so an index into one list need not
    // fit the other.
    QList<SyncEngineEvent::Event> events;
    // Runs inside the handler; what it throws, the handler throws.
    std::function<void(const SyncEngineEvent::Event &, SyncEngine &)> onEvent;
    // After each batch was made, before it flies.
    std::function<void(SyncEngine &)> onBatch;
    // Names whose records cannot be built for now.
    QSet<QString> unbuildable;
    // How often each record was asked for, by name. It shows whether a send goes back to a record
    // that could not be built.
    QHash<QString, int> asked;

    // The event is noted before the hook runs, so one whose handler throws is still in the log. As
    // this is a coroutine, the exception is kept in the task and reaches the engine when it awaits
    // the task.
    QCoro::Task<> handleEvent(const SyncEngineEvent::Event &event, SyncEngine &engine) override
    {
        log.append(describe(event));
        events.append(event);
        if (onEvent)
            onEvent(event, engine);
        co_return;
    }

    QCoro::Task<std::optional<RecordZoneChangeBatch>> nextRecordZoneChangeBatch(const SendChangesContext &context,
                                                                                 SyncEngine &engine) override
    {
        // Offers the full list of pending changes and lets make() choose what fits the context and
        // one batch. The function passed in is asked for the record of a save; its null means that
        // the record cannot be built now, and the change is left out of the batch.
        std::optional<RecordZoneChangeBatch> batch =
            RecordZoneChangeBatch::make(context, engine.state().pendingRecordZoneChanges(), [this](const RecordID &id) {
                ++asked[id.recordName];
                return unbuildable.contains(id.recordName) ? nullptr : payloadRecord(id, QStringLiteral("v-") + id.recordName);
            });
        // The batch is already fixed here, so a change the hook adds is one made while the batch
        // is under way.
        if (onBatch)
            onBatch(engine);
        co_return batch;
    }

    // Forgets what was recorded but keeps the hooks, `unbuildable` and the counts in `asked`.
    void clear()
    {
        log.clear();
        events.clear();
    }
    // Copies of the events of one kind, in the order they came. The list may be empty, so check
    // its size before taking the first.
    template <typename E>
    QList<E> all() const
    {
        QList<E> out;
        for (const SyncEngineEvent::Event &event : events)
            if (const auto *e = std::get_if<E>(&event))
                out.append(*e);
        return out;
    }
};

// The engine is given plain pointers, so database and delegate must outlive it; the tests declare
// the delegate before the engine for that reason. Without a serialization the engine begins with a
// new, empty state.
std::unique_ptr<SyncEngine> makeEngine(Database &database, SyncEngineDelegate &delegate,
                                       std::optional<SyncEngineState::Serialization> serialization = std::nullopt)
{
    SyncEngine::Configuration configuration;
    configuration.database = &database;
    configuration.delegate = &delegate;
    configuration.stateSerialization = std::move(serialization);
    return std::make_unique<SyncEngine>(std::move(configuration));
}

// Writes changes as "s:A d:B", in list order. The zone is not shown, so tests that care about it
// look at the change itself.
QString pendingText(const QList<Change> &changes)
{
    QStringList out;
    for (const Change &change : changes)
        out.append((change.type == Change::SaveRecord ? QStringLiteral("s:") : QStringLiteral("d:"))
                   + change.recordID.recordName);
    return out.join(QLatin1Char(' '));
}

// The reverse of pendingText for records of the Vault zone. Any item that does not begin with "s:"
// counts as a deletion, and an empty text gives an empty list, which the rows without a change in
// flight rely on.
QList<Change> changesFrom(const QString &text)
{
    QList<Change> out;
    for (const QString &item : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        out.append(item.startsWith(QLatin1String("s:")) ? save(item.mid(2)) : remove(item.mid(2)));
    return out;
}

// Runs a call to its end and gives the code it failed with, or nothing if it succeeded; the call's
// own result is dropped. Exceptions other than CloudError pass through and fail the test. The task
// is taken by value, so one that is already running can be moved in.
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

// Also called for a zone that exists: failuresByCode makes Vault on the laptop and then once more
// through writeRecords on the phone, so saving a zone again must not fail.
void makeZone(Container &device, const ZoneID &zone)
{
    const QList<ZoneID> none;
    wait(device.privateCloudDatabase().modifyRecordZones({RecordZone{zone}}, none));
}

// Written straight through the database, as another device of the user would.
void writeRecords(Container &device, const ZoneID &zone, const QStringList &names)
{
    // Makes the zone first, so that a test can write into a zone nobody has touched yet.
    makeZone(device, zone);
    QList<RecordPtr> records;
    // The value follows from the name, "v-a1" for a1, the same rule RecordingDelegate uses, so a
    // test can tell the expected value without knowing which device wrote it.
    for (const QString &name : names)
        records.append(payloadRecord(RecordID{name, zone}, QStringLiteral("v-") + name));
    const ModifyRecordsResult result =
        wait(device.privateCloudDatabase().modifyRecords(records, {}, SavePolicy::ChangedKeys, false));
    // A mismatch marks the test as failed but returns from this helper alone; the calling test
    // goes on.
    QCOMPARE(result.saveResults.size(), names.size());
}

// Pads the number to three digits, so that up to 999 the order by text is the order by number:
// numbered("a", 50, 200) gives a200 to a249.
QStringList numbered(const QString &prefix, int count, int from = 0)
{
    QStringList out;
    for (int i = from; i < from + count; ++i)
        out.append(prefix + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')));
    return out;
}

// Keeps the order in which the page delivered the records and leaves its deletions out.
QStringList recordNames(const SyncEngineEvent::FetchedRecordZoneChanges &changes)
{
    QStringList out;
    for (const RecordPtr &record : changes.modifications)
        out.append(record->recordID().recordName);
    return out;
}

// Tells a call's end in the delegate's log.
QCoro::Task<> logEnd(QCoro::Task<> call, QString name, QStringList *log, int *ended)
{
    // The call and its name are parameters by value and so live in the coroutine until it is done.
    // The log and the counter are pointers, and the caller has to keep both alive until then.
    try {
        co_await std::move(call);
        log->append(QStringLiteral("end ") + name);
    } catch (const CloudError &error) {
        log->append(QStringLiteral("end %1 with %2").arg(name).arg(int(error.code())));
    }
    // Counts successes and CloudErrors alike, so that waiting for the number of calls does not
    // hang on one that failed.
    ++*ended;
}

} // namespace

// Runs each test once per store and starts the simulated cloud anew before each. The usual cast is
// two devices of one user: the laptop carries the engine under test, the phone changes things
// behind its back through the plain database.
class SyncEngineTest : public QObject {
    Q_OBJECT

    SimulatedStore m_cloud;

    // Looked up by user and device name at each use, since every test has its own simulator.
    Container &laptop() { return m_cloud.sim->device(QStringLiteral("anna"), QStringLiteral("laptop")); }
    Container &phone() { return m_cloud.sim->device(QStringLiteral("anna"), QStringLiteral("phone")); }

private Q_SLOTS:
    // Rows added here are global: Qt Test repeats all test functions for each of them, on top of a
    // function's own rows.
    void initTestCase_data() { TestStore::addRows(); }

    void init()
    {
        QFETCH_GLOBAL(QString, store);
        // A store that cannot run on this machine skips the test with its reason and does not fail
        // it.
        if (!ck::testing::storeAvailable(store))
            QSKIP(qPrintable(ck::testing::PgTestServer::skipReason()));
        // The tests use the same users and zone names over and over, so they count on the start
        // giving a store without anything from the test before.
        QVERIFY(m_cloud.start(store));
    }

    // Ends what init() started, so the next test can start its own.
    void cleanup() { m_cloud.stop(); }

    // The rest of the configuration is complete, so the flag is the one thing the constructor can
    // object to. It throws at once and does not wait for the first call.
    void automaticSyncIsRefused()
    {
        RecordingDelegate delegate;
        SyncEngine::Configuration configuration;
        configuration.database = &laptop().privateCloudDatabase();
        configuration.delegate = &delegate;
        configuration.automaticallySync = true;
        try {
            SyncEngine engine(configuration);
            QFAIL("made an engine that syncs on its own");
        } catch (const CloudError &error) {
            QCOMPARE(error.code(), ErrorCode::InvalidArguments);
        }
    }

    // Fills every part of a state, account, tokens and both pending lists, sends it through JSON
    // and gives the result to a second engine. That engine never fetches, so all it knows must
    // come from the text.
    void serializationRoundTrip()
    {
        writeRecords(phone(), kAlpha, {QStringLiteral("a1")});
        RecordingDelegate delegate;
        auto engine = makeEngine(laptop().privateCloudDatabase(), delegate);
        // The fetch provides the account, the database token and the token of Alpha, which cannot
        // be set by adding changes.
        wait(engine->fetchChanges());
        const ZoneID teamZone{QStringLiteral("team-1"), QStringLiteral("_0123456789abcdef0123456789abcdef")};
        delegate.clear();
        // Nothing is sent in this test, so team-1 need not exist. It is there to show that a
        // foreign owner survives the round trip.
        engine->state().add({save(QStringLiteral("s1")), remove(QStringLiteral("d1"), teamZone),
                             save(QStringLiteral("s2"), kAlpha)});
        engine->state().add({PendingDatabaseChange{PendingDatabaseChange::SaveZone, RecordZone{kVault}}});
        // The two add() calls fall in one turn of the event loop and are told in a single state
        // update, which arrives once the loop runs.
        QTRY_COMPARE(delegate.log, QStringList{QStringLiteral("state")});
        const auto stored = std::get<SyncEngineEvent::StateUpdate>(delegate.events.last()).stateSerialization;

        const std::optional<SyncEngineState::Serialization> read = SyncEngineState::Serialization::fromJson(stored.toJson());
        QVERIFY(read);
        QVERIFY(*read == stored);
        RecordingDelegate second;
        auto restored = makeEngine(laptop().privateCloudDatabase(), second, read);
        SyncEngineState &state = restored->state();
        QCOMPARE(state.pendingRecordZoneChanges(), engine->state().pendingRecordZoneChanges());
        // The texts prove the order as well as the content; the zone, which they leave out, is
        // checked on the next line.
        QCOMPARE(pendingText(state.pendingRecordZoneChanges()), QStringLiteral("s:s1 d:d1 s:s2"));
        QCOMPARE(state.pendingRecordZoneChanges().at(1).recordID.zoneID, teamZone);
        QCOMPARE(state.pendingDatabaseChanges(), engine->state().pendingDatabaseChanges());
        QCOMPARE(state.databaseChangeToken(), engine->state().databaseChangeToken());
        QVERIFY(!state.databaseChangeToken().isEmpty());
        QCOMPARE(state.zoneChangeTokens(), engine->state().zoneChangeTokens());
        // Alpha alone has a token, as it is the one zone that was fetched. A pending change for a
        // zone does not give it one.
        QCOMPARE(state.zoneChangeTokens().keys(), QList<ZoneID>{kAlpha});
        QCOMPARE(state.account(), std::optional(m_cloud.sim->userRecordName(QStringLiteral("anna"))));
    }

    void unreadableSerialization_data()
    {
        QTest::addColumn<QByteArray>("json");
        // The rows derived from this text are worth something only if the text itself can be read,
        // so that is checked first.
        const QByteArray good = SyncEngineState().serialization().toJson();
        QVERIFY(SyncEngineState::Serialization::fromJson(good));
        QTest::newRow("empty") << QByteArray();
        // Cut in the middle, as a write that was interrupted would leave it.
        QTest::newRow("truncated") << good.left(good.size() / 2);
        QTest::newRow("array") << QByteArray("[]");
        QTest::newRow("foreign object") << QByteArray(R"({"name":"something else"})");
        // Differs from the good text in the format number alone. Were the number written
        // differently, the replacement would do nothing and the row would fail.
        QTest::newRow("newer format") << QByteArray(good).replace("\"format\":1", "\"format\":2");
        // This and the next two rows are complete apart from one flaw each: a number as the
        // account, a change of an unknown type, a zone without its token.
        QTest::newRow("account not text")
            << QByteArray(R"({"format":1,"account":5,"databaseToken":"","zones":[],"pendingRecordZoneChanges":[],"pendingDatabaseChanges":[]})");
        QTest::newRow("unknown change")
            << QByteArray(R"({"format":1,"databaseToken":"","zones":[],"pendingRecordZoneChanges":[{"type":"move","record":"r","zone":"Vault","owner":"o"}],"pendingDatabaseChanges":[]})");
        QTest::newRow("zone without token")
            << QByteArray(R"({"format":1,"databaseToken":"","zones":[{"zone":"Vault","owner":"o"}],"pendingRecordZoneChanges":[],"pendingDatabaseChanges":[]})");
        // The length is given because the text begins with a zero byte, at which a plain C string
        // would end: 3 control bytes and 7 letters make 10.
        QTest::newRow("binary") << QByteArray("\x00\x01\x02garbage", 10);
    }

    // Unreadable text is answered with an empty optional, not with an exception and not with a
    // half-filled state.
    void unreadableSerialization()
    {
        QFETCH(QByteArray, json);
        QVERIFY(!SyncEngineState::Serialization::fromJson(json));
    }

    // The state file is written without JSON objects: it must stay byte for byte what
    // QJsonDocument writes, whatever the texts hold, and read back as it was.
    void serializationIsQJsonDocumentsCompactForm_data()
    {
        // The account has three cases: absent means that nobody has looked yet, an empty text
        // means signed out, anything else is a user. The first leaves the key out of the JSON, the
        // second writes it with an empty string.
        QTest::addColumn<std::optional<QString>>("account");
        QTest::addColumn<QString>("text");
        const std::optional<QString> none;
        QTest::newRow("never looked at") << none << QStringLiteral("plain");
        QTest::newRow("signed out") << std::optional(QString()) << QString();
        QTest::newRow("quote and backslash") << std::optional(QStringLiteral("_a\"b")) << QStringLiteral("a\"b\\c/d");
        QTest::newRow("short escapes") << std::optional(QStringLiteral("t\tn\n")) << QStringLiteral("\b\f\n\r\t");
        // Built from a character array with its length, since the zero character among them would
        // otherwise end the string.
        const QChar controls[] = {QChar(0x00), QChar(0x01), QChar(0x1f), QChar(0x7f)};
        QTest::newRow("other controls") << none << QString(controls, 4) + QStringLiteral(" end");
        QTest::newRow("non-ASCII") << std::optional(QStringLiteral("Ánh")) << QString::fromUtf16(u"é 鍵 \U0001F511");
        // A surrogate without its partner has no UTF-8 form. These three rows pin down what is
        // written for it, not that it can be read back.
        QTest::newRow("lone high surrogate at the end") << none << QString::fromUtf16(u"x\xd83d");
        QTest::newRow("high surrogate before a letter") << none << QString::fromUtf16(u"\xd83dx");
        QTest::newRow("lone low surrogate") << none << QString::fromUtf16(u"\xdd11y");
    }

    void serializationIsQJsonDocumentsCompactForm()
    {
        QFETCH(std::optional<QString>, account);
        QFETCH(QString, text);
        // The row's text goes into zone name, owner, tokens and record names, so each place where
        // the writer puts a string has to escape it.
        const ZoneID odd{QStringLiteral("team-") + text, QStringLiteral("_owner") + text};
        SyncEngineState state;
        if (account)
            state.setAccount(*account);
        state.setDatabaseChangeToken(QStringLiteral("db-") + text);
        state.setZoneChangeToken(kAlpha, QStringLiteral("alpha-") + text);
        state.setZoneChangeToken(odd, text);
        state.add({save(QStringLiteral("r1")), remove(QStringLiteral("d") + text, odd), save(QStringLiteral("r2") + text, kAlpha)});
        state.add({PendingDatabaseChange{PendingDatabaseChange::SaveZone, RecordZone{kVault}},
                   PendingDatabaseChange{PendingDatabaseChange::SaveZone, RecordZone{odd}}});

        // QJsonObject keeps its keys sorted, so the order of the inserts below does not matter:
        // "account" is written before "format" although it is inserted after it. The writer under
        // test has to keep to that order by itself.
        const auto zoneObject = [](const ZoneID &zone) {
            return QJsonObject{{QStringLiteral("zone"), zone.zoneName}, {QStringLiteral("owner"), zone.ownerName}};
        };
        QJsonObject root;
        root.insert(QStringLiteral("format"), 1);
        if (account)
            root.insert(QStringLiteral("account"), *account);
        root.insert(QStringLiteral("databaseToken"), state.databaseChangeToken());
        QJsonArray zones;
        // The map is walked in the order of its keys, which is the order the zones must have in
        // the file, however the tokens were set.
        const QMap<ZoneID, QString> tokens = state.zoneChangeTokens();
        for (auto it = tokens.cbegin(); it != tokens.cend(); ++it) {
            QJsonObject zone = zoneObject(it.key());
            zone.insert(QStringLiteral("token"), it.value());
            zones.append(zone);
        }
        root.insert(QStringLiteral("zones"), zones);
        QJsonArray records;
        // Pending changes are a list, not a set: their order is the order of sending and must be
        // kept.
        for (const Change &change : state.pendingRecordZoneChanges()) {
            QJsonObject entry = zoneObject(change.recordID.zoneID);
            entry.insert(QStringLiteral("type"), change.type == Change::SaveRecord ? QStringLiteral("save") : QStringLiteral("delete"));
            entry.insert(QStringLiteral("record"), change.recordID.recordName);
            records.append(entry);
        }
        root.insert(QStringLiteral("pendingRecordZoneChanges"), records);
        QJsonArray zoneSaves;
        for (const PendingDatabaseChange &change : state.pendingDatabaseChanges()) {
            QJsonObject entry = zoneObject(change.zone.zoneID);
            entry.insert(QStringLiteral("type"), QStringLiteral("saveZone"));
            zoneSaves.append(entry);
        }
        root.insert(QStringLiteral("pendingDatabaseChanges"), zoneSaves);

        const SyncEngineState::Serialization serialization = state.serialization();
        const QByteArray written = serialization.toJson();
        // Compared as bytes, so a different key order, escape or space counts as a difference.
        QCOMPARE(written, QJsonDocument(root).toJson(QJsonDocument::Compact));
        // With a lone surrogate the text cannot come back as it was, so reading is tried for valid
        // text alone.
        if (text.isValidUtf16()) {
            const std::optional<SyncEngineState::Serialization> read = SyncEngineState::Serialization::fromJson(written);
            QVERIFY(read);
            QVERIFY(*read == serialization);
        }
    }

    // The rules of `add`, one sequence per row. `inFlight` is added while the first batch of a
    // send flies; `afterSend` is what is pending once that send ended.
    void addRules_data()
    {
        // Adding the same change again keeps its place, so "s:A s:B s:A" stays "s:A s:B". The
        // opposite change removes the earlier one and goes to the end: "s:A s:B d:A" becomes "s:B
        // d:A". While A is in flight, a second save stays pending after the send, whereas the
        // opposite change still goes out within it and leaves nothing.
        QTest::addColumn<QString>("added");
        QTest::addColumn<QString>("pending");
        QTest::addColumn<QString>("inFlight");
        QTest::addColumn<QString>("afterSend");
        QTest::newRow("save/save") << "s:A s:B s:A" << "s:A s:B" << "" << "";
        QTest::newRow("save/delete") << "s:A s:B d:A" << "s:B d:A" << "" << "";
        QTest::newRow("delete/save") << "d:A s:B s:A" << "s:B s:A" << "" << "";
        QTest::newRow("delete/delete") << "d:A d:A" << "d:A" << "" << "";
        QTest::newRow("save again in flight") << "s:A s:B" << "s:A s:B" << "s:A" << "s:A";
        QTest::newRow("delete in flight") << "s:A" << "s:A" << "d:A" << "";
        QTest::newRow("delete, then save in flight") << "d:A" << "d:A" << "s:A" << "";
    }

    void addRules()
    {
        QFETCH(QString, added);
        QFETCH(QString, pending);
        QFETCH(QString, inFlight);
        QFETCH(QString, afterSend);

        // Without the zone the saves would fail, and the row would test failures and not the rules
        // of add().
        makeZone(laptop(), kVault);
        RecordingDelegate delegate;
        auto engine = makeEngine(laptop().privateCloudDatabase(), delegate);
        // One item at a time, all in one turn of the event loop: one state update for them all.
        for (const Change &change : changesFrom(added))
            engine->state().add({change});
        // The list follows at once; the state event comes when the event loop runs.
        QCOMPARE(pendingText(engine->state().pendingRecordZoneChanges()), pending);
        QTRY_COMPARE(delegate.log, QStringList{QStringLiteral("state")});
        // One more turn of the loop, so that a second update, if one was waiting, would show in
        // the log.
        QCoreApplication::processEvents();
        QCOMPARE(delegate.log, QStringList{QStringLiteral("state")});
        const auto update = std::get<SyncEngineEvent::StateUpdate>(delegate.events.first());
        // Rebuilds a state from the update, because that copy is what an application would store.
        QCOMPARE(pendingText(SyncEngineState(update.stateSerialization).pendingRecordZoneChanges()), pending);

        // The hook runs each time a batch is asked for, and the send asks more than once. Without
        // the flag the change would be added again and again.
        bool added_in_flight = false;
        delegate.onBatch = [&](SyncEngine &e) {
            if (!added_in_flight)
                e.state().add(changesFrom(inFlight));
            added_in_flight = true;
        };
        wait(engine->sendChanges());
        QCOMPARE(pendingText(engine->state().pendingRecordZoneChanges()), afterSend);
        // What the server holds follows the last intent that went out.
        const bool stored = !thrownCode(phone().privateCloudDatabase().record(RecordID{QStringLiteral("A"), kVault}));
        // Walks the changes in the order they were added and keeps the last one for A. For "s:A"
        // with "d:A" in flight that is the deletion, so the phone must not find the record.
        bool lastIsSave = false;
        for (const Change &change : changesFrom(pending + QLatin1Char(' ') + inFlight))
            if (change.recordID.recordName == QLatin1String("A"))
                lastIsSave = change.type == Change::SaveRecord;
        QCOMPARE(stored, lastIsSave);

        // Each update's steps, taken one after the other from the state the engine began with,
        // give that update's whole state: a journal of them stands for the state.
        const auto lastUpdate = [&delegate] {
            // Searches from the end, since other events lie between the updates. Without any
            // update it gives an empty array, which equals no state.
            for (auto it = delegate.events.crbegin(); it != delegate.events.crend(); ++it)
                if (const auto *update = std::get_if<SyncEngineEvent::StateUpdate>(&*it))
                    return update->stateSerialization.toJson();
            return QByteArray();
        };
        // The last update can still be on its way when the send returns, so the test waits until
        // it has caught up with the engine.
        QTRY_COMPARE(lastUpdate(), engine->state().serialization().toJson());
        // Begins empty, as the engine did. A different start would give different states even with
        // correct steps.
        SyncEngineState::Serialization replayed = SyncEngineState().serialization();
        for (const SyncEngineEvent::Event &event : std::as_const(delegate.events)) {
            const auto *update = std::get_if<SyncEngineEvent::StateUpdate>(&event);
            if (!update)
                continue;
            // An update without steps would mean that the whole state has to be stored. Adding and
            // sending must not lead to that; a reset does.
            QVERIFY(update->recordSteps);
            qsizetype applied = 0;
            // Steps are replayed one at a time, so a wrong one is found at its own update and
            // cannot be covered up by a later one.
            replayed = replayed.replayed({update->stateSerialization.journalStep(*update->recordSteps)}, &applied);
            QCOMPARE(applied, 1);
            QCOMPARE(replayed.toJson(), update->stateSerialization.toJson());
        }
    }

    // A journal's steps after one that is cut short or not a step are not taken.
    void replayStopsAtAStepItCannotRead_data()
    {
        // One row ends in the middle, one is a full state without any steps, one has a step of an
        // unknown kind and one has another format number.
        QTest::addColumn<QByteArray>("bad");
        QTest::newRow("cut short") << QByteArray(R"({"databaseToken":"t2","format":1,"pendingDatabaseChanges":[],"steps":[{"owner")");
        QTest::newRow("a whole state") << SyncEngineState().serialization().toJson();
        QTest::newRow("an unknown step") << QByteArray(R"({"databaseToken":"","format":1,"pendingDatabaseChanges":[],"steps":[{"owner":"o","record":"A","step":"move","type":"save","zone":"z"}],"zones":[]})");
        QTest::newRow("another format") << QByteArray(R"({"databaseToken":"","format":2,"pendingDatabaseChanges":[],"steps":[],"zones":[]})");
    }

    void replayStopsAtAStepItCannotRead()
    {
        QFETCH(QByteArray, bad);
        // Each takeRecordSteps() gives the steps since the one before, so `first` holds the save
        // of A and `third` the save of B; the new token goes into `third` too.
        SyncEngineState state;
        state.add({save(QStringLiteral("A"))});
        const QByteArray first = state.serialization().journalStep(*state.takeRecordSteps());
        const SyncEngineState::Serialization afterFirst = state.serialization();
        state.add({save(QStringLiteral("B"))});
        state.setDatabaseChangeToken(QStringLiteral("t3"));
        const QByteArray third = state.serialization().journalStep(*state.takeRecordSteps());

        // Starts at -1, so a replay that does not report its count cannot pass.
        qsizetype applied = -1;
        const auto replayed = SyncEngineState().serialization().replayed({first, bad, third}, &applied);
        // The first entry is taken and the bad one ends the replay. The third could be read, but
        // it builds on a change that is missing, so it is left out as well.
        QCOMPARE(applied, 1);
        QCOMPARE(replayed.toJson(), afterFirst.toJson());
        // Without the bad entry the same two steps lead to the full state, which proves that the
        // third was not at fault above.
        QCOMPARE(SyncEngineState().serialization().replayed({first, third}, &applied).toJson(), state.serialization().toJson());
        QCOMPARE(applied, 2);
        // After a reset only the whole state tells.
        state.reset();
        // The first take after a reset gives nothing, because no list of steps describes it.
        // Taking also clears that condition, so the next one gives steps again.
        QVERIFY(!state.takeRecordSteps());
        QVERIFY(state.takeRecordSteps());
    }

    // 1000 changes go out as 400, 400 and 200. Each batch is followed by its own state update, so
    // what has been sent is off the stored list before the next batch.
    void batchesOfFourHundred()
    {
        makeZone(laptop(), kVault);
        RecordingDelegate delegate;
        auto engine = makeEngine(laptop().privateCloudDatabase(), delegate);
        QList<Change> changes;
        for (const QString &name : numbered(QStringLiteral("R"), 1000))
            changes.append(save(name));
        engine->state().add(changes);
        // The update for the added changes is awaited and cleared away, so the log below begins
        // with the send.
        QTRY_COMPARE(delegate.log, QStringList{QStringLiteral("state")});
        delegate.clear();

        wait(engine->sendChanges());
        QCOMPARE(delegate.log, QStringList({"sent 400/0/0/0", "state", "sent 400/0/0/0", "state", "sent 200/0/0/0", "state"}));
        QVERIFY(engine->state().pendingRecordZoneChanges().isEmpty());
        const auto sent = delegate.all<SyncEngineEvent::SentRecordZoneChanges>();
        // First and last record show that the batches keep the order in which the changes were
        // added.
        QCOMPARE(sent.first().savedRecords.first()->recordID().recordName, QStringLiteral("R000"));
        // The event carries the records as the server returned them, with a change tag, which the
        // records the delegate built do not have.
        QVERIFY(sent.first().savedRecords.first()->recordChangeTag());
        QCOMPARE(sent.last().savedRecords.last()->recordID().recordName, QStringLiteral("R999"));
        // Read by another device, so the value has really been through the store and been opened
        // again.
        const RecordPtr last = wait(phone().privateCloudDatabase().record(RecordID{QStringLiteral("R999"), kVault}));
        QCOMPARE(valueOf(last), QStringLiteral("v-R999"));
    }

    // Shows that a missing record neither blocks the others nor gets lost, over three sends with B
    // not buildable in the first two.
    void recordThatCannotBeBuiltStaysPending()
    {
        makeZone(laptop(), kVault);
        RecordingDelegate delegate;
        auto engine = makeEngine(laptop().privateCloudDatabase(), delegate);
        engine->state().add({save(QStringLiteral("A")), save(QStringLiteral("B")), save(QStringLiteral("C"))});
        delegate.unbuildable = {QStringLiteral("B")};

        wait(engine->sendChanges());
        // Asked once, although B is still pending when the send looks for more. Asking again
        // within the same send could go on without end.
        QCOMPARE(delegate.asked.value(QStringLiteral("B")), 1);
        QCOMPARE(pendingText(engine->state().pendingRecordZoneChanges()), QStringLiteral("s:B"));
        const auto sent = delegate.all<SyncEngineEvent::SentRecordZoneChanges>();
        // A and C went together in one batch; leaving B out did not split it.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().savedRecords.size(), 2);

        // A later send offers it once more, and it stays until it can be built.
        wait(engine->sendChanges());
        QCOMPARE(delegate.asked.value(QStringLiteral("B")), 2);
        QCOMPARE(pendingText(engine->state().pendingRecordZoneChanges()), QStringLiteral("s:B"));
        // Still the one batch from before: with nothing to send there is no event.
        QCOMPARE(delegate.all<SyncEngineEvent::SentRecordZoneChanges>().size(), 1);

        delegate.unbuildable.clear();
        wait(engine->sendChanges());
        QCOMPARE(delegate.asked.value(QStringLiteral("B")), 3);
        QVERIFY(engine->state().pendingRecordZoneChanges().isEmpty());
        QCOMPARE(valueOf(wait(phone().privateCloudDatabase().record(RecordID{QStringLiteral("B"), kVault}))),
                 QStringLiteral("v-B"));
    }

    // Per item: a save R000 and a deletion D in the first of two batches fail with `code`.
    void failuresByCode_data()
    {
        // The code is passed as an int, which also serves as the row's name. `transient` says
        // whether a change that failed with it is worth trying again.
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("transient");
        // These describe the connection, the service or the sign-in, not the change. The same
        // change can succeed later and so stays pending.
        for (const ErrorCode code : {ErrorCode::NetworkUnavailable, ErrorCode::NetworkFailure, ErrorCode::ServiceUnavailable,
                                     ErrorCode::RequestRateLimited, ErrorCode::NotAuthenticated,
                                     ErrorCode::OperationCancelled, ErrorCode::ZoneBusy})
            QTest::addRow("%d stays", int(code)) << int(code) << true;
        // Repeating the same change would meet the same answer, so it leaves the list. The event
        // hands the error to the application, which has to decide what to do next.
        for (const ErrorCode code : {ErrorCode::PermissionFailure, ErrorCode::UnknownItem, ErrorCode::ServerRecordChanged,
                                     ErrorCode::ZoneNotFound, ErrorCode::UserDeletedZone})
            QTest::addRow("%d leaves", int(code)) << int(code) << false;
    }

    void failuresByCode()
    {
        QFETCH(int, code);
        QFETCH(bool, transient);
        const auto error = ErrorCode(code);
        makeZone(laptop(), kVault);
        // Produced by a real save and not by the fault switch, because this error must bring the
        // server's record along.
        if (error == ErrorCode::ServerRecordChanged) {
            // A real conflict: another device made the record first.
            writeRecords(phone(), kVault, {QStringLiteral("R000")});
        } else {
            m_cloud.sim->faults().setRecordError(QStringLiteral("R000"), error);
        }
        // The deletion is made to fail with the same code in every row, the conflict included.
        m_cloud.sim->faults().setRecordError(QStringLiteral("D"), error);

        RecordingDelegate delegate;
        auto engine = makeEngine(laptop().privateCloudDatabase(), delegate);
        // 402 changes: R000, D and R001 to R400. The first batch takes 400 of them, up to R398,
        // and leaves R399 and R400 for a second.
        QList<Change> changes{save(QStringLiteral("R000")), remove(QStringLiteral("D"))};
        for (const QString &name : numbered(QStringLiteral("R"), 400, 1))
            changes.append(save(name));
        engine->state().add(changes);

        wait(engine->sendChanges());
        const auto sent = delegate.all<SyncEngineEvent::SentRecordZoneChanges>();
        // After a transient failure the send stops, as the next batch would probably fare no
        // better. Otherwise the second batch goes out too.
        QCOMPARE(sent.size(), transient ? 1 : 2);
        // 400 changes less the two that fail.
        QCOMPARE(sent.first().savedRecords.size(), 398);
        QCOMPARE(sent.first().failedRecordSaves.size(), 1);
        const SyncEngineEvent::FailedRecordSave failed = sent.first().failedRecordSaves.first();
        QCOMPARE(failed.record->recordID().recordName, QStringLiteral("R000"));
        QCOMPARE(failed.error.code(), error);
        const auto failedDelete = sent.first().failedRecordDeletes.constFind(RecordID{QStringLiteral("D"), kVault});
        QVERIFY(failedDelete != sent.first().failedRecordDeletes.cend());
        QCOMPARE(failedDelete->code(), error);
        if (error == ErrorCode::ServerRecordChanged) {
            QVERIFY(failed.error.serverRecord());
            // The server's record arrives with its value opened, so the application can merge
            // without fetching it.
            QCOMPARE(valueOf(failed.error.serverRecord()), QStringLiteral("v-R000"));
        }
        // Every batch is followed by a state update.
        QCOMPARE(delegate.log.count(QStringLiteral("state")), sent.size());
        // What failed keeps its place before what was never sent, so the next send goes on in the
        // original order.
        if (transient)
            QCOMPARE(pendingText(engine->state().pendingRecordZoneChanges()), QStringLiteral("s:R000 d:D s:R399 s:R400"));
        else
            QCOMPARE(pendingText(engine->state().pendingRecordZoneChanges()), QString());
    }

    // An error for the call as a whole says nothing about single changes, so none may leave the
    // list. The fault is put first on the zone save and then on the batch, and the third send goes
    // through.
    void failedCallLeavesTheState()
    {
        RecordingDelegate delegate;
        auto engine = makeEngine(laptop().privateCloudDatabase(), delegate);
        engine->state().add({PendingDatabaseChange{PendingDatabaseChange::SaveZone, RecordZone{kVault}}});
        engine->state().add({save(QStringLiteral("A")), remove(QStringLiteral("B"))});
        QTRY_COMPARE(delegate.log, QStringList{QStringLiteral("state")});
        delegate.clear();

        // The zone save breaks first, then the batch.
        m_cloud.sim->faults().failAfterStatement(1, ErrorCode::ServiceUnavailable);
        // Zones are saved before records, so this fault stops the send before a batch is built.
        QCOMPARE(thrownCode(engine->sendChanges()), std::optional(ErrorCode::ServiceUnavailable));
        QCOMPARE(engine->state().pendingDatabaseChanges().size(), 1);
        QCOMPARE(pendingText(engine->state().pendingRecordZoneChanges()), QStringLiteral("s:A d:B"));
        // Set from the hook, which runs after the zone save has succeeded and the batch is made,
        // so the fault hits the batch.
        delegate.onBatch = [&](SyncEngine &) { m_cloud.sim->faults().failAfterStatement(1, ErrorCode::ServiceUnavailable); };
        QCOMPARE(thrownCode(engine->sendChanges()), std::optional(ErrorCode::ServiceUnavailable));
        // The zone did get saved this time and is off the list, even though the call failed
        // afterwards.
        QCOMPARE(engine->state().pendingDatabaseChanges().size(), 0);
        QCOMPARE(pendingText(engine->state().pendingRecordZoneChanges()), QStringLiteral("s:A d:B"));
        // Neither failed call has told the delegate anything so far; the first events come with
        // the send that works.
        QCOMPARE(delegate.log, QStringList());
        delegate.onBatch = nullptr;
        wait(engine->sendChanges());
        QVERIFY(engine->state().pendingRecordZoneChanges().isEmpty());
        QCOMPARE(delegate.log, QStringList({"sent 1/0/1/0", "state"}));
    }

    // Stops a fetch in the middle through a failing handler and checks that the next one resumes
    // exactly there. An event counts as delivered once its handler has returned, and the token
    // moves on after that.
    void fetchOrderAndRedelivery()
    {
        // Beta is written before Alpha, so the order of change differs from the order of names:
        // the database event lists Beta first, while the records are fetched from Alpha first.
        writeRecords(phone(), kBeta, {QStringLiteral("b1")});
        // More than one page: 250 records come as 200 and 50.
        writeRecords(phone(), kAlpha, numbered(QStringLiteral("a"), 250));

        RecordingDelegate delegate;
        auto engine = makeEngine(laptop().privateCloudDatabase(), delegate);
        int zonePages = 0;
        delegate.onEvent = [&](const SyncEngineEvent::Event &event, SyncEngine &) {
            // The count goes up for record events alone, so the exception comes with Alpha's
            // second page.
            if (std::holds_alternative<SyncEngineEvent::FetchedRecordZoneChanges>(event) && ++zonePages == 2)
                throw std::runtime_error("the application stopped here");
        };
        // The engine passes the handler's foreign exception on as a CloudError with InternalError.
        QCOMPARE(thrownCode(engine->fetchChanges()), std::optional(ErrorCode::InternalError));
        // No state line follows the last page: its token was not taken over. Beta was not reached
        // either.
        QCOMPARE(delegate.log, QStringList({"db +Beta +Alpha", "state", "records Alpha 200/0", "state", "records Alpha 50/0"}));
        const QStringList secondPage =
            recordNames(std::get<SyncEngineEvent::FetchedRecordZoneChanges>(delegate.events.last()));
        QCOMPARE(secondPage, numbered(QStringLiteral("a"), 50, 200));

        // The page whose handler failed comes again, and nothing after it was passed over.
        delegate.clear();
        delegate.onEvent = nullptr;
        wait(engine->fetchChanges());
        // There is no database event this time, because that one was delivered before the stop.
        // Beta still comes, so the engine has to remember the zones it had not fetched yet.
        QCOMPARE(delegate.log, QStringList({"records Alpha 50/0", "state", "records Beta 1/0", "state"}));
        QCOMPARE(recordNames(std::get<SyncEngineEvent::FetchedRecordZoneChanges>(delegate.events.first())), secondPage);
        QCOMPARE(valueOf(std::get<SyncEngineEvent::FetchedRecordZoneChanges>(delegate.events.first()).modifications.first()),
                 QStringLiteral("v-a200"));

        // Nothing new: nothing to tell.
        delegate.clear();
        wait(engine->fetchChanges());
        QCOMPARE(delegate.log, QStringList());

        // A deleted record and a deleted zone.
        wait(phone().privateCloudDatabase().modifyRecords({}, {RecordID{QStringLiteral("a000"), kAlpha}},
                                                          SavePolicy::IfServerRecordUnchanged, false));
        wait(engine->fetchChanges());
        // Looks for the line anywhere in the log, since a database event for the changed zone may
        // come before it.
        QVERIFY2(delegate.log.contains(QStringLiteral("records Alpha 0/1")), qPrintable(delegate.log.join(QLatin1Char(','))));
        delegate.clear();
        const QList<ZoneID> beta{kBeta};
        wait(phone().privateCloudDatabase().modifyRecordZones({}, beta));
        wait(engine->fetchChanges());
        QCOMPARE(delegate.log.first(), QStringLiteral("db -Beta"));
        // A deleted zone's token goes with it; kept, it would belong to a zone that is no longer
        // there.
        QCOMPARE(engine->state().zoneChangeTokens().keys(), QList<ZoneID>{kAlpha});
    }

    // One account change after another, each met by a running engine ("live") or by one made
    // again from the state stored before the change ("restored").
    void accountTransitions_data()
    {
        // Live, the engine compares the account with the one in its memory. Restored, it has to
        // compare it with the one in the stored state.
        QTest::addColumn<bool>("restored");
        QTest::newRow("live") << false;
        QTest::newRow("restored") << true;
    }

    // Takes one device from anna to signed out, to bob and back to anna, with pending changes and
    // tokens at stake each time. Each step must empty the state, tell the application once and
    // make the calls fail exactly while nobody is signed in.
    void accountTransitions()
    {
        QFETCH(bool, restored);
        Container &device = laptop();
        writeRecords(phone(), kVault, {QStringLiteral("v1")});
        RecordingDelegate delegate;
        auto engine = makeEngine(device.privateCloudDatabase(), delegate);
        // A new state takes the account as it finds it.
        wait(engine->fetchChanges());
        // Finding a user for the first time is no change, so there is no event for it.
        QVERIFY(!delegate.log.join(QLatin1Char(',')).contains(QLatin1String("account")));

        // What to do, the line it must leave in the log, and whether the calls fail afterwards.
        struct Step {
            std::function<void()> change;
            QString event;
            bool signedOut;
        };
        const QList<Step> steps{
            {[&] { m_cloud.sim->signOut(device); }, QStringLiteral("account SignOut"), true},
            {[&] { m_cloud.sim->signIn(device, QStringLiteral("bob")); }, QStringLiteral("account SignIn"), false},
            {[&] { m_cloud.sim->signIn(device, QStringLiteral("anna")); }, QStringLiteral("account SwitchAccounts"), false},
        };
        for (const Step &step : steps) {
            // Something to lose: pending changes and tokens.
            engine->state().add({save(QStringLiteral("p1"))});
            // The log may still end with a state line from the step before, so the check below
            // could pass too early. Running the loop first lets the update for p1 arrive.
            QCoreApplication::processEvents();
            QTRY_VERIFY(delegate.log.endsWith(QStringLiteral("state")));
            std::optional<SyncEngineState::Serialization> before;
            if (restored) {
                // Taken before the change, and the engine is destroyed, so it cannot notice
                // anything while the account changes.
                before = engine->state().serialization();
                engine.reset();
            }
            step.change();
            if (restored)
                engine = makeEngine(device.privateCloudDatabase(), delegate, before);
            delegate.clear();
            // Records whether the reset came before the event. An application that queues its
            // changes anew in the handler depends on this order, since a later reset would throw
            // them away.
            bool emptyWhenTold = false;
            delegate.onEvent = [&](const SyncEngineEvent::Event &event, SyncEngine &e) {
                if (std::holds_alternative<SyncEngineEvent::AccountChange>(event))
                    emptyWhenTold = e.state().pendingRecordZoneChanges().isEmpty()
                        && e.state().zoneChangeTokens().isEmpty() && e.state().databaseChangeToken().isEmpty();
            };

            // p1 must not go out under another user. The state is emptied before anything is sent,
            // so no sent event appears in the log.
            const std::optional<ErrorCode> sent = thrownCode(engine->sendChanges());
            QCOMPARE(sent, step.signedOut ? std::optional(ErrorCode::NotAuthenticated) : std::nullopt);
            // Told once, with no state update for the reset.
            QCOMPARE(delegate.log, QStringList{step.event});
            QVERIFY(emptyWhenTold);
            QVERIFY(engine->state().pendingRecordZoneChanges().isEmpty());
            QVERIFY(engine->state().zoneChangeTokens().isEmpty());

            // The new account is known by now, so the fetch must not tell the same change again.
            const std::optional<ErrorCode> fetched = thrownCode(engine->fetchChanges());
            QCOMPARE(fetched, step.signedOut ? std::optional(ErrorCode::NotAuthenticated) : std::nullopt);
            QCOMPARE(delegate.log.count(step.event), 1);
            if (step.signedOut)
                QCOMPARE(delegate.log, QStringList{step.event});
            // The hook refers to a local of this round and must be gone before the next round runs
            // the event loop.
            delegate.onEvent = nullptr;
        }
        // Back with anna: her zone is fetched anew.
        QVERIFY(engine->state().zoneChangeTokens().contains(kVault));
    }

    // Covers an engine that has never seen a user: its calls fail, edits are still kept, and the
    // first sign-in counts as an account change.
    void signedOutFromTheStart()
    {
        Container &device = laptop();
        m_cloud.sim->signOut(device);
        RecordingDelegate delegate;
        auto engine = makeEngine(device.privateCloudDatabase(), delegate);
        QCOMPARE(thrownCode(engine->fetchChanges()), std::optional(ErrorCode::NotAuthenticated));
        QCOMPARE(thrownCode(engine->sendChanges()), std::optional(ErrorCode::NotAuthenticated));
        // Nobody was signed in before, so there is no sign-out to tell.
        QCOMPARE(delegate.log, QStringList());
        // An edit made meanwhile is stored; the sign-in starts over, and the application queues
        // again what it wants sent.
        engine->state().add({save(QStringLiteral("made while signed out"))});
        QTRY_COMPARE(delegate.log, QStringList{QStringLiteral("state")});
        m_cloud.sim->signIn(device, QStringLiteral("anna"));
        wait(engine->sendChanges());
        // The log was not cleared, so its first line belongs to the edit. No batch went out: the
        // sign-in emptied the list before the send looked at it.
        QCOMPARE(delegate.log, QStringList({"state", "account SignIn"}));
        QVERIFY(engine->state().pendingRecordZoneChanges().isEmpty());
    }

    // Starts a fetch, a send and another fetch without waiting in between. The end marks in the
    // log divide the events by call, which shows that the calls ran one after the other.
    void overlappingCallsRunInOrder()
    {
        writeRecords(phone(), kAlpha, {QStringLiteral("a1")});
        RecordingDelegate delegate;
        auto engine = makeEngine(laptop().privateCloudDatabase(), delegate);
        engine->state().add({PendingDatabaseChange{PendingDatabaseChange::SaveZone, RecordZone{kVault}}});
        engine->state().add({save(QStringLiteral("s1"))});
        QTRY_COMPARE(delegate.log, QStringList{QStringLiteral("state")});
        delegate.clear();

        // The counter and the delegate's log are written to by the three tasks, so both must live
        // until all have ended.
        int ended = 0;
        // QCoro tasks begin to run when they are made, so the three calls reach the engine in this
        // order before any of them is done.
        QCoro::Task<> first = logEnd(engine->fetchChanges(), QStringLiteral("fetch 1"), &delegate.log, &ended);
        QCoro::Task<> second = logEnd(engine->sendChanges(), QStringLiteral("send"), &delegate.log, &ended);
        QCoro::Task<> third = logEnd(engine->fetchChanges(), QStringLiteral("fetch 2"), &delegate.log, &ended);
        QTRY_COMPARE(ended, 3);

        const QStringList &log = delegate.log;
        const qsizetype fetch1 = log.indexOf(QStringLiteral("end fetch 1"));
        const qsizetype send = log.indexOf(QStringLiteral("end send"));
        const qsizetype fetch2 = log.indexOf(QStringLiteral("end fetch 2"));
        // indexOf gives -1 for a missing line. The first index is tested against 0 and each later
        // one must be greater, so all three lines are there.
        QVERIFY2(fetch1 >= 0 && fetch1 < send && send < fetch2 && fetch2 == log.size() - 1, qPrintable(log.join(QLatin1Char(','))));
        // The first fetch knows nothing of Vault, which the send has yet to make.
        QCOMPARE(log.mid(0, fetch1), QStringList({"db +Alpha", "state", "records Alpha 1/0", "state"}));
        QCOMPARE(log.mid(fetch1 + 1, send - fetch1 - 1), QStringList({"sent 1/0/0/0", "state"}));
        // The second fetch sees what the send made.
        const QStringList last = log.mid(send + 1, fetch2 - send - 1);
        // A fetch also brings back what this engine sent itself: the zone and the record s1.
        QVERIFY2(last.contains(QStringLiteral("db +Vault")) && last.contains(QStringLiteral("records Vault 1/0")),
                 qPrintable(last.join(QLatin1Char(','))));
    }

    // A zone can disappear after the database changes named it and before its records are fetched.
    // The fetch then passes over that zone and goes on; it does not fail.
    void zoneDeletedMeanwhileIsDropped()
    {
        writeRecords(phone(), kAlpha, {QStringLiteral("a1")});
        writeRecords(phone(), kBeta, {QStringLiteral("b1")});
        RecordingDelegate delegate;
        auto engine = makeEngine(laptop().privateCloudDatabase(), delegate);
        // The handler runs between the two halves of the fetch, so deleting the zone here hits
        // exactly that gap.
        delegate.onEvent = [&](const SyncEngineEvent::Event &event, SyncEngine &) {
            if (std::holds_alternative<SyncEngineEvent::FetchedDatabaseChanges>(event))
                m_cloud.sim->admin().deleteZone(m_cloud.sim->userRecordName(QStringLiteral("anna")), kBeta.zoneName);
        };
        wait(engine->fetchChanges());
        QCOMPARE(delegate.log, QStringList({"db +Alpha +Beta", "state", "records Alpha 1/0", "state"}));
        QCOMPARE(engine->state().zoneChangeTokens().keys(), QList<ZoneID>{kAlpha});
        delegate.onEvent = nullptr;
        delegate.clear();
        wait(engine->fetchChanges());
        // The loss is not told in the first fetch but comes as an ordinary deletion in the next.
        QCOMPARE(delegate.log.first(), QStringLiteral("db -Beta"));
    }

    void zoneWithoutKeyWaitsWithItsToken()
    {
        writeRecords(phone(), kVault, {QStringLiteral("v1")});
        // A device of anna's that holds her key, loses it, and gets it back.
        RecordingDelegate delegate;
        Container &desk = m_cloud.sim->device(QStringLiteral("anna"), QStringLiteral("desk"));
        auto engine = makeEngine(desk.privateCloudDatabase(), delegate);
        wait(engine->fetchChanges());
        QCOMPARE(delegate.log, QStringList({"db +Vault", "state", "records Vault 1/0", "state"}));
        // The position after v1, to which the zone has to hold on as long as its records cannot be
        // opened.
        const QString kept = engine->state().zoneChangeTokens().value(kVault);

        // Without the secret the device can no longer open the zone's key. v2 is then written by
        // the phone, which still has it.
        desk.setAccountSecret({});
        writeRecords(phone(), kVault, {QStringLiteral("v2")});
        delegate.clear();
        wait(engine->fetchChanges());
        QVERIFY(!delegate.log.join(QLatin1Char(',')).contains(QLatin1String("records")));
        // A token that moved on now would pass over v2 for good, as it would not be offered again
        // once the key is back.
        QCOMPARE(engine->state().zoneChangeTokens().value(kVault), kept);

        // The same secret as before, which the simulator gives for the user's name.
        desk.setAccountSecret(CloudSim::accountSecret(QStringLiteral("anna")));
        delegate.clear();
        wait(engine->fetchChanges());
        const auto fetched = delegate.all<SyncEngineEvent::FetchedRecordZoneChanges>();
        QCOMPARE(fetched.size(), 1);
        // v2 alone: the kept token still counts v1 as delivered.
        QCOMPARE(recordNames(fetched.first()), QStringList{QStringLiteral("v2")});
        QCOMPARE(valueOf(fetched.first().modifications.first()), QStringLiteral("v-v2"));
        QVERIFY(engine->state().zoneChangeTokens().value(kVault) != kept);
    }

    // A member's engine on the shared database: zones by owner, then by name, values opened.
    void sharedDatabaseZonesByOwnerThenName()
    {
        Container &bob = m_cloud.sim->device(QStringLiteral("bob"), QStringLiteral("laptop"));
        // Lets an owner make a zone with one record, share it with bob for reading, and has bob
        // accept. It can be called for several owners, each on a laptop of their own.
        const auto share = [&](const QString &owner, const QString &zoneName) {
            Container &device = m_cloud.sim->device(owner, QStringLiteral("laptop"));
            const ZoneID zone{zoneName};
            writeRecords(device, zone, {zoneName + QStringLiteral("-1")});
            auto made = std::make_shared<Share>(zone);
            const ParticipantPtr member = wait(device.shareParticipantForEmailAddress(QStringLiteral("bob@sim.invalid")));
            member->setRole(ParticipantRole::PrivateUser);
            member->setPermission(ParticipantPermission::ReadOnly);
            made->addParticipant(member);
            const ModifyRecordsResult result =
                wait(device.privateCloudDatabase().modifyRecords({made}, {}, SavePolicy::IfServerRecordUnchanged, true));
            const auto saved = std::dynamic_pointer_cast<Share>(std::get<RecordPtr>(result.saveResults.value(made->recordID())));
            // Leaves the lambda alone when it fails; the calls after it still run.
            QVERIFY(saved && saved->url());
            wait(bob.accept(wait(bob.shareMetadata(*saved->url()))));
        };
        // Shared in nearly the reverse of the expected order, so a fetch in order of acceptance
        // would fail.
        share(QStringLiteral("carol"), QStringLiteral("team-c"));
        share(QStringLiteral("anna"), QStringLiteral("team-b"));
        share(QStringLiteral("anna"), QStringLiteral("team-a"));
        QList<ZoneID> expected{{QStringLiteral("team-a"), m_cloud.sim->userRecordName(QStringLiteral("anna"))},
                               {QStringLiteral("team-b"), m_cloud.sim->userRecordName(QStringLiteral("anna"))},
                               {QStringLiteral("team-c"), m_cloud.sim->userRecordName(QStringLiteral("carol"))}};
        // The owners' record names are not known beforehand, so the list is sorted with the
        // comparison of ZoneID itself and carol may come before anna.
        std::sort(expected.begin(), expected.end());

        RecordingDelegate delegate;
        auto engine = makeEngine(bob.sharedCloudDatabase(), delegate);
        wait(engine->fetchChanges());
        QList<ZoneID> fetched;
        for (const auto &changes : delegate.all<SyncEngineEvent::FetchedRecordZoneChanges>()) {
            // Each zone is small enough for one event, so taking the zone of each event gives the
            // order of fetching.
            fetched.append(changes.modifications.first()->recordID().zoneID);
            // The share is a record of its zone too and has no payload, so values are compared for
            // the Secret records alone.
            for (const RecordPtr &record : changes.modifications)
                if (record->recordType() == QLatin1String("Secret"))
                    QCOMPARE(valueOf(record), QStringLiteral("v-") + record->recordID().recordName);
        }
        QCOMPARE(fetched, expected);
        // The tokens are kept in a sorted map, so its keys have the order of the sorted list.
        QCOMPARE(engine->state().zoneChangeTokens().keys(), expected);
    }

    // One call is under way and one waits behind it when the engine goes. Both must end with an
    // error; a task that never ended would hang whoever awaits it.
    void destroyedEngineEndsItsCalls()
    {
        writeRecords(phone(), kVault, {QStringLiteral("v1")});
        RecordingDelegate delegate;
        auto engine = makeEngine(laptop().privateCloudDatabase(), delegate);
        // The delay keeps the fetch from finishing before the engine is destroyed.
        m_cloud.sim->faults().setDelay(std::chrono::milliseconds(50));
        QCoro::Task<> running = engine->fetchChanges();
        QCoro::Task<> waiting = engine->sendChanges();
        // The tasks live on without their engine, so from here on they may not rely on it.
        engine.reset();
        QCOMPARE(thrownCode(std::move(running)), std::optional(ErrorCode::OperationCancelled));
        QCOMPARE(thrownCode(std::move(waiting)), std::optional(ErrorCode::OperationCancelled));
        // The delegate is still there, but an engine that is gone must not report to it.
        QCOMPARE(delegate.log, QStringList());
    }
};

// Supplies the QCoreApplication whose event loop the waits and the QTRY checks run on.
QTEST_GUILESS_MAIN(SyncEngineTest)
#include "tst_sync_engine.moc"
