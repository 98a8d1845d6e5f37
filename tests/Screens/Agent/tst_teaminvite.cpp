// The invitation section of the team sheet over the real team service on a simulated store:
// Anna owns "Backend"; one person has the e-mail member@example.org, another the phone number
// +84 90 000 0000. The sharing dialog and the composer are recorded.

#include "Cloud/CloudAdmin.h"
#include "Cloud/Container.h"
#include "Platform/Composer/FakeComposer.h"
#include "Platform/Timer/FakeOneShotTimer.h"
#include "Screens/Agent/TeamInvitation.h"
#include "TeamSheetFixture.h"

#include <QTest>

using ck::testing::CloudSim;
using ck::testing::wait;
using namespace Qt::StringLiterals;

// Each case gets a fresh store, team and composer from init() and works on a model made by
// sheet(). Loading, inviting and preparing the share finish through the event loop, so a case
// starts one of them, checks what holds at once, then waits for its flag to drop before it reads
// the outcome.
class TestTeamInvite : public QObject {
    Q_OBJECT

    std::unique_ptr<TeamSheetFixture> m_f;
    // Points into m_f, so it is valid only from init() to cleanup().
    TeamPerson *m_anna = nullptr;
    // Found by contact; they go before the store.
    std::vector<std::unique_ptr<ck::Container>> m_people;
    // The model gets a pointer to this object, so a case can change its answers or read its
    // requests while a sheet is open.
    FakeComposer m_composer;
    QList<ck::SharePtr> m_presented;
    // What the sheet passed to the sharing dialog; calling it plays the part of the user saving
    // there.
    std::function<void(ck::SharePtr)> m_onSaved;
    // The team as it was when created. Later changes to its name or lifetime are read through
    // storedTeam().
    Team m_team;

    // A person the owner can find by e-mail or phone: a user with a device that published its key.
    void addPerson(const QString &name, const QString &email, const QString &phone)
    {
        ck::UserInfo info;
        info.givenName = name;
        info.email = email;
        info.phone = phone;
        const QString record = m_f->sim.admin().createUser(info);
        ck::ContainerConfig config;
        // signIn() and the container get the same device ID, which is what ties this container to
        // the user record. A random one keeps the people's devices apart.
        config.deviceID = QUuid::createUuid().toString(QUuid::WithoutBraces);
        config.pollInterval = CloudSim::kPollInterval;
        m_f->sim.admin().signIn(config.deviceID, record, name);
        m_people.push_back(std::make_unique<ck::Container>(m_f->sim.connect(), config));
        m_people.back()->setAccountSecret(CloudSim::accountSecret(name));
        // Waits for the key state to settle, so that no case looks the person up before the device
        // is ready to be invited.
        wait(m_people.back()->accountKeyState());
    }

    // With loaded false the model comes back without load() having been called, so it has no share
    // yet.
    std::unique_ptr<TeamSheetModel> sheet(bool loaded = true)
    {
        TeamSheetModel::Services services = m_f->services(
            *m_anna, [] { return std::make_unique<FakeOneShotTimer>(); },
            [this](ck::SharePtr share, std::function<void(ck::SharePtr)> onSaved) {
                // Recorded and not shown, so a case can count the dialogs and decide itself when
                // the save happens.
                m_presented.append(share);
                m_onSaved = std::move(onSaved);
            });
        services.composer = &m_composer;
        auto model = std::make_unique<TeamSheetModel>(services, m_team.id());
        if (loaded) {
            model->load();
            // The macro leaves its function with a bare return on a timeout, which a function
            // returning a model cannot do; the lambda takes that return. The case is marked as
            // failed, but the model is still handed back.
            [&] { QTRY_VERIFY_WITH_TIMEOUT(!model->loading(), 10000); }();
        }
        return model;
    }

    // Looked up anew at each call, and the team must still exist, as the result is dereferenced at
    // once.
    Team storedTeam() const { return *m_anna->store().queries().teamForKey(m_team.id()); }

