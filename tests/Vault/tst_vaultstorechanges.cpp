/*
 * Drives a loaded vault store through its local changes, sync merges and lookups, and checks the
 * result from several sides: the answer of the call, the queries in memory, the decrypted file and
 * the list of reported changes. init() hands each test a fresh fixture with one writable and one
 * read-only team, then empties the report list, so a test sees just its own reports. Time moves
 * only when a test advances the fixture's clock, which is why dates are compared for equality.
 * Tests that must prove nothing was written compare the raw bytes of the file before and after.
 */
#include "VaultStoreFixture.h"

#include "Support/Text.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using Change = VaultStoreFixture::Change;

// Finding and changing secrets: the dates each change sets, what is saved and what is
// reported to cloud sync.
class TestVaultStoreChanges : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup() { f.reset(); }

    // Qt Test runs these slots in the order of declaration. A slot whose name ends in _data
    // supplies the rows for the slot of the same name without that ending, so the two must be
    // renamed together.
    void addSetsDatesSavesAndReports();
    void updateRotatesOnlyOnANewValue_data();
    void updateRotatesOnlyOnANewValue();
    void updateOfAnUnknownSecretDoesNothing();
    void itemsNotifyOnlyOnARealChange();
    void deleteRecordsATombstoneAndReports();
    void deleteWhileNotLoaded();
    void readOnlyTeamKeysAreKeptButNotReported();
    void writableTeamKeysAreReported();
    void moveToTeam();
    void moveToTeamRefusesUnknownAndReadOnlyTeams_data();
    void moveToTeamRefusesUnknownAndReadOnlyTeams();
    void recordExposure();
    void recordExposuresSavesOnce();
    void dismissExposuresLeavesOlderValues();
    void markAgentUse();
    void findSecret_data();
    void findSecret();
    void findFieldAndValue();
    void attentionAndDuplicates();
    void fileAlwaysHoldsWhatMemoryHolds();

private:
    std::unique_ptr<VaultStoreFixture> f;
    // These belong to the test object and not to the fixture: they outlive cleanup() and are there
    // even in a _data slot, which Qt Test calls before init(). The last argument says whether the
    // team accepts changes from this user.
    const Team writable = makeTeam(u"team-w"_s, u"Writable"_s, true);
    const Team readOnly = makeTeam(u"team-r"_s, u"Read only"_s, false);
};

void TestVaultStoreChanges::init()
{
    // Qt Test calls init() before each test and again before each data row, so rows never see one
    // another's secrets, clock or reports. If a check in here fails, the test itself is not run.
    f = std::make_unique<VaultStoreFixture>();
    QVERIFY(f->load());
    QVERIFY(f->store->upsertTeam(writable));
    QVERIFY(f->store->upsertTeam(readOnly));
    // Must come last: a report left over from the set-up would break the exact comparisons of
    // f->changes in the tests.
    f->changes.clear();
}

void TestVaultStoreChanges::addSetsDatesSavesAndReports()
{
    Secret given = makeSecret(u"OpenAI"_s, u"sk-value-add-000000000001"_s);
    // Dates from 1970 stand in for whatever a caller passes. add() has to replace all three with
    // the clock's time, while the identity and the favourite mark are kept.
    given.createdAt = given.updatedAt = given.rotatedAt = QDateTime::fromSecsSinceEpoch(1000, Qt::UTC);
    given.isFavorite = true;
    const std::optional<Secret> added = f->store->add(given);
    QVERIFY(added);
    QCOMPARE(added->id, given.id);
    QCOMPARE(added->createdAt, f->clock.now());
    QCOMPARE(added->updatedAt, f->clock.now());
    QCOMPARE(added->rotatedAt, f->clock.now());
    QVERIFY(added->isFavorite);
    QCOMPARE(f->store->queries().items(), QList<Secret>{*added});
    QCOMPARE(f->fileOnDisk()->items, QList<Secret>{*added});
    // A Change reads as identity, whether it is a deletion, and the team, with nullopt for a
    // personal secret.
    QCOMPARE(f->changes, (QList<Change>{{given.id, false, std::nullopt}}));

    // Two secrets may share a value; the newer goes first.
    f->clock.advanceSeconds(5);
    // The second secret is five seconds newer but not a favourite, so it lands at index 1: the
    // favourite mark outranks the date. It needs an identity of its own, because given still
    // carries the first one's.
    given.isFavorite = false;
    given.id = QUuid::createUuid();
    QVERIFY(f->store->add(given));
    QCOMPARE(f->store->queries().items().size(), 2);
    QCOMPARE(f->store->queries().items().at(0).id, added->id); // favourites first
}

