#include "VaultStoreFixture.h"

#include <QSignalSpy>
#include <QTest>

#include <cerrno>
#include <unistd.h>

using namespace Qt::StringLiterals;
using MergeResult = VaultStore::MergeResult;

// Teams and the changes cloud sync fetches: applied and saved, never reported back.
class TestVaultStoreTeams : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup() { f.reset(); }

    void upsertTeam();
    void removeTeamForgetsItsSecretsWithoutTombstones();
    void teamSecretsAndPersonalIDs();
    void mergeRemoteAgainstTombstones_data();
    void mergeRemoteAgainstTombstones();
    void mergeRemoteAgainstANewerLocalCopy_data();
    void mergeRemoteAgainstANewerLocalCopy();
    void mergeRemoteKeepsLocalExposures();
    void applyRemoteDeletion();
    void remoteChangesWithoutAKeyAreNotApplied();
    void aBatchSavesAndTellsOnceAtItsEnd();
    void aFailedBatchSaveUndoesTheWholeBatch();
    void aLocalChangeInsideABatchIsSavedAtOnce();

private:
    std::unique_ptr<VaultStoreFixture> f;
    const Team writable = makeTeam(u"team-w"_s, u"Writable"_s, true);
    const Team readOnly = makeTeam(u"team-r"_s, u"Read only"_s, false);
};

namespace {

Secret remoteCopy(const QString &name, const QString &value, const QDateTime &updatedAt,
                  std::optional<QString> team = std::nullopt)
{
    Secret s = makeSecret(name, value, std::move(team));
    s.createdAt = s.rotatedAt = s.updatedAt = updatedAt;
    return s;
}

Exposure exposure(const QString &location, const QString &fingerprint)
{
    return Exposure{QUuid::createUuid(), u"Claude Code"_s, location, QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC),
                    fingerprint, false};
}

} // namespace

void TestVaultStoreTeams::init()
{
    f = std::make_unique<VaultStoreFixture>();
    QVERIFY(f->load());
}

void TestVaultStoreTeams::upsertTeam()
{
    QSignalSpy spy(f->store.get(), &VaultStore::teamsChanged);
    const Team beta = makeTeam(u"team-b"_s, u"beta"_s, true);
    const Team alpha = makeTeam(u"team-a"_s, u"Alpha"_s, false);
    QVERIFY(f->store->upsertTeam(beta));
    QVERIFY(f->store->upsertTeam(alpha));
    QCOMPARE(f->store->teams(), (QList<Team>{alpha, beta})); // by name, ignoring case
    QCOMPARE(*f->fileOnDisk()->teams, (QList<Team>{alpha, beta}));
    QCOMPARE(spy.count(), 2);

    // The same team again: nothing sorted, nothing saved.
    const QByteArray before = f->fileBytes();
    QVERIFY(f->store->upsertTeam(alpha));
    QCOMPARE(f->fileBytes(), before);
    QCOMPARE(spy.count(), 2);

    // A new name replaces the stored team under its key and sorts again.
    Team renamed = alpha;
    renamed.name = u"Zeta"_s;
    QVERIFY(f->store->upsertTeam(renamed));
    QCOMPARE(f->store->teams(), (QList<Team>{beta, renamed}));
    QCOMPARE(*f->fileOnDisk()->teams, (QList<Team>{beta, renamed}));
    QCOMPARE(spy.count(), 3);

    // Every field counts.
    Team longer = renamed;
    longer.inviteDays = 30;
    QVERIFY(f->store->upsertTeam(longer));
    QCOMPARE(f->store->teamForKey(renamed.id())->inviteDays, std::optional<qint64>(30));
    QVERIFY(f->changes.isEmpty());
}

void TestVaultStoreTeams::removeTeamForgetsItsSecretsWithoutTombstones()
{
    QVERIFY(f->store->upsertTeam(writable));
    QVERIFY(f->store->upsertTeam(readOnly));
    const Secret mine = *f->store->add(makeSecret(u"Mine"_s, u"value-mine-00000000000001"_s));
    const Secret shared = *f->store->add(makeSecret(u"Shared"_s, u"value-shared-000000000001"_s, writable.id()));
    f->changes.clear();

    QVERIFY(f->store->removeTeam(writable.id()));
    QCOMPARE(f->store->teams(), QList<Team>{readOnly});
    QCOMPARE(f->store->items(), QList<Secret>{mine});
    QVERIFY(f->store->tombstones().isEmpty());
    QCOMPARE(f->fileOnDisk()->items, QList<Secret>{mine});
    QVERIFY(f->changes.isEmpty());

    // Without a tombstone, a copy fetched again comes back.
    QCOMPARE(f->store->mergeRemote(shared), MergeResult::applied);
    QVERIFY(f->store->secretWithID(shared.id));
    QVERIFY(f->changes.isEmpty());
}