    // Gives the first pending row's detail, or an empty string if there is none, so a match with a
    // text also proves that the row exists.
    static QString pendingDetail(const TeamSheetModel &model)
    {
        for (const QVariant &row : model.memberRows().toList())
            if (row.toMap().value(u"pending"_s).toBool())
                return row.toMap().value(u"detail"_s).toString();
        return {};
    }

private Q_SLOTS:
    void init()
    {
        m_f = std::make_unique<TeamSheetFixture>();
        m_anna = &m_f->person(u"anna"_s);
        // Each person can be found in one way only, minh by e-mail and lan by phone, so a hit
        // shows which lookup was used.
        addPerson(u"minh"_s, u"member@example.org"_s, {});
        addPerson(u"lan"_s, {}, u"+84 90 000 0000"_s);
        m_team = wait(m_anna->service.createTeam(u"Backend"_s));
        // The composer outlives the cases; without this it would keep earlier requests and a
        // refusal set by sending().
        m_composer = FakeComposer();
        m_presented.clear();
        m_onSaved = {};
    }
    void cleanup()
    {
        m_people.clear();
        m_f.reset();
    }

    void inviteButton_data()
    {
        QTest::addColumn<QString>("contact");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("four characters") << u"abcd"_s << true << false;
        QTest::newRow("five characters") << u"abcde"_s << true << true;
        // Eight characters as typed, but the limit of five applies to what is left after trimming,
        // here four.
        QTest::newRow("four between spaces and tabs") << u" \tabcd \t"_s << true << false;
        QTest::newRow("spaces only") << u"       "_s << true << false;
        // The contact is long enough; only the share is lacking.
        QTest::newRow("share not loaded") << u"member@example.org"_s << false << false;
    }
    void inviteButton()
    {
        QFETCH(QString, contact);
        QFETCH(bool, loaded);
        QFETCH(bool, enabled);
        auto model = sheet(loaded);
        QVERIFY(!model->canInvite());
        // The sharing dialog depends on the loaded share alone, not on what is in the contact
        // field.
        QCOMPARE(model->canOpenShareSheet(), loaded);
        model->setContact(contact);
        QCOMPARE(model->canInvite(), enabled);
    }

    void blankReturnDoesNothing()
    {
        auto model = sheet();
        model->setContact(u"  \t "_s);
        model->invite();
        // No wait is needed: an invitation that does start has set this flag by the time invite()
        // returns.
        QVERIFY(!model->inviting());
        QCOMPARE(model->error(), QString());
    }

    // Return needs only a contact that is not blank: three characters are sent and not found.
    void returnWithThreeCharacters()
    {
        auto model = sheet();
        model->setContact(u"abc"_s);
        QVERIFY(!model->canInvite());
        model->invite();
        QVERIFY(model->inviting());
        QTRY_VERIFY_WITH_TIMEOUT(!model->inviting(), 10000);
        QCOMPARE(model->error(), u"Không tìm thấy người này trên đám mây"_s);
        QCOMPARE(model->contact(), u"abc"_s);
    }