void TestVaultStoreChanges::updateRotatesOnlyOnANewValue_data()
{
    // The row name says what is edited; rotates says whether that edit counts as a new value and
    // so has to move rotatedAt.
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("rotates");
    QTest::newRow("note") << u"note"_s << false;
    QTest::newRow("favourite") << u"favorite"_s << false;
    QTest::newRow("value") << u"value"_s << true;
    QTest::newRow("secret extra value") << u"secretField"_s << true;
    QTest::newRow("public extra value") << u"publicField"_s << false;
}

void TestVaultStoreChanges::updateRotatesOnlyOnANewValue()
{
    QFETCH(QString, change);
    QFETCH(bool, rotates);
    Secret s = makeSecret(u"AWS"_s, u"AKIA-value-000000000001"_s);
    // The last member marks a field as secret. The rows edit index 0, the secret one, and index 1,
    // the public one, so the order of this list matters below.
    s.fields = QList<SecretField>{
        SecretField{QUuid::createUuid(), u"Secret"_s, u"AWS_SECRET"_s, u"secret-part-0001"_s, true},
        SecretField{QUuid::createUuid(), u"Region"_s, u"AWS_REGION"_s, u"eu-west-1"_s, false}};
    const Secret stored = *f->store->add(s);
    const QDateTime created = f->clock.now();
    // Without this minute between add and update, created and the clock's time would be equal and
    // the rotatedAt check would pass for either answer.
    f->clock.advanceSeconds(60);
    f->changes.clear();

    // Starts from the stored copy so that one thing differs. With an edit of the object given to
    // add(), its older dates would come along too.
    Secret edited = stored;
    if (change == u"note")
        edited.note = u"a note"_s;
    else if (change == u"favorite")
        edited.isFavorite = true;
    else if (change == u"value")
        edited.value = u"AKIA-value-000000000002"_s;
    else if (change == u"secretField")
        (*edited.fields)[0].value = u"secret-part-0002"_s;
    else
        (*edited.fields)[1].value = u"us-east-1"_s;
    f->store->update(edited);

    const Secret now = *f->store->queries().secretWithID(s.id);
    QCOMPARE(now.updatedAt, f->clock.now());
    // With the add at time T, the "value" and "secret extra value" rows expect T + 60 s here, and
    // the other three rows expect T. updatedAt is T + 60 s in all five.
    QCOMPARE(now.rotatedAt, rotates ? f->clock.now() : created);
    QCOMPARE(now.createdAt, created);
    QCOMPARE(f->fileOnDisk()->items.at(0), now);
    QCOMPARE(f->changes, (QList<Change>{{s.id, false, std::nullopt}}));
}

void TestVaultStoreChanges::updateOfAnUnknownSecretDoesNothing()
{
    QVERIFY(f->store->add(makeSecret(u"A"_s, u"value-a-000000000000001"_s)));
    f->changes.clear();
    const QByteArray before = f->fileBytes();
    // makeSecret() gives this one an identity the store has never seen, and update() must not turn
    // into an add.
    f->store->update(makeSecret(u"Unknown"_s, u"value-u-000000000000001"_s));
    QCOMPARE(f->fileBytes(), before); // a fresh nonce would differ: nothing was written
    QVERIFY(f->changes.isEmpty());
    QCOMPARE(f->store->queries().items().size(), 1);
}

