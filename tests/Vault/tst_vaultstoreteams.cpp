#include "VaultStoreFixture.h"

#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QSignalSpy>
#include <QTest>

#include <cerrno>
#include <unistd.h>

using namespace Qt::StringLiterals;
using MergeResult = VaultStore::MergeResult;
using RemoteOrder = VaultStore::RemoteOrder;

Q_DECLARE_METATYPE(Secret)

// Teams and the changes cloud sync fetches: applied and saved, never reported back.
class TestVaultStoreTeams : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup() { f.reset(); }

    void upsertTeam();
    void removeTeamForgetsItsSecretsWithoutTombstones();
    void teamSecretsAndPersonalIDs();
    void mergeRemoteAfterALocalDeletion_data();
    void mergeRemoteAfterALocalDeletion();
    void mergeRemoteInTheStoresOrder_data();
    void mergeRemoteInTheStoresOrder();
    void concurrentChangesMergeFieldByField_data();
    void concurrentChangesMergeFieldByField();
    void syncBasesKeepTheirStoredForm_data();
    void syncBasesKeepTheirStoredForm();
    void previousValuesOfBothSidesStayAndAreBounded();
    void secretFieldValuesAreSetAsideToo();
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
    QCOMPARE(f->store->queries().teams(), (QList<Team>{alpha, beta})); // by name, ignoring case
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
    QCOMPARE(f->store->queries().teams(), (QList<Team>{beta, renamed}));
    QCOMPARE(*f->fileOnDisk()->teams, (QList<Team>{beta, renamed}));
    QCOMPARE(spy.count(), 3);

    // Every field counts.
    Team longer = renamed;
    longer.inviteDays = 30;
    QVERIFY(f->store->upsertTeam(longer));
    QCOMPARE(f->store->queries().teamForKey(renamed.id())->inviteDays, std::optional<qint64>(30));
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
    QCOMPARE(f->store->queries().teams(), QList<Team>{readOnly});
    QCOMPARE(f->store->queries().items(), QList<Secret>{mine});
    QVERIFY(f->store->queries().tombstones().isEmpty());
    QCOMPARE(f->fileOnDisk()->items, QList<Secret>{mine});
    QVERIFY(f->changes.isEmpty());

    // Without a tombstone, a copy fetched again comes back.
    QCOMPARE(f->store->mergeRemote(shared, RemoteOrder::later), MergeResult::applied);
    QVERIFY(f->store->queries().secretWithID(shared.id));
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

    QCOMPARE(f->store->queries().teamSecrets(writable.id()), (QList<Secret>{t2, t1}));
    QVERIFY(f->store->queries().teamSecrets(u"OWNER/team-w"_s).isEmpty());
    QCOMPARE(f->store->queries().personalSecretIDs(), (QList<QUuid>{b.id, a.id}));
}

// A key deleted here, its deletion not sent yet: the very copy it was made on leaves it deleted;
// a copy changed elsewhere meanwhile brings it back, whatever its dates say.
void TestVaultStoreTeams::mergeRemoteAfterALocalDeletion_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<bool>("restored");
    QTest::newRow("the copy it was made on") << int(RemoteOrder::base) << false;
    QTest::newRow("a later copy") << int(RemoteOrder::later) << true;
    QTest::newRow("changed meanwhile") << int(RemoteOrder::concurrent) << true;
}

void TestVaultStoreTeams::mergeRemoteAfterALocalDeletion()
{
    QFETCH(int, order);
    QFETCH(bool, restored);
    const Secret a = *f->store->add(makeSecret(u"A"_s, u"value-a-000000000000001"_s));
    f->clock.advanceSeconds(100);
    QVERIFY(f->store->deleteSecret(a.id));
    f->changes.clear();
    const QByteArray before = f->fileBytes();

    Secret incoming = a;
    incoming.updatedAt = a.updatedAt.addSecs(-3600); // an older date changes nothing
    const MergeResult result = f->store->mergeRemote(incoming, RemoteOrder(order));
    QCOMPARE(result, restored ? MergeResult::applied : MergeResult::ignored);
    QCOMPARE(bool(f->store->queries().secretWithID(a.id)), restored);
    if (restored) {
        QCOMPARE(f->fileOnDisk()->items, QList<Secret>{incoming});
        QVERIFY(!f->fileOnDisk()->tombstones.contains(a.id));
    } else {
        QCOMPARE(f->fileBytes(), before);
    }
    QVERIFY(f->changes.isEmpty());
}

