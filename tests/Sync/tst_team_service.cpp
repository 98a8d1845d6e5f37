// The team service on a simulated store: Anna owns teams, Bao and Chi are invited into them.
// Each person has a vault store, settings and a service of their own; one fake clock.

#include "Cloud/CloudSim.h"
#include "Cloud/Container.h"
#include "Cloud/FaultyBackend.h"
#include "Model/VaultKey.h"
#include "Platform/KeyStore/FakeKeyStore.h"
#include "Support/Clock.h"
#include "Support/UserDefaults.h"
#include "Sync/TeamService.h"
#include "Vault/VaultStore.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <cmath>
#include <limits>
#include <memory>

using namespace ck;
using ck::testing::CloudSim;
using ck::testing::wait;
using namespace Qt::StringLiterals;

namespace {

const QByteArray kThumbnail = "\x89PNG fake thumbnail"_ba;

// One person's computer: the service over a device of the sim.
struct Person {
    QTemporaryDir dir;
    FakeKeyStore keys;
    // These three are pointers because the constructor's body builds them one after another, each
    // from those before it. The callbacks given to the service capture this, so a Person must stay
    // where it was built.
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<VaultStore> store;
    std::unique_ptr<TeamService> service;
    Container &container;
    QStringList toasts; // "text|icon"
    // The teams each fetch after a join was for, with whether the team was stored by then.
    QStringList fetches;
    int syncRequests = 0;

    Person(Container &device, const Clock &clock) : container(device)
    {
        keys.stored = QByteArray(VaultKey::size, '\x5a');
        defaults = std::make_unique<UserDefaults>(dir.filePath(u"settings.json"_s));
        // The tests compare Vietnamese texts, such as the role labels and "Nhóm chung", so the
        // language is fixed here instead of being left to the computer's own.
        defaults->setValue(u"app.language"_s, u"vi"_s);
        store = std::make_unique<VaultStore>(dir.filePath(u"data"_s), keys, *defaults, clock);
        TeamService::Collaborators collaborators{container, *store, *defaults, clock};
        collaborators.fetchJoined = [this](const QString &joined) -> QCoro::Task<> {
            // The store is read at the moment of the call, so " stored" proves that the team was
            // written before the fetch began; the other order would leave " missing" in the list.
            fetches.append(joined + QString::fromUtf8(store->queries().teamForKey(joined) ? " stored" : " missing"));
            co_return;
        };
        collaborators.requestSyncNow = [this] { ++syncRequests; };
        collaborators.toast = [this](const QString &text, const QString &icon) { toasts.append(text + u'|' + icon); };
        collaborators.thumbnail = [] { return std::optional<QByteArray>(kThumbnail); };
        service = std::make_unique<TeamService>(std::move(collaborators));
        // Awaited here, so a test starts with a loaded store.
        wait(store->load());
    }
    ~Person()
    {
        // The service works on the store, so it goes first. Doing it in the body also means that
        // toasts and fetches, declared after the service, still exist while it ends. A test may
        // have reset the service already; a second reset does nothing.
        service.reset();
        store.reset();
    }

    std::optional<Team> team(const QString &key) const { return store->queries().teamForKey(key); }
};

// Runs the call and gives the team error it threw. No exception and an exception of another type
// both give nullopt, so a comparison with an expected code fails in the test instead of the
// exception escaping from it.
template <typename Call>
std::optional<TeamService::TeamError> teamErrorOf(Call call)
{
    try {
        call();
    } catch (const TeamService::Error &error) {
        return error.error();
    } catch (...) {
    }
    return std::nullopt;
}

// The same for errors of the cloud layer. The two are separate types: a TeamService::Error thrown
// here gives nullopt, so a test has to pick the helper for the layer it expects to fail.
template <typename Call>
std::optional<ErrorCode> cloudErrorOf(Call call)
{
    try {
        call();
    } catch (const CloudError &error) {
        return error.code();
    } catch (...) {
    }
    return std::nullopt;
}

// A call's result dropped, so that calls of every type can be started and awaited alike.
template <typename T>
QCoro::Task<> finished(QCoro::Task<T> task)
{
    // The task was taken by value and so lives in this coroutine's frame until it ends. Its result
    // is dropped, but an exception passes on to whoever awaits the outer task.
    co_await std::move(task);
}

// Gives null when nobody has that record name. Tests use that to prove a removal; those that use
// the result unchecked rely on an invitation made just before.
ParticipantPtr participantNamed(const Share &share, const QString &userName)
{
    for (const ParticipantPtr &participant : share.participants()) {
        if (participant->userName() == userName)
            return participant;
    }
    return nullptr;
}

} // namespace

// Each test slot runs between init() and cleanup(), with a new folder, sim and pair of persons,
// and once per row where a _data slot of the same name exists. Setting up makes store calls of its
// own, so the tests compare call counters with a value read just before the step they check.
class TestTeamService : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CloudSim> m_sim;
    // Not renewed by init(): the time one test advances stays advanced for the next. Expected
    // times are therefore taken from now(), not written as fixed numbers.
    ManualClock m_clock;
    std::unique_ptr<Person> m_anna;
    std::unique_ptr<Person> m_bao;

    CloudFaults &faults() { return m_sim->faults(); }
    QString userName(const QString &user) { return m_sim->userRecordName(user); }

    // A team of Anna's, with Bao invited (manager or member) and, when `joined`, in it.
    Team shareWithBao(bool asManager, bool joined, Team *baoTeam = nullptr)
    {
        const Team team = wait(m_anna->service->createTeam(u"Backend"_s));
        // The invitation is made in both cases; `joined` only decides whether Bao follows the
        // link. The rights become ReadWrite for a manager and ReadOnly for a member.
        const SharePtr share = wait(m_anna->service->invite(u"bao@sim.invalid"_s, asManager, team));
        if (joined) {
            const Team mine = wait(m_bao->service->join(*share->url()));
            if (baoTeam)
                *baoTeam = mine;
        }
        // This is Anna's entry. Bao's, handed out through baoTeam, describes the same zone with
        // another owner name and so is not interchangeable with it; without `joined`, baoTeam is
        // left untouched.
        return team;
    }