void TestVaultStoreChanges::itemsNotifyOnlyOnARealChange()
{
    // Created after init(), so the count starts at zero and the team set-up does not show in it.
    QSignalSpy spy(f->store.get(), &VaultStore::itemsChanged);
    const Secret a = *f->store->add(makeSecret(u"A"_s, u"value-a-000000000000001"_s));
    QCOMPARE(spy.count(), 1);
    // The same secret again at the same moment: saved and reported, but nothing to redraw.
    f->store->update(a);
    QCOMPARE(spy.count(), 1);
    // One report from the add and one from the update: reporting does not depend on whether
    // observers were notified.
    QCOMPARE(f->changes.size(), 2);
    // Canonically the same note, other code points: stored exactly as given, but nothing
    // for observers to redraw.
    Secret decomposed = a;
    // An e followed by a combining circumflex and a combining dot below, which is canonically
    // equal to the single letter ệ used further down. This first step still notifies, since the
    // note in the store had different text before.
    decomposed.note = u"Vie\u0302\u0323t"_s;
    f->store->update(decomposed);
    QCOMPARE(spy.count(), 2);
    Secret composed = decomposed;
    composed.note = u"Việt"_s;
    f->store->update(composed);
    QCOMPARE(spy.count(), 2);
    // QString's == compares code units, so it can tell the two spellings apart where a canonical
    // comparison could not. It proves that the later spelling replaced the earlier one even though
    // nobody was notified.
    QVERIFY(f->store->queries().secretWithID(a.id)->note == u"Việt"_s);
    QVERIFY(f->fileOnDisk()->items.at(0).note == u"Việt"_s);
    f->clock.advanceSeconds(1);
    // Brings back the note from before the two spellings, one second later, which is a visible
    // difference again.
    f->store->update(a);
    QCOMPARE(spy.count(), 3);
    // A deletion of an unknown secret changes no item.
    QVERIFY(f->store->deleteSecret(QUuid::createUuid()));
    QCOMPARE(spy.count(), 3);
}

void TestVaultStoreChanges::deleteRecordsATombstoneAndReports()
{
    const Secret a = *f->store->add(makeSecret(u"A"_s, u"value-a-000000000000001"_s));
    // Separates the moment of deletion from the moment of adding, so the tombstone's date can be
    // told from the secret's own dates.
    f->clock.advanceSeconds(30);
    f->changes.clear();
    QVERIFY(f->store->deleteSecret(a.id));
    QVERIFY(f->store->queries().items().isEmpty());
    // value() gives an invalid date for an identity that is not in the map, so this one comparison
    // covers both that the tombstone exists and that it has the right date.
    QCOMPARE(f->store->queries().tombstones().value(a.id), f->clock.now());
    QCOMPARE(f->fileOnDisk()->tombstones.value(a.id), f->clock.now());
    QVERIFY(f->fileOnDisk()->items.isEmpty());
    QCOMPARE(f->changes, (QList<Change>{{a.id, true, std::nullopt}}));

    // An unknown identity is recorded and reported too, so a copy elsewhere goes as well.
    const QUuid unknown = QUuid::createUuid();
    QVERIFY(f->store->deleteSecret(unknown));
    QVERIFY(f->store->queries().tombstones().contains(unknown));
    QCOMPARE(f->changes.last(), (Change{unknown, true, std::nullopt}));
}

void TestVaultStoreChanges::deleteWhileNotLoaded()
{
    const Secret a = *f->store->add(makeSecret(u"A"_s, u"value-a-000000000000001"_s));
    f->changes.clear();

    // Locked with the key cached: the deletion loads the vault first, so it is saved before
    // it is reported.
    f->store->unload();
    QVERIFY(f->store->deleteSecret(a.id));
    // The deletion leaves the vault open; it is not locked again afterwards.
    QVERIFY(f->store->isLoaded());
    QVERIFY(f->fileOnDisk()->tombstones.contains(a.id));
    QVERIFY(f->fileOnDisk()->items.isEmpty());
    QCOMPARE(f->changes, (QList<Change>{{a.id, true, std::nullopt}}));

    // Without a key the vault cannot be loaded: the deletion is refused, not reported.
    VaultStoreFixture other;
    // A separate fixture is needed because the store in f already has its key cached and would
    // load without asking the key store. This one has never been loaded.
    other.keys.makeFailing();
    const QUuid id = QUuid::createUuid();
    QVERIFY(!other.store->deleteSecret(id));
    // deleteSecret() answers at once, before the key read has ended. QTRY_VERIFY keeps the event
    // loop running until the error arrives, and the checks after it then look at the settled
    // state.
    QTRY_VERIFY(other.store->loadError()); // the key read it started in the background failed
    QVERIFY(other.changes.isEmpty());
    QVERIFY(!other.store->queries().tombstones().contains(id));
    QVERIFY(!other.fileExists());
}