// The store's order decides, never the dates: a later copy replaces the local one even when a
// device clock made it look older; the copy a local edit was made on leaves the edit; a copy
// changed meanwhile wins, the local value kept as a previous value. A key of a team this
// device may not write takes the fetched copy whatever the order.
void TestVaultStoreTeams::mergeRemoteInTheStoresOrder_data()
{
    QTest::addColumn<QString>("place"); // personal, writable, readOnly, unknown
    QTest::addColumn<int>("order");
    QTest::addColumn<bool>("sameValue");
    QTest::addColumn<int>("result");
    QTest::newRow("later, dated a day earlier") << u"personal"_s << int(RemoteOrder::later) << false << int(MergeResult::applied);
    QTest::newRow("the copy the edit was made on") << u"personal"_s << int(RemoteOrder::base) << false << int(MergeResult::keptLocal);
    QTest::newRow("changed meanwhile") << u"personal"_s << int(RemoteOrder::concurrent) << false << int(MergeResult::keptAside);
    QTest::newRow("changed meanwhile, same value") << u"personal"_s << int(RemoteOrder::concurrent) << true << int(MergeResult::applied);
    QTest::newRow("writable team, changed meanwhile") << u"writable"_s << int(RemoteOrder::concurrent) << false
                                                      << int(MergeResult::keptAside);
    QTest::newRow("writable team, the edit's copy") << u"writable"_s << int(RemoteOrder::base) << false << int(MergeResult::keptLocal);
    QTest::newRow("read-only team, the edit's copy") << u"readOnly"_s << int(RemoteOrder::base) << false << int(MergeResult::applied);
    QTest::newRow("read-only team, changed meanwhile") << u"readOnly"_s << int(RemoteOrder::concurrent) << false
                                                       << int(MergeResult::applied);
    QTest::newRow("unknown team, the edit's copy") << u"unknown"_s << int(RemoteOrder::base) << false << int(MergeResult::applied);
}

void TestVaultStoreTeams::mergeRemoteInTheStoresOrder()
{
    QFETCH(QString, place);
    QFETCH(int, order);
    QFETCH(bool, sameValue);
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
    QCOMPARE(f->store->mergeRemote(local, RemoteOrder::later), MergeResult::applied);
    const QByteArray before = f->fileBytes();
    f->clock.advanceSeconds(5);

    Secret incoming = local;
    incoming.note = u"from the cloud"_s;
    if (!sameValue)
        incoming.value = u"value-elsewhere-000000001"_s;
    incoming.updatedAt = local.updatedAt.addSecs(-24 * 3600);
    QCOMPARE(int(f->store->mergeRemote(incoming, RemoteOrder(order))), result);
    const Secret now = *f->store->queries().secretWithID(local.id);
    if (result == int(MergeResult::keptLocal)) {
        QCOMPARE(now, local);
        QCOMPARE(f->fileBytes(), before);
    } else if (result == int(MergeResult::keptAside)) {
        QCOMPARE(now.value, incoming.value);
        QCOMPARE(now.note, incoming.note);
        QCOMPARE(now.previousValues, (QList<PreviousValue>{PreviousValue{local.value, f->clock.now()}}));
        QCOMPARE(f->fileOnDisk()->items, QList<Secret>{now});
    } else {
        QCOMPARE(now, incoming);
        QCOMPARE(f->fileOnDisk()->items, QList<Secret>{incoming});
    }
    QVERIFY(f->changes.isEmpty());
}