void TestVaultStoreTeams::teamSecretsAndPersonalIDs()
{
    QVERIFY(f->store->upsertTeam(writable));
    const Secret a = *f->store->add(makeSecret(u"A"_s, u"value-a-000000000000001"_s));
    f->clock.advanceSeconds(1);
    const Secret t1 = *f->store->add(makeSecret(u"T1"_s, u"value-t1-00000000000001"_s, writable.id()));
    f->clock.advanceSeconds(1);
    const Secret b = *f->store->add(makeSecret(u"B"_s, u"value-b-000000000000001"_s));
    f->clock.advanceSeconds(1);
    const Secret t2 = *f->store->add(makeSecret(u"T2"_s, u"value-t2-00000000000001"_s, writable.id()));

    QCOMPARE(f->store->teamSecrets(writable.id()), (QList<Secret>{t2, t1}));
    QVERIFY(f->store->teamSecrets(u"OWNER/team-w"_s).isEmpty());
    QCOMPARE(f->store->personalSecretIDs(), (QList<QUuid>{b.id, a.id}));
}

void TestVaultStoreTeams::mergeRemoteAgainstTombstones_data()
{
    QTest::addColumn<int>("secondsAfterDeletion");
    QTest::addColumn<bool>("restored");
    QTest::newRow("older than the deletion") << -60 << false;
    QTest::newRow("at the deletion") << 0 << false;
    QTest::newRow("a second later") << 1 << true;
}

void TestVaultStoreTeams::mergeRemoteAgainstTombstones()
{
    QFETCH(int, secondsAfterDeletion);
    QFETCH(bool, restored);
    const Secret a = *f->store->add(makeSecret(u"A"_s, u"value-a-000000000000001"_s));
    f->clock.advanceSeconds(100);
    QVERIFY(f->store->deleteSecret(a.id));
    const QDateTime deletedAt = f->clock.now();
    f->clock.advanceSeconds(100);
    f->changes.clear();
    const QByteArray before = f->fileBytes();

    Secret incoming = a;
    incoming.updatedAt = deletedAt.addSecs(secondsAfterDeletion);
    const MergeResult result = f->store->mergeRemote(incoming);
    QCOMPARE(result, restored ? MergeResult::applied : MergeResult::ignored);
    QCOMPARE(bool(f->store->secretWithID(a.id)), restored);
    if (restored)
        QCOMPARE(f->fileOnDisk()->items, QList<Secret>{incoming});
    else
        QCOMPARE(f->fileBytes(), before);
    QVERIFY(f->changes.isEmpty());
}

void TestVaultStoreTeams::mergeRemoteAgainstANewerLocalCopy_data()
{
    QTest::addColumn<QString>("place"); // personal, writable, readOnly, unknown
    QTest::addColumn<int>("incomingAge"); // seconds older than the local copy
    QTest::addColumn<int>("result");
    QTest::newRow("personal, older copy") << u"personal"_s << 10 << int(MergeResult::keptLocal);
    QTest::newRow("personal, same time") << u"personal"_s << 0 << int(MergeResult::applied);
    QTest::newRow("personal, newer copy") << u"personal"_s << -10 << int(MergeResult::applied);
    QTest::newRow("writable team, older copy") << u"writable"_s << 10 << int(MergeResult::keptLocal);
    QTest::newRow("read-only team, older copy") << u"readOnly"_s << 10 << int(MergeResult::applied);
    QTest::newRow("unknown team, older copy") << u"unknown"_s << 10 << int(MergeResult::applied);
}

void TestVaultStoreTeams::mergeRemoteAgainstANewerLocalCopy()
{
    QFETCH(QString, place);
    QFETCH(int, incomingAge);
    QFETCH(int, result);
    QVERIFY(f->store->upsertTeam(writable));
    QVERIFY(f->store->upsertTeam(readOnly));
    std::optional<QString> team;
    if (place == u"writable")
        team = writable.id();
    else if (place == u"readOnly")
        team = readOnly.id();
    else if (place == u"unknown")
        team = u"owner/team-gone"_s;

    const Secret local = remoteCopy(u"Local"_s, u"value-local-0000000000001"_s, f->clock.now(), team);
    QCOMPARE(f->store->mergeRemote(local), MergeResult::applied);
    const QByteArray before = f->fileBytes();

    Secret incoming = local;
    incoming.note = u"from the cloud"_s;
    incoming.updatedAt = local.updatedAt.addSecs(-incomingAge);
    QCOMPARE(int(f->store->mergeRemote(incoming)), result);
    if (result == int(MergeResult::keptLocal)) {
        QCOMPARE(*f->store->secretWithID(local.id), local);
        QCOMPARE(f->fileBytes(), before);
    } else {
        QCOMPARE(*f->store->secretWithID(local.id), incoming);
        QCOMPARE(f->fileOnDisk()->items, QList<Secret>{incoming});
    }
    QVERIFY(f->changes.isEmpty());
}