void TestVaultStoreChanges::readOnlyTeamKeysAreKeptButNotReported()
{
    // Team keys arrive through cloud sync.
    Secret t = makeSecret(u"Team"_s, u"value-team-00000000000001"_s, readOnly.id());
    t.updatedAt = f->clock.now().addDays(-1);
    QCOMPARE(f->store->mergeRemote(t), VaultStore::MergeResult::applied);
    f->clock.advanceSeconds(60);

    Secret edited = t;
    edited.note = u"mine"_s;
    // The edit stays local: it is written to the file and dated, but must not be sent to a team
    // this user cannot write to. The empty list at the end of the test covers this step, the copy
    // and the deletion together.
    f->store->update(edited);
    QCOMPARE(f->fileOnDisk()->items.at(0).note, u"mine"_s);
    QCOMPARE(f->store->queries().secretWithID(t.id)->updatedAt, f->clock.now());

    f->clock.advanceSeconds(60);
    // Taken after the clock moved, so it is a minute behind now. Marking a read-only key as copied
    // may set lastCopiedAt but must leave this date alone; for a writable team's key the next test
    // expects updatedAt to move.
    const QDateTime updated = f->store->queries().secretWithID(t.id)->updatedAt;
    f->store->markCopied(t.id);
    QCOMPARE(f->store->queries().secretWithID(t.id)->lastCopiedAt, f->clock.now());
    QCOMPARE(f->store->queries().secretWithID(t.id)->updatedAt, updated);
    QCOMPARE(f->fileOnDisk()->items.at(0).lastCopiedAt, f->clock.now());

    QVERIFY(f->store->deleteSecret(t.id));
    QVERIFY(f->store->queries().items().isEmpty());
    QVERIFY(f->store->queries().tombstones().contains(t.id));
    QVERIFY(f->changes.isEmpty());
}

void TestVaultStoreChanges::writableTeamKeysAreReported()
{
    const Secret t = *f->store->add(makeSecret(u"Team"_s, u"value-team-00000000000001"_s, writable.id()));
    f->clock.advanceSeconds(60);
    f->store->markCopied(t.id);
    QCOMPARE(f->store->queries().secretWithID(t.id)->updatedAt, f->clock.now());
    QVERIFY(f->store->deleteSecret(t.id));
    // One report each for the add, the copy and the deletion, in that order. The list is not
    // cleared after the add, and the team's id has to be there for the deletion as well, although
    // the secret is gone by then.
    QCOMPARE(f->changes, (QList<Change>{{t.id, false, writable.id()}, {t.id, false, writable.id()}, {t.id, true, writable.id()}}));
}

void TestVaultStoreChanges::moveToTeam()
{
    Secret s = makeSecret(u"Personal"_s, u"value-move-00000000000001"_s);
    s.isFavorite = true;
    s.note = u"kept"_s;
    const Secret stored = *f->store->add(s);
    // The two one-hour steps keep three moments apart. With the add at T, createdAt is T,
    // rotatedAt is T + 1 h from the new value, and the move happens at T + 2 h. A move that reset
    // the wrong date would show.
    f->clock.advanceSeconds(3600);
    Secret rotated = stored;
    rotated.value = u"value-move-00000000000002"_s;
    f->store->update(rotated);
    const Secret before = *f->store->queries().secretWithID(s.id);
    f->clock.advanceSeconds(3600);
    f->changes.clear();

    QVERIFY(!f->store->moveToTeam(s.id, std::nullopt)); // already personal
    QVERIFY(f->changes.isEmpty());

    // A move is a deletion of the old identity plus a new secret under another identity. The old
    // one gets a tombstone; the note, creation date and rotation date carry over, and the
    // favourite mark does not.
    const std::optional<Secret> moved = f->store->moveToTeam(s.id, writable.id());
    QVERIFY(moved);
    QVERIFY(moved->id != s.id);
    QCOMPARE(moved->team, std::optional<QString>(writable.id()));
    QVERIFY(!moved->isFavorite);
    QCOMPARE(moved->note, u"kept"_s);
    QCOMPARE(moved->createdAt, before.createdAt);
    QCOMPARE(moved->rotatedAt, before.rotatedAt);
    QCOMPARE(moved->updatedAt, f->clock.now());
    QVERIFY(!f->store->queries().secretWithID(s.id));
    QVERIFY(f->store->queries().tombstones().contains(s.id));
    // Compared in order: first the deletion under the personal scope, then the new identity twice
    // under the team. Anyone who changes how the move is put together will meet this list.
    QCOMPARE(f->changes, (QList<Change>{{s.id, true, std::nullopt},
                                       {moved->id, false, writable.id()},
                                       {moved->id, false, writable.id()}}));
    QCOMPARE(f->fileOnDisk()->items, QList<Secret>{*moved});

    QVERIFY(!f->store->moveToTeam(moved->id, writable.id())); // already there
}

