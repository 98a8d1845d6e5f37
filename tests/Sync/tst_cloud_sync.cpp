// Cloud sync on the simulated store: records and payloads, the engines' lifecycle, and the way
// local changes go out. Each computer has its own data folder, vault store, key store, cloud
// account, timers and lock; every computer of one login shares that login's account.

#include "SyncComputer.h"
#include "../PostedCalls.h"

#include "Model/VaultJson.h"
#include "Model/VaultSealing.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUuid>

#include <cerrno>
#include <memory>

using namespace ck;
using namespace std::chrono_literals;
using ck::testing::CloudSim;
using ck::testing::wait;
using Kind = CloudSyncStatus::Kind;
using namespace Qt::StringLiterals;

namespace {

// Upper limit for the polling QTRY checks. They turn the event loop and go on as soon as their
// condition holds, so a passing run does not spend this time; a failing one does before it
// reports.
constexpr int kWait = kSyncWait;

// Computer passes this one login for each machine a test builds, and that is what lets two
// machines in a test meet in the same account: a key sent by one is found by the other.
const CloudAccount::Login kAnna{QStringLiteral("anna"), QStringLiteral("Anna"), QStringLiteral("laptop.example")};
const QString kOwnedZone = QStringLiteral("team-11111111-1111-1111-1111-111111111111");
const QString kJoinedZone = QStringLiteral("team-22222222-2222-2222-2222-222222222222");
// Stands for another user of the cloud. It is the owner part of the joined team's zone, the member
// whose name a share teaches in aShareTellsTheTeam, and the "owner" modifier in teamChangeAuthor.
const QString kStranger = QStringLiteral("_0123456789abcdef0123456789abcdef");

// A team whose zone owner is the login itself. Its keys travel through the private engine together
// with the personal ones, as changesGoToTheirEngine checks, and a push uploads them too.
Team ownedTeam()
{
    return Team{kOwnedZone, me(), QStringLiteral("Ops"), true, true, std::nullopt};
}

// A team that another user owns and this login may edit. Its keys go through the shared engine,
// which the tests reach with pending(true) or with true as the second argument of
// handleEngineEvent. The value lives in the test until upsertTeam puts it into a computer's vault.
Team joinedTeam()
{
    return Team{kJoinedZone, kStranger, QStringLiteral("Friends"), false, true, std::nullopt};
}

// A zone is named by its name and its owner together. Dropping the owner would turn the joined
// team's zone into a zone of the login's own account, and the tests of who may touch which item
// rest on that difference.
ZoneID zoneOf(const Team &team)
{
    return ZoneID{team.zoneName, team.ownerName};
}

// A computer of the login, on its own clock.
struct Computer : SyncComputer {
    // The simulator is taken by reference, so it has to outlive the computer. The fault switch is
    // a shared pointer handed to each machine of a test, so an error set on it meets the calls of
    // all of them and has to be cleared before a call is meant to succeed.
    Computer(CloudSim &sim, std::shared_ptr<CloudFaults> faults, const QString &environmentName = QStringLiteral("dev"))
        : SyncComputer(sim, std::move(faults), Options{kAnna, environmentName, nullptr, {}})
    {
    }
};

// The queue entry that a save of this item should leave behind. The tests compare it with the
// engines' pending lists, so the zone matters as much as the id: the same item queued for another
// zone is a different entry.
PendingRecordZoneChange saveOf(const QUuid &id, const ZoneID &zone)
{
    return {PendingRecordZoneChange::SaveRecord, RecordID{nameOf(id), zone}};
}

// A fetched personal record named `recordName` whose payload was sealed with the cloud key for
// `sealedFor` (the secret's own name unless given).
RecordPtr personalRecord(const Secret &secret, const QByteArray &cloudKey, const QString &recordName,
                         const QString &sealedFor = {})
{
    // Record name and sealing name are separate so that a test can make them disagree. With a
    // record named B and a payload sealed for A, opening it under B fails. Passing the record's
    // name twice gives a payload that does open while the id inside it names another item.
    const QString boundTo = sealedFor.isEmpty() ? nameOf(secret.id) : sealedFor;
    auto record = std::make_shared<Record>(QStringLiteral("Secret"), RecordID{recordName, CloudSync::vaultZoneID()});
    // The text before the name is part of what the payload is bound to and has to match what the
    // sync code uses when it opens a record; personalRecordRoundTrip opens a real payload with the
    // same prefix. Both dereferences expect success, so the cloud key must exist already, which
    // here means after startAndSettle or ensureAccount.
    record->setEncryptedValue(QStringLiteral("payload"),
                              sealSecret(secret, *VaultKey::fromBytes(cloudKey), u"rovudova.rec.v1|"_s + boundTo).value());
    return record;
}

} // namespace

// The tests drive a CloudSync object in three ways: through whole passes against the simulated
// store, through engine events built by hand, and through direct calls such as makeRecord and
// applyFetchedRecord. Timers and the clock are fakes that the test moves itself, so delays are
// checked to the millisecond without waiting. A slot ending in _data fills the rows for the slot
// of the same name, and Qt Test runs init and cleanup around each row.
class TestCloudSync : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Works on files below m_dir, so it has to go before the folder does. cleanup resets the two
    // in that order, and the order of the members gives the same result if the object is destroyed
    // without it.
    std::unique_ptr<CloudSim> m_sim;
    // Replaced by init for each row, so a held call or an error left set by one test cannot reach
    // the next.
    std::shared_ptr<CloudFaults> m_faults;

    // Builds a machine and nothing more: the vault is not loaded and sync is not started. Each
    // test does this itself because the order is often the subject, for example keys added before
    // the first start as against after it. The machine refers to m_sim, so it has to be gone
    // before cleanup, which a local variable in the test ensures.
    std::unique_ptr<Computer> computer(const QString &environment = QStringLiteral("dev"))
    {
        return std::make_unique<Computer>(*m_sim, m_faults, environment);
    }

    // The live records of a zone of the login's account, by name.
    QHash<QString, QString> serverRecords(const QString &zoneName)
    {
        // Reads the store's own dump and not a computer's view of it, so a check here does not
        // lean on the sync code under test. Being a hash, it folds two entries of one name into
        // one; storeRecordCount exists for the test where that would matter.
        QHash<QString, QString> records;
        for (const StoreDump::Zone &zone : m_sim->admin().dump().zones) {
            // Deleted zones and deleted records stay in the dump with a mark, so both have to be
            // skipped. The owner is not compared, only the zone's name.
            if (zone.deleted || zone.zoneName != zoneName)
                continue;
            for (const StoreDump::RecordEntry &record : zone.records)
                if (!record.deleted)
                    records.insert(record.recordName, record.recordType);
        }
        return records;
    }

    // How many live records a zone of the login's account holds, each name counted as often as
    // the store lists it.
    qsizetype storeRecordCount(const QString &zoneName)
    {
        // Counts entries and not names. If one of 1000 keys were listed twice, this would give
        // 1001 where serverRecords still gives 1000.
        qsizetype count = 0;
        for (const StoreDump::Zone &zone : m_sim->admin().dump().zones)
            if (!zone.deleted && zone.zoneName == zoneName)
                count += std::count_if(zone.records.cbegin(), zone.records.cend(),
                                       [](const StoreDump::RecordEntry &record) { return !record.deleted; });
        return count;
    }

    // A second computer of the login holding the account's key through a recovery code.
    std::unique_ptr<Computer> secondComputer(Computer &first)
    {
        // The first computer must hold the cloud key already, since the code is made from it, so
        // callers settle it beforehand. The second joins the account before the code is entered.
        // Its vault is still unloaded on return, and it has not started syncing.
        auto second = computer();
        wait(second->account->ensureAccount());
        const std::optional<QString> code = wait(first.account->makeRecoveryCode());
        // The failure goes back as null for the caller to check, because QVERIFY leaves with a
        // plain return and cannot be used in a function that returns a value.
        if (!code || !wait(second->account->enterRecoveryCode(*code)))
            return nullptr;
        return second;
    }