void TestVaultStoreTeams::mergeRemoteKeepsLocalExposures()
{
    Secret local = remoteCopy(u"A"_s, u"value-a-000000000000001"_s, f->clock.now());
    const QString fp = local.fingerprint();
    local.exposures = {exposure(u"/both"_s, fp), exposure(u"/only-here"_s, fp)};
    QCOMPARE(f->store->mergeRemote(local), MergeResult::applied);

    Secret incoming = local;
    incoming.updatedAt = local.updatedAt.addSecs(60);
    incoming.exposures = {exposure(u"/there"_s, fp), exposure(u"/both"_s, fp)};
    QCOMPARE(f->store->mergeRemote(incoming), MergeResult::applied);

    const Secret merged = *f->store->secretWithID(local.id);
    QStringList locations;
    for (const Exposure &e : merged.exposures)
        locations.append(e.location);
    QCOMPARE(locations, (QStringList{u"/there"_s, u"/both"_s, u"/only-here"_s}));
    QCOMPARE(merged.exposures.at(1).id, incoming.exposures.at(1).id); // the incoming one of a pair
    QCOMPARE(merged.updatedAt, incoming.updatedAt);
    QCOMPARE(f->fileOnDisk()->items.at(0).exposures.size(), 3);
}

void TestVaultStoreTeams::applyRemoteDeletion()
{
    const Secret a = *f->store->add(makeSecret(u"A"_s, u"value-a-000000000000001"_s));
    f->clock.advanceSeconds(10);
    f->changes.clear();
    QVERIFY(f->store->applyRemoteDeletion(a.id));
    QVERIFY(f->store->items().isEmpty());
    QCOMPARE(f->fileOnDisk()->tombstones.value(a.id), f->clock.now());

    // An unknown identity leaves a tombstone too: an older copy arriving later is ignored.
    const Secret later = remoteCopy(u"B"_s, u"value-b-000000000000001"_s, f->clock.now().addSecs(-5));
    QVERIFY(f->store->applyRemoteDeletion(later.id));
    QCOMPARE(f->store->mergeRemote(later), MergeResult::ignored);
    QVERIFY(f->store->items().isEmpty());
    QVERIFY(f->changes.isEmpty());
}

void TestVaultStoreTeams::remoteChangesWithoutAKeyAreNotApplied()
{
    VaultStoreFixture locked;
    locked.keys.makeFailing();
    VaultStore &store = *locked.store;
    const Secret incoming = remoteCopy(u"A"_s, u"value-a-000000000000001"_s, locked.clock.now());
    QSignalSpy itemsSpy(&store, &VaultStore::itemsChanged);
    QSignalSpy teamsSpy(&store, &VaultStore::teamsChanged);

    QCOMPARE(store.mergeRemote(incoming), MergeResult::notApplied);
    QVERIFY(!store.applyRemoteDeletion(incoming.id));
    QVERIFY(!store.upsertTeam(writable));
    QVERIFY(!store.removeTeam(writable.id()));

    QVERIFY(store.items().isEmpty());
    QVERIFY(store.teams().isEmpty());
    QVERIFY(store.tombstones().isEmpty());
    QCOMPARE(itemsSpy.count(), 0);
    QCOMPARE(teamsSpy.count(), 0);
    QVERIFY(!locked.fileExists());
    QVERIFY(locked.changes.isEmpty());

    // Once the key can be read, the same change goes in: cloud sync kept it pending.
    QTRY_VERIFY(store.loadError()); // the read the refusals started in the background is over
    locked.keys.readError.reset();
    QVERIFY(locked.load());
    QCOMPARE(store.mergeRemote(incoming), MergeResult::applied);
    QCOMPARE(locked.fileOnDisk()->items, QList<Secret>{incoming});
}