// A key changed on two computers at once: a field changed on one side only keeps that side's
// change, a field changed on both takes the copy that came first in the store's order (a value
// of this computer's kept aside). The fetched copy's date, a day behind, plays no part.
void TestVaultStoreTeams::concurrentChangesMergeFieldByField_data()
{
    QTest::addColumn<QString>("here"); // the field changed on this computer; empty: none
    QTest::addColumn<QString>("there"); // the field changed on the other one
    QTest::addColumn<int>("result");
    QTest::newRow("note here, value there") << u"note"_s << u"value"_s << int(MergeResult::merged);
    QTest::newRow("value here, name there") << u"value"_s << u"name"_s << int(MergeResult::merged);
    QTest::newRow("expiry here, note there") << u"expiry"_s << u"note"_s << int(MergeResult::merged);
    QTest::newRow("a field added here, value there") << u"website"_s << u"value"_s << int(MergeResult::merged);
    QTest::newRow("value on both") << u"value"_s << u"value"_s << int(MergeResult::keptAside);
    QTest::newRow("note on both") << u"note"_s << u"note"_s << int(MergeResult::applied);
    // A change here made before anything recorded the key's earlier copy: every value of this
    // computer's the fetched copy lacks is kept aside.
    QTest::newRow("nothing recorded here") << QString() << u"value"_s << int(MergeResult::keptAside);
}

void TestVaultStoreTeams::concurrentChangesMergeFieldByField()
{
    QFETCH(QString, here);
    QFETCH(QString, there);
    QFETCH(int, result);
    const auto change = [](Secret &secret, const QString &field, const QString &side) {
        if (field == u"note")
            secret.note = u"note from "_s + side;
        else if (field == u"value")
            secret.value = u"value-%1-0000000000001"_s.arg(side);
        else if (field == u"name")
            secret.name = u"Stripe "_s + side;
        else if (field == u"expiry")
            secret.expiresAt = QDateTime::fromSecsSinceEpoch(side == u"here" ? 1'800'000'000 : 1'800'086'400, Qt::UTC);
        else if (field == u"website")
            secret.website = u"dashboard.stripe.com"_s;
    };
    Secret synced = remoteCopy(u"Stripe"_s, u"value-synced-00000000001"_s, f->clock.now());
    synced.note = u"note as synced"_s;
    QCOMPARE(f->store->mergeRemote(synced, RemoteOrder::later), MergeResult::applied);
    QVERIFY(!f->store->hasSyncBase(synced.id));
    f->clock.advanceSeconds(5);
    if (!here.isEmpty()) {
        Secret edited = *f->store->queries().secretWithID(synced.id);
        change(edited, here, u"here"_s);
        QVERIFY(f->store->update(edited));
        QVERIFY(f->store->hasSyncBase(synced.id));
    }
    const Secret local = *f->store->queries().secretWithID(synced.id);
    const qsizetype reported = f->changes.size();

    Secret incoming = synced;
    change(incoming, there, u"there"_s);
    incoming.updatedAt = synced.updatedAt.addSecs(-24 * 3600);
    QCOMPARE(int(f->store->mergeRemote(incoming, RemoteOrder::concurrent)), result);

    Secret expected = incoming;
    if (!here.isEmpty() && here != there)
        change(expected, here, u"here"_s);
    const Secret now = *f->store->queries().secretWithID(synced.id);
    QCOMPARE(now.name, expected.name);
    QCOMPARE(now.value, expected.value);
    QCOMPARE(now.note, expected.note);
    QCOMPARE(now.expiresAt, expected.expiresAt);
    QCOMPARE(now.website, expected.website);
    QCOMPARE(now.previousValues.size(), result == int(MergeResult::keptAside) ? 1 : 0);
    if (result == int(MergeResult::keptAside))
        QCOMPARE(now.previousValues.constFirst().value, local.value);
    // The value laid over the fetched copy starts its rotation period where it did here.
    if (here == u"value" && there != u"value")
        QCOMPARE(now.rotatedAt, local.rotatedAt);
    // A field of this computer's still to send stays recorded against the fetched copy: a
    // second change elsewhere is weighed against that one.
    QCOMPARE(f->store->hasSyncBase(synced.id), result == int(MergeResult::merged));
    QCOMPARE(f->fileOnDisk()->items, QList<Secret>{now});
    QCOMPARE(f->changes.size(), reported);

    // Once this computer's change reached the store, nothing of it is left to weigh.
    QVERIFY(f->store->forgetSyncBases({synced.id}));
    QVERIFY(!f->store->hasSyncBase(synced.id));
    QVERIFY(f->fileOnDisk()->syncBases.isEmpty());
}