void TestVaultStoreChanges::moveToTeamRefusesUnknownAndReadOnlyTeams_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("unknown team") << u"owner/team-gone"_s;
    // Built before init() has run, when f is still null; readOnly can be used because it is a
    // member of the test class.
    QTest::newRow("read-only team") << readOnly.id();
}

void TestVaultStoreChanges::moveToTeamRefusesUnknownAndReadOnlyTeams()
{
    QFETCH(QString, target);
    const Secret s = *f->store->add(makeSecret(u"Personal"_s, u"value-move-00000000000001"_s));
    f->changes.clear();
    const QByteArray before = f->fileBytes();
    QVERIFY(!f->store->moveToTeam(s.id, target));
    QCOMPARE(f->store->queries().items(), QList<Secret>{s});
    QVERIFY(!f->store->queries().tombstones().contains(s.id));
    QVERIFY(f->changes.isEmpty());
    // Equal bytes mean that no save took place, not merely that the contents are the same, since
    // sealing again would use a new nonce.
    QCOMPARE(f->fileBytes(), before);
}

void TestVaultStoreChanges::recordExposure()
{
    const Secret a = *f->store->add(makeSecret(u"A"_s, u"value-a-000000000000001"_s));
    f->clock.advanceSeconds(1);
    const Secret b = *f->store->add(makeSecret(u"B"_s, u"value-b-000000000000001"_s));
    QCOMPARE(f->store->queries().items().at(0).id, b.id);
    f->clock.advanceSeconds(10);
    f->changes.clear();

    QVERIFY(f->store->recordExposure(a.id, u"Claude Code"_s, u"/home/u/.claude/x.jsonl"_s, a.fingerprint()));
    // Same secret value and same path, but another source: refused. The source does not make a
    // sighting new, whereas the next call, with another path, is accepted.
    QVERIFY(!f->store->recordExposure(a.id, u"Codex"_s, u"/home/u/.claude/x.jsonl"_s, a.fingerprint()));
    QVERIFY(f->store->recordExposure(a.id, u"Claude Code"_s, u"/home/u/.zsh_history"_s, a.fingerprint()));
    QVERIFY(!f->store->recordExposure(QUuid::createUuid(), u"Claude Code"_s, u"/x"_s, a.fingerprint()));

    const Secret now = *f->store->queries().secretWithID(a.id);
    QCOMPARE(now.exposures.size(), 2);
    const Exposure &first = now.exposures.at(0);
    // Still the source of the first call, so the refused sighting did not overwrite it.
    QCOMPARE(first.source, u"Claude Code"_s);
    QCOMPARE(first.detectedAt, f->clock.now());
    QVERIFY(!first.dismissed);
    QCOMPARE(now.updatedAt, f->clock.now());
    QCOMPARE(f->store->queries().items().at(0).id, a.id); // now the most recent
    QCOMPARE(f->changes, (QList<Change>{{a.id, false, std::nullopt}, {a.id, false, std::nullopt}}));
    QCOMPARE(f->fileOnDisk()->items.size(), 2);
    // Counts secrets and not sightings: a has two exposures and adds one.
    QCOMPARE(f->store->alertCount(), 1);
    QCOMPARE(f->store->queries().exposedCount(), 1);
}