    void contactIsTrimmedAndLookedUp_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("contact");
        QTest::addColumn<bool>("byEmail");
        QTest::newRow("e-mail") << u"  member@example.org  "_s << u"member@example.org"_s << true;
        // Only the ends are trimmed; the spaces inside the number stay.
        QTest::newRow("phone") << u"\t+84 90 000 0000 "_s << u"+84 90 000 0000"_s << false;
    }
    void contactIsTrimmedAndLookedUp()
    {
        QFETCH(QString, typed);
        QFETCH(QString, contact);
        QFETCH(bool, byEmail);
        auto model = sheet();
        model->setContact(typed);
        QVERIFY(model->canInvite());
        model->invite();
        QTRY_VERIFY_WITH_TIMEOUT(!model->inviting(), 10000);
        QCOMPARE(model->error(), QString());
        const QVariantMap last = model->lastInviteMap();
        QCOMPARE(last.value(u"contact"_s).toString(), contact);
        QCOMPARE(last.value(u"label"_s).toString(), u"Đã thêm "_s + contact + u" · Thành viên"_s);
        // The link shown with the result is the share's own, in encoded form.
        QCOMPARE(last.value(u"link"_s).toString(), model->share().url()->toString(QUrl::FullyEncoded));
        bool found = false;
        for (const ck::ParticipantPtr &p : model->share().cloudShare()->participants()) {
            const ck::UserIdentity id = p->userIdentity();
            if (byEmail ? id.emailAddress.has_value() : id.phoneNumber.has_value()) {
                found = true;
                QCOMPARE(p->permission(), ck::ParticipantPermission::ReadOnly);
                QCOMPARE(p->acceptanceStatus(), ck::ParticipantAcceptanceStatus::Pending);
            }
        }
        // Without this the loop could match nobody and the case would pass with no comparison
        // made.
        QVERIFY(found);
        // Only the beginning is compared, because the days left follow it; lifetime() checks the
        // whole line.
        QVERIFY(pendingDetail(*model).startsWith(u"Chờ chấp nhận"_s));
    }

    // The role is taken when the invitation starts; success empties the field and resets the
    // role whatever was picked meanwhile; a failure keeps the field and the last result.
    void successResetsFailureKeeps()
    {
        auto model = sheet();
        model->setContact(u"member@example.org"_s);
        model->setInviteRole(TeamSheetModel::InviteRole::manager);
        model->invite();
        model->setInviteRole(TeamSheetModel::InviteRole::manager);
        // Changes the field while the invitation runs. The label below must still name the address
        // that was sent, and success empties the field even though this text was never used.
        model->setContact(u"typed meanwhile"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!model->inviting(), 10000);
        QCOMPARE(model->contact(), QString());
        QCOMPARE(model->inviteRole(), TeamSheetModel::InviteRole::member);
        QCOMPARE(model->roleLine(), u"Thành viên: chỉ xem & dùng key của nhóm"_s);
        const QVariantMap first = model->lastInviteMap();
        QCOMPARE(first.value(u"label"_s).toString(), u"Đã thêm member@example.org · Quản lý"_s);

        model->setContact(u"nobody@example.org"_s);
        model->setInviteRole(TeamSheetModel::InviteRole::manager);
        model->invite();
        QTRY_VERIFY_WITH_TIMEOUT(!model->inviting(), 10000);
        QCOMPARE(model->error(), u"Không tìm thấy người này trên đám mây"_s);
        QCOMPARE(model->contact(), u"nobody@example.org"_s);
        QCOMPARE(model->inviteRole(), TeamSheetModel::InviteRole::manager);
        // The failed attempt leaves the earlier success on show, label and link included.
        QCOMPARE(model->lastInviteMap(), first);
        // A new attempt clears the error line first.
        model->invite();
        // Read before control goes back to the event loop, where the same failure will set the
        // error again.
        QCOMPARE(model->error(), QString());
        QTRY_VERIFY_WITH_TIMEOUT(!model->inviting(), 10000);
    }

    // invite() returns with the invitation running and the error line empty, whenever its
    // answer comes: a team service without a store fails before anything waits.
    void inviteReturnsBeforeItsAnswer()
    {
        // A container without a connection. Everything else the service uses is Anna's, so the
        // team itself is known.
        ck::Container offline(nullptr, ck::ContainerConfig{});
        TeamService teams(TeamService::Collaborators{offline, m_anna->store(), *m_anna->vault.defaults, m_anna->vault.clock});
        CloudTeamSheet operations(teams);
        const TeamSheetModel::Services anna = m_f->services(*m_anna, [] { return std::make_unique<FakeOneShotTimer>(); });
        // Anna's services with only the operations exchanged, filled in by position. The model
        // refers to the objects above, so it is declared last and destroyed first.
        TeamSheetModel model({anna.store, anna.router, anna.toaster, anna.clipboard, operations, anna.defaults, anna.makeTimer},
                             m_team.id());
        model.setContact(u"member@example.org"_s);
        // The second round begins with the first one's error on show, so the empty line right
        // after invite() proves that it was cleared.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            model.invite();
            QVERIFY(model.inviting());
            QCOMPARE(model.error(), QString());
            QTRY_VERIFY_WITH_TIMEOUT(!model.inviting(), 10000);
            QVERIFY(!model.error().isEmpty());
        }
    }

    void lifetime()
    {
        auto model = sheet();
        // No stored lifetime reads as 7 days, and exactly one of the options on offer must match
        // that.
        QVERIFY(!storedTeam().inviteDays.has_value());
        QCOMPARE(model->inviteDays(), 7);
        const QVariantList options = model->inviteDaysOptions();
        QStringList titles;
        for (const QVariant &o : options)
            if (o.toMap().value(u"value"_s).toInt() == model->inviteDays())
                titles.append(o.toMap().value(u"title"_s).toString());
        QCOMPARE(titles, QStringList{u"7 ngày"_s});

        model->setContact(u"member@example.org"_s);
        model->invite();
        QTRY_VERIFY_WITH_TIMEOUT(!model->inviting(), 10000);
        QCOMPARE(pendingDetail(*model), u"Chờ chấp nhận · còn 7 ngày"_s);

        // Counted before the lifetime changes, to show that the setting stays on this computer.
        const int writes = m_f->sim.faults().calls(u"modifyRecords"_s);
        const int reads = m_f->sim.faults().calls(u"fetchRecord"_s);
        model->setInviteDays(0);
        // Zero is stored as a value of its own and means no expiry, so the row drops its days.
        // Stored as absent it would read as 7 again.
        QCOMPARE(storedTeam().inviteDays, std::optional<qint64>(0));
        QCOMPARE(model->inviteDays(), 0);
        QCOMPARE(pendingDetail(*model), u"Chờ chấp nhận"_s);
        model->setInviteDays(7);
        QCOMPARE(storedTeam().inviteDays, std::optional<qint64>(7));
        QCOMPARE(pendingDetail(*model), u"Chờ chấp nhận · còn 7 ngày"_s);
        // Nothing went to the cloud.
        QCOMPARE(m_f->sim.faults().calls(u"modifyRecords"_s), writes);
        QCOMPARE(m_f->sim.faults().calls(u"fetchRecord"_s), reads);
    }

    void sharingDialog()
    {
        auto model = sheet();
        model->openShareSheet();
        QVERIFY(model->preparingShare());
        QVERIFY(!model->canOpenShareSheet());
        // A second request while the first is being prepared is ignored, so one share is presented
        // and not two.
        model->openShareSheet();
        QTRY_VERIFY_WITH_TIMEOUT(!model->preparingShare(), 10000);
        QCOMPARE(m_presented.size(), 1);
        QCOMPARE(model->share().cloudShare(), m_presented.constFirst());
        QCOMPARE(m_presented.constFirst()->title(), u"Backend"_s);

        // A copy, as editing the held share directly would change the model's own object and hide
        // whether the callback did anything.
        const auto saved = std::static_pointer_cast<ck::Share>(m_presented.constFirst()->clone());
        saved->setTitle(u"Backend mới"_s);
        // Takes effect before it returns: the model holds the saved share, and the new title is
        // the team's name in the store too.
        m_onSaved(saved);
        QCOMPARE(model->share().cloudShare(), saved);
        QCOMPARE(storedTeam().name, u"Backend mới"_s);
        QCOMPARE(model->title(), u"Backend mới"_s);
    }

    void sending()
    {
        auto model = sheet();
        model->setContact(u"member@example.org"_s);
        model->invite();
        QTRY_VERIFY_WITH_TIMEOUT(!model->inviting(), 10000);
        const QUrl link = *model->share().url();

        // Success has emptied the contact field, so the recipient comes from the last invitation
        // and not from what is typed.
        model->sendMail();
        QTRY_COMPARE(m_composer.asked.size(), 1);
        QCOMPARE(m_composer.asked.at(0), TeamInvitation::mail(u"member@example.org"_s, u"Backend"_s, link));
        QCOMPARE(m_composer.asked.at(0).subject, u"Mời vào nhóm Backend trên Rovudova"_s);
        QVERIFY(!m_f->window.toaster.isShowing());

        m_composer.messageAvailable = false;
        model->sendMessage();
        QTRY_COMPARE(m_composer.asked.size(), 2);
        QCOMPARE(m_composer.asked.at(1).service, Composer::Service::message);
        QVERIFY(m_composer.asked.at(1).subject.isEmpty());
        // The request is recorded before the fallback has copied the text, so the clipboard needs
        // a wait of its own.
        QTRY_COMPARE(m_f->window.clipboard.text(), std::optional(m_composer.asked.at(1).body));
        QCOMPARE(m_f->window.toaster.current().text, TeamInvitation::copiedInsteadText());

        model->copyInviteLink();
        // Replaces the message text left on the clipboard with the bare link.
        QCOMPARE(m_f->window.clipboard.text(), std::optional(link.toString(QUrl::FullyEncoded)));
        QVERIFY(!m_f->window.clipboard.isClearPending());
    }
};

QTEST_MAIN(TestTeamInvite)

#include "tst_teaminvite.moc"