private Q_SLOTS:
    void init()
    {
        // Built from the bottom up: the sim works in the folder, and each person keeps a reference
        // to a container that the sim handed out.
        m_dir = std::make_unique<QTemporaryDir>();
        m_sim = std::make_unique<CloudSim>(m_dir->path());
        m_anna = std::make_unique<Person>(m_sim->device(u"anna"_s, u"laptop"_s), m_clock);
        m_bao = std::make_unique<Person>(m_sim->device(u"bao"_s, u"laptop"_s), m_clock);
    }
    void cleanup()
    {
        // The reverse of init(): the persons go while the containers they refer to still exist,
        // and the folder goes when nothing uses it any more.
        m_bao.reset();
        m_anna.reset();
        m_sim.reset();
        m_dir.reset();
    }

    void createTeamMakesZoneShareAndOwnerTeam()
    {
        const Team team = wait(m_anna->service->createTeam(u"Backend"_s));
        // The name is "team-" and a lower-case UUID without braces, 5 + 36 = 41 characters.
        QVERIFY2(QRegularExpression(u"^team-[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"_s)
                     .match(team.zoneName).hasMatch(),
                 qPrintable(team.zoneName));
        // In the owner's own entry the owner is the placeholder for the current user. A member's
        // entry of the same zone holds the owner's real record name instead.
        QCOMPARE(team.ownerName, QString::fromLatin1(kCurrentUserDefaultName));
        QCOMPARE(team.name, u"Backend"_s);
        QVERIFY(team.isOwner);
        QVERIFY(team.canEdit);
        QVERIFY(!team.inviteDays);
        QCOMPARE(m_anna->team(team.id()), team);

        // As the server holds it.
        const RecordPtr record = wait(m_anna->container.privateCloudDatabase().record(
            RecordID{QString::fromLatin1(kZoneWideShareRecordName), TeamService::zoneOf(team)}));
        const SharePtr share = std::dynamic_pointer_cast<Share>(record);
        QVERIFY(share);
        QCOMPARE(share->title(), u"Backend"_s);
        QCOMPARE(share->shareType(), QString(TeamService::teamShareType));
        QCOMPARE(share->thumbnailImageData(), kThumbnail);
        QCOMPARE(share->publicPermission(), ParticipantPermission::None);
        QVERIFY(share->url());
        QVERIFY(TeamService::isShareURL(*share->url()));
    }

    // Without an account nothing but the account's status reaches the store.
    void withoutAccountNothingReachesTheStore()
    {
        // The team and its link are made while Anna is still signed in, since the service refuses
        // both calls afterwards.
        const Team team = wait(m_anna->service->createTeam(u"Backend"_s));
        const QUrl link = *wait(m_anna->service->fetchShare(team))->url();
        m_sim->signOut(m_anna->container);
        const QStringList calls{u"modifyZones"_s, u"modifyRecords"_s, u"fetchRecord"_s, u"shareMetadata"_s,
                                u"acceptShare"_s};
        QHash<QString, int> before;
        for (const QString &call : calls)
            before.insert(call, faults().calls(call));
        const int statusCalls = faults().calls(u"accountStatus"_s);

        QCOMPARE(teamErrorOf([&] { wait(m_anna->service->createTeam(u"Ops"_s)); }), TeamService::TeamError::noAccount);
        QCOMPARE(teamErrorOf([&] { wait(m_anna->service->join(link)); }), TeamService::TeamError::noAccount);
        QCOMPARE(teamErrorOf([&] { wait(m_anna->service->prepareShare(team)); }), TeamService::TeamError::noAccount);
        for (const QString &call : calls)
            QCOMPARE(faults().calls(call), before.value(call));
        // One status query for each of the three refused calls: the account is asked about every
        // time, not remembered from the earlier success.
        QCOMPARE(faults().calls(u"accountStatus"_s), statusCalls + 3);
        // "Ops" was not stored locally either, and signing out did not take "Backend" away.
        QCOMPARE(m_anna->store->queries().teams().size(), 1);

        // Its text, in the chosen language.
        QCOMPARE(TeamService::Error(TeamService::TeamError::noAccount).localizedDescription(),
                 u"Cần đăng nhập đám mây để dùng kho nhóm"_s);
    }

    // The service goes (the application quits, a window that held it closes) while one of its
    // calls waits on the store: the call ends as cancelled and asks the store nothing more.
    void serviceDestroyedWhileACallWaits_data()
    {
        QTest::addColumn<QString>("call");
        // The counter of this call must stand still once the service is gone. Each row names the
        // request that follows the step at which its call is waiting.
        QTest::addColumn<QString>("nextCall"); // what the call would have asked the store next
        QTest::newRow("create") << u"create"_s << u"modifyZones"_s;
        QTest::newRow("join") << u"join"_s << u"shareMetadata"_s;
        QTest::newRow("invite") << u"invite"_s << u"lookUpParticipant"_s;
        QTest::newRow("prepare the share") << u"prepare"_s << u"fetchRecord"_s;
        QTest::newRow("rename") << u"rename"_s << u"modifyRecords"_s;
    }

    void serviceDestroyedWhileACallWaits()
    {
        QFETCH(QString, call);
        QFETCH(QString, nextCall);
        const Team team = wait(m_anna->service->createTeam(u"Backend"_s));
        const QUrl link = *wait(m_anna->service->fetchShare(team))->url();
        // Read after the set-up, which itself creates a zone and fetches the share and so raises
        // some of these counters.
        const int before = faults().calls(nextCall);
        // Bao has to be the one who joins: Anna's own link would end in ownTeam, not in a
        // cancelled call.
        Person &person = call == u"join"_s ? *m_bao : *m_anna;
        TeamService &service = *person.service;
        // The call is started but not awaited, so it runs to its first suspension and stays there
        // until an event loop turns. Wrapping each one in finished() gives the branches one common
        // type, which the conditional expression needs.
        QCoro::Task<> pending = call == u"create"_s ? finished(service.createTeam(u"Ops"_s))
            : call == u"join"_s                      ? finished(service.join(link))
            : call == u"invite"_s                    ? finished(service.invite(u"bao@sim.invalid"_s, false, team))
            : call == u"prepare"_s                   ? finished(service.prepareShare(team))
                                                     : finished(service.renameTeam(team, u"Ops"_s));
        const QList<Team> teams = person.store->queries().teams();
        // From here on the reference `service` dangles; only the pending task and the person's
        // store may be used.
        person.service.reset();
        // Awaiting lets the event loop run, so the suspended call resumes with its service already
        // destroyed. It has to end with an error: a call that never ended would leave the caller
        // waiting.
        QCOMPARE(cloudErrorOf([&] { wait(std::move(pending)); }), ErrorCode::OperationCancelled);
        QCOMPARE(faults().calls(nextCall), before);
        QCOMPARE(person.store->queries().teams(), teams);
    }

    void acceptingOnesOwnLinkStoresNothing()
    {
        const Team team = wait(m_anna->service->createTeam(u"Backend"_s));
        const QUrl link = *wait(m_anna->service->fetchShare(team))->url();
        const int accepts = faults().calls(u"acceptShare"_s);
        QCOMPARE(teamErrorOf([&] { wait(m_anna->service->join(link)); }), TeamService::TeamError::ownTeam);
        // The link is recognised as her own before anything is accepted, so the server sees no
        // acceptShare.
        QCOMPARE(faults().calls(u"acceptShare"_s), accepts);
        QCOMPARE(m_anna->store->queries().teams(), QList<Team>{team});
        QVERIFY(m_anna->fetches.isEmpty());
    }

    void acceptingAcceptedMetadataStoresWithoutAcceptingAgain()
    {
        Team joined;
        const Team team = shareWithBao(true, true, &joined);
        QCOMPARE(joined.name, u"Backend"_s);
        QCOMPARE(joined.zoneName, team.zoneName);
        QCOMPARE(joined.ownerName, userName(u"anna"_s));
        QVERIFY(!joined.isOwner);
        QVERIFY(joined.canEdit);
        // Exactly one fetch followed the join, and it found the team already in the store.
        QCOMPARE(m_bao->fetches, QStringList{joined.id() + u" stored"_s});

        // The entry with a lifetime of its own is replaced whole.
        Team local = joined;
        // A lifetime and a name that the share does not carry. If accept() merged its result into
        // the present entry, the 3 would survive and the check of inviteDays below would fail.
        local.inviteDays = 3;
        local.name = u"Cũ"_s;
        QVERIFY(m_bao->store->upsertTeam(local));
        const QUrl link = *wait(m_anna->service->fetchShare(team))->url();
        const ShareMetadata metadata = wait(m_bao->container.shareMetadata(link));
        // The precondition of this test: with a status still pending, accept() would be right to
        // call the server and the unchanged counter would prove nothing.
        QCOMPARE(metadata.participantStatus, ParticipantAcceptanceStatus::Accepted);
        const int accepts = faults().calls(u"acceptShare"_s);
        const Team again = wait(m_bao->service->accept(metadata));
        QCOMPARE(faults().calls(u"acceptShare"_s), accepts);
        // Accepting is skipped, fetching is not: the join made the first entry and this second
        // accept the other.
        QCOMPARE(m_bao->fetches.size(), 2);
        QVERIFY(!again.isOwner);
        QVERIFY(!again.inviteDays);
        QCOMPARE(m_bao->team(joined.id()), again);
    }

    void shareTitleNames()
    {
        // An empty title is the name on accept; a refresh keeps the present one.
        const Team team = shareWithBao(false, false);
        SharePtr share = wait(m_anna->service->fetchShare(team));
        // The title is set to an empty text, which is a different case from a share that never had
        // one; that case follows at the end.
        share->setTitle(QString());
        wait(m_anna->service->saveShare(share, team));
        const Team joined = wait(m_bao->service->join(*share->url()));
        QCOMPARE(joined.name, QString());
        // A local name is needed to see the difference: a refresh that copied the empty title
        // would wipe it out.
        Team named = joined;
        named.name = u"Đặt tay"_s;
        QVERIFY(m_bao->store->upsertTeam(named));
        wait(m_bao->service->refreshTeam(joined.id()));
        QCOMPARE(m_bao->team(joined.id())->name, u"Đặt tay"_s);

        // No title at all: "Nhóm chung".
        const ZoneID zone{u"team-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces)};
        // Zone and share are made directly in the database, because createTeam() would give the
        // share a title.
        Database &annaPrivate = m_anna->container.privateCloudDatabase();
        wait(annaPrivate.modifyRecordZones({RecordZone{zone}}, {}));
        auto bare = std::make_shared<Share>(zone);
        wait(annaPrivate.modifyRecords({bare}, {}, SavePolicy::IfServerRecordUnchanged, true));
        // Only a value through which the service can address the zone; it is not put in Anna's
        // store. Its name "X" must not reach Bao, which shows that invite() does not fill in a
        // missing title.
        Team owned{zone.zoneName, QString::fromLatin1(kCurrentUserDefaultName), u"X"_s, true, true, std::nullopt};
        wait(m_anna->service->invite(u"bao@sim.invalid"_s, false, owned));
        const QUrl link = *wait(m_anna->service->fetchShare(owned))->url();
        QCOMPARE(wait(m_bao->service->join(link)).name, u"Nhóm chung"_s);
    }

    void refreshFollowsThePermissionBothWays()
    {
        Team joined;
        const Team team = shareWithBao(false, true, &joined);
        QVERIFY(!joined.canEdit);
        QCOMPARE(joined.roleLabel(), u"Thành viên"_s);
        // Bao starts as ReadOnly, so the first round raises the right and the second takes it
        // back. A refresh that could only add rights would fail in the second.
        for (const ParticipantPermission permission : {ParticipantPermission::ReadWrite, ParticipantPermission::ReadOnly}) {
            // Fetched again in each round, since every save gives the share a new change tag and
            // the copy from the round before would be out of date.
            const SharePtr share = wait(m_anna->service->fetchShare(team));
            participantNamed(*share, userName(u"bao"_s))->setPermission(permission);
            wait(m_anna->service->saveShare(share, team));
            wait(m_bao->service->refreshTeam(joined.id()));
            QCOMPARE(m_bao->team(joined.id())->canEdit, permission == ParticipantPermission::ReadWrite);
        }

        // An identity no team has: nothing asked of the store.
        const int fetches = faults().calls(u"fetchRecord"_s);
        wait(m_bao->service->refreshTeam(u"nobody/team-x"_s));
        QCOMPARE(faults().calls(u"fetchRecord"_s), fetches);
    }

    void renameChangesTitleAndNameOnly()
    {
        Team joined;
        const Team team = shareWithBao(true, true, &joined);
        wait(m_anna->service->renameTeam(team, u"Hạ tầng"_s));
        // The old value still finds the entry, because the name is no part of a team's identity;
        // were it one, the rename would leave a second entry behind.
        const Team renamed = *m_anna->team(team.id());
        QCOMPARE(renamed.name, u"Hạ tầng"_s);
        QCOMPARE(renamed.zoneName, team.zoneName);
        QCOMPARE(renamed.id(), team.id());
        QCOMPARE(m_anna->store->queries().teams().size(), 1);
        QCOMPARE(wait(m_anna->service->fetchShare(team))->title(), u"Hạ tầng"_s);
        // The member learns it from the share.
        wait(m_bao->service->refreshTeam(joined.id()));
        QCOMPARE(m_bao->team(joined.id())->name, u"Hạ tầng"_s);
    }

    void ownerDeletesForEveryone()
    {
        Team joined;
        const Team team = shareWithBao(true, true, &joined);
        // The same method serves both roles. For the owner it deletes the zone, and the share and
        // everyone's access go with it.
        wait(m_anna->service->deleteOrLeave(team));
        QVERIFY(!m_anna->team(team.id()));
        // The member's copy of the zone is gone on the server: what it asks fails, and leaving
        // still takes it off this computer.
        QCOMPARE(cloudErrorOf([&] { wait(m_bao->service->fetchShare(joined)); }), ErrorCode::ZoneNotFound);
        // Bao's shared database lists no zone any more, so a sync from the start would not bring
        // the team back.
        QVERIFY(wait(m_bao->container.sharedCloudDatabase().databaseChanges(QString())).modifications.isEmpty());
        // The server has nothing left to leave. If that error stopped the call, a team deleted by
        // its owner could not be taken off a member's computer.
        wait(m_bao->service->deleteOrLeave(joined));
        QVERIFY(!m_bao->team(joined.id()));
    }

    void memberLeavesTheOwnersShare()
    {
        Team joined;
        const Team team = shareWithBao(true, true, &joined);
        // Checked first, so that the absence below comes from leaving and not from an invitation
        // that never took effect.
        QVERIFY(participantNamed(*wait(m_anna->service->fetchShare(team)), userName(u"bao"_s)));
        wait(m_bao->service->deleteOrLeave(joined));
        QVERIFY(!m_bao->team(joined.id()));
        QVERIFY(!participantNamed(*wait(m_anna->service->fetchShare(team)), userName(u"bao"_s)));
        QVERIFY(m_anna->team(team.id()));
    }

    void failedZoneDeletionKeepsTheTeam()
    {
        const Team team = wait(m_anna->service->createTeam(u"Backend"_s));
        // Set after the team exists, since the fault would fail creating it too.
        faults().setCallError(ErrorCode::NetworkUnavailable);
        QCOMPARE(cloudErrorOf([&] { wait(m_anna->service->deleteOrLeave(team)); }), ErrorCode::NetworkUnavailable);
        faults().clear();
        // The local entry goes only after the server has agreed. Otherwise the zone would live on
        // with no entry left from which to delete it.
        QVERIFY(m_anna->team(team.id()));
    }

    void fetchShareErrors()
    {
        const Team team = wait(m_anna->service->createTeam(u"Backend"_s));
        const RecordID shareID{QString::fromLatin1(kZoneWideShareRecordName), TeamService::zoneOf(team)};
        // Takes away the share record but leaves its zone, so the error is UnknownItem; with the
        // zone gone as well it would be ZoneNotFound, as in ownerDeletesForEveryone().
        wait(m_anna->container.privateCloudDatabase().modifyRecords({}, {shareID}, SavePolicy::IfServerRecordUnchanged, true));
        QCOMPARE(cloudErrorOf([&] { wait(m_anna->service->fetchShare(team)); }), ErrorCode::UnknownItem);
        // A record of another type under the share's name cannot be made through the store, so
        // noShare (a record that is no share) is not reachable here.
    }

    void saveShareResults()
    {
        const Team team = wait(m_anna->service->createTeam(u"Backend"_s));
        const SharePtr share = wait(m_anna->service->fetchShare(team));
        share->setTitle(u"Mới"_s);
        // Saved: the server's copy, with its new tag.
        const SharePtr saved = wait(m_anna->service->saveShare(share, team));
        QVERIFY(saved);
        // The object passed in is not updated. Whoever wants to save again must go on with the
        // returned copy, since the old one still carries the old tag.
        QVERIFY(saved.get() != share.get());
        QCOMPARE(saved->title(), u"Mới"_s);
        QVERIFY(saved->recordChangeTag() != share->recordChangeTag());
        // The share's own failure is thrown.
        faults().setRecordError(QString::fromLatin1(kZoneWideShareRecordName), ErrorCode::QuotaExceeded);
        QCOMPARE(cloudErrorOf([&] { wait(m_anna->service->saveShare(saved, team)); }), ErrorCode::QuotaExceeded);
        faults().clear();
        // A member may not save it.
        Team joined;
        // Makes a second team, also called "Backend", and lets Bao in as a manager. The team saved
        // above is not involved.
        shareWithBao(true, true, &joined);
        const SharePtr theirs = wait(m_bao->service->fetchShare(joined));
        // Bao has ReadWrite in the zone and is still refused: the right to edit the content does
        // not include the right to change the share.
        QCOMPARE(cloudErrorOf([&] { wait(m_bao->service->saveShare(theirs, joined)); }), ErrorCode::PermissionFailure);
    }

    void inviteContacts_data()
    {
        QTest::addColumn<QString>("contact");
        QTest::addColumn<QString>("found"); // the user, empty: notFound
        QTest::newRow("e-mail with blanks and a line end") << u"  bao@sim.invalid \n"_s << u"bao"_s;
        QTest::newRow("e-mail in capitals") << u"BAO@SIM.INVALID"_s << u"bao"_s;
        // Blanks inside the number are dropped: "+84 90 123 4567" has to match the stored
        // "+84901234567".
        QTest::newRow("phone with blanks and a plus") << u"+84 90 123 4567"_s << u"chi"_s;
        QTest::newRow("phone with a line end") << u"+84901234567\n"_s << u"chi"_s;
        QTest::newRow("e-mail of nobody") << u"nobody@sim.invalid"_s << QString();
        QTest::newRow("phone of nobody") << u"+1 555 0100"_s << QString();
        // Nothing is left after trimming; the answer is the same notFound as for an unknown
        // person.
        QTest::newRow("empty") << u"  "_s << QString();
    }

    void inviteContacts()
    {
        QFETCH(QString, contact);
        QFETCH(QString, found);
        // Chi is known by a phone number only.
        UserInfo chi;
        // Made through admin(), not through device() like Bao, so that no e-mail address can be
        // what finds her.
        chi.givenName = u"Chi"_s;
        chi.phone = u"+84901234567"_s;
        const QString chiName = m_sim->admin().createUser(chi);
        ContainerConfig config;
        config.deviceID = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // The device ID is tied to her account first; the container below connects with the same
        // ID and so acts as Chi.
        m_sim->admin().signIn(config.deviceID, chiName, u"chi"_s);
        Container chiDevice(m_sim->connect(), config);
        chiDevice.setAccountSecret(CloudSim::accountSecret(u"chi"_s));
        wait(chiDevice.accountKeyState());

        const Team team = wait(m_anna->service->createTeam(u"Backend"_s));
        if (found.isEmpty()) {
            QCOMPARE(teamErrorOf([&] { wait(m_anna->service->invite(contact, true, team)); }),
                     TeamService::TeamError::notFound);
            // The owner alone is left: a failed look-up adds no half-made participant to the
            // share.
            QCOMPARE(wait(m_anna->service->fetchShare(team))->participants().size(), 1);
            return;
        }
        const SharePtr share = wait(m_anna->service->invite(contact, true, team));
        // Chi's record name is the one createUser() returned; the sim's name look-up serves the
        // users made with device().
        const QString user = found == u"chi"_s ? chiName : userName(found);
        const ParticipantPtr invited = participantNamed(*share, user);
        QVERIFY(invited);
        QCOMPARE(invited->role(), ParticipantRole::PrivateUser);
        QCOMPARE(invited->acceptanceStatus(), ParticipantAcceptanceStatus::Pending);
    }

    void rolesOnTheInviteesComputer_data()
    {
        QTest::addColumn<bool>("asManager");
        QTest::addColumn<QString>("label");
        QTest::newRow("manager") << true << u"Quản lý"_s;
        QTest::newRow("member") << false << u"Thành viên"_s;
    }

    void rolesOnTheInviteesComputer()
    {
        QFETCH(bool, asManager);
        QFETCH(QString, label);
        const Team team = wait(m_anna->service->createTeam(u"Backend"_s));
        const SharePtr share = wait(m_anna->service->invite(u"bao@sim.invalid"_s, asManager, team));
        QCOMPARE(participantNamed(*share, userName(u"bao"_s))->permission(),
                 asManager ? ParticipantPermission::ReadWrite : ParticipantPermission::ReadOnly);
        const Team joined = wait(m_bao->service->join(*share->url()));
        Team stale = joined;
        // The stored right is turned the wrong way round on purpose. Without that, a refresh that
        // did nothing would pass as well.
        stale.canEdit = !asManager;
        QVERIFY(m_bao->store->upsertTeam(stale));
        wait(m_bao->service->refreshTeam(joined.id()));
        QCOMPARE(m_bao->team(joined.id())->roleLabel(), label);
    }

    void inviteDaysLeft_data()
    {
        QTest::addColumn<std::optional<qint64>>("inviteDays");
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<std::optional<qint64>>("left");
        const std::optional<qint64> none;
        // Without a value of its own a team's invitations live 7 days. Of 604800 s, 518401 are
        // gone and 86399 remain; a begun day counts as whole, so the answer is 1.
        QTest::newRow("default, 6 d 1 s") << none << qint64(6 * 86400 + 1) << std::optional<qint64>(1);
        QTest::newRow("default, 7 d") << none << qint64(7 * 86400) << std::optional<qint64>(0);
        // 23 days past the end still gives 0, never a negative number.
        QTest::newRow("default, 30 d") << none << qint64(30 * 86400) << std::optional<qint64>(0);
        QTest::newRow("1 day, 23 h") << std::optional<qint64>(1) << qint64(23 * 3600) << std::optional<qint64>(1);
        // One hour over: 90000 s have passed of 86400.
        QTest::newRow("1 day, 25 h") << std::optional<qint64>(1) << qint64(25 * 3600) << std::optional<qint64>(0);
        // Zero and below mean no expiry, and the answer is then an empty optional. That differs
        // from 0 days left, which means expired.
        QTest::newRow("0: never") << std::optional<qint64>(0) << qint64(30 * 86400) << none;
        QTest::newRow("-3: never") << std::optional<qint64>(-3) << qint64(30 * 86400) << none;
    }

    void inviteDaysLeft()
    {
        QFETCH(std::optional<qint64>, inviteDays);
        QFETCH(qint64, secondsAgo);
        QFETCH(std::optional<qint64>, left);
        Team team{u"team-a"_s, QString::fromLatin1(kCurrentUserDefaultName), u"A"_s, true, true, inviteDays};
        const Participant invited(UserIdentity{RecordID{u"_bao"_s, ZoneID{QString::fromLatin1(kDefaultZoneName)}}},
                                  ParticipantRole::PrivateUser, ParticipantPermission::ReadOnly,
                                  ParticipantAcceptanceStatus::Pending);
        // The key joins the team's identity and the person's record name, so the same person
        // invited into two teams has two clocks.
        const QString key = m_anna->service->pendingInviteKey(team, invited);
        QCOMPARE(key, team.id() + u"|_bao"_s);
        const double now = double(m_clock.now().toSecsSinceEpoch());
        // The setting maps each key to the second at which the invitation was first seen, held as
        // a double. Writing it beforehand puts that moment secondsAgo in the past without moving
        // the clock.
        m_anna->defaults->setValue(u"pendingSeen"_s, QVariantMap{{key, now - double(secondsAgo)}});
        QCOMPARE(m_anna->service->inviteDaysLeft(team, invited), left);
    }

    void inviteClockStartsAtFirstSight()
    {
        const Team team{u"team-a"_s, QString::fromLatin1(kCurrentUserDefaultName), u"A"_s, true, true, std::nullopt};
        // Keyed by the contact, else the shown name, when the person has no record name.
        const Participant byMail(UserIdentity{std::nullopt, {}, {}, u"dung@example.org"_s, std::nullopt},
                                 ParticipantRole::PrivateUser, ParticipantPermission::ReadOnly,
                                 ParticipantAcceptanceStatus::Pending);
        // With neither a record name nor a contact, the text shown for such a person takes their
        // place in the key.
        const Participant nobody(UserIdentity{}, ParticipantRole::PrivateUser, ParticipantPermission::ReadOnly,
                                 ParticipantAcceptanceStatus::Pending);
        QCOMPARE(m_anna->service->pendingInviteKey(team, byMail), team.id() + u"|dung@example.org"_s);
        QCOMPARE(m_anna->service->pendingInviteKey(team, nobody), team.id() + u"|Người được mời"_s);

        // Asking is also what starts the clock: the call returns the full 7 days and stores the
        // present time, which the next lines read back.
        QCOMPARE(m_anna->service->inviteDaysLeft(team, byMail), std::optional<qint64>(7));
        const QHash<QString, double> seen = TeamService::readPendingSeen(m_anna->defaults->value(u"pendingSeen"_s));
        QCOMPARE(seen.value(team.id() + u"|dung@example.org"_s), double(m_clock.now().toSecsSinceEpoch()));
        m_clock.advanceSeconds(3 * 86400);
        // 3 of the 7 days have passed, so the second call counted from the stored time and did not
        // start again.
        QCOMPARE(m_anna->service->inviteDaysLeft(team, byMail), std::optional<qint64>(4));
    }

    void storedClockThatIsNoTime()
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // Numbers that are no time are dropped one by one, while good entries stay; the whole
        // number 7 is read as 7.0.
        const QHash<QString, double> read = TeamService::readPendingSeen(
            QVariantMap{{u"a"_s, nan}, {u"b"_s, std::numeric_limits<double>::infinity()}, {u"c"_s, 12.5}, {u"d"_s, qint64(7)}});
        QCOMPARE(read, (QHash<QString, double>{{u"c"_s, 12.5}, {u"d"_s, 7.0}}));
        // A value that is no number at all empties the whole result: even the valid 12.5 beside it
        // is lost. Code that reads the setting must expect that.
        QVERIFY(TeamService::readPendingSeen(QVariantMap{{u"a"_s, u"yesterday"_s}, {u"c"_s, 12.5}}).isEmpty());
        QVERIFY(TeamService::readPendingSeen(QVariantList{1.0}).isEmpty());
        QVERIFY(TeamService::readPendingSeen(QVariant()).isEmpty());

        // A NaN counts as absent: the full lifetime, and now is recorded.
        const Team team{u"team-a"_s, QString::fromLatin1(kCurrentUserDefaultName), u"A"_s, true, true, std::nullopt};
        const Participant invited(UserIdentity{RecordID{u"_bao"_s, ZoneID{QString::fromLatin1(kDefaultZoneName)}}},
                                  ParticipantRole::PrivateUser, ParticipantPermission::ReadOnly,
                                  ParticipantAcceptanceStatus::Pending);
        QCOMPARE(m_anna->service->inviteDaysLeft(team, invited), std::optional<qint64>(7));
    }

    void sweepOfAJoinedTeamDoesNothing()
    {
        Team joined;
        shareWithBao(true, true, &joined);
        const SharePtr share = wait(m_bao->service->fetchShare(joined));
        // Far beyond the 7 days, so an expired invitation would be found if a member's sweep
        // looked for one.
        m_clock.advanceSeconds(30 * 86400);
        const int saves = faults().calls(u"modifyRecords"_s);
        // The very object that was passed in comes back, which is how a sweep says that nothing
        // was changed.
        QCOMPARE(wait(m_bao->service->sweepExpiredInvites(joined, share)), share);
        QCOMPARE(faults().calls(u"modifyRecords"_s), saves);
        // A member's computer does not even start clocks; only the owner keeps them.
        QVERIFY(!m_bao->defaults->contains(u"pendingSeen"_s));
        QVERIFY(m_bao->toasts.isEmpty());
    }

    void sweepRemovesExpiredInvitationsInOneSave()
    {
        // Called so that the two accounts exist; without them the invitations below would end in
        // notFound. Bao's comes from init().
        m_sim->device(u"chi"_s, u"laptop"_s);
        m_sim->device(u"dung"_s, u"laptop"_s);
        Team team = wait(m_anna->service->createTeam(u"Backend"_s));
        wait(m_anna->service->invite(u"bao@sim.invalid"_s, true, team));
        wait(m_anna->service->invite(u"chi@sim.invalid"_s, false, team));
        const SharePtr share = wait(m_anna->service->fetchShare(team));
        // The first sweep starts the clocks; Dung, invited later, and Chi, who joins, stay.
        QCOMPARE(wait(m_anna->service->sweepExpiredInvites(team, share)), share);
        QCOMPARE(TeamService::readPendingSeen(m_anna->defaults->value(u"pendingSeen"_s)).size(), 2);
        m_clock.advanceSeconds(6 * 86400);
        wait(m_anna->service->invite(u"dung@sim.invalid"_s, false, team));
        // Bao and Chi were first seen 7 days ago and have 0 days left, so both are removed. Dung
        // was invited a day ago and is still within her time.
        m_clock.advanceSeconds(86400);

        const SharePtr current = wait(m_anna->service->fetchShare(team));
        const int saves = faults().calls(u"modifyRecords"_s);
        const SharePtr swept = wait(m_anna->service->sweepExpiredInvites(team, current));
        // Two people go in a single save. One save for each could fail halfway and leave the share
        // partly swept.
        QCOMPARE(faults().calls(u"modifyRecords"_s), saves + 1);
        QVERIFY(!participantNamed(*swept, userName(u"bao"_s)));
        QVERIFY(!participantNamed(*swept, userName(u"chi"_s)));
        QVERIFY(participantNamed(*swept, userName(u"dung"_s)));
        // The owner and Dung.
        QCOMPARE(wait(m_anna->service->fetchShare(team))->participants().size(), 2);
        QCOMPARE(m_anna->toasts, QStringList{u"Đã gỡ 2 lời mời quá hạn của nhóm Backend|person.badge.clock"_s});
        const QHash<QString, double> seen = TeamService::readPendingSeen(m_anna->defaults->value(u"pendingSeen"_s));
        // The clocks of the removed are dropped with them, so an invitation sent to Bao later
        // starts with its full time and is not swept at once.
        QCOMPARE(seen.keys(), QStringList{team.id() + u'|' + userName(u"dung"_s)});

        // Invitations that never expire are never swept.
        team.inviteDays = 0;
        m_clock.advanceSeconds(60 * 86400);
        const SharePtr kept = wait(m_anna->service->fetchShare(team));
        QCOMPARE(wait(m_anna->service->sweepExpiredInvites(team, kept)), kept);
        QCOMPARE(m_anna->toasts.size(), 1);
    }

    void failedSweepKeepsTheClocks()
    {
        const Team team = wait(m_anna->service->createTeam(u"Backend"_s));
        wait(m_anna->service->invite(u"bao@sim.invalid"_s, true, team));
        // This sweep only starts Bao's clock; the days that pass before a first sighting do not
        // count.
        wait(m_anna->service->sweepExpiredInvites(team, wait(m_anna->service->fetchShare(team))));
        const QVariant clocks = m_anna->defaults->value(u"pendingSeen"_s);
        QCOMPARE(TeamService::readPendingSeen(clocks).size(), 1);
        m_clock.advanceSeconds(8 * 86400);

        // The fault is bound to the share's record, the one a sweep has to save.
        faults().setRecordError(QString::fromLatin1(kZoneWideShareRecordName), ErrorCode::NetworkFailure);
        QCOMPARE(cloudErrorOf([&] { wait(m_anna->service->sweepExpiredInvites(team, wait(m_anna->service->fetchShare(team)))); }),
                 ErrorCode::NetworkFailure);
        faults().clear();
        // Clocks may be dropped only after the save went through. Dropped earlier, the invitation
        // would still be on the share and would get another 7 days at the next sight.
        QCOMPARE(m_anna->defaults->value(u"pendingSeen"_s), clocks);
        QVERIFY(m_anna->toasts.isEmpty());
        // Still expired: the next sweep removes it.
        const SharePtr swept = wait(m_anna->service->sweepExpiredInvites(team, wait(m_anna->service->fetchShare(team))));
        QVERIFY(!participantNamed(*swept, userName(u"bao"_s)));
        QCOMPARE(m_anna->toasts.size(), 1);
    }

    void prepareShareSavesOnlyWhatIsMissing()
    {
        const Team team = wait(m_anna->service->createTeam(u"Backend"_s));
        int saves = faults().calls(u"modifyRecords"_s);
        const SharePtr prepared = wait(m_anna->service->prepareShare(team));
        // createTeam() has already set title, type and thumbnail, so there is nothing to save, and
        // opening the sharing sheet costs no write.
        QCOMPARE(faults().calls(u"modifyRecords"_s), saves);
        QCOMPARE(prepared->title(), u"Backend"_s);

        // A share made elsewhere, without type or thumbnail, is completed and saved.
        const ZoneID zone{u"team-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces)};
        Database &annaPrivate = m_anna->container.privateCloudDatabase();
        wait(annaPrivate.modifyRecordZones({RecordZone{zone}}, {}));
        wait(annaPrivate.modifyRecords({std::make_shared<Share>(zone)}, {}, SavePolicy::IfServerRecordUnchanged, true));
        const Team bare{zone.zoneName, QString::fromLatin1(kCurrentUserDefaultName), u"Ops"_s, true, true, std::nullopt};
        saves = faults().calls(u"modifyRecords"_s);
        wait(m_anna->service->prepareShare(bare));
        // Type, thumbnail and title are all missing, and one save covers the three.
        QCOMPARE(faults().calls(u"modifyRecords"_s), saves + 1);
        const SharePtr stored = wait(m_anna->service->fetchShare(bare));
        QCOMPARE(stored->shareType(), QString(TeamService::teamShareType));
        QCOMPARE(stored->thumbnailImageData(), kThumbnail);
        QCOMPARE(stored->title(), u"Ops"_s);
    }

    void configureKeepsAThumbnail()
    {
        Share share(ZoneID{u"team-a"_s});
        share.setThumbnailImageData("old"_ba);
        share.setPublicPermission(ParticipantPermission::ReadOnly);
        // Counts the calls of the drawing function, which may run only when the share has no
        // picture yet.
        int drawn = 0;
        TeamService::configureTeamShare(share, u"A"_s, [&] {
            ++drawn;
            return std::optional<QByteArray>("new"_ba);
        });
        QCOMPARE(share.thumbnailImageData(), "old"_ba);
        QCOMPARE(drawn, 0);
        QCOMPARE(share.title(), u"A"_s);
        QCOMPARE(share.shareType(), QString(TeamService::teamShareType));
        // Public access that was already there is taken back: a team is entered by invitation
        // only.
        QCOMPARE(share.publicPermission(), ParticipantPermission::None);
        // No picture drawn: none set.
        Share fresh(ZoneID{u"team-b"_s});
        TeamService::configureTeamShare(fresh, u"B"_s, [] { return std::optional<QByteArray>(); });
        QVERIFY(!fresh.thumbnailImageData());
    }

    void shareSavedStoresNameAndRights()
    {
        Team joined;
        const Team team = shareWithBao(false, true, &joined);
        SharePtr share = wait(m_anna->service->fetchShare(team));
        share->setTitle(u"Đổi tên"_s);
        // Goes on with the server's copy, as a caller would after a real save.
        share = wait(m_anna->service->saveShare(share, team));
        // Nothing is sent to the share here; the saved title is copied to the local entry and a
        // sync is asked for.
        m_anna->service->shareSaved(share, team);
        QCOMPARE(m_anna->team(team.id())->name, u"Đổi tên"_s);
        // Polls with the event loop running, so the request may also arrive after shareSaved() has
        // returned.
        QTRY_COMPARE(m_anna->syncRequests, 1);
        // A member's rights come from their own participant.
        m_bao->service->shareSaved(wait(m_bao->service->fetchShare(joined)), joined);
        // Bao was invited as a member, so his participant is ReadOnly although the owner of the
        // same share may edit.
        QCOMPARE(m_bao->team(joined.id())->canEdit, false);
    }

    void shareLinks_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("host") << u"https://cloud.rovudova.invalid/share/ABC"_s << true;
        // Host names are compared without regard to case, and query and fragment play no part.
        QTest::newRow("www, capitals") << u"https://WWW.Cloud.Rovudova.Invalid/share/abc?x=1#y"_s << true;
        QTest::newRow("path only /share/") << u"https://cloud.rovudova.invalid/share/"_s << true;
        QTest::newRow("/share") << u"https://cloud.rovudova.invalid/share"_s << false;
        // The path, unlike the host, is compared exactly, and the slash after "share" is required,
        // as the row above shows.
        QTest::newRow("/Share/") << u"https://cloud.rovudova.invalid/Share/abc"_s << false;
        QTest::newRow("other subdomain") << u"https://eu.cloud.rovudova.invalid/share/abc"_s << false;
        QTest::newRow("no host") << u"/share/abc"_s << false;
    }

    void shareLinks()
    {
        QFETCH(QString, url);
        QFETCH(bool, accepted);
        // A check of the text alone: it says nothing about whether a share exists behind the link.
        QCOMPARE(TeamService::isShareURL(QUrl(url)), accepted);
    }

    void joinOfALinkThatIsNoShare()
    {
        // The link has the right host and path and is refused by the store, not by the form check.
        // Any cloud error will do, since the optional is only tested for holding one; a team error
        // would leave it empty and fail.
        QVERIFY(cloudErrorOf([&] { wait(m_bao->service->join(QUrl(u"https://cloud.rovudova.invalid/share/nothing"_s))); }));
        QVERIFY(m_bao->store->queries().teams().isEmpty());
    }
};

QTEST_MAIN(TestTeamService)
#include "tst_team_service.moc"