// Fetched changes inside a batch: sorted, saved and told once, when the outermost batch ends.
void TestVaultStoreTeams::aBatchSavesAndTellsOnceAtItsEnd()
{
    int writes = 0;
    AtomicFile::Options counting;
    counting.writeChunk = [&writes](int fd, const char *data, size_t size) {
        ++writes;
        return ::write(fd, data, size);
    };
    f->store->setWriteOptions(counting);
    QSignalSpy itemsSpy(f->store.get(), &VaultStore::itemsChanged);
    QSignalSpy teamsSpy(f->store.get(), &VaultStore::teamsChanged);
    const QByteArray before = f->fileBytes();

    const Secret zeta = remoteCopy(u"Zeta"_s, u"value-z-000000000000001"_s, f->clock.now());
    // Newer, so the standard order puts it first although it comes second.
    const Secret alpha = remoteCopy(u"Alpha"_s, u"value-a-000000000000001"_s, f->clock.now().addSecs(60), writable.id());
    {
        VaultStore::Batch batch(*f->store);
        QVERIFY(f->store->upsertTeam(writable));
        QCOMPARE(f->store->mergeRemote(zeta), MergeResult::applied);
        {
            VaultStore::Batch inner(*f->store);
            QCOMPARE(f->store->mergeRemote(alpha), MergeResult::applied);
            QVERIFY(inner.end());
        }
        QVERIFY(f->store->applyRemoteDeletion(QUuid::createUuid()));
        // Changed in memory, found by identity, but neither written nor told yet.
        QVERIFY(f->store->secretWithID(alpha.id));
        QCOMPARE(f->fileBytes(), before);
        QCOMPARE(writes, 0);
        QCOMPARE(itemsSpy.count(), 0);
        QCOMPARE(teamsSpy.count(), 0);
        QVERIFY(batch.end());
    }
    QVERIFY(writes > 0);
    QCOMPARE(itemsSpy.count(), 1);
    QCOMPARE(teamsSpy.count(), 1);
    // In the standard order, as a change outside a batch would leave them.
    QCOMPARE(f->store->items(), (QList<Secret>{alpha, zeta}));
    QCOMPARE(f->fileOnDisk()->items, (QList<Secret>{alpha, zeta}));
    QCOMPARE(f->fileOnDisk()->tombstones.size(), 1);
    QVERIFY(f->changes.isEmpty());

    // A batch that changed nothing writes nothing.
    writes = 0;
    VaultStore::Batch empty(*f->store);
    QVERIFY(empty.end());
    QCOMPARE(writes, 0);
}

void TestVaultStoreTeams::aFailedBatchSaveUndoesTheWholeBatch()
{
    const Secret kept = *f->store->add(makeSecret(u"Kept"_s, u"value-k-000000000000001"_s));
    const QByteArray before = f->fileBytes();
    AtomicFile::Options full;
    full.writeChunk = [](int, const char *, size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    };
    f->store->setWriteOptions(full);
    QSignalSpy itemsSpy(f->store.get(), &VaultStore::itemsChanged);

    VaultStore::Batch batch(*f->store);
    QCOMPARE(f->store->mergeRemote(remoteCopy(u"New"_s, u"value-n-000000000000001"_s, f->clock.now())),
             MergeResult::applied);
    QVERIFY(f->store->applyRemoteDeletion(kept.id));
    QVERIFY(!batch.end());

    QCOMPARE(f->store->items(), QList<Secret>{kept});
    QCOMPARE(f->fileBytes(), before);
    QCOMPARE(itemsSpy.count(), 0);
    QVERIFY(!f->store->lastSaveSucceeded());
}

// Whatever is reported is on disk: a local change inside a batch saves at once, with the
// batch's changes before it.
void TestVaultStoreTeams::aLocalChangeInsideABatchIsSavedAtOnce()
{
    VaultStore::Batch batch(*f->store);
    const Secret fetched = remoteCopy(u"Fetched"_s, u"value-f-000000000000001"_s, f->clock.now());
    QCOMPARE(f->store->mergeRemote(fetched), MergeResult::applied);
    f->changes.clear();
    const Secret added = *f->store->add(makeSecret(u"Added"_s, u"value-d-000000000000001"_s));
    QCOMPARE(f->changes.size(), 1);
    QCOMPARE(f->fileOnDisk()->items.size(), 2);
    QVERIFY(f->store->secretWithID(added.id));
    QVERIFY(batch.end());
    QCOMPARE(f->fileOnDisk()->items.size(), 2);
}

QTEST_GUILESS_MAIN(TestVaultStoreTeams)
#include "tst_vaultstoreteams.moc"