private Q_SLOTS:
    // The simulator needs the folder's path, so the folder comes first. Everything is new for each
    // row, which lets the tests use the same login and the same zone names without meeting each
    // other's records.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_sim = std::make_unique<CloudSim>(m_dir->path());
        m_faults = std::make_shared<CloudFaults>();
    }
    void cleanup()
    {
        m_sim.reset();
        m_dir.reset();
    }

    // --- Records and payloads ------------------------------------------------------------------

    void personalRecordRoundTrip()
    {
        auto laptop = computer();
        QVERIFY(laptop->loadStore());
        // Added before the first start, so it is the first run that uploads it. The value returned
        // by add is kept, as that is the item the vault holds.
        const Secret secret = laptop->add(makeSecret(QStringLiteral("github")));
        laptop->startAndSettle();
        QCOMPARE(laptop->sync->status().kind, Kind::Idle);
        QCOMPARE(serverRecords(QStringLiteral("Vault")).value(nameOf(secret.id)), QStringLiteral("Secret"));

        // Builds the outgoing record a second time, after the upload. The record then has to join
        // two sources: the item from the vault, and the system fields the store gave back for it.
        const RecordPtr record = laptop->sync->makeRecord(RecordID{nameOf(secret.id), CloudSync::vaultZoneID()});
        QVERIFY(record);
        QVERIFY(record->recordChangeTag()); // from the kept system fields
        const VaultKey key = *VaultKey::fromBytes(laptop->cloudKey());
        // The fingerprint travels outside the sealed payload, so the key a record was sealed with
        // can be told without opening it.
        QCOMPARE(std::get<QString>(*record->value(QStringLiteral("keyID"))), keyFingerprint(key));
        const QByteArray payload = std::get<QByteArray>(*record->encryptedValue(QStringLiteral("payload")));
        QVERIFY(!payload.contains("value-of-github"));
        // Opening with the record's own name as context shows that the payload is bound to that
        // name; sealedForAnotherNameIsHeldAndKeptAcrossARestart covers the mismatch.
        const Result<Secret> opened = openSecret(payload, key, u"rovudova.rec.v1|"_s + nameOf(secret.id));
        QVERIFY(opened);
        QCOMPARE(opened.value().value, secret.value);
    }

    void sealedForAnotherNameIsHeldAndKeptAcrossARestart()
    {
        auto laptop = computer();
        QVERIFY(laptop->loadStore());
        laptop->startAndSettle();
        // Not added to the vault, so the later check that the vault has no such item speaks about
        // the fetched record alone.
        const Secret a = makeSecret(QStringLiteral("a"));
        const QString nameB = nameOf(QUuid::createUuid());
        const RecordPtr record = personalRecord(a, laptop->cloudKey(), nameB);

        // A false result does not tell a held record from an applied one: calls further down that
        // do change the vault return false as well. What became of the record is read from
        // pending() and from the vault.
        QVERIFY(!laptop->sync->applyFetchedRecord(record));
        QVERIFY(laptop->sync->pending().contains(nameB));
        QVERIFY(!laptop->store->queries().secretWithID(a.id));
        // A full pass that works otherwise neither drops the held record nor covers it with an
        // idle status. The count in the status is the number of records held.
        wait(laptop->sync->syncNow());
        QCOMPARE(laptop->sync->status(), CloudSyncStatus::waitingForKey(1));

        // makeSync puts a new CloudSync over the same data folder, so what the new object holds
        // must have come from disk.
        laptop->makeSync();
        laptop->startAndSettle();
        QVERIFY(laptop->sync->pending().contains(nameB));
        QCOMPARE(laptop->sync->status(), CloudSyncStatus::waitingForKey(1));
    }

    void heldUntilTheKeyArrivesThenApplied()
    {
        auto laptop = computer();
        QVERIFY(laptop->loadStore());
        laptop->startAndSettle();
        const Secret secret = makeSecret(QStringLiteral("stripe"));
        // Made by hand with the laptop's key and not uploaded, so it reaches the desktop only
        // through the direct call below. It has to be the laptop's key, because that is the one
        // the recovery code will bring to the desktop.
        const RecordPtr record = personalRecord(secret, laptop->cloudKey(), nameOf(secret.id));

        // A second computer that waits for a recovery code holds what it fetched.
        auto desktop = computer();
        QVERIFY(desktop->loadStore());
        desktop->startAndSettle();
        QCOMPARE(desktop->account->keyState(), CloudAccount::KeyState::waitingForCode);
        // Zero held records still gives the waiting status: the missing key is the reason shown,
        // and the number only says how much waits behind it. After the record is held and sync
        // restarted, the same status carries 1.
        QCOMPARE(desktop->sync->status(), CloudSyncStatus::waitingForKey(0));
        QVERIFY(!desktop->sync->applyFetchedRecord(record));
        QVERIFY(desktop->sync->pending().contains(nameOf(secret.id)));

        // The next run finds it in the file.
        desktop->makeSync();
        QVERIFY(QFile::exists(desktop->sync->pendingFilePath()));
        desktop->startAndSettle();
        QCOMPARE(desktop->sync->status(), CloudSyncStatus::waitingForKey(1));

        // The desktop has no key to make a code from, so this has to come from the laptop.
        const std::optional<QString> code = wait(laptop->account->makeRecoveryCode());
        QVERIFY(code);
        QVERIFY(wait(desktop->account->enterRecoveryCode(*code)));
        // keyReady resumed: the held record opened and went into the vault.
        QVERIFY(desktop->sync->pending().isEmpty());
        QCOMPARE(desktop->store->queries().secretWithID(secret.id)->value, secret.value);
        QVERIFY(desktop->sync->status().kind != Kind::WaitingForKey);
        // A further restart shows that the file was brought up to date too. If the record had left
        // memory alone, it would be back in pending() here.
        desktop->makeSync();
        desktop->startAndSettle();
        QVERIFY(desktop->sync->pending().isEmpty());
    }

    void teamPayloadKeepsPersonalFieldsAtHome()
    {
        auto laptop = computer();
        QVERIFY(laptop->loadStore());
        laptop->startAndSettle();
        QVERIFY(laptop->store->upsertTeam(ownedTeam()));
        Secret secret = makeSecret(QStringLiteral("deploy"), ownedTeam().id());
        // The favourite mark and the copy date are set through an update after the add, so that
        // the vault holds both while the record is being built. Without them there would be
        // nothing for the payload to leave out.
        secret = laptop->add(secret);
        secret.isFavorite = true;
        secret.lastCopiedAt = laptop->clock.now();
        QVERIFY(laptop->store->update(secret));

        const RecordPtr record = laptop->sync->makeRecord(RecordID{nameOf(secret.id), zoneOf(ownedTeam())});
        QVERIFY(record);
        QCOMPARE(record->recordType(), QStringLiteral("TeamSecret"));
        // The cloud key belongs to one login and other members do not have it, so a team record
        // names no key. Its payload is plain JSON inside the record's encrypted field, which is
        // why the next lines can parse it without openSecret.
        QVERIFY(!record->value(QStringLiteral("keyID")));
        const QJsonObject payload =
            QJsonDocument::fromJson(std::get<QByteArray>(*record->encryptedValue(QStringLiteral("payload")))).object();
        QVERIFY(!payload.contains(QStringLiteral("team")));
        QVERIFY(!payload.contains(QStringLiteral("lastCopiedAt")));
        // The favourite mark is written as false and not left out, unlike the team and the copy
        // date, which must be absent.
        QCOMPARE(payload.value(QStringLiteral("isFavorite")), QJsonValue(false));
        QCOMPARE(payload.value(QStringLiteral("value")).toString(), secret.value);

        // Fetched back with a newer edit: the device's own favourite and copy date stay.
        Secret incoming = secret;
        // Shapes the item as it would come from another member: no personal fields, no team, since
        // the zone tells that, and a date 60 seconds later so that the edit is the newer one.
        incoming.isFavorite = false;
        incoming.lastCopiedAt.reset();
        incoming.team.reset();
        incoming.note = QStringLiteral("edited elsewhere");
        incoming.updatedAt = secret.updatedAt.addSecs(60);
        auto fetched = std::make_shared<Record>(QStringLiteral("TeamSecret"), record->recordID());
        fetched->setEncryptedValue(QStringLiteral("payload"), VaultJson::compactBytes(incoming.toJson()));
        QVERIFY(!laptop->sync->applyFetchedRecord(fetched));
        const Secret stored = *laptop->store->queries().secretWithID(secret.id);
        QCOMPARE(stored.note, QStringLiteral("edited elsewhere"));
        // The payload named no team, so the team on the stored item shows that it was taken from
        // the record's zone or kept from the local item, and not cleared by the merge.
        QCOMPARE(stored.team, ownedTeam().id());
        QVERIFY(stored.isFavorite);
        QCOMPARE(stored.lastCopiedAt, secret.lastCopiedAt);
    }

    // Each row is a request for which makeRecord has to give nothing. "personal" and "team" stand
    // for items whose ids exist only once the test has added them, so the test swaps them for real
    // names; other names are used as they are.
    void noRecord_data()
    {
        QTest::addColumn<QString>("recordName");
        QTest::addColumn<QString>("zone"); // "vault", "owned", "other"
        QTest::addColumn<bool>("withKey");
        const QString personal = QStringLiteral("personal");
        const QString team = QStringLiteral("team");
        QTest::newRow("name is no UUID") << u"not-a-uuid"_s << u"vault"_s << true;
        QTest::newRow("unknown secret") << nameOf(QUuid::createUuid()) << u"vault"_s << true;
        QTest::newRow("no cloud key") << personal << u"vault"_s << false;
        QTest::newRow("personal secret in a team zone") << personal << u"owned"_s << true;
        QTest::newRow("team secret in the personal zone") << team << u"vault"_s << true;
        QTest::newRow("secret of another team") << team << u"other"_s << true;
    }
    void noRecord()
    {
        QFETCH(QString, recordName);
        QFETCH(QString, zone);
        QFETCH(bool, withKey);
        std::unique_ptr<Computer> laptop = computer();
        QVERIFY(laptop->loadStore());
        // Skipping the account leaves the computer without a cloud key, which a personal record
        // needs for sealing. Sync is not started in this test at all, so makeRecord is seen on its
        // own.
        if (withKey)
            wait(laptop->account->ensureAccount());
        QVERIFY(laptop->store->upsertTeam(ownedTeam()));
        QVERIFY(laptop->store->upsertTeam(joinedTeam()));
        const Secret personal = laptop->add(makeSecret(QStringLiteral("mine")));
        const Secret team = laptop->add(makeSecret(QStringLiteral("ours"), ownedTeam().id()));
        if (recordName == QLatin1String("personal"))
            recordName = nameOf(personal.id);
        else if (recordName == QLatin1String("team"))
            recordName = nameOf(team.id);
        // Anything but "vault" and "owned" means the joined team's zone. For the key of the owned
        // team that is the zone of a different team.
        const ZoneID zoneID = zone == QLatin1String("vault")   ? CloudSync::vaultZoneID()
                              : zone == QLatin1String("owned") ? zoneOf(ownedTeam())
                                                               : zoneOf(joinedTeam());
        // An item asked for under a zone that is not its own gives nothing, so a queue entry left
        // from before a move cannot carry a personal key into a team's zone. The check after it
        // shows that the same computer can build a record, so the null comes from the zone.
        QVERIFY(!laptop->sync->makeRecord(RecordID{recordName, zoneID}));
        // The same secret in its own zone does make one.
        if (withKey && zone != QLatin1String("vault"))
            QVERIFY(laptop->sync->makeRecord(RecordID{nameOf(personal.id), CloudSync::vaultZoneID()}));
    }

    void withoutTheFieldCacheEveryRecordGoesOutNew()
    {
        auto laptop = computer();
        QVERIFY(laptop->loadStore());
        const Secret secret = laptop->add(makeSecret(QStringLiteral("aws")));
        laptop->startAndSettle();
        const RecordID id{nameOf(secret.id), CloudSync::vaultZoneID()};
        QVERIFY(laptop->sync->makeRecord(id)->recordChangeTag());
        QVERIFY(QFile::exists(laptop->sync->systemFieldsFilePath()));

        // Stopped before the file is taken away, then replaced by a new object, so that the fields
        // the old object holds in memory play no part in the last check.
        laptop->sync->stop();
        QVERIFY(QFile::remove(laptop->sync->systemFieldsFilePath()));
        laptop->makeSync();
        // Before any pass: a fetch would bring the server's fields back.
        QVERIFY(!laptop->sync->makeRecord(id)->recordChangeTag());
    }

    void fieldCacheKeepsAnyRecordName()
    {
        auto laptop = computer();
        // A quote, a backslash, a tab and a letter outside ASCII each need escaping or encoding in
        // a JSON file. A name written raw would break the file or come back changed.
        const QString odd = QStringLiteral("quote\" back\\slash\ttab é");
        laptop->sync->storeSystemFields(Record(QStringLiteral("Secret"), RecordID{odd, CloudSync::vaultZoneID()}));
        // An ordinary entry beside the odd one, to show that reading the file back does not lose
        // its neighbours.
        laptop->sync->storeSystemFields(Record(QStringLiteral("Secret"), RecordID{u"plain"_s, CloudSync::vaultZoneID()}));
        laptop->sync->saveSystemFields();
        const auto saved = laptop->sync->systemFields();
        laptop->makeSync();
        // The comparison follows with no wait in between, so start has to read the cache before it
        // returns and not in the part of the bring-up that runs later.
        laptop->sync->start();
        QCOMPARE(laptop->sync->systemFields(), saved);
        laptop->sync->stop();
    }

    // A fetched record takes the local item of its identity only in the item's own zone.
    void fetchedRecordOnlyInItsOwnZone_data()
    {
        QTest::addColumn<QString>("local");  // where the local item lives: "personal", "owned"
        QTest::addColumn<QString>("record"); // the record's zone: "vault", "owned", "joined"
        QTest::addColumn<bool>("sameName");
        // The one row in which the zone is right and the name is wrong; in the others the name
        // matches the local item and the zone does not.
        QTest::newRow("payload id is not the record name") << u"personal"_s << u"vault"_s << false;
        QTest::newRow("personal item, record in a team zone") << u"personal"_s << u"joined"_s << true;
        QTest::newRow("item of team X, record in team Y") << u"owned"_s << u"joined"_s << true;
        QTest::newRow("item of a team, personal record") << u"owned"_s << u"vault"_s << true;
    }
    void fetchedRecordOnlyInItsOwnZone()
    {
        QFETCH(QString, local);
        QFETCH(QString, record);
        QFETCH(bool, sameName);
        auto laptop = computer();
        QVERIFY(laptop->loadStore());
        laptop->startAndSettle();
        QVERIFY(laptop->store->upsertTeam(ownedTeam()));
        QVERIFY(laptop->store->upsertTeam(joinedTeam()));
        const Secret mine = laptop->add(makeSecret(QStringLiteral("mine"), local == QLatin1String("owned")
                                                                               ? std::optional<QString>(ownedTeam().id())
                                                                               : std::nullopt));
        // Keeps the id of the local item but carries another value and a date one hour later. By
        // date alone it would win, so when the item stays as it was, it is the record's name or
        // zone that kept it out.
        Secret forged = mine;
        forged.value = QStringLiteral("forged");
        forged.team.reset();
        forged.updatedAt = mine.updatedAt.addSecs(3600);
        const QString name = sameName ? nameOf(mine.id) : nameOf(QUuid::createUuid());
        RecordPtr fetched;
        if (record == QLatin1String("vault")) {
            // Sealed for the record's own name, so the payload opens. Sealed for the item's name
            // it would fail earlier and be held, and the comparison of names would not be reached.
            fetched = personalRecord(forged, laptop->cloudKey(), name, name);
        } else {
            fetched = std::make_shared<Record>(QStringLiteral("TeamSecret"), RecordID{name, zoneOf(joinedTeam())});
            fetched->setEncryptedValue(QStringLiteral("payload"), VaultJson::compactBytes(forged.toJson()));
        }
        // The whole list is compared, so an item added beside the local one would be noticed as
        // well as a change to it.
        const QList<Secret> before = laptop->store->queries().items();
        QVERIFY(!laptop->sync->applyFetchedRecord(fetched));
        QCOMPARE(laptop->store->queries().items(), before);
        // A record in the wrong place is dropped and not held: no key that arrives later could
        // make it right, so keeping it would leave the status waiting without end.
        QVERIFY(laptop->sync->pending().isEmpty());
    }

    // --- Incoming changes ----------------------------------------------------------------------

    // A key added, changed and deleted on one computer reaches the other by its next pass.
    void anotherComputersChangesArrive()
    {
        auto laptop = computer();
        QVERIFY(laptop->loadStore());
        Secret secret = laptop->add(makeSecret(QStringLiteral("github")));
        laptop->startAndSettle();
        auto desktop = secondComputer(*laptop);
        QVERIFY(desktop);
        QVERIFY(desktop->loadStore());
        desktop->startAndSettle();
        QTRY_VERIFY_WITH_TIMEOUT(desktop->store->queries().secretWithID(secret.id), kWait);
        QCOMPARE(desktop->store->queries().secretWithID(secret.id)->value, secret.value);
        QVERIFY(desktop->sync->lastSync());

        // The date moves with the value. The merge on the other side weighs dates, so a new value
        // under the old date would not show that an edit arrives.
        secret.value = QStringLiteral("changed");
        secret.updatedAt = secret.updatedAt.addSecs(60);
        QVERIFY(laptop->store->update(secret));
        // Each round is a send on the laptop followed by a pass on the desktop. Without the send
        // the change would sit in the laptop's queue until its timer fires, and that timer is a
        // fake the test has not moved.
        laptop->sendNow();
        wait(desktop->sync->syncNow());
        QCOMPARE(desktop->store->queries().secretWithID(secret.id)->value, QStringLiteral("changed"));

        QVERIFY(laptop->store->deleteSecret(secret.id));
        laptop->sendNow();
        wait(desktop->sync->syncNow());
        QVERIFY(!desktop->store->queries().secretWithID(secret.id));
        // The cached fields have to leave with the item, or the cache would keep the tag of a
        // record the store has deleted.
        QVERIFY(!desktop->sync->systemFields().contains(nameOf(secret.id)));
    }

    // The rows pair the place of the local item with the place of the deleted record. The item
    // goes only when the two agree and the name is a UUID. A deletion in a team's zone that names
    // a personal key leaves the key alone.
    void aDeletionRemovesOnlyAnItemOfItsZone_data()
    {
        QTest::addColumn<bool>("localPersonal"); // else the local item is the joined team's
        QTest::addColumn<bool>("recordPersonal"); // else the deleted record is in the joined team's zone
        QTest::addColumn<bool>("uuidName");
        QTest::addColumn<bool>("removed");
        QTest::newRow("personal deletion of a personal key") << true << true << true << true;
        QTest::newRow("team deletion of a team key") << false << false << true << true;
        QTest::newRow("team deletion of a personal key") << true << false << true << false;
        QTest::newRow("personal deletion of a team key") << false << true << true << false;
        QTest::newRow("name that is no UUID") << true << true << false << false;
    }
    void aDeletionRemovesOnlyAnItemOfItsZone()
    {
        QFETCH(bool, localPersonal);
        QFETCH(bool, recordPersonal);
        QFETCH(bool, uuidName);
        QFETCH(bool, removed);
        auto laptop = computer();
        QVERIFY(laptop->loadStore());
        laptop->startAndSettle();
        QVERIFY(laptop->store->upsertTeam(joinedTeam()));
        // Fetched, so no change of it waits to be sent (an unsent edit would outlive the deletion).
        const Secret local = makeSecret(QStringLiteral("k"), localPersonal ? std::nullopt : std::optional<QString>(joinedTeam().id()));
        QCOMPARE(laptop->store->mergeRemote(local), VaultStore::MergeResult::applied);
        const QString name = uuidName ? nameOf(local.id) : QStringLiteral("not-a-uuid");
        const RecordID id{name, recordPersonal ? CloudSync::vaultZoneID() : zoneOf(joinedTeam())};
        // Planted so that its removal can be seen. The fields are expected to go in each row, even
        // where the item stays, because they describe the deleted record and not the item.
        laptop->sync->storeSystemFields(Record(recordPersonal ? u"Secret"_s : u"TeamSecret"_s, id));

        SyncEngineEvent::FetchedRecordZoneChanges changes;
        changes.deletions.append({id, recordPersonal ? u"Secret"_s : u"TeamSecret"_s});
        // The flag says which engine sent the event: true is the shared one, which serves the
        // zones of teams owned by others. A record in the joined team's zone therefore arrives
        // with true, a personal one with false.
        laptop->sync->handleEngineEvent(changes, !recordPersonal);
        QCOMPARE(!laptop->store->queries().secretWithID(local.id), removed);
        QVERIFY(!laptop->sync->systemFields().contains(name));
    }

    void aModifiedRecordOfAnotherTypeIsSkipped()
    {
        auto laptop = computer();
        QVERIFY(laptop->loadStore());
        laptop->startAndSettle();
        const Secret secret = makeSecret(QStringLiteral("x"));
        auto record = personalRecord(secret, laptop->cloudKey(), nameOf(secret.id));
        // Has the id and the payload of a record that would be applied, and differs in its type
        // alone. That leaves the type as the reason for the skip.
        auto other = std::make_shared<Record>(u"Note"_s, record->recordID());
        other->setEncryptedValue(u"payload"_s, std::get<QByteArray>(*record->encryptedValue(u"payload"_s)));
        SyncEngineEvent::FetchedRecordZoneChanges changes;
        changes.modifications.append(other);
        laptop->sync->handleEngineEvent(changes, false);
        QVERIFY(!laptop->store->queries().secretWithID(secret.id));
        // A skipped record leaves no fields behind, so a save under this name later does not carry
        // the tag of a record of another type.
        QVERIFY(!laptop->sync->systemFields().contains(nameOf(secret.id)));
    }

    // What a refused save leads to, code by code.
    void aRefusedSaveRecovers_data()
    {
        // "resent" means that the handler puts the save back into the queue itself. "retryLater"
        // means that it does not, and starts the send timer. "error" means that neither happens
        // and the user is told. Exactly one of the three holds in each row.
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("resent");
        QTest::addColumn<bool>("retryLater");
        QTest::addColumn<bool>("error");
        QTest::newRow("network failure") << int(ErrorCode::NetworkFailure) << false << true << false;
        QTest::newRow("zone busy") << int(ErrorCode::ZoneBusy) << false << true << false;
        QTest::newRow("unknown item") << int(ErrorCode::UnknownItem) << true << false << false;
        QTest::newRow("personal zone not found") << int(ErrorCode::ZoneNotFound) << true << false << false;
        QTest::newRow("personal zone deleted by the user") << int(ErrorCode::UserDeletedZone) << false << false << true;
        QTest::newRow("quota exceeded") << int(ErrorCode::QuotaExceeded) << false << false << true;
    }
    void aRefusedSaveRecovers()
    {
        QFETCH(int, code);
        QFETCH(bool, resent);
        QFETCH(bool, retryLater);
        QFETCH(bool, error);
        auto laptop = computer();
        QVERIFY(laptop->loadStore());
        const Secret secret = laptop->add(makeSecret(QStringLiteral("a")));
        laptop->startAndSettle();
        QVERIFY(laptop->sync->systemFields().contains(nameOf(secret.id)));
        // The queue has to be empty first, so that an entry found after the event can only come
        // from the handler.
        QVERIFY(laptop->pending().isEmpty());

        const RecordID id{nameOf(secret.id), CloudSync::vaultZoneID()};
        SyncEngineEvent::SentRecordZoneChanges sent;
        // The refusal is built by hand and handed to the handler, with no call to the store. The
        // checks after it therefore see what the handler did by the time it returned.
        sent.failedRecordSaves.append({std::make_shared<Record>(u"Secret"_s, id), CloudError(ErrorCode(code))});
        laptop->sync->handleEngineEvent(sent, false);
        QCOMPARE(laptop->pending().contains(saveOf(secret.id, CloudSync::vaultZoneID())), resent);
        // The store says it has no such record, so the cached tag refers to nothing. It has to go
        // before the save is repeated, or the record would go out as a change to something that is
        // not there.
        if (code == int(ErrorCode::UnknownItem))
            QVERIFY(!laptop->sync->systemFields().contains(nameOf(secret.id)));
        // The zone has to be made again before a record can be saved in it, so one database change
        // is queued beside the repeated save.
        if (code == int(ErrorCode::ZoneNotFound))
            QCOMPARE(laptop->sync->engine()->state().pendingDatabaseChanges().size(), 1);
        if (retryLater) {
            QVERIFY(laptop->sendTimer().isActive());
            // An exact comparison works because the timer is a fake: its time passes only through
            // advance, so the full 30 seconds are still left here.
            QCOMPARE(laptop->sendTimer().remaining(), 30s);
        }
        QCOMPARE(laptop->sync->status().kind == Kind::Error, error);
    }

    // A key of a team this computer does not know yet: the team is kept under a placeholder
    // and read again by the team service, once, after the record was handled; a failing
    // refresh changes nothing.
    void aTeamFirstSeenInARecordIsRefreshed()
    {
        auto laptop = computer();
        QVERIFY(laptop->loadStore());
        // The refresh fails on purpose. The checks after it show that the error is swallowed and
        // that the placeholder and its keys stay.
        laptop->teams.onRefresh = [](const QString &) { throw CloudError(ErrorCode::NetworkFailure); };
        Secret incoming = makeSecret(QStringLiteral("deploy"));
        incoming.updatedAt = laptop->clock.now();
        auto first = std::make_shared<Record>(u"TeamSecret"_s, RecordID{nameOf(incoming.id), zoneOf(joinedTeam())});
        first->setEncryptedValue(u"payload"_s, VaultJson::compactBytes(incoming.toJson()));
        // The vault has not been told of the joined team, so the record's zone is all there is to
        // make the team from. Its id, with owner and zone name, comes from there.
        QVERIFY(!laptop->sync->applyFetchedRecord(first));
        const std::optional<Team> placeholder = laptop->store->queries().teamForKey(joinedTeam().id());
        QVERIFY(placeholder);
        QCOMPARE(placeholder->name, u"Nhóm chung"_s);
        QVERIFY(!placeholder->isOwner);
        // Rights are not known from a record, so the placeholder may not edit until a share or a
        // refresh says otherwise.
        QVERIFY(!placeholder->canEdit);
        QVERIFY(laptop->teams.refreshed.isEmpty()); // not while the record is handled
        QTRY_COMPARE_WITH_TIMEOUT(laptop->teams.refreshed, QStringList{joinedTeam().id()}, kWait);

        Secret another = makeSecret(QStringLiteral("other"));
        another.updatedAt = laptop->clock.now();
        auto second = std::make_shared<Record>(u"TeamSecret"_s, RecordID{nameOf(another.id), zoneOf(joinedTeam())});
        second->setEncryptedValue(u"payload"_s, VaultJson::compactBytes(another.toJson()));
        QVERIFY(!laptop->sync->applyFetchedRecord(second));
        // A refresh would have been started on a later turn of the loop.
        QVERIFY(postedCallsRan());
        // Still one refresh after a second record of the same team. Once the placeholder is
        // stored, the team counts as known and a further record does not ask again.
        QCOMPARE(laptop->teams.refreshed.size(), 1);
        QCOMPARE(laptop->store->queries().teamSecrets(joinedTeam().id()).size(), 2);
    }

    // A fetched share of a team: its title, the user's rights and the names of its people; an
    // owned team's share starts the sweep of its expired invitations.
    void aShareTellsTheTeam_data()
    {
        QTest::addColumn<bool>("owned");
        QTest::addColumn<QString>("title"); // null: none
        QTest::addColumn<int>("myPermission"); // 0: not listed
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("canEdit");
        // For a joined team the right to edit comes from the login's own entry in the share:
        // read-write gives it, while read-only or no entry does not.
        QTest::newRow("joined, read-write") << false << u"Backend"_s << int(ParticipantPermission::ReadWrite) << u"Backend"_s << true;
        QTest::newRow("joined, read-only") << false << u"Backend"_s << int(ParticipantPermission::ReadOnly) << u"Backend"_s << false;
        QTest::newRow("joined, not listed") << false << u"Backend"_s << 0 << u"Backend"_s << false;
        QTest::newRow("empty title") << false << u""_s << int(ParticipantPermission::ReadWrite) << u""_s << true;
        QTest::newRow("no title, known team") << false << QString() << int(ParticipantPermission::ReadWrite) << u"Friends"_s << true;
        // The login is not listed here either and may edit all the same, because an owner's right
        // comes from owning the zone. With no title and no team known before, the name falls back
        // to the placeholder.
        QTest::newRow("owned, no title, unknown team") << true << QString() << 0 << u"Nhóm chung"_s << true;
    }
    void aShareTellsTheTeam()
    {
        QFETCH(bool, owned);
        QFETCH(QString, title);
        QFETCH(int, myPermission);
        QFETCH(QString, name);
        QFETCH(bool, canEdit);
        auto laptop = computer();
        QVERIFY(laptop->loadStore());
        Team known = joinedTeam();
        // A setting that the share does not carry. It has to survive when the share rewrites the
        // name and the rights, so the test looks for 3 again afterwards. The owned team is new to
        // the vault and so has none.
        known.inviteDays = 3;
        if (!owned)
            QVERIFY(laptop->store->upsertTeam(known));
        const ZoneID zone = owned ? zoneOf(ownedTeam()) : zoneOf(joinedTeam());
        auto share = std::make_shared<Share>(zone);
        // With a null title setTitle is not called at all. A team already known then keeps the
        // name it had.
        if (!title.isNull())
            share->setTitle(title);
        QList<ParticipantPtr> people{std::make_shared<Participant>(
            UserIdentity{RecordID{kStranger, ZoneID{}}, u"Lan"_s, u"Trần"_s, {}, {}}, ParticipantRole::PrivateUser,
            ParticipantPermission::ReadWrite, ParticipantAcceptanceStatus::Accepted)};
        if (myPermission)
            people.append(std::make_shared<Participant>(UserIdentity{RecordID{me(), ZoneID{}}, {}, {}, u"anna@example.org"_s, {}},
                                                        ParticipantRole::PrivateUser, ParticipantPermission(myPermission),
                                                        ParticipantAcceptanceStatus::Accepted));
        share->setFromServer(people, std::nullopt);
        laptop->defaults->setValue(u"app.language"_s, u"en"_s);
        QVERIFY(!laptop->sync->applyFetchedRecord(share));

        const std::optional<Team> team = laptop->store->queries().teamForKey(owned ? ownedTeam().id() : joinedTeam().id());
        QVERIFY(team);
        QCOMPARE(team->name, name);
        QCOMPARE(team->isOwner, owned);
        QCOMPARE(team->canEdit, canEdit);
        QCOMPARE(team->inviteDays, owned ? std::optional<qint64>() : std::optional<qint64>(3));
        QCOMPARE(laptop->sync->participantNames().value(kStranger), u"Lan Trần"_s);
        QTRY_COMPARE_WITH_TIMEOUT(laptop->teams.swept.size(), owned ? 1 : 0, kWait);
        // The sweep has to work on the share that was just fetched, so the very same object is
        // compared and not a copy with equal content.
        if (owned)
            QCOMPARE(laptop->teams.swept.constFirst().second, share);

        // A share of a zone that is no team's teaches nothing.
        auto other = std::make_shared<Share>(CloudSync::vaultZoneID());
        // The title is there so that a team made by mistake would have a name to show. The count
        // that follows stays at the one team from the first share.
        other->setTitle(u"Vault"_s);
        laptop->sync->applyShare(other);
        QCOMPARE(laptop->store->queries().teams().size(), 1);
    }

    // A page the vault could not store is not passed over: the engine keeps its place and
    // brings the page again with the next pass.
    void aPageThatCannotBeStoredComesAgain()
    {
        auto laptop = computer();
        QVERIFY(laptop->loadStore());
        laptop->startAndSettle();
        auto desktop = secondComputer(*laptop);
        QVERIFY(desktop);
        QVERIFY(desktop->loadStore());
        desktop->startAndSettle();
        // Added after the desktop has settled, so the record lies in a page the desktop has not
        // read and the next pass has to bring it.
        const Secret secret = laptop->add(makeSecret(QStringLiteral("late")));
        laptop->sendNow();

        AtomicFile::Options full;
        // Takes the place of the write itself and fails the way write(2) does on a full disk, with
        // -1 and errno set. It is given to the desktop's vault alone, so the state files and the
        // laptop are not touched by it.
        full.writeChunk = [](int, const char *, size_t) -> ssize_t {
            errno = ENOSPC;
            return -1;
        };
        desktop->store->setWriteOptions(full);
        wait(desktop->sync->syncNow());
        QCOMPARE(desktop->sync->status().kind, Kind::Error);
        QVERIFY(!desktop->store->queries().secretWithID(secret.id));

        desktop->store->setWriteOptions({});
        // The laptop sends nothing in between. The item can only arrive because the desktop asks
        // again from its old place; had the change token moved on with the failed page, the store
        // would have nothing new to report and the key would be missing for good.
        wait(desktop->sync->syncNow());
        QCOMPARE(desktop->sync->status().kind, Kind::Idle);
        QCOMPARE(desktop->store->queries().secretWithID(secret.id)->value, secret.value);
    }

    // What a team notice says: one key added or changed, or the count and the first three names.
    void teamNoticeBodies_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<bool>>("added");
        QTest::addColumn<bool>("knownTeam");
        QTest::addColumn<QString>("notice");
        // The expected text is title, team id and body with bars between them. %1 stands for the
        // team id and is filled in by the test.
        QTest::newRow("one added") << QStringList{u"DB_URL"_s} << QList<bool>{true} << true
                                   << u"Friends|%1|Lan thêm key DB_URL"_s;
        QTest::newRow("one changed") << QStringList{u"DB_URL"_s} << QList<bool>{false} << true
                                     << u"Friends|%1|Lan cập nhật key DB_URL"_s;
        QTest::newRow("two") << QStringList{u"a"_s, u"b"_s} << QList<bool>{true, false} << true
                             << u"Friends|%1|2 thay đổi: a, b"_s;
        // The count covers all four changes while the names stop after the third, so the number
        // and the list differ on purpose.
        QTest::newRow("four") << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s} << QList<bool>{true, true, true, false}
                              << true << u"Friends|%1|4 thay đổi: a, b, c"_s;
        QTest::newRow("a team no longer here") << QStringList{u"DB_URL"_s} << QList<bool>{false} << false
                                               << u"Nhóm chung|%1|Lan cập nhật key DB_URL"_s;
    }
    void teamNoticeBodies()
    {
        QFETCH(QStringList, names);
        QFETCH(QList<bool>, added);
        QFETCH(bool, knownTeam);
        QFETCH(QString, notice);
        auto laptop = computer();
        QVERIFY(laptop->loadStore());
        if (knownTeam)
            QVERIFY(laptop->store->upsertTeam(joinedTeam()));
        QList<CloudSync::TeamChange> changes;
        for (qsizetype i = 0; i < names.size(); ++i)
            changes.append({names.at(i), u"Lan"_s, added.at(i)});
        // The owned team comes along with an empty list. Since the result has to be exactly one
        // notice, this also checks that a team without changes says nothing.
        laptop->sync->notifyTeamChanges({{joinedTeam().id(), changes}, {ownedTeam().id(), {}}});
        QCOMPARE(laptop->notices, QStringList{notice.arg(joinedTeam().id())});
    }

    // Who a change is told as coming from, and the changes that are no news.
    void teamChangeAuthor_data()
    {
        QTest::addColumn<QString>("modifier"); // "me", "owner", "named", "other" or "none"
        QTest::addColumn<bool>("known");
        QTest::addColumn<bool>("inTeam");
        QTest::addColumn<QString>("by"); // empty: no change
        QTest::newRow("a named member") << u"named"_s << true << true << u"Lan"_s;
        QTest::newRow("the owner, unnamed") << u"owner"_s << true << true << u"Chủ nhóm"_s;
        QTest::newRow("another member, unnamed") << u"other"_s << true << true << u"Một thành viên"_s;
        QTest::newRow("this user") << u"me"_s << true << true << QString();
        QTest::newRow("no modifier") << u"none"_s << true << true << QString();
        QTest::newRow("a team first seen in this page") << u"named"_s << false << true << QString();
        QTest::newRow("a key of another vault") << u"named"_s << true << false << QString();
    }
    void teamChangeAuthor()
    {
        QFETCH(QString, modifier);
        QFETCH(bool, known);
        QFETCH(bool, inTeam);
        QFETCH(QString, by);
        auto laptop = computer();
        QVERIFY(laptop->loadStore());
        // Stored in each row, including the one for a team first seen in this page. Whether it
        // counts as known is decided by the set passed to makeTeamChange, which stands for the
        // teams that were there before the page was handled.
        QVERIFY(laptop->store->upsertTeam(joinedTeam()));
        Secret secret = makeSecret(QStringLiteral("k"), inTeam ? std::optional<QString>(joinedTeam().id()) : std::nullopt);
        // Differs from the item's plain name, so the comparison at the end shows that the change
        // is told under the environment name.
        secret.envName = QStringLiteral("API_KEY");
        secret = laptop->add(secret);

        const QString named = QStringLiteral("_aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
        auto share = std::make_shared<Share>(zoneOf(joinedTeam()));
        share->setFromServer({std::make_shared<Participant>(UserIdentity{RecordID{named, ZoneID{}}, u"Lan"_s, {}, {}, {}},
                                                            ParticipantRole::PrivateUser, ParticipantPermission::ReadWrite,
                                                            ParticipantAcceptanceStatus::Accepted)},
                             std::nullopt);
        // Applying a share is how sync learns the names of members. The "named" id is the one
        // listed here, so the owner and the other member have no name and fall back to general
        // words.
        laptop->sync->applyShare(share);

        Record record(u"TeamSecret"_s, RecordID{nameOf(secret.id), zoneOf(joinedTeam())});
        // Stays empty for "none", and without a modifier there is nobody to name, so no change is
        // reported.
        std::optional<RecordID> who;
        if (modifier == u"me")
            who = RecordID{me(), ZoneID{}};
        else if (modifier == u"owner")
            who = RecordID{kStranger, ZoneID{}};
        else if (modifier == u"named")
            who = RecordID{named, ZoneID{}};
        else if (modifier == u"other")
            who = RecordID{QStringLiteral("_bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"), ZoneID{}};
        record.setSystemFields(QStringLiteral("1"), who);
        const QSet<QString> knownTeams = known ? QSet<QString>{joinedTeam().id()} : QSet<QString>{};
        const std::optional<CloudSync::TeamChange> change = laptop->sync->makeTeamChange(record, true, knownTeams);
        QCOMPARE(change.has_value(), !by.isEmpty());
        // The inner parentheses are needed because the macro would otherwise split the braced
        // value at its commas. The same form is used for the sets and lists in other tests.
        if (change)
            QCOMPARE(*change, (CloudSync::TeamChange{u"API_KEY"_s, by, true}));
    }

    // A joined team's zone gone on the server: the team and its keys leave, with a toast; an
    // owned team's leave silently; personal keys stay.
    void aTeamZoneGoneRemovesTheTeam()
    {
        auto laptop = computer();
        QVERIFY(laptop->loadStore());
        laptop->startAndSettle();
        QVERIFY(laptop->store->upsertTeam(ownedTeam()));
        QVERIFY(laptop->store->upsertTeam(joinedTeam()));
        const Secret personal = laptop->add(makeSecret(QStringLiteral("p")));
        const Secret joined = laptop->add(makeSecret(QStringLiteral("j"), joinedTeam().id()));
        const Secret owned = laptop->add(makeSecret(QStringLiteral("o"), ownedTeam().id()));
        // The item was added directly and not uploaded, so it has no cached fields of its own.
        // These are planted to see them leave with the team.
        laptop->sync->storeSystemFields(Record(u"TeamSecret"_s, RecordID{nameOf(joined.id), zoneOf(joinedTeam())}));

        SyncEngineEvent::SentRecordZoneChanges sent;
        // The same code that makes the personal zone be created again means something else for a
        // zone of another user: it cannot be made from here, so it counts as a team the login no
        // longer has.
        sent.failedRecordSaves.append({std::make_shared<Record>(u"TeamSecret"_s, RecordID{nameOf(joined.id), zoneOf(joinedTeam())}),
                                       CloudError(ErrorCode::ZoneNotFound)});
        laptop->sync->handleEngineEvent(sent, true);
        QVERIFY(!laptop->store->queries().teamForKey(joinedTeam().id()));
        QVERIFY(!laptop->store->queries().secretWithID(joined.id));
        QVERIFY(!laptop->sync->systemFields().contains(nameOf(joined.id)));
        QCOMPARE(laptop->toasts, QStringList{u"Bạn không còn trong nhóm Friends|person.2.slash"_s});

        // The second way to learn that a zone is gone: the private engine lists it among the
        // deleted zones. The toast count stays at one afterwards, as an owner is not told of
        // losing a place in their own team.
        laptop->sync->handleEngineEvent(SyncEngineEvent::FetchedDatabaseChanges{{}, {zoneOf(ownedTeam())}}, false);
        QVERIFY(!laptop->store->queries().teamForKey(ownedTeam().id()));
        QVERIFY(!laptop->store->queries().secretWithID(owned.id));
        QCOMPARE(laptop->toasts.size(), 1);
        QVERIFY(laptop->store->queries().secretWithID(personal.id));
    }

    // Signing out takes the teams and the state files, keeps personal keys and shows no
    // account; the shared engine's account changes do nothing.
    void signingOutDropsTeamsAndState()
    {
        auto laptop = computer();
        QVERIFY(laptop->loadStore());
        // Added before the start, so it is already on the store when the sign-out comes. Its
        // return to the queue after the sign-in is then due to the sign-in.
        const Secret personal = laptop->add(makeSecret(QStringLiteral("p")));
        laptop->startAndSettle();
        QVERIFY(laptop->store->upsertTeam(joinedTeam()));
        const Secret joined = laptop->add(makeSecret(QStringLiteral("j"), joinedTeam().id()));
        // The file is waited for, because its absence after the sign-out would show nothing if it
        // had not been written yet.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(laptop->sync->stateFilePath()), kWait);

        using Change = SyncEngineEvent::AccountChange;
        laptop->sync->handleEngineEvent(Change{Change::SignOut}, true);
        // The sign-out reported by the shared engine has changed nothing so far. Account changes
        // are acted on once, when the private engine reports them, and are not handled twice.
        QVERIFY(laptop->store->queries().teamForKey(joinedTeam().id()));

        laptop->sync->handleEngineEvent(Change{Change::SignOut}, false);
        QVERIFY(!laptop->store->queries().teamForKey(joinedTeam().id()));
        QVERIFY(!laptop->store->queries().secretWithID(joined.id));
        QVERIFY(laptop->store->queries().secretWithID(personal.id));
        QVERIFY(!QFile::exists(laptop->sync->stateFilePath()));
        QVERIFY(!QFile::exists(laptop->sync->sharedStateFilePath()));
        QVERIFY(laptop->sync->systemFields().isEmpty());
        QCOMPARE(laptop->sync->status().kind, Kind::NoAccount);

        laptop->sync->handleEngineEvent(Change{Change::SignIn}, false);
        // With state and cached fields gone there is no memory of what the store has, so the new
        // sign-in queues the user's own keys again. The joined team's key left with its team and
        // is not in the list.
        QCOMPARE(laptop->pending(), QList<PendingRecordZoneChange>{saveOf(personal.id, CloudSync::vaultZoneID())});
    }

    // --- Lifecycle -----------------------------------------------------------------------------

    void switchedOff_data()
    {
        // Sync can be switched off in two independent ways, and each row leaves the other one on.
        // In the first, the argument has to win over a setting that is true.
        QTest::addColumn<bool>("setting");
        QTest::addColumn<QString>("argument");
        QTest::newRow("-noSync") << true << u"-noSync"_s;
        QTest::newRow("iCloudSync false") << false << QString();
    }
    void switchedOff()
    {
        QFETCH(bool, setting);
        QFETCH(QString, argument);
        auto laptop = computer();
        laptop->defaults->setValue(QStringLiteral("iCloudSync"), setting);
        if (!argument.isEmpty())
            laptop->arguments = {argument};
        laptop->makeSync();
        // A cache file that would give one entry if it were read. The empty result after start
        // shows that a switched-off sync does not even load its files.
        QFile fields(laptop->sync->systemFieldsFilePath());
        QVERIFY(fields.open(QIODevice::WriteOnly));
        fields.write(R"({"X":"AAAA"})");
        fields.close();
        laptop->sync->start();
        QCOMPARE(laptop->sync->status(), CloudSyncStatus::off());
        QVERIFY(laptop->sync->systemFields().isEmpty());
        QVERIFY(postedCallsRan());
        QVERIFY(!laptop->sync->engine());

        // A change made while sync is off is kept on disk, and goes out once it is on again.
        QVERIFY(laptop->loadStore());
        const Secret added = laptop->add(makeSecret(QStringLiteral("while-off")));
        // There is no engine to queue the change in, so it is kept in a file of its own. The
        // second half shows that the file is read when sync is on again and removed once its
        // changes are out.
        QVERIFY(QFile::exists(laptop->sync->heldChangesFilePath()));
        laptop->defaults->setValue(QStringLiteral("iCloudSync"), true);
        laptop->arguments.clear();
        // A new object, so the change is not simply remembered in memory; it has to come back from
        // the file.
        laptop->makeSync();
        laptop->startAndSettle();
        QVERIFY(serverRecords(QStringLiteral("Vault")).contains(nameOf(added.id)));
        QVERIFY(!QFile::exists(laptop->sync->heldChangesFilePath()));
    }

    void startTwiceBringsUpOnce()
    {
        auto laptop = computer();
        QVERIFY(laptop->loadStore());
        // Has to exist before the first start, since it is used to count a line from the bring-up.
        SyncLog log;
        laptop->sync->start();
        // Comes while the first bring-up is still outstanding, unlike the third call, which comes
        // after it has finished. Both have to leave the count at one.
        laptop->sync->start();
        QTRY_COMPARE_WITH_TIMEOUT(laptop->bringUps(), 1, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(laptop->sync->status().kind == Kind::Idle, kWait);
        laptop->sync->start();
        // Running already: the call returns at once and changes nothing, now or later.
        QCOMPARE(laptop->sync->status().kind, Kind::Idle);
        QVERIFY(postedCallsRan());
        QCOMPARE(laptop->bringUps(), 1);
        QCOMPARE(log.count(u"account status 1 (1=available)"_s), 1);
    }

    void firstRunAndPushAllUploadWhatTheUserOwns()
    {
        auto laptop = computer();
        QVERIFY(laptop->loadStore());
        wait(laptop->account->ensureAccount());
        const QList<RecordZone> zones{RecordZone{zoneOf(ownedTeam())}};
        // The team's zone is made directly on the store, before sync runs, so the first run can
        // save into it. The account has to exist before this call.
        wait(laptop->container->privateCloudDatabase().modifyRecordZones(zones, {}));
        QVERIFY(laptop->store->upsertTeam(ownedTeam()));
        QVERIFY(laptop->store->upsertTeam(joinedTeam()));
        const Secret personal = laptop->add(makeSecret(QStringLiteral("personal")));
        const Secret owned = laptop->add(makeSecret(QStringLiteral("owned"), ownedTeam().id()));
        const Secret joined = laptop->add(makeSecret(QStringLiteral("joined"), joinedTeam().id()));

        SyncLog log;
        laptop->startAndSettle();
        QVERIFY(log.contains(u"environment=dev firstRun=true"_s));
        // The whole list of names is compared and not just membership, so a team key that ended up
        // in the personal zone would be noticed.
        QCOMPARE(serverRecords(QStringLiteral("Vault")).keys(), QList<QString>{nameOf(personal.id)});
        QCOMPARE(serverRecords(kOwnedZone).keys(), QList<QString>{nameOf(owned.id)});
        QVERIFY(laptop->pending(true).isEmpty());

        // A push queues the same two again, and the zone.
        m_faults->setCallError(ErrorCode::NetworkFailure);
        // The store is out of reach at this point so that the queued entries stay in the queue to
        // be read. Two is the personal key and the owned team's key; the joined team's is its
        // owner's to upload and is not counted.
        QCOMPARE(wait(laptop->sync->pushAll()), 2);
        QVERIFY(log.contains(u"pushAll: 2 records enqueued"_s));
        const QList<PendingRecordZoneChange> queued = laptop->pending();
        QCOMPARE(QSet<PendingRecordZoneChange>(queued.cbegin(), queued.cend()),
                 (QSet<PendingRecordZoneChange>{saveOf(personal.id, CloudSync::vaultZoneID()),
                                                saveOf(owned.id, zoneOf(ownedTeam()))}));
        QCOMPARE(laptop->sync->engine()->state().pendingDatabaseChanges().size(), 1);
        QVERIFY(laptop->pending(true).isEmpty());
        // Needed only for being in the vault: the checks show that it is left out of the first run
        // and of the push.
        Q_UNUSED(joined);
    }

    // A first send cut short as by a crash: the data folder as it was when batch `recorded` + 1
    // reached the store, each batch before it recorded here. With `unheard` the store took that
    // batch too, and this computer never heard of it. The next run sends what is left: every key
    // on the store once and as it is here, nothing set aside, and nothing left to send after.
    void anInterruptedFirstSendFinishesOnTheNextRun_data()
    {
        // With 1000 keys the first send makes three calls. One recorded batch leaves 600 keys to
        // send and two leave 200. In the third row the saved files know of 400 while the store has
        // 800.
        QTest::addColumn<int>("recorded");
        QTest::addColumn<bool>("unheard");
        QTest::newRow("after one batch") << 1 << false;
        QTest::newRow("after two batches") << 2 << false;
        QTest::newRow("a batch the store took unheard") << 1 << true;
    }

    void anInterruptedFirstSendFinishesOnTheNextRun()
    {
        QFETCH(int, recorded);
        QFETCH(bool, unheard);
        constexpr int count = 1000; // batches of 400, 400 and 200
        const QString modify = u"modifyRecords"_s;
        auto laptop = computer();
        // The vault as a file already there: added one by one, each key would be a write of its own.
        QHash<QString, Secret> keys;
        VaultFile document;
        for (int i = 0; i < count; ++i) {
            document.items.append(makeSecret(QStringLiteral("k%1").arg(i)));
            keys.insert(nameOf(document.items.constLast().id), document.items.constLast());
        }
        {
            QFile vault(laptop->file(u"vault.cy"_s));
            QVERIFY(vault.open(QIODevice::WriteOnly));
            // Sealed with the key this computer already keeps in its key store, so loadStore can
            // open the file like one of its own. The inner braces close the file before it is
            // read.
            vault.write(sealVaultFile(document, *VaultKey::fromBytes(*laptop->keys.stored)).value());
        }
        QVERIFY(laptop->loadStore());
        QCOMPARE(laptop->store->queries().items().size(), qsizetype(count));
        // Each call waits at the store's door; the main thread does not turn while one is let
        // through, so the next is held again before it can be made.
        const auto letThrough = [&] {
            m_faults->release();
            // Waits without turning the event loop. If it did turn, the answer could be handled
            // and the next batch sent before the hold is back, and that batch would slip through.
            while (m_faults->held() != 0)
                QThread::yieldCurrentThread();
            m_faults->hold(modify);
        };
        // Set before start, so that the very first batch is held too.
        m_faults->hold(modify);
        laptop->sync->start();
        for (int call = 1; call <= recorded; ++call) {
            QTRY_COMPARE_WITH_TIMEOUT(m_faults->held(), 1, kWait);
            letThrough();
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_faults->held(), 1, kWait);
        // A held call counts as made, so after one batch let through the count is 2: one that the
        // store took and one at its door.
        QCOMPARE(m_faults->calls(modify), recorded + 1);
        QTemporaryDir crash;
        // The copy is made while the next batch waits at the store, so it has what this computer
        // wrote down up to there, the records of the batches before it included.
        const QStringList files = QDir(laptop->dataFolder()).entryList(QDir::Files);
        for (const QString &name : files)
            QVERIFY(QFile::copy(laptop->file(name), crash.filePath(name)));
        if (unheard) {
            // Let through after the copy was made. The store has the batch now, and the copied
            // files do not know it, just as if the machine had died before the answer came.
            letThrough();
            QTRY_COMPARE_WITH_TIMEOUT(m_faults->held(), 1, kWait);
        }
        // The error has to be set before the release. The other way round, the held batch could
        // reach the store and change the count the test depends on.
        m_faults->setCallError(ErrorCode::NetworkFailure);
        m_faults->release();
        QTRY_COMPARE_WITH_TIMEOUT(laptop->sync->status().kind, Kind::Reconnecting, kWait);
        const qsizetype before = storeRecordCount(QStringLiteral("Vault"));
        // The rows in numbers: one recorded batch gives 400, two give 800, and one recorded with
        // one unheard gives 800 as well.
        QCOMPARE(before, qsizetype(400 * (recorded + (unheard ? 1 : 0))));

        // The crash: nothing written after that moment; the next run starts from those files.
        laptop->sync.reset();
        // Both objects are gone before the folder is emptied, so whatever they write while closing
        // is thrown away with the rest. A crash would not have written it.
        laptop->store.reset();
        m_faults->clear();
        // QFile::copy does not replace an existing file, so the folder has to be empty before the
        // saved files go back. Files made after the copy must not survive either.
        for (const QString &name : QDir(laptop->dataFolder()).entryList(QDir::Files))
            QVERIFY(QFile::remove(laptop->file(name)));
        for (const QString &name : files)
            QVERIFY(QFile::copy(crash.filePath(name), laptop->file(name)));
        laptop->store = std::make_unique<VaultStore>(laptop->dataFolder(), laptop->keys, *laptop->defaults, laptop->clock);
        laptop->makeSync();
        SyncLog log;
        laptop->loadAndSettle();
        // The copied state is enough to be recognised as a run already begun. A first run would
        // queue the whole vault again.
        QVERIFY(log.contains(u"environment=dev firstRun=false"_s));
        QVERIFY(laptop->pending().isEmpty());
        if (!unheard) {
            // Nothing went out twice.
            int saved = 0;
            for (const QString &line : log.lines())
                if (line.startsWith(u"sent: saved="_s))
                    saved += line.section(u'=', 1, 1).section(u' ', 0, 0).toInt();
            QCOMPARE(saved, count - 400 * recorded);
        }
        QCOMPARE(storeRecordCount(QStringLiteral("Vault")), qsizetype(count));
        // Together with the count before it: 1000 entries and the same set of 1000 names leave no
        // room for a name listed twice or a key left out.
        QCOMPARE(QSet<QString>(serverRecords(QStringLiteral("Vault")).keyBegin(), serverRecords(QStringLiteral("Vault")).keyEnd()),
                 QSet<QString>(keys.keyBegin(), keys.keyEnd()));
        QCOMPARE(laptop->store->queries().items().size(), qsizetype(count));
        for (const Secret &secret : laptop->store->queries().items()) {
            QCOMPARE(secret.value, keys.value(nameOf(secret.id)).value);
            // In the unheard row this computer sends keys that the store already has. Meeting its
            // own earlier save must not be treated as someone else's edit, which would set the
            // local value aside as a previous one.
            QVERIFY(secret.previousValues.isEmpty());
        }
        QCOMPARE(laptop->toasts, QStringList());
        QCOMPARE(laptop->sync->problems(), QStringList());
        QCOMPARE(laptop->sync->systemFields().size(), qsizetype(count));
        QVERIFY(!QFile::exists(laptop->sync->stateFilePath() + u".journal"_s));

        // Everything this computer keeps agrees with the store: the run after sends nothing.
        const int calls = m_faults->calls(modify);
        // A further run over the files just written. The number of modify calls has to stay
        // exactly the same, which is stronger than an empty queue at the end: a batch sent and
        // finished in between would show.
        laptop->makeSync();
        laptop->startAndSettle();
        QVERIFY(laptop->pending().isEmpty());
        QCOMPARE(m_faults->calls(modify), calls);
        QCOMPARE(laptop->sync->systemFields().size(), qsizetype(count));
    }

    // The state and field files as an earlier version wrote them, whole and without a journal:
    // what they list as pending goes out, and nothing else (no first run).
    void anEarlierStateFileIsRead()
    {
        auto laptop = computer();
        QVERIFY(laptop->loadStore());
        const Secret first = laptop->add(makeSecret(QStringLiteral("first")));
        const Secret second = laptop->add(makeSecret(QStringLiteral("second")));
        laptop->add(makeSecret(QStringLiteral("not pending")));
        // Added before sync ever ran here: the earlier version's state is all that lists them.
        QVERIFY(QFile::remove(laptop->sync->heldChangesFilePath()));
        // Built after the file is removed, so the new object knows of no changes from the three
        // adds above.
        laptop->makeSync();
        const QString pending = uR"({"owner":"__defaultOwner__","record":"%1","type":"save","zone":"Vault"})"_s;
        // Empty change token, one zone to be saved and two records to be saved. The third key in
        // the vault is not mentioned, and the final check expects it to stay at home.
        const QByteArray state = (uR"({"databaseToken":"","format":1,"pendingDatabaseChanges":[{"owner":"__defaultOwner__","type":"saveZone","zone":"Vault"}],"pendingRecordZoneChanges":[)"_s
                                  + pending.arg(nameOf(first.id)) + u","_s + pending.arg(nameOf(second.id))
                                  + uR"(],"zones":[]})"_s).toUtf8();
        // Written under the names of the "dev" environment, which have no suffix. The field cache
        // is an empty object, so both records go out as new ones. Each file is closed at the end
        // of its turn, before sync starts.
        for (const auto &[name, bytes] : {std::pair(u"ck-state.bin"_s, state), std::pair(u"ck-fields.plist"_s, QByteArray("{}"))}) {
            QFile file(laptop->file(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        SyncLog log;
        laptop->startAndSettle();
        QVERIFY(log.contains(u"environment=dev firstRun=false"_s));
        QVERIFY(laptop->pending().isEmpty());
        QCOMPARE(QSet<QString>(serverRecords(QStringLiteral("Vault")).keyBegin(), serverRecords(QStringLiteral("Vault")).keyEnd()),
                 (QSet<QString>{nameOf(first.id), nameOf(second.id)}));
        QCOMPARE(laptop->sync->systemFields().size(), 2);
    }

    void fileNamesFollowTheEnvironment_data()
    {
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("dev") << u"dev"_s << QString();
        QTest::newRow("prod") << u"prod"_s << u"-prod"_s;
    }
    void fileNamesFollowTheEnvironment()
    {
        QFETCH(QString, environment);
        QFETCH(QString, suffix);
        auto laptop = computer(environment);
        QVERIFY(laptop->loadStore());
        laptop->add(makeSecret(QStringLiteral("k")));
        laptop->startAndSettle();
        // A payload of 40 equal bytes cannot be opened, so the record is held, and holding it is
        // what creates the pending file. Without this step just three of the four names would
        // exist.
        laptop->sync->applyFetchedRecord([&] {
            auto held = std::make_shared<Record>(QStringLiteral("Secret"), RecordID{nameOf(QUuid::createUuid()), CloudSync::vaultZoneID()});
            held->setEncryptedValue(QStringLiteral("payload"), QByteArray(40, 'x'));
            return held;
        }());
        const QStringList expected{u"ck-state"_s + suffix + u".bin"_s, u"ck-shared-state"_s + suffix + u".bin"_s,
                                   u"ck-fields"_s + suffix + u".plist"_s, u"ck-pending"_s + suffix + u".json"_s};
        for (const QString &name : expected)
            QVERIFY2(QFile::exists(laptop->file(name)), qPrintable(name));
        const QStringList written = QDir(laptop->dataFolder()).entryList({u"ck-*"_s}, QDir::Files, QDir::Name);
        // Exactly four, so neither a leftover under the same prefix nor a file of the other
        // environment lies beside the expected ones.
        QCOMPARE(written.size(), 4);
        for (const QString &name : written)
            QCOMPARE(name.contains(u"-prod"_s), !suffix.isEmpty());
    }

    void restartWithTheStateFilesIsNoFirstRun()
    {
        auto laptop = computer();
        QVERIFY(laptop->loadStore());
        laptop->add(makeSecret(QStringLiteral("k")));
        laptop->startAndSettle();
        // Opened after the first run, so the lines it counts belong to the two later starts alone.
        SyncLog log;
        laptop->sync->stop();
        QCOMPARE(laptop->sync->status(), CloudSyncStatus::off());
        QVERIFY(!laptop->sync->engine());
        // Starts the same object again after stop, while the lines below start a new one. Both
        // paths have to find the state files, and the count of two at the end covers them
        // together.
        laptop->startAndSettle();
        QVERIFY(log.contains(u"environment=dev firstRun=false"_s));
        laptop->makeSync();
        laptop->startAndSettle();
        QCOMPARE(log.count(u"environment=dev firstRun=false"_s), 2);
    }

    void unboundDeviceHasNoAccount()
    {
        auto laptop = computer();
        // The computer has to be bound to the account first; the sign-out on the server then takes
        // that binding away. The start that follows ends without engines and without counting as a
        // bring-up.
        wait(laptop->account->ensureAccount());
        m_sim->admin().signOut(laptop->deviceID);
        laptop->startAndSettle();
        QCOMPARE(laptop->sync->status().kind, Kind::NoAccount);
        QVERIFY(!laptop->sync->engine());
        QCOMPARE(laptop->bringUps(), 0);
    }

    void fetchNowLeavesStatusAndThePrivateEngineAlone()
    {
        auto laptop = computer();
        QVERIFY(laptop->loadStore());
        laptop->add(makeSecret(QStringLiteral("k")));
        laptop->startAndSettle();
        auto desktop = secondComputer(*laptop);
        QVERIFY(desktop);
        QVERIFY(desktop->loadStore());
        desktop->startAndSettle();
        // Gives the laptop something real to fetch, added after it settled. With nothing new on
        // the store, unchanged tokens would prove little.
        desktop->add(makeSecret(QStringLiteral("new elsewhere")));
        desktop->sendNow();

        const auto tokens = laptop->sync->engine()->state().serialization();
        QSignalSpy status(laptop->sync.get(), &CloudSync::statusChanged);
        QSignalSpy lastSync(laptop->sync.get(), &CloudSync::lastSyncChanged);
        wait(laptop->sync->fetchNow());
        // Had the fetch moved the private engine's place, its saved state would differ from the
        // copy taken before. The spies beside it show that the user sees no sign of the fetch
        // either.
        QCOMPARE(laptop->sync->engine()->state().serialization(), tokens);
        QCOMPARE(status.count(), 0);
        QCOMPARE(lastSync.count(), 0);
    }

    void resumeAppliesHeldRecordsAndKeepsAnError()
    {
        auto laptop = computer();
        QVERIFY(laptop->loadStore());
        laptop->startAndSettle();
        // An error that is not about reaching the store, so the pass ends in the error status and
        // not in reconnecting.
        m_faults->setCallError(ErrorCode::InternalError);
        wait(laptop->sync->syncNow());
        QCOMPARE(laptop->sync->status().kind, Kind::Error);
        m_faults->clear();

        const Secret secret = makeSecret(QStringLiteral("held"));
        const RecordPtr record = personalRecord(secret, laptop->cloudKey(), nameOf(secret.id));
        // While locked, even a record sealed with the right key cannot be put into the vault, so
        // it is held.
        laptop->locked = true;
        QVERIFY(!laptop->sync->applyFetchedRecord(record));
        QCOMPARE(laptop->sync->pending().size(), 1);

        laptop->locked = false;
        laptop->sync->resumeIfUnlocked();
        // Checked directly after the call with no turn of the loop in between, so the held records
        // are applied inside resumeIfUnlocked itself and do not wait for the pass it starts.
        QVERIFY(laptop->sync->pending().isEmpty());
        QVERIFY(laptop->store->queries().secretWithID(secret.id));
        // Applying held records says nothing about the store, so it must not cover an error with
        // an idle status. Only a pass that gets through may do that.
        QCOMPARE(laptop->sync->status().kind, Kind::Error);
        // The pass it started runs afterwards and clears the error.
        QTRY_COMPARE_WITH_TIMEOUT(laptop->sync->status().kind, Kind::Idle, kWait);
    }

    // --- Outgoing changes ----------------------------------------------------------------------

    void aBurstOfChangesGoesOutOnceASecondAfterTheLast()
    {
        auto laptop = computer();
        QVERIFY(laptop->loadStore());
        laptop->startAndSettle();
        FakeOneShotTimer &timer = laptop->sendTimer();
        // Starting up may have used the timer already, so the ten starts are counted from here.
        const int startsBefore = timer.starts();
        SyncLog log;
        QList<QUuid> ids;
        // Ten changes with nine gaps of 90 ms spread over 810 ms. Had the delay run from the first
        // change, 190 ms would be left after the last; each change starts the timer over, so the
        // full 1000 ms are.
        for (int i = 0; i < 10; ++i) {
            if (i > 0)
                timer.advance(90ms);
            ids.append(laptop->add(makeSecret(QStringLiteral("k%1").arg(i))).id);
        }
        QCOMPARE(timer.starts(), startsBefore + 10);
        QCOMPARE(timer.remaining(), 1000ms);
        // Checks the edge from both sides: after 999 ms nothing has gone out, and one more
        // millisecond sends.
        timer.advance(999ms);
        QVERIFY(timer.isActive());
        QCOMPARE(serverRecords(QStringLiteral("Vault")).size(), 0);
        timer.advance(1ms);
        QTRY_VERIFY_WITH_TIMEOUT(laptop->pending().isEmpty(), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(serverRecords(QStringLiteral("Vault")).size(), 10, kWait);
        // One line with ten saved records shows a single send for the whole burst. Ten sends of
        // one record would leave the same records on the store.
        QCOMPARE(log.count(u"sent: saved=10 failed=0 shared=false"_s), 1);
    }

    void changesGoToTheirEngine()
    {
        auto laptop = computer();
        QVERIFY(laptop->loadStore());
        QVERIFY(laptop->store->upsertTeam(ownedTeam()));
        QVERIFY(laptop->store->upsertTeam(joinedTeam()));
        const Secret personal = laptop->add(makeSecret(QStringLiteral("personal")));
        laptop->startAndSettle();

        // The item is gone from the vault when its deletion is queued, so the zone has to come
        // along with the change. The expected entry names the personal zone.
        QVERIFY(laptop->store->deleteSecret(personal.id));
        const Secret owned = laptop->add(makeSecret(QStringLiteral("owned"), ownedTeam().id()));
        const Secret joined = laptop->add(makeSecret(QStringLiteral("joined"), joinedTeam().id()));
        QCOMPARE(laptop->pending(),
                 (QList<PendingRecordZoneChange>{
                     {PendingRecordZoneChange::DeleteRecord, RecordID{nameOf(personal.id), CloudSync::vaultZoneID()}},
                     saveOf(owned.id, zoneOf(ownedTeam()))}));
        QCOMPARE(laptop->pending(true), QList<PendingRecordZoneChange>{saveOf(joined.id, zoneOf(joinedTeam()))});

        // A key of a team this computer does not know goes nowhere.
        laptop->sync->handleLocalChange(QUuid::createUuid(), false, u"_x/team-gone"_s);
        // Two entries in the private queue and one in the shared one were there before the call.
        // The total is still three, so the change was dropped and not put into the personal zone
        // instead.
        QCOMPARE(laptop->pending().size() + laptop->pending(true).size(), 3);
    }

    void withoutTheCloudKeyNothingIsSent()
    {
        auto laptop = computer();
        QVERIFY(laptop->loadStore());
        // The laptop starts first and makes the account's key. That is what leaves the desktop,
        // coming second without a recovery code, waiting for one.
        laptop->startAndSettle();
        auto desktop = computer();
        QVERIFY(desktop->loadStore());
        desktop->add(makeSecret(QStringLiteral("a")));
        desktop->add(makeSecret(QStringLiteral("b")));
        SyncLog log;
        desktop->startAndSettle();
        QCOMPARE(desktop->account->keyState(), CloudAccount::KeyState::waitingForCode);
        QVERIFY(log.contains(u"send skipped: vault locked, 2 pending kept"_s));
        // The changes are kept and not thrown away, so they can still go out once the key is
        // there.
        QCOMPARE(desktop->pending().size(), 2);
        QVERIFY(serverRecords(QStringLiteral("Vault")).isEmpty());
    }

    void aFailedSendIsTriedAgainLater()
    {
        auto laptop = computer();
        QVERIFY(laptop->loadStore());
        laptop->startAndSettle();
        FakeOneShotTimer &timer = laptop->sendTimer();
        SyncLog log;
        // The store answers but refuses for now, so the send is tried again after a fixed 30
        // seconds. A store that cannot be reached takes the other path, the reconnect back-off
        // tested below.
        m_faults->setCallError(ErrorCode::ZoneBusy);
        laptop->add(makeSecret(QStringLiteral("a")));
        timer.advance(1s);
        QTRY_VERIFY_WITH_TIMEOUT(log.contains(u"send failed: "_s), kWait);
        QVERIFY(timer.isActive());
        QCOMPARE(timer.remaining(), 30s);

        // A change meanwhile brings the send back to a second away.
        m_faults->clear();
        laptop->add(makeSecret(QStringLiteral("b")));
        // The one timer serves both delays, so the later change replaces the 30 seconds with one
        // second, and the send that follows takes both keys along.
        QCOMPARE(timer.remaining(), 1s);
        timer.advance(1s);
        QTRY_COMPARE_WITH_TIMEOUT(serverRecords(QStringLiteral("Vault")).size(), 2, kWait);
        QCOMPARE(laptop->sync->status().kind, Kind::Idle); // a send never shows an error
    }

    // The store out of reach or not serving: the pass says "reconnecting" and the next one
    // comes after the back-off, twice as long after each failure; the first that gets through
    // sends what was saved meanwhile and starts the back-off over. A send that cannot reach it
    // does the same.
    void lostStoreIsReconnectedWithBackOff_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("connection lost") << int(ErrorCode::NetworkFailure);
        QTest::newRow("host unreachable") << int(ErrorCode::NetworkUnavailable);
        QTest::newRow("server not serving") << int(ErrorCode::ServiceUnavailable);
    }
    void lostStoreIsReconnectedWithBackOff()
    {
        QFETCH(int, code);
        auto laptop = computer();
        QVERIFY(laptop->loadStore());
        laptop->startAndSettle();
        FakeOneShotTimer &reconnect = laptop->reconnectTimer();
        m_faults->setCallError(ErrorCode(code));
        // Saved while the store is away. Nothing else puts it on the store, so finding it there
        // later shows that the pass after the back-off sends as well as fetches.
        const Secret saved = laptop->add(makeSecret(QStringLiteral("while-away")));
        laptop->syncNow();
        QCOMPARE(laptop->sync->status().kind, Kind::Reconnecting);
        QCOMPARE(reconnect.remaining(), CloudSync::reconnectDelay);
        reconnect.advance(CloudSync::reconnectDelay);
        // Polled, because the pass that the timer starts runs on the event loop. With d as the
        // first delay, d has to be on the timer after the first failure and 2d after the second.
        QTRY_COMPARE_WITH_TIMEOUT(reconnect.remaining(), CloudSync::reconnectDelay * 2, kWait);
        QCOMPARE(laptop->sync->status().kind, Kind::Reconnecting);
        m_faults->clear();
        reconnect.advance(CloudSync::reconnectDelay * 2);
        QTRY_COMPARE_WITH_TIMEOUT(laptop->sync->status().kind, Kind::Idle, kWait);
        QVERIFY(!reconnect.isActive());
        QVERIFY(serverRecords(QStringLiteral("Vault")).contains(nameOf(saved.id)));

        m_faults->setCallError(ErrorCode(code));
        laptop->add(makeSecret(QStringLiteral("again")));
        laptop->sendTimer().advance(1s);
        QTRY_COMPARE_WITH_TIMEOUT(laptop->sync->status().kind, Kind::Reconnecting, kWait);
        // The successful pass has set the back-off back, so this third failure waits d again and
        // not 4d. It also comes from a send, which shows that both paths use the same timer.
        QCOMPARE(reconnect.remaining(), CloudSync::reconnectDelay);
        m_faults->clear();
        reconnect.advance(CloudSync::reconnectDelay);
        QTRY_COMPARE_WITH_TIMEOUT(serverRecords(QStringLiteral("Vault")).size(), 2, kWait);
    }

    void emptyEnqueueLeavesTheSendAlone()
    {
        auto laptop = computer();
        QVERIFY(laptop->loadStore());
        laptop->startAndSettle();
        FakeOneShotTimer &timer = laptop->sendTimer();
        const int starts = timer.starts();
        const bool active = timer.isActive();
        // If an empty list started the timer, it would push back a send that was about to run, or
        // wake one with nothing to send.
        laptop->sync->enqueue({});
        QCOMPARE(timer.starts(), starts);
        QCOMPARE(timer.isActive(), active);
    }

    // --- What the application lock and the account change --------------------------------------

    void nothingRunsBehindTheLock()
    {
        auto laptop = computer();
        QVERIFY(laptop->loadStore());
        const Secret secret = laptop->add(makeSecret(QStringLiteral("k")));
        laptop->store->unload();
        laptop->locked = true;

        laptop->sync->start();
        QCOMPARE(laptop->sync->status().kind, Kind::Starting);
        // The request, a pass, a fetch and a resume are all tried while locked. None may load the
        // vault, make an engine or count as a bring-up; the work waits for the unlock.
        laptop->sync->requestSyncNow();
        wait(laptop->sync->syncNow());
        wait(laptop->sync->fetchNow());
        laptop->sync->resumeIfUnlocked();
        QVERIFY(postedCallsRan());
        QVERIFY(!laptop->store->isLoaded());
        QVERIFY(!laptop->sync->engine());
        QCOMPARE(laptop->bringUps(), 0);

        QSignalSpy status(laptop->sync.get(), &CloudSync::statusChanged);
        laptop->locked = false;
        // The vault is loaded before sync is resumed, because the bring-up reads it to find what
        // to upload.
        wait(laptop->store->load());
        laptop->sync->resumeIfUnlocked();
        QTRY_COMPARE_WITH_TIMEOUT(laptop->bringUps(), 1, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(laptop->sync->status().kind, Kind::Idle, kWait);
        QCOMPARE(serverRecords(QStringLiteral("Vault")).keys(), QList<QString>{nameOf(secret.id)});

        // Locked again: the timer's pass and a due send wait for the unlock.
        laptop->locked = true;
        laptop->store->unload();
        const qsizetype syncing = status.count();
        laptop->timers.last()->advance(CloudSync::fallbackInterval);
        // Started by hand with one millisecond so that a send comes due behind the lock without a
        // local change, which an unloaded vault could not take.
        laptop->sendTimer().start(1ms);
        laptop->sendTimer().advance(1ms);
        QVERIFY(postedCallsRan());
        // Not one status change: a pass that began and then gave up would have shown itself here.
        QCOMPARE(status.count(), syncing);
        QVERIFY(!laptop->store->isLoaded());
        QVERIFY(laptop->timers.last()->isActive()); // the fallback timer keeps going
    }

    void aChangeDuringTheBringUpIsSent()
    {
        auto laptop = computer();
        QVERIFY(laptop->loadStore());
        laptop->startAndSettle();
        laptop->sync->stop();
        laptop->sync->start();
        // start returns before the engines exist, so the item added next falls into that gap and
        // has no engine queue to go to.
        QVERIFY(!laptop->sync->engine());
        const Secret early = laptop->add(makeSecret(QStringLiteral("early")));
        // The count goes on from the first start, so two means that the second bring-up is
        // through.
        QTRY_COMPARE_WITH_TIMEOUT(laptop->bringUps(), 2, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(laptop->sync->status().kind == Kind::Idle, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(serverRecords(QStringLiteral("Vault")).keys(), QList<QString>{nameOf(early.id)}, kWait);
    }

    void aRemoteChangeStartsAPass()
    {
        auto laptop = computer();
        QVERIFY(laptop->loadStore());
        laptop->startAndSettle();
        // Moves the clock off the time of the first pass, so the new time of the last sync is
        // different from the old one.
        laptop->clock.advanceSeconds(5);
        QSignalSpy lastSync(laptop->sync.get(), &CloudSync::lastSyncChanged);
        Q_EMIT laptop->container->remoteNotification();
        QTRY_COMPARE_WITH_TIMEOUT(lastSync.count(), 1, kWait);
        QCOMPARE(laptop->sync->lastSync(), laptop->clock.now());
    }

    // A burst of notifications (a busy team, or someone saving in a loop) runs one pass at once
    // and one more once the spacing has gone by, never one pass per notification.
    void aBurstOfNotificationsRunsOnePassPerSpacing()
    {
        auto laptop = computer();
        QVERIFY(laptop->loadStore());
        laptop->startAndSettle();
        FakeOneShotTimer &fallback = *laptop->timers.last();
        // Far enough from the pass made while starting that the first notification may run at
        // once.
        laptop->clock.advanceSeconds(60);
        QSignalSpy lastSync(laptop->sync.get(), &CloudSync::lastSyncChanged);
        // Each pass asks both databases for their changes once.
        const auto passes = [&, before = m_faults->calls(QStringLiteral("databaseChanges"))] {
            // Halved because a pass makes one such call for each of the two databases. The
            // starting count is captured when the lambda is made, so the passes of the start-up
            // are left out.
            return (m_faults->calls(QStringLiteral("databaseChanges")) - before) / 2;
        };

        for (int i = 0; i < 40; ++i)
            Q_EMIT laptop->container->remoteNotification();
        QTRY_COMPARE_WITH_TIMEOUT(lastSync.count(), 1, kWait);
        // The held pass waits for the spacing, on the fallback timer.
        QCOMPARE(fallback.remaining(), CloudSync::notificationSpacing);
        laptop->clock.advanceSeconds(2);
        for (int i = 0; i < 40; ++i)
            Q_EMIT laptop->container->remoteNotification();
        QCOMPARE(fallback.remaining(), CloudSync::notificationSpacing);
        // A pass of its own queues behind anything the burst started.
        laptop->syncNow();
        // One pass from the first burst and the test's own. The second burst of 40, two seconds
        // on, has added none.
        QCOMPARE(passes(), 2);

        laptop->clock.advanceSeconds(3);
        fallback.advance(CloudSync::notificationSpacing);
        // The third time is that of the held pass, which stands for all the notifications that
        // came inside the spacing.
        QTRY_COMPARE_WITH_TIMEOUT(lastSync.count(), 3, kWait);
        laptop->syncNow();
        QCOMPARE(passes(), 4);
        // Back to its usual interval; a notification well after the last pass runs one at once.
        QCOMPARE(fallback.remaining(), CloudSync::fallbackInterval);
        laptop->clock.advanceSeconds(60);
        Q_EMIT laptop->container->remoteNotification();
        QTRY_COMPARE_WITH_TIMEOUT(lastSync.count(), 4, kWait);
    }

    void aSignedOutPassShowsNoAccount()
    {
        auto laptop = computer();
        QVERIFY(laptop->loadStore());
        laptop->startAndSettle();
        m_sim->admin().signOut(laptop->deviceID);
        // The second pass must end the same way as the first: a computer already known to be
        // signed out stays at no account and does not turn to an error.
        wait(laptop->sync->syncNow());
        QCOMPARE(laptop->sync->status().kind, Kind::NoAccount);
        wait(laptop->sync->syncNow());
        QCOMPARE(laptop->sync->status().kind, Kind::NoAccount);
    }
};

// Makes a main with an event loop but no user interface, which the queued calls and the polling
// checks need. The include after it is required because a class with Q_OBJECT is defined in a
// source file, where its generated code has to be compiled in.
QTEST_GUILESS_MAIN(TestCloudSync)
#include "tst_cloud_sync.moc"