// Set-aside values of both copies stay, oldest first; a value either side already keeps is not
// kept twice; no more than the bound stay, the oldest going first.
void TestVaultStoreTeams::syncBasesKeepTheirStoredForm_data()
{
    QTest::addColumn<Secret>("secret");
    const QDateTime at = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    QTest::newRow("plain") << remoteCopy(u"Stripe"_s, u"sk_live_0000000000000001"_s, at);

    // Every kind of member, and text that looks like the JSON around it: quotes, escapes,
    // braces, brackets and commas inside strings, other scripts, control characters, empty text.
    Secret full = remoteCopy(u"Tên \"khoá\" {a}, [b]"_s, u"va\\lue,\"}]{["_s, at, u"team-w"_s);
    full.note = u"line one\nline two\t\u0001 — ✓ 🙂 \\u0041"_s;
    full.envName = u"API_KEY"_s;
    full.service = QString();
    full.website = u"https://example.com/a?b=\"c\",d"_s;
    full.account = QString();
    full.rotateEveryDays = 90;
    full.expiresAt = at.addDays(30);
    full.fields = QList<SecretField>{
        SecretField{QUuid::createUuid(), u"Region, {zone}"_s, u"AWS_REGION"_s, u"eu-west-1"_s, false},
        SecretField{QUuid::createUuid(), u"Secret \"key\""_s, QString(), u"]},{\"v\":1"_s, true}};
    full.exposures = {exposure(u"~/.bash_history"_s, u"0123456789abcdef"_s)};
    QTest::newRow("every member") << full;

    Secret empty = remoteCopy(QString(), QString(), at);
    empty.fields = QList<SecretField>{};
    QTest::newRow("empty texts and lists") << empty;
}

// The hashes a key's sync base records are kept in the vault file and weighed against later
// ones, so the way they are made never changes: HMAC-SHA-256 under the store's purpose key of
// each merged field as the compact JSON {"v":value}.
void TestVaultStoreTeams::syncBasesKeepTheirStoredForm()
{
    QFETCH(Secret, secret);
    const QByteArray key = f->key().derive(VaultStore::syncBasesPurpose);
    const QSet<QString> whole{u"id"_s,        u"createdAt"_s, u"updatedAt"_s,      u"rotatedAt"_s,
                              u"exposures"_s, u"team"_s,      u"previousValues"_s};
    QHash<QString, QString> expected;
    const QJsonObject json = secret.toJson();
    for (auto it = json.constBegin(); it != json.constEnd(); ++it) {
        if (whole.contains(it.key()))
            continue;
        const QByteArray text = QJsonDocument(QJsonObject{{u"v"_s, it.value()}}).toJson(QJsonDocument::Compact);
        expected.insert(it.key(),
                        QString::fromLatin1(QMessageAuthenticationCode::hash(text, key, QCryptographicHash::Sha256).toHex()));
    }
    const std::optional<SyncBase> base = f->store->syncBaseOf(secret);
    QVERIFY(base);
    QCOMPARE(base->id, secret.id);
    QCOMPARE(base->fields, expected);
}