// Many sightings at once: each answered as recordExposure would, in order, with one save and
// one report per changed secret.
void TestVaultStoreChanges::recordExposuresSavesOnce()
{
    const Secret a = *f->store->add(makeSecret(u"A"_s, u"value-a-000000000000001"_s));
    const Secret b = *f->store->add(makeSecret(u"B"_s, u"value-b-000000000000001"_s));
    // Gives b one sighting beforehand, so that the batch below meets something already stored as
    // well as a repeat within itself.
    QVERIFY(f->store->recordExposure(b.id, u"Codex"_s, u"/old"_s, b.fingerprint()));
    f->clock.advanceSeconds(10);
    f->changes.clear();
    QSignalSpy items(f->store.get(), &VaultStore::itemsChanged);

    const QList<bool> added = f->store->recordExposures({
        {a.id, u"Claude Code"_s, u"/x"_s, a.fingerprint()},
        {a.id, u"Codex"_s, u"/x"_s, a.fingerprint()},    // the same place again
        {b.id, u"Codex"_s, u"/old"_s, b.fingerprint()},  // recorded before
        {QUuid::createUuid(), u"Shell"_s, u"/y"_s, u"0"_s},
        {b.id, u"Shell"_s, u"/y"_s, b.fingerprint()},
        {a.id, u"Shell"_s, u"/y"_s, a.fingerprint()},
    });
    // Answers stand at the index of their sighting. Entry 1 repeats entry 0's path, entry 2
    // repeats the earlier /old, and entry 3 names an unknown identity. Entries 4 and 5 share the
    // path /y but belong to different secrets, so both count.
    QCOMPARE(added, (QList<bool>{true, false, false, false, true, true}));
    QCOMPARE(items.count(), 1);
    QCOMPARE(f->changes, (QList<Change>{{a.id, false, std::nullopt}, {b.id, false, std::nullopt}}));
    // Two from the batch, /x and /y. For b it is /old from before plus /y from the batch, which
    // also makes two.
    QCOMPARE(f->store->queries().secretWithID(a.id)->exposures.size(), 2);
    QCOMPARE(f->store->queries().secretWithID(b.id)->exposures.size(), 2);
    QCOMPARE(f->store->queries().secretWithID(a.id)->updatedAt, f->clock.now());
    QCOMPARE(f->fileOnDisk()->items, f->store->queries().items());
    QCOMPARE(f->store->alertCount(), 2);

    // Nothing new: nothing written, nobody told.
    const QByteArray before = f->fileBytes();
    QCOMPARE(f->store->recordExposures({{a.id, u"Claude Code"_s, u"/x"_s, a.fingerprint()}}), QList<bool>{false});
    QCOMPARE(f->fileBytes(), before);
    QCOMPARE(items.count(), 1);
}

void TestVaultStoreChanges::dismissExposuresLeavesOlderValues()
{
    const Secret a = *f->store->add(makeSecret(u"A"_s, u"value-a-000000000000001"_s));
    // Recorded under the fingerprint of the first value. The update below changes the value and
    // with it the fingerprint, so this sighting then speaks of a value no longer in use.
    QVERIFY(f->store->recordExposure(a.id, u"Claude"_s, u"/old"_s, a.fingerprint()));
    Secret rotated = *f->store->queries().secretWithID(a.id);
    rotated.value = u"value-a-000000000000002"_s;
    f->store->update(rotated);
    const Secret afterRotation = *f->store->queries().secretWithID(a.id);
    QVERIFY(f->store->recordExposure(a.id, u"Claude"_s, u"/new"_s, afterRotation.fingerprint()));
    QCOMPARE(f->store->alertCount(), 1);
    f->clock.advanceSeconds(10);

    f->store->dismissExposures(a.id);
    const Secret now = *f->store->queries().secretWithID(a.id);
    // Exposures keep the order in which they were recorded: index 0 is /old, index 1 is /new.
    QVERIFY(!now.exposures.at(0).dismissed); // the old value's exposure stays as it was
    QVERIFY(now.exposures.at(1).dismissed);
    QCOMPARE(now.rotatedAt, afterRotation.rotatedAt);
    QCOMPARE(now.updatedAt, f->clock.now());
    // Drops to zero although the /old exposure is not dismissed: an exposure of an earlier value
    // raises no alert.
    QCOMPARE(f->store->alertCount(), 0);
}

void TestVaultStoreChanges::markAgentUse()
{
    const Secret a = *f->store->add(makeSecret(u"A"_s, u"value-a-000000000000001"_s));
    f->clock.advanceSeconds(10);
    f->changes.clear();
    f->store->markAgentUse(a.id);
    QCOMPARE(f->store->queries().secretWithID(a.id)->lastAgentUseAt, f->clock.now());
    // For a personal secret, use by an agent moves updatedAt along with lastAgentUseAt, and the
    // change is reported.
    QCOMPARE(f->store->queries().secretWithID(a.id)->updatedAt, f->clock.now());
    QCOMPARE(f->fileOnDisk()->items.at(0).lastAgentUseAt, f->clock.now());
    QCOMPARE(f->changes, (QList<Change>{{a.id, false, std::nullopt}}));
    f->store->markAgentUse(QUuid::createUuid());
    QCOMPARE(f->changes.size(), 1);
}

void TestVaultStoreChanges::findSecret_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("found"); // the display name, or empty for none
    QTest::newRow("own env name, other case") << u"stripe_key"_s << u"Payments"_s;
    // "Payments" is the display name of one secret and, ignoring case, the env name of another.
    // The env name has to win, so the answer is "Other".
    QTest::newRow("env name beats an earlier display name") << u"Payments"_s << u"Other"_s;
    QTest::newRow("display name") << u"github token"_s << u"GitHub token"_s;
    // The GitHub secret is given no env name of its own, so this row can match only through the
    // one derived from its display name.
    QTest::newRow("derived env name") << u"GITHUB_TOKEN"_s << u"GitHub token"_s;
    QTest::newRow("accents compared canonically") << u"Khoá Việt"_s << u"Khoá Việt"_s;
    QTest::newRow("nothing") << u"NOPE"_s << QString();
}

