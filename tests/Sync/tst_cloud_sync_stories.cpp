// Cloud sync as its users live it: real services for Anna's laptop and desktop (one login, one
// cloud key) and Bao's laptop, each with its own data folder, vault store, key store, clock,
// timers, toasts and team notices, on one simulated store. Teams are made, shared and joined
// straight through the cloud layer; the team service is a recording fake.

#include "SyncComputer.h"

#include "CloudToolRun.h"
#include "Sync/ParticipantText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <memory>

using namespace ck;
using ck::testing::CloudSim;
using ck::testing::wait;
using Kind = CloudSyncStatus::Kind;
using namespace Qt::StringLiterals;

namespace {

constexpr int kWait = kSyncWait;

const CloudAccount::Login kAnna{u"anna"_s, u"Anna"_s, u"example.org"_s};
const CloudAccount::Login kBao{u"bao"_s, u"Bao"_s, u"example.org"_s};

using Device = SyncComputer;

// A team Anna made and shared through the layer, as her laptop sees it.
struct SharedTeam {
    Team team;
    ZoneID zone;
    QUrl link;
};

} // namespace

class TestCloudSyncStories : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CloudSim> m_sim;
    std::shared_ptr<CloudFaults> m_faults;
    // One clock for everyone, so "later" means the same on every computer.
    ManualClock m_clock;

    std::unique_ptr<Device> device(const CloudAccount::Login &login)
    {
        return std::make_unique<Device>(*m_sim, m_faults, Device::Options{login, u"dev"_s, &m_clock, u"vi"_s});
    }

    // Anna's laptop and desktop, both synced, the desktop holding the cloud key through a
    // recovery code.
    std::pair<std::unique_ptr<Device>, std::unique_ptr<Device>> annasDevices()
    {
        auto laptop = device(kAnna);
        laptop->loadAndSettle();
        auto desktop = device(kAnna);
        wait(desktop->account->ensureAccount());
        const std::optional<QString> code = wait(laptop->account->makeRecoveryCode());
        if (!code || !wait(desktop->account->enterRecoveryCode(*code)))
            return {};
        desktop->loadAndSettle();
        return {std::move(laptop), std::move(desktop)};
    }

    // A team made on `owner`'s device: its zone, its share titled `name` with Bao invited with
    // `bao` (none: not invited), and the team in the owner's vault.
    SharedTeam makeTeam(Device &owner, const QString &name,
                        std::optional<ParticipantPermission> bao = ParticipantPermission::ReadWrite)
    {
        SharedTeam made;
        made.zone = ZoneID{u"team-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces), me()};
        Database &database = owner.container->privateCloudDatabase();
        wait(database.modifyRecordZones({RecordZone{made.zone}}, {}));
        auto share = std::make_shared<Share>(made.zone);
        share->setTitle(name);
        if (bao) {
            const ParticipantPtr invited = wait(owner.container->shareParticipantForEmailAddress(u"bao@example.org"_s));
            invited->setRole(ParticipantRole::PrivateUser);
            invited->setPermission(*bao);
            share->addParticipant(invited);
        }
        const ModifyRecordsResult result = wait(database.modifyRecords({share}, {}, SavePolicy::IfServerRecordUnchanged, false));
        const auto saved = std::dynamic_pointer_cast<Share>(std::get<RecordPtr>(result.saveResults.value(share->recordID())));
        made.link = saved ? saved->url().value_or(QUrl()) : QUrl();
        made.team = Team{made.zone.zoneName, me(), name, true, true, std::nullopt};
        owner.store->upsertTeam(made.team);
        return made;
    }

    static void join(Device &member, const SharedTeam &team)
    {
        wait(member.container->accept(wait(member.container->shareMetadata(team.link))));
    }

    // The owner changes what Bao may do, or takes him off the share.
    static void changeBao(Device &owner, const SharedTeam &team, std::optional<ParticipantPermission> permission)
    {
        Database &database = owner.container->privateCloudDatabase();
        const auto share = std::dynamic_pointer_cast<Share>(
            wait(database.record(RecordID{QString::fromLatin1(kZoneWideShareRecordName), team.zone})));
        QVERIFY(share);
        for (const ParticipantPtr &participant : share->participants()) {
            if (participant->userIdentity().emailAddress != u"bao@example.org"_s)
                continue;
            if (permission)
                participant->setPermission(*permission);
            else
                share->removeParticipant(participant);
        }
        const ModifyRecordsResult result = wait(database.modifyRecords({share}, {}, SavePolicy::ChangedKeys, false));
        QVERIFY(std::holds_alternative<RecordPtr>(result.saveResults.value(share->recordID())));
    }

    // Bao's key for Anna's team as Bao's device names the team.
    static QString baosKey(Device &anna, const SharedTeam &team)
    {
        return anna.userName() + u'/' + team.zone.zoneName;
    }

private Q_SLOTS:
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

    // Both of Anna's computers change one key while the other is off: the change that reached
    // the store first holds on both, whatever the clocks said, and the other stays as the
    // key's previous value, its computer telling Anna. A save refused because the store's copy
    // moved on ends the same way, the merge going out with the next send.
    void conflict()
    {
        auto [laptop, desktop] = annasDevices();
        QVERIFY(laptop && desktop);
        const Secret key = laptop->add(makeSecret(u"GITHUB_TOKEN"_s));
        laptop->sendNow();
        desktop->syncNow();
        QCOMPARE(desktop->valueOf(key.id), key.value);
        const auto previous = [](SyncComputer &computer, const QUuid &id) {
            QStringList values;
            const Secret secret = computer.store->queries().secretWithID(id).value(); // the loop reads a copy that lives
            for (const PreviousValue &kept : secret.previousValues)
                values.append(kept.value);
            return values;
        };

        desktop->sync->stop();
        laptop->edit(key.id, u"from-the-laptop"_s);
        laptop->sendNow();
        desktop->edit(key.id, u"from-the-desktop-later"_s);
        desktop->loadAndSettle();
        laptop->syncNow();
        for (SyncComputer *each : {laptop.get(), desktop.get()}) {
            QCOMPARE(each->valueOf(key.id), u"from-the-laptop"_s);
            QCOMPARE(previous(*each, key.id), QStringList{u"from-the-desktop-later"_s});
        }
        QCOMPARE(desktop->toasts.size(), 1);
        QVERIFY(desktop->toasts.constFirst().startsWith(u"GITHUB_TOKEN"_s));
        QVERIFY(laptop->toasts.isEmpty());

        desktop->edit(key.id, u"refused-here"_s);
        laptop->edit(key.id, u"first-on-the-server"_s);
        laptop->sendNow();
        desktop->sendNow();
        QCOMPARE(desktop->valueOf(key.id), u"first-on-the-server"_s);
        QCOMPARE(previous(*desktop, key.id), (QStringList{u"from-the-desktop-later"_s, u"refused-here"_s}));
        QCOMPARE(desktop->pending().size(), 1);
        desktop->sendNow();
        QVERIFY(desktop->pending().isEmpty());
        laptop->syncNow();
        QCOMPARE(laptop->valueOf(key.id), u"first-on-the-server"_s);
        QCOMPARE(previous(*laptop, key.id), (QStringList{u"from-the-desktop-later"_s, u"refused-here"_s}));
        QVERIFY(laptop->pending().isEmpty());
        QCOMPARE(desktop->toasts.size(), 2);

        // An edit and a deletion at once, in either order on the store: the edit stands and the
        // key lives on both computers.
        for (const bool deletionFirst : {true, false}) {
            SyncComputer &deleting = deletionFirst ? *laptop : *desktop;
            SyncComputer &editing = deletionFirst ? *desktop : *laptop;
            const QString value = deletionFirst ? u"edited-after-a-deletion"_s : u"edited-before-a-deletion"_s;
            QVERIFY(deleting.store->deleteSecret(key.id));
            editing.edit(key.id, value);
            (deletionFirst ? deleting : editing).sendNow();
            (deletionFirst ? editing : deleting).syncNow();
            (deletionFirst ? deleting : editing).syncNow();
            editing.syncNow();
            for (SyncComputer *each : {laptop.get(), desktop.get()}) {
                QCOMPARE(each->valueOf(key.id), value);
                QVERIFY(each->pending().isEmpty());
            }
        }
    }

    // A record gone from the server goes out again as new; a personal zone deleted with the tool is
    // made and filled again, and the other computer keeps its keys.
    void lostRecordAndDeletedZone()
    {
        auto [laptop, desktop] = annasDevices();
        QVERIFY(laptop && desktop);
        const Secret key = laptop->add(makeSecret(u"STRIPE_KEY"_s));
        laptop->sendNow();
        desktop->syncNow();
        QVERIFY(laptop->sync->systemFields().contains(nameOf(key.id)));

        // Gone from the server behind the laptop's back: its next save names a record that no
        // longer exists.
        wait(laptop->container->privateCloudDatabase().modifyRecords(
            {}, {RecordID{nameOf(key.id), CloudSync::vaultZoneID()}}, SavePolicy::IfServerRecordUnchanged, false));
        laptop->edit(key.id, u"changed"_s);
        laptop->sendNow();
        QVERIFY(!laptop->sync->systemFields().contains(nameOf(key.id)));
        QVERIFY(laptop->pending().contains(PendingRecordZoneChange{PendingRecordZoneChange::SaveRecord,
                                                                    RecordID{nameOf(key.id), CloudSync::vaultZoneID()}}));
        laptop->sendNow();
        QVERIFY(laptop->pending().isEmpty());
        desktop->syncNow();
        QCOMPARE(desktop->valueOf(key.id), u"changed"_s);

        const Secret desktopOnly = desktop->add(makeSecret(u"DESKTOP_ONLY"_s));
        const ToolRun run = runTool({u"--db"_s, m_dir->filePath(u"cloud.sqlite"_s), u"delete-zone"_s, laptop->userName(), u"Vault"_s});
        QCOMPARE(run.exitCode, 0);
        laptop->syncNow();
        laptop->sendNow();
        QVERIFY(laptop->pending().isEmpty());
        desktop->syncNow();
        desktop->sendNow();
        QCOMPARE(desktop->valueOf(key.id), u"changed"_s);
        QVERIFY(desktop->store->queries().secretWithID(desktopOnly.id));
        laptop->syncNow();
        QVERIFY(laptop->store->queries().secretWithID(desktopOnly.id));
        QCOMPARE(laptop->valueOf(key.id), u"changed"_s);
    }

    // Anna deletes a team: Bao's computer drops it and its keys and says so; Anna's other
    // computer drops it silently.
    void ownerDeletesTheTeam()
    {
        auto [laptop, desktop] = annasDevices();
        QVERIFY(laptop && desktop);
        auto bao = device(kBao);
        bao->loadAndSettle();
        const SharedTeam team = makeTeam(*laptop, u"Backend"_s);
        const Secret db = laptop->add(makeSecret(u"DB_URL"_s, team.team.id()));
        laptop->sendNow();
        join(*bao, team);
        bao->syncNow();
        desktop->syncNow();
        const QString baoKey = baosKey(*laptop, team);
        QVERIFY(bao->store->queries().teamForKey(baoKey));
        QVERIFY(bao->store->queries().secretWithID(db.id));
        QVERIFY(desktop->store->queries().teamForKey(team.team.id()));
        QVERIFY(desktop->store->queries().teamForKey(team.team.id())->isOwner);

        wait(laptop->container->privateCloudDatabase().modifyRecordZones({}, {team.zone}));
        bao->syncNow();
        desktop->syncNow();
        QVERIFY(!bao->store->queries().teamForKey(baoKey));
        QVERIFY(!bao->store->queries().secretWithID(db.id));
        QCOMPARE(bao->toasts, QStringList{u"Bạn không còn trong nhóm Backend|person.2.slash"_s});
        QVERIFY(!desktop->store->queries().teamForKey(team.team.id()));
        QVERIFY(!desktop->store->queries().secretWithID(db.id));
        QVERIFY(desktop->toasts.isEmpty());
    }

    // Bao is taken off the share: his queued change meets "zone not found" and the team goes,
    // with the toast.
    void memberRemovedFromTheShare()
    {
        auto anna = device(kAnna);
        anna->loadAndSettle();
        auto bao = device(kBao);
        bao->loadAndSettle();
        const SharedTeam team = makeTeam(*anna, u"Backend"_s);
        const Secret db = anna->add(makeSecret(u"DB_URL"_s, team.team.id()));
        anna->sendNow();
        join(*bao, team);
        bao->syncNow();
        QVERIFY(bao->store->queries().secretWithID(db.id));

        changeBao(*anna, team, std::nullopt);
        bao->edit(db.id, u"edited-too-late"_s);
        QCOMPARE(bao->pending(true).size(), 1);
        bao->sendNow();
        QVERIFY(!bao->store->queries().teamForKey(baosKey(*anna, team)));
        QVERIFY(!bao->store->queries().secretWithID(db.id));
        QCOMPARE(bao->toasts, QStringList{u"Bạn không còn trong nhóm Backend|person.2.slash"_s});
    }

    // Bao is made a plain member while his computer still counts him a manager: his change is
    // refused, the team is read again, he may no longer change its keys and the server's copy
    // is back.
    void memberMadeReadOnly()
    {
        auto anna = device(kAnna);
        anna->loadAndSettle();
        auto bao = device(kBao);
        bao->loadAndSettle();
        const SharedTeam team = makeTeam(*anna, u"Backend"_s);
        const Secret db = anna->add(makeSecret(u"DB_URL"_s, team.team.id()));
        anna->sendNow();
        join(*bao, team);
        bao->syncNow();
        const QString key = baosKey(*anna, team);
        QVERIFY(bao->store->queries().teamForKey(key)->canEdit);

        changeBao(*anna, team, ParticipantPermission::ReadOnly);
        bao->edit(db.id, u"not-allowed"_s);
        bao->sendNow();
        QTRY_COMPARE_WITH_TIMEOUT(bao->teams.refreshed, QStringList{key}, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!bao->store->queries().teamForKey(key)->canEdit, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(bao->valueOf(db.id), db.value, kWait);
        QVERIFY(bao->pending(true).isEmpty());
        QVERIFY(bao->toasts.isEmpty());
    }

    // Bao, a manager, changes and adds keys: each of Anna's computers posts one notice per
    // fetch, Bao's own none, and joining brings none.
    void teamNotices()
    {
        auto [laptop, desktop] = annasDevices();
        QVERIFY(laptop && desktop);
        auto bao = device(kBao);
        bao->loadAndSettle();
        const SharedTeam team = makeTeam(*laptop, u"Backend"_s);
        const Secret db = laptop->add(makeSecret(u"DB_URL"_s, team.team.id()));
        laptop->sendNow();
        desktop->syncNow();
        join(*bao, team);
        // As the team service joins: the team stored first, then its keys fetched.
        const QString baoKey = baosKey(*laptop, team);
        QVERIFY(bao->store->upsertTeam(Team{team.zone.zoneName, laptop->userName(), u"Backend"_s, false, true, std::nullopt}));
        wait(bao->sync->fetchJoined(baoKey));
        QVERIFY(bao->store->queries().secretWithID(db.id));
        bao->syncNow();
        QVERIFY(bao->notices.isEmpty()); // the first fetch after joining
        laptop->syncNow();
        desktop->syncNow();
        QVERIFY(laptop->notices.isEmpty());
        QVERIFY(desktop->notices.isEmpty());

        auto baoDesktop = device(kBao);
        wait(baoDesktop->account->ensureAccount());
        const std::optional<QString> code = wait(bao->account->makeRecoveryCode());
        QVERIFY(code && wait(baoDesktop->account->enterRecoveryCode(*code)));
        baoDesktop->loadAndSettle();
        QVERIFY(baoDesktop->store->queries().secretWithID(db.id));

        bao->edit(db.id, u"postgres://new"_s);
        bao->sendNow();
        const QString updated = u"Backend|"_s + team.team.id() + u"|Bao cập nhật key DB_URL"_s;
        laptop->syncNow();
        desktop->syncNow();
        baoDesktop->syncNow();
        bao->syncNow();
        QCOMPARE(laptop->notices, QStringList{updated});
        QCOMPARE(desktop->notices, QStringList{updated});
        QCOMPARE(baoDesktop->valueOf(db.id), u"postgres://new"_s);
        QVERIFY(baoDesktop->notices.isEmpty());
        QVERIFY(bao->notices.isEmpty());

        // Three new keys, then a change, in one fetch of Anna's laptop.
        for (const QString &name : {u"a"_s, u"b"_s, u"c"_s}) {
            m_clock.advanceSeconds(1);
            bao->add(makeSecret(name, baoKey));
        }
        bao->sendNow();
        bao->edit(db.id, u"postgres://newer"_s);
        bao->sendNow();
        laptop->notices.clear();
        laptop->syncNow();
        QCOMPARE(laptop->notices, QStringList{u"Backend|"_s + team.team.id() + u"|4 thay đổi: a, b, c"_s});
    }

    // Anna's laptop signs out: teams and their keys go, personal keys stay, both state files
    // go and the status says so; the next bring-up is a first run. The shared engine's
    // account changes do nothing.
    void signOut()
    {
        auto laptop = device(kAnna);
        laptop->loadAndSettle();
        const Secret personal = laptop->add(makeSecret(u"MINE"_s));
        const SharedTeam team = makeTeam(*laptop, u"Backend"_s, std::nullopt);
        const Secret teamKey = laptop->add(makeSecret(u"DB_URL"_s, team.team.id()));
        laptop->sendNow();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(laptop->sync->stateFilePath()), kWait);

        using Change = SyncEngineEvent::AccountChange;
        laptop->sync->handleEngineEvent(Change{Change::SignOut}, true);
        QVERIFY(laptop->store->queries().teamForKey(team.team.id()));

        const QString user = laptop->userName();
        m_sim->admin().signOut(laptop->deviceID);
        laptop->syncNow();
        QVERIFY(!laptop->store->queries().teamForKey(team.team.id()));
        QVERIFY(!laptop->store->queries().secretWithID(teamKey.id));
        QVERIFY(laptop->store->queries().secretWithID(personal.id));
        QVERIFY(!QFile::exists(laptop->sync->stateFilePath()));
        QVERIFY(!QFile::exists(laptop->sync->sharedStateFilePath()));
        QCOMPARE(laptop->sync->status().kind, Kind::NoAccount);

        m_sim->admin().signIn(laptop->deviceID, user);
        SyncLog log;
        laptop->makeSync();
        laptop->loadAndSettle();
        QVERIFY(log.contains(u"environment=dev firstRun=true"_s));
    }

    // What the layer may bring that must change nothing, or only the cache; and what a
    // fetched share of one's own team starts.
    void mends()
    {
        auto [laptop, desktop] = annasDevices();
        QVERIFY(laptop && desktop);
        auto bao = device(kBao);
        bao->loadAndSettle();
        const SharedTeam team = makeTeam(*laptop, u"Backend"_s);
        laptop->add(makeSecret(u"DB_URL"_s, team.team.id()));
        laptop->sendNow();
        join(*bao, team);
        bao->syncNow();
        const QString baoName = bao->userName();

        // Anna's desktop learns her team from its share: the sweep starts, and Bao has a name.
        desktop->syncNow();
        QTRY_COMPARE_WITH_TIMEOUT(desktop->teams.swept.size(), 1, kWait);
        QCOMPARE(desktop->teams.swept.constFirst().first.id(), team.team.id());
        QVERIFY(desktop->teams.swept.constFirst().second);
        QCOMPARE(desktop->sync->participantNames().value(baoName), u"Bao"_s);
        QVERIFY(bao->teams.swept.isEmpty()); // not Bao's to sweep

        // A record in the team's zone that bears the identity of Bao's personal key, then its
        // deletion; a record whose name is no UUID; a record of another type.
        const Secret personal = bao->add(makeSecret(u"PERSONAL"_s));
        bao->sendNow();
        Database &database = laptop->container->privateCloudDatabase();
        auto forged = std::make_shared<Record>(u"TeamSecret"_s, RecordID{nameOf(personal.id), team.zone});
        forged->setEncryptedValue(u"payload"_s, QByteArray("{}"));
        auto odd = std::make_shared<Record>(u"TeamSecret"_s, RecordID{u"not-a-uuid"_s, team.zone});
        odd->setEncryptedValue(u"payload"_s, QByteArray("{}"));
        auto note = std::make_shared<Record>(u"Note"_s, RecordID{nameOf(QUuid::createUuid()), team.zone});
        wait(database.modifyRecords({forged, odd, note}, {}, SavePolicy::IfServerRecordUnchanged, false));
        bao->syncNow();
        QVERIFY(bao->sync->systemFields().contains(u"not-a-uuid"_s));
        QVERIFY(!bao->sync->systemFields().contains(note->recordID().recordName));

        wait(database.modifyRecords({}, {forged->recordID(), odd->recordID()}, SavePolicy::IfServerRecordUnchanged, false));
        bao->syncNow();
        QCOMPARE(bao->valueOf(personal.id), personal.value);
        QVERIFY(!bao->store->queries().secretWithID(personal.id)->team);
        QVERIFY(!bao->sync->systemFields().contains(u"not-a-uuid"_s));
        QVERIFY(bao->toasts.isEmpty());
        QVERIFY(bao->notices.isEmpty());
    }

    // How a person in a share is shown, and reached.
    void participantTexts_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("vi");
        QTest::addColumn<QString>("en");
        QTest::addColumn<QString>("contact"); // empty: none
        const QString mail = u"lan@example.org"_s;
        const QString phone = u"+84901234567"_s;
        QTest::newRow("both names") << u"Lan"_s << u"Nguyễn"_s << mail << phone << u"Nguyễn Lan"_s << u"Lan Nguyễn"_s << mail;
        QTest::newRow("no family name") << u"Lan"_s << QString() << mail << phone << u"Lan"_s << u"Lan"_s << mail;
        QTest::newRow("no given name") << QString() << u"Nguyễn"_s << mail << phone << u"Nguyễn"_s << u"Nguyễn"_s << mail;
        QTest::newRow("blank names") << u" "_s << u"  "_s << mail << phone << mail << mail << mail;
        QTest::newRow("names with blanks") << u" Lan "_s << u"Nguyễn "_s << QString() << QString() << u"Nguyễn Lan"_s
                                           << u"Lan Nguyễn"_s << QString();
        QTest::newRow("e-mail only") << QString() << QString() << mail << QString() << mail << mail << mail;
        QTest::newRow("phone only") << QString() << QString() << QString() << phone << phone << phone << phone;
        QTest::newRow("nothing") << QString() << QString() << QString() << QString() << u"Người được mời"_s
                                 << u"Người được mời"_s << QString();
    }
    void participantTexts()
    {
        QFETCH(QString, given);
        QFETCH(QString, family);
        QFETCH(QString, email);
        QFETCH(QString, phone);
        QFETCH(QString, vi);
        QFETCH(QString, en);
        QFETCH(QString, contact);
        UserIdentity identity;
        identity.givenName = given;
        identity.familyName = family;
        if (!email.isNull())
            identity.emailAddress = email;
        if (!phone.isNull())
            identity.phoneNumber = phone;
        const Participant participant(identity, ParticipantRole::PrivateUser, ParticipantPermission::ReadOnly,
                                      ParticipantAcceptanceStatus::Pending);
        QCOMPARE(ParticipantText::displayName(participant, u"vi"_s), vi);
        QCOMPARE(ParticipantText::displayName(participant, u"en"_s), en);
        QCOMPARE(ParticipantText::contact(participant).value_or(QString()), contact);
    }
};

QTEST_GUILESS_MAIN(TestCloudSyncStories)
#include "tst_cloud_sync_stories.moc"