void TestVaultStoreTeams::previousValuesOfBothSidesStayAndAreBounded()
{
    Secret local = remoteCopy(u"A"_s, u"value-here-00000000000000"_s, f->clock.now());
    const auto kept = [](const QString &value, qint64 at) {
        return PreviousValue{value, QDateTime::fromSecsSinceEpoch(1'700'000'000 + at, Qt::UTC)};
    };
    local.previousValues = {kept(u"here-1"_s, 1), kept(u"both"_s, 3)};
    QCOMPARE(f->store->mergeRemote(local, RemoteOrder::later), MergeResult::applied);
    Secret incoming = local;
    incoming.value = u"value-there-0000000000000"_s;
    incoming.previousValues = {kept(u"there-2"_s, 2), kept(u"both"_s, 3), kept(u"value-here-00000000000000"_s, 4)};
    // The local value is among the fetched copy's previous values already: nothing is set aside.
    QCOMPARE(f->store->mergeRemote(incoming, RemoteOrder::concurrent), MergeResult::applied);
    QCOMPARE(f->store->queries().secretWithID(local.id)->previousValues,
             (QList<PreviousValue>{kept(u"here-1"_s, 1), kept(u"there-2"_s, 2), kept(u"both"_s, 3),
                                   kept(u"value-here-00000000000000"_s, 4)}));

    for (int i = 0; i < Secret::kMaxPreviousValues + 2; ++i) {
        f->clock.advanceSeconds(1);
        Secret edited = *f->store->queries().secretWithID(local.id);
        edited.value = u"value-round-%1"_s.arg(i);
        QVERIFY(f->store->update(edited));
        Secret other = *f->store->queries().secretWithID(local.id);
        other.value = u"value-other-%1"_s.arg(i);
        QCOMPARE(f->store->mergeRemote(other, RemoteOrder::concurrent), MergeResult::keptAside);
    }
    const QList<PreviousValue> bounded = f->store->queries().secretWithID(local.id)->previousValues;
    QCOMPARE(bounded.size(), Secret::kMaxPreviousValues);
    QCOMPARE(bounded.constLast().value, u"value-round-%1"_s.arg(Secret::kMaxPreviousValues + 1));
}

// A password field edited on both computers at once loses nothing either: this device's value
// of it is set aside like the key's own value. A public field's value is no secret to keep.
void TestVaultStoreTeams::secretFieldValuesAreSetAsideToo()
{
    Secret local = remoteCopy(u"Postgres"_s, u"postgres://db/app"_s, f->clock.now());
    SecretField password;
    password.label = u"Password"_s;
    password.value = u"password-here-0001"_s;
    SecretField user;
    user.label = u"User"_s;
    user.value = u"user-here"_s;
    user.isSecret = false;
    local.fields = QList<SecretField>{password, user};
    QCOMPARE(f->store->mergeRemote(local, RemoteOrder::later), MergeResult::applied);

    Secret incoming = local;
    (*incoming.fields)[0].value = u"password-there-0002"_s;
    (*incoming.fields)[1].value = u"user-there"_s;
    QCOMPARE(f->store->mergeRemote(incoming, RemoteOrder::concurrent), MergeResult::keptAside);
    const Secret merged = *f->store->queries().secretWithID(local.id);
    QCOMPARE(merged.fields, incoming.fields);
    QCOMPARE(merged.previousValues, (QList<PreviousValue>{PreviousValue{u"password-here-0001"_s, f->clock.now()}}));
}

void TestVaultStoreTeams::mergeRemoteKeepsLocalExposures()
{
    Secret local = remoteCopy(u"A"_s, u"value-a-000000000000001"_s, f->clock.now());
    const QString fp = local.fingerprint();
    local.exposures = {exposure(u"/both"_s, fp), exposure(u"/only-here"_s, fp)};
    QCOMPARE(f->store->mergeRemote(local, RemoteOrder::later), MergeResult::applied);

    Secret incoming = local;
    incoming.updatedAt = local.updatedAt.addSecs(60);
    incoming.exposures = {exposure(u"/there"_s, fp), exposure(u"/both"_s, fp)};
    QCOMPARE(f->store->mergeRemote(incoming, RemoteOrder::later), MergeResult::applied);

    const Secret merged = *f->store->queries().secretWithID(local.id);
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
    QVERIFY(f->store->queries().items().isEmpty());
    QCOMPARE(f->fileOnDisk()->tombstones.value(a.id), f->clock.now());

    // An unknown identity leaves a tombstone too; a copy made again elsewhere, later in the
    // store's order, brings the key back.
    const Secret later = remoteCopy(u"B"_s, u"value-b-000000000000001"_s, f->clock.now().addSecs(-5));
    QVERIFY(f->store->applyRemoteDeletion(later.id));
    QCOMPARE(f->store->mergeRemote(later, RemoteOrder::later), MergeResult::applied);
    QCOMPARE(f->store->queries().items(), QList<Secret>{later});
    QVERIFY(!f->store->queries().tombstones().contains(later.id));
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

    QCOMPARE(store.mergeRemote(incoming, RemoteOrder::later), MergeResult::notApplied);
    QVERIFY(!store.applyRemoteDeletion(incoming.id));
    QVERIFY(!store.upsertTeam(writable));
    QVERIFY(!store.removeTeam(writable.id()));

    QVERIFY(store.queries().items().isEmpty());
    QVERIFY(store.queries().teams().isEmpty());
    QVERIFY(store.queries().tombstones().isEmpty());
    QCOMPARE(itemsSpy.count(), 0);
    QCOMPARE(teamsSpy.count(), 0);
    QVERIFY(!locked.fileExists());
    QVERIFY(locked.changes.isEmpty());

    // Once the key can be read, the same change goes in: cloud sync kept it pending.
    QTRY_VERIFY(store.loadError()); // the read the refusals started in the background is over
    locked.keys.readError.reset();
    QVERIFY(locked.load());
    QCOMPARE(store.mergeRemote(incoming, RemoteOrder::later), MergeResult::applied);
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
        QCOMPARE(f->store->mergeRemote(zeta, VaultStore::RemoteOrder::later), MergeResult::applied);
        {
            VaultStore::Batch inner(*f->store);
            QCOMPARE(f->store->mergeRemote(alpha, VaultStore::RemoteOrder::later), MergeResult::applied);
            QVERIFY(inner.end());
        }
        QVERIFY(f->store->applyRemoteDeletion(QUuid::createUuid()));
        // Changed in memory, found by identity, but neither written nor told yet.
        QVERIFY(f->store->queries().secretWithID(alpha.id));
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
    QCOMPARE(f->store->queries().items(), (QList<Secret>{alpha, zeta}));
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
    QCOMPARE(f->store->mergeRemote(remoteCopy(u"New"_s, u"value-n-000000000000001"_s, f->clock.now()), VaultStore::RemoteOrder::later),
             MergeResult::applied);
    QVERIFY(f->store->applyRemoteDeletion(kept.id));
    QVERIFY(!batch.end());

    QCOMPARE(f->store->queries().items(), QList<Secret>{kept});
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
    QCOMPARE(f->store->mergeRemote(fetched, VaultStore::RemoteOrder::later), MergeResult::applied);
    f->changes.clear();
    const Secret added = *f->store->add(makeSecret(u"Added"_s, u"value-d-000000000000001"_s));
    QCOMPARE(f->changes.size(), 1);
    QCOMPARE(f->fileOnDisk()->items.size(), 2);
    QVERIFY(f->store->queries().secretWithID(added.id));
    QVERIFY(batch.end());
    QCOMPARE(f->fileOnDisk()->items.size(), 2);
}

QTEST_GUILESS_MAIN(TestVaultStoreTeams)
#include "tst_vaultstoreteams.moc"