void TestVaultStoreChanges::findSecret()
{
    QFETCH(QString, query);
    QFETCH(QString, found);
    Secret payments = makeSecret(u"Payments"_s, u"value-1-000000000000001"_s);
    payments.envName = u"STRIPE_KEY"_s;
    Secret github = makeSecret(u"GitHub token"_s, u"value-2-000000000000001"_s);
    // Stored with combining accents, while the query in the data row uses composed letters.
    Secret viet = makeSecret(u"Khoa\u0301 Vie\u0302\u0323t"_s, u"value-3-000000000000001"_s);
    viet.envName = u"VIET"_s;
    Secret other = makeSecret(u"Other"_s, u"value-4-000000000000001"_s);
    other.envName = u"PAYMENTS"_s;
    // Added first, so it sits last in items: a display-name match ahead of it must lose.
    QVERIFY(f->store->add(other));
    f->clock.advanceSeconds(1);
    QVERIFY(f->store->add(github));
    f->clock.advanceSeconds(1);
    QVERIFY(f->store->add(viet));
    f->clock.advanceSeconds(1);
    QVERIFY(f->store->add(payments));

    const std::optional<Secret> result = f->store->queries().findSecret(query);
    if (found.isEmpty()) {
        QVERIFY(!result);
    } else {
        QVERIFY(result);
        // The stored name and the expected one may be spelled with different code points, which a
        // plain comparison would report as a failure.
        QVERIFY(Text::canonicallyEqual(result->name, found));
    }
}

void TestVaultStoreChanges::findFieldAndValue()
{
    Secret aws = makeSecret(u"AWS"_s, u"AKIA-value-000000000001"_s);
    aws.fields = QList<SecretField>{SecretField{QUuid::createUuid(), u"Secret"_s, u"AWS_SECRET_ACCESS_KEY"_s, u"field-value-0001"_s, true}};
    // Its own value is the same text as the extra field of aws, so a lookup by value has two
    // candidates until plain is deleted.
    const Secret plain = *f->store->add(makeSecret(u"Plain"_s, u"field-value-0001"_s));
    QVERIFY(f->store->add(aws));

    const auto field = f->store->queries().findField(u"aws_secret_access_key"_s);
    QVERIFY(field);
    QCOMPARE(field->first.id, aws.id);
    QCOMPARE(field->second.label, u"Secret"_s);
    // AWS is the display name of a secret, and findField() looks at extra fields alone.
    QVERIFY(!f->store->queries().findField(u"AWS"_s));

    // A secret's own value wins over an extra field, whatever the order of items.
    QCOMPARE(f->store->queries().secretWithValue(u"field-value-0001"_s)->id, plain.id);
    QVERIFY(f->store->deleteSecret(plain.id));
    QCOMPARE(f->store->queries().secretWithValue(u"field-value-0001"_s)->id, aws.id);
    // Values are matched exactly: a trailing space or another case finds nothing, unlike the env
    // names above.
    QVERIFY(!f->store->queries().secretWithValue(u"field-value-0001 "_s));
    QVERIFY(!f->store->queries().secretWithValue(u"FIELD-VALUE-0001"_s));
}

void TestVaultStoreChanges::attentionAndDuplicates()
{
    const QDateTime now = f->clock.now();
    Secret expired = makeSecret(u"Expired"_s, u"shared-value-00000000001"_s);
    expired.expiresAt = now.addDays(-1);
    Secret due = makeSecret(u"Due"_s, u"value-due-000000000000001"_s);
    // add() sets rotatedAt to the clock's time, so this secret is not due yet. The three days
    // added below take it past its one-day limit.
    due.rotateEveryDays = 1;
    Secret copy = makeSecret(u"Copy"_s, u"shared-value-00000000001"_s);
    QVERIFY(f->store->add(due));
    f->clock.advanceSeconds(1);
    QVERIFY(f->store->add(expired));
    f->clock.advanceSeconds(1);
    QVERIFY(f->store->add(copy));
    f->clock.advanceSeconds(3 * 24 * 3600);

    const QList<Secret> attention = f->store->queries().attentionSecrets();
    // copy has neither an expiry date nor a rotation interval, and sharing a value does not by
    // itself put a secret on this list.
    QCOMPARE(attention.size(), 2);
    QCOMPARE(attention.at(0).id, expired.id);
    QCOMPARE(attention.at(1).id, due.id);

    const QList<QList<Secret>> groups = f->store->queries().duplicateGroups();
    // Secrets are grouped by value, and due, whose value nobody shares, forms no group.
    QCOMPARE(groups.size(), 1);
    QCOMPARE(groups.at(0).size(), 2);
    QCOMPARE(groups.at(0).at(0).id, copy.id); // in the order of items
    QCOMPARE(groups.at(0).at(1).id, expired.id);

    QCOMPARE(f->store->queries().teamForKey(writable.id()), std::optional<Team>(writable));
    QVERIFY(!f->store->queries().teamForKey(u"OWNER/team-w"_s));
}

void TestVaultStoreChanges::fileAlwaysHoldsWhatMemoryHolds()
{
    // A save encodes only the secrets that changed since the last one: after each kind of
    // change, the file must still hold exactly what memory holds.
    auto byID = [](QList<Secret> items) {
        // Sorting both sides by identity takes the order of the items out of the comparison; just
        // their contents have to agree.
        std::sort(items.begin(), items.end(), [](const Secret &a, const Secret &b) { return a.id < b.id; });
        return items;
    };
    auto step = [&] {
        // Gives each change a moment of its own. If an old encoding were written again, its dates
        // would differ from those in memory and matches() would fail.
        f->clock.advanceSeconds(1);
    };
    auto matches = [&] { return byID(f->fileOnDisk()->items) == byID(f->store->queries().items()); };

    Secret a = *f->store->add(makeSecret(u"A"_s, u"value-a-000000000000001"_s));
    const Secret b = *f->store->add(makeSecret(u"B"_s, u"value-b-000000000000001"_s));
    QVERIFY(matches());
    step();
    a.note = u"edited"_s;
    f->store->update(a);
    QVERIFY(matches());
    step();
    f->store->markCopied(a.id);
    QVERIFY(matches());
    step();
    f->store->markAgentUse(b.id);
    QVERIFY(matches());
    step();
    QVERIFY(f->store->recordExposure(b.id, u"Codex"_s, u"/h"_s, b.fingerprint()));
    QVERIFY(matches());
    step();
    f->store->dismissExposures(b.id);
    QVERIFY(matches());
    step();
    // The identity changes here, so the file has to lose the entry for a and gain one for moved in
    // the same save.
    const Secret moved = *f->store->moveToTeam(a.id, writable.id());
    QVERIFY(matches());
    step();
    Secret fetched = moved;
    fetched.note = u"from the cloud"_s;
    // Ahead of the clock, and so newer than the copy the move has just stored.
    fetched.updatedAt = f->clock.now().addSecs(60);
    QCOMPARE(f->store->mergeRemote(fetched), VaultStore::MergeResult::applied);
    QVERIFY(matches());
    step();
    QVERIFY(f->store->applyRemoteDeletion(b.id));
    QVERIFY(matches());
    step();
    QVERIFY(f->store->removeTeam(writable.id()));
    QVERIFY(matches());
    // The same identity back after its removal: encoded afresh, not from what was kept.
    fetched.note = u"back again"_s;
    // fetched has the same identity and updatedAt as in the earlier merge, and just the note
    // differs. An encoding kept by identity or date would bring "from the cloud" back into the
    // file.
    QCOMPARE(f->store->mergeRemote(fetched), VaultStore::MergeResult::applied);
    QVERIFY(matches());
    QCOMPARE(f->fileOnDisk()->items.at(0).note, u"back again"_s);

    // A new run writes what it read, untouched.
    f->reopen();
    QVERIFY(f->load());
    // The add forces a save in the new run, so the secret that was merely read goes back to the
    // file next to the new one. Without it, the file would still be the previous run's work.
    QVERIFY(f->store->add(makeSecret(u"C"_s, u"value-c-000000000000001"_s)));
    QVERIFY(matches());
}

// Runs under a QCoreApplication, which needs no display but still provides the event loop that
// QTRY_VERIFY relies on. The moc include after it is required because the Q_OBJECT class is
// defined in a .cpp file.
QTEST_GUILESS_MAIN(TestVaultStoreChanges)
#include "tst_vaultstorechanges.moc"
