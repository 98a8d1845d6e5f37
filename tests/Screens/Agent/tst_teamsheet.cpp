// The team sheet and the rotation checklist over the real team service on a simulated store.
// Anna owns "Backend"; Cam joined as a manager, Bao as a member; Dung was invited with edit
// rights and never answered. Each person has a vault and a team service of their own; the
// router, toasts and clipboard are one window's. Faults are injected into the store all reach.

#include "Core/AppLanguage.h"
#include "Platform/Sound/FakeSystemSounds.h"
#include "Platform/Timer/FakeOneShotTimer.h"
#include "Screens/Agent/RotateChecklistModel.h"
#include "Screens/Vault/RotateSheetModel.h"
#include "TeamSheetFixture.h"
#include "../../PostedCalls.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using ck::testing::CloudSim;
using ck::testing::wait;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A participant made by hand, with no cloud behind it. It has a name and a record ID but no e-mail
// or phone.
ck::ParticipantPtr participant(const QString &name, ck::ParticipantRole role, ck::ParticipantPermission permission,
                               ck::ParticipantAcceptanceStatus status)
{
    ck::UserIdentity identity;
    identity.userRecordID = ck::RecordID{u"_"_s + name, {}};
    identity.givenName = name;
    return std::make_shared<ck::Participant>(identity, role, permission, status);
}

// "name|detail|role|menu items" of each member row.
QStringList memberLines(const TeamSheetModel &model)
{
    QStringList out;
    for (const QVariant &row : model.memberRows().toList()) {
        const QVariantMap map = row.toMap();
        QStringList items;
        // The menu is asked for by the row's own index, the same number memberAction() takes.
        // Titles of all sections are joined into one list, and a person without a menu leaves the
        // last part of the line empty.
        for (const QVariant &section : model.memberMenu(map.value(u"index"_s).toInt()))
            for (const QVariant &item : section.toMap().value(u"items"_s).toList())
                items.append(item.toMap().value(u"title"_s).toString());
        out.append(map.value(u"name"_s).toString() + u'|' + map.value(u"detail"_s).toString() + u'|'
                   + map.value(u"role"_s).toString() + u'|' + items.join(u','));
    }
    return out;
}

// Hands out a copy, so a change has to go back through update(). If no item has the name, the
// result is a default Secret.
Secret byName(const VaultStore &store, const QString &name)
{
    for (const Secret &s : store.queries().items())
        if (s.name == name)
            return s;
    return {};
}

// A tick marks a key that counts as rotated since the removal, an exclamation mark one that is
// still to be done. The lines keep the order of the model.
QStringList checklistLines(const RotateChecklistModel &model)
{
    QStringList out;
    for (const RotateChecklistModel::Row &row : model.rowList())
        out.append(row.name + (row.rotated ? u" ✓"_s : u" !"_s));
    return out;
}

} // namespace

// Cases pick people by row. After init() Anna's sheet lists anna at 0, dung at 1, cam at 2 and bao
// at 3, so a change to the invitations there or to the sort order moves the numbers used
// throughout. An action is started on the model, then its toast, error or flag is awaited before
// the rest is compared.
class TestTeamSheet : public QObject {
    Q_OBJECT

    std::unique_ptr<TeamSheetFixture> m_f;
    // Owned by m_f and set again for each case.
    TeamPerson *m_anna = nullptr, *m_cam = nullptr, *m_bao = nullptr, *m_dung = nullptr;
    // Each timer the sheets asked for, in order. An empty list therefore proves that nothing was
    // scheduled. The timers belong to whoever asked, and QPointer turns null when one is deleted.
    QList<QPointer<FakeOneShotTimer>> m_timers;

    // Builds a model without loading it. An empty teamID means the person's own team; another key
    // can be given to open a sheet on a team that is not there.
    std::unique_ptr<TeamSheetModel> sheetOf(TeamPerson &person, const QString &teamID = {})
    {
        return std::make_unique<TeamSheetModel>(m_f->services(person,
                                                              [this] {
                                                                  auto timer = std::make_unique<FakeOneShotTimer>();
                                                                  // Noted before the move in the return statement,
                                                                  // which leaves the local pointer empty.
                                                                  m_timers.append(timer.get());
                                                                  return std::unique_ptr<OneShotTimer>(std::move(timer));
                                                              }),
                                                teamID.isEmpty() ? person.team().id() : teamID);
    }

    // Opens the sheet as it is shown and waits for its load.
    std::unique_ptr<TeamSheetModel> openSheet(TeamPerson &person)
    {
        auto model = sheetOf(person);
        model->load();
        // The lambda takes the bare return the macro makes on a timeout, which this function could
        // not compile with.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!model->loading(), 10000); }();
        return model;
    }

    // Gives the person's team the keys KEY_0, KEY_1 and so on, through whichever path their rights
    // allow.
    void addKeys(TeamPerson &person, int count)
    {
        // A member's keys arrive by sync: a member may not add any.
        const Team team = person.team();
        for (int i = 0; i < count; ++i) {
            const Secret key = makeSecret(u"KEY_%1"_s.arg(i), u"value-%1-0000000000000"_s.arg(i), team.id());
            if (team.canEdit)
                QVERIFY(person.store().add(key));
            else
                QVERIFY(person.store().mergeRemote(key) != VaultStore::MergeResult::notApplied);
        }
    }

    // Empty when no toast is showing, which the cases use to check that nothing was announced.
    QString toast() const { return m_f->window.toaster.current().text; }

private Q_SLOTS:
    void init()
    {
        m_f = std::make_unique<TeamSheetFixture>();
        m_anna = &m_f->person(u"anna"_s);
        m_cam = &m_f->person(u"cam"_s);
        m_bao = &m_f->person(u"bao"_s);
        m_dung = &m_f->person(u"dung"_s);
        m_timers.clear();

        const Team team = wait(m_anna->service.createTeam(u"Backend"_s));
        // The flag grants edit rights, so Bao becomes a member while Dung and Cam become managers.
        // The order of these three calls is the share's order and decides who comes first among
        // people of the same role.
        wait(m_anna->service.invite(u"bao@sim.invalid"_s, false, team));
        wait(m_anna->service.invite(u"dung@sim.invalid"_s, true, team));
        // One link serves the whole team: both Bao and Cam join with the share this last
        // invitation returned.
        const ck::SharePtr share = wait(m_anna->service.invite(u"cam@sim.invalid"_s, true, team));
        wait(m_bao->service.join(*share->url()));
        wait(m_cam->service.join(*share->url()));
    }
    void cleanup()
    {
        m_f.reset();
    }

    void memberOrder()
    {
        using R = ck::ParticipantRole;
        using P = ck::ParticipantPermission;
        using S = ck::ParticipantAcceptanceStatus;
        // The cloud's participants as the team service hands them to the sheet.
        const auto share = std::make_shared<ck::Share>(ck::ZoneID{u"team-1"_s, u"_owner"_s});
        // Deliberately out of order, with one person already removed: five go in and four come
        // out. Pending or accepted makes no difference to the order, edit rights do, and within a
        // role the share's order stays, so "pending" precedes "manager".
        for (const ck::ParticipantPtr &p : {participant(u"member"_s, R::PrivateUser, P::ReadOnly, S::Accepted),
                                            participant(u"pending"_s, R::PrivateUser, P::ReadWrite, S::Pending),
                                            participant(u"gone"_s, R::PrivateUser, P::ReadWrite, S::Removed),
                                            participant(u"owner"_s, R::Owner, P::ReadWrite, S::Accepted),
                                            participant(u"manager"_s, R::PrivateUser, P::ReadWrite, S::Accepted)})
            share->addParticipant(p);
        QStringList names;
        for (const TeamMember &m : TeamSheetModel::memberOrder(TeamShare(share).members()))
            names.append(m.givenName + u'|' + TeamSheetModel::memberRoleLabel(m));
        QCOMPARE(names, (QStringList{u"owner|Chủ nhóm"_s, u"pending|Quản lý"_s, u"manager|Quản lý"_s,
                                     u"member|Thành viên"_s}));
    }

    // What each person sees of the same team: rows, menus, days left, header and footer.
    void views_data()
    {
        // The viewer decides nearly everything here: only the owner gets menus and a count of days
        // left, and the mark "(bạn)" moves to the row of whoever looks.
        QTest::addColumn<QString>("who");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("emptyKeys");
        QTest::addColumn<QString>("footer");
        QTest::addColumn<int>("headerItems");
        const QString longText =
            u"Chưa có key. Khi lưu key, chọn “Lưu vào” nhóm này — hoặc mở một key cá nhân → ••• → Chuyển vào nhóm."_s;
        // Dung has not accepted yet, so that menu alone offers the link again. The owner's own row
        // has no menu, as nobody can demote or remove the owner.
        QTest::newRow("owner") << u"anna"_s
                               << QStringList{u"anna (bạn)||Chủ nhóm|"_s,
                                              u"dung|Chờ chấp nhận · còn 7 ngày|Quản lý|Đổi thành Thành viên,Chép lại link "
                                              u"mời,Xoá khỏi nhóm"_s,
                                              u"cam|cam@sim.invalid|Quản lý|Đổi thành Thành viên,Xoá khỏi nhóm"_s,
                                              u"bao|bao@sim.invalid|Thành viên|Đổi thành Quản lý,Xoá khỏi nhóm"_s}
                               << longText << u"Xoá nhóm"_s << 2;
        // Edit rights do not make a manager an owner: no menus on the rows, no header menu, and
        // the footer offers to leave, not to delete. The hint about keys is still the long one,
        // because a manager may add them.
        QTest::newRow("manager") << u"cam"_s
                                 << QStringList{u"anna||Chủ nhóm|"_s, u"dung|Chờ chấp nhận|Quản lý|"_s,
                                                u"cam (bạn)|cam@sim.invalid|Quản lý|"_s,
                                                u"bao|bao@sim.invalid|Thành viên|"_s}
                                 << longText << u"Rời nhóm"_s << 0;
        QTest::newRow("member") << u"bao"_s
                                << QStringList{u"anna||Chủ nhóm|"_s, u"dung|Chờ chấp nhận|Quản lý|"_s,
                                               u"cam|cam@sim.invalid|Quản lý|"_s,
                                               u"bao (bạn)|bao@sim.invalid|Thành viên|"_s}
                                << u"Chưa có key. Chủ nhóm hoặc Quản lý sẽ thêm key cho bạn."_s << u"Rời nhóm"_s << 0;
    }
    void views()
    {
        QFETCH(QString, who);
        QFETCH(QStringList, rows);
        QFETCH(QString, emptyKeys);
        QFETCH(QString, footer);
        QFETCH(int, headerItems);
        // Any name other than anna and cam means Bao.
        TeamPerson &person = who == u"anna"_s ? *m_anna : who == u"cam"_s ? *m_cam : *m_bao;
        auto model = sheetOf(person);
        // Before a share is known: the loading row. (A load whose answers are ready at once may
        // end before load() returns.)
        QVERIFY(model->membersLoading());
        model->load();
        QTRY_VERIFY_WITH_TIMEOUT(!model->loading(), 10000);
        QCOMPARE(model->error(), QString());
        QCOMPARE(memberLines(*model), rows);
        QCOMPARE(model->title(), u"Backend"_s);
        QCOMPARE(model->keyRows().toList().size(), 0);
        QCOMPARE(model->emptyKeysText(), emptyKeys);
        QCOMPARE(model->deleteAction(), footer);
        // The header menu is empty for anyone but the owner, and constFirst() needs an element,
        // hence the check first.
        QCOMPARE(model->headerMenu().isEmpty() ? 0 : model->headerMenu().constFirst().toMap().value(u"items"_s).toList().size(),
                 headerItems);
        // Only the last row has no divider; the owner's row has the mint avatar.
        const QVariantList list = model->memberRows().toList();
        QVERIFY(list.constFirst().toMap().value(u"owner"_s).toBool());
        QCOMPARE(list.constFirst().toMap().value(u"letter"_s).toString(), u"A"_s);
        QVERIFY(list.constFirst().toMap().value(u"divider"_s).toBool());
        QVERIFY(!list.constLast().toMap().value(u"divider"_s).toBool());
    }

    void daysLeft_data()
    {
        QTest::addColumn<int>("lifetime");
        QTest::addColumn<double>("seenDaysAgo");
        QTest::addColumn<bool>("sweepFails");
        QTest::addColumn<QString>("detail");
        // Half a day counts as a whole one: 7 - 3.5 leaves 3.5, shown as 4. With a lifetime of 0
        // there is nothing to count down, so the days are left out.
        QTest::newRow("7 days, first seen 3.5 days ago") << 7 << 3.5 << false << u"Chờ chấp nhận · còn 4 ngày"_s;
        QTest::newRow("never expiring") << 0 << 3.5 << false << u"Chờ chấp nhận"_s;
        // Past its expiry the invitee stays (with 0 days) only while the sweep cannot save.
        QTest::newRow("past expiry") << 7 << 8.0 << true << u"Chờ chấp nhận · còn 0 ngày"_s;
    }
    void daysLeft()
    {
        QFETCH(int, lifetime);
        QFETCH(double, seenDaysAgo);
        QFETCH(bool, sweepFails);
        QFETCH(QString, detail);
        Team team = m_anna->team();
        team.inviteDays = lifetime;
        // Stored before the sheet is made, since the sheet reads the lifetime from the store.
        m_anna->store().upsertTeam(team);
        // The invitation clock starts when the owner's computer first sees the invitee.
        const ck::SharePtr share = wait(m_anna->service.fetchShare(team));
        // Called for its effect and not its result: it notes the present moment as the first sight
        // of the invitee. The team passed in has a lifetime of 7 in every row, also in the one
        // that never expires.
        for (const ck::ParticipantPtr &p : share->participants())
            if (p->acceptanceStatus() == ck::ParticipantAcceptanceStatus::Pending)
                m_anna->service.inviteDaysLeft(Team{team.zoneName, team.ownerName, team.name, true, true, 7}, *p);
        // Must lie between the first sight and the load, so that the load finds the invitation
        // aged. 3.5 days are 302400 seconds.
        m_anna->vault.clock.advanceSeconds(qint64(seenDaysAgo * 86400));
        // The load's first write is the sweep's save.
        if (sweepFails)
            m_f->sim.faults().failAfterStatement(1, ck::ErrorCode::NetworkFailure);
        auto model = openSheet(*m_anna);
        // A failed sweep is not the user's business.
        QCOMPARE(model->error(), QString());
        // Row 1 is Dung and part 1 of the line is the detail. Past expiry, 7 - 8 would be -1, but
        // the row stops at 0.
        QCOMPARE(memberLines(*model).at(1).section(u'|', 1, 1), detail);
    }

    void removePending()
    {
        // Keys are there on purpose: a person who never joined has seen none of them, so removal
        // must not lead to the checklist even so.
        addKeys(*m_anna, 2);
        auto model = openSheet(*m_anna);
        // Only chooses the person and raises the question; nothing is removed before
        // confirmRemoveMember().
        model->memberAction(1, u"remove"_s);
        QVERIFY(model->askRemove());
        QCOMPARE(model->removeTitle(), u"Xoá dung khỏi nhóm?"_s);
        // Closing the question must not forget who was chosen, since the confirmation is handled
        // after it.
        model->setAskRemove(false); // the confirmation closes first …
        model->confirmRemoveMember(); // … then acts
        QTRY_COMPARE_WITH_TIMEOUT(toast(), u"Đã xoá dung khỏi nhóm"_s, 10000);
        QCOMPARE(m_f->window.toaster.current().icon, u"person.fill.xmark"_s);
        QCOMPARE(memberLines(*model).size(), 3);
        QVERIFY(!model->removing());
        // No timer was asked for, so the checklist cannot appear later either.
        QVERIFY(m_timers.isEmpty());
        QVERIFY(!model->checklist());
    }

    void removeAcceptedOpensTheChecklist()
    {
        addKeys(*m_anna, 2);
        auto model = openSheet(*m_anna);
        QCOMPARE(memberLines(*model).at(3).section(u'|', 0, 0), u"bao"_s);
        // Taken before the removal, as the lower bound for the date the checklist counts from.
        const QDateTime saved = m_anna->vault.clock.now();
        model->memberAction(3, u"remove"_s);
        model->setAskRemove(false);
        model->confirmRemoveMember();
        // The removal has been saved once the sheet asks for its timer. The fake does not run by
        // itself, so the checklist stays closed until the case advances it.
        QTRY_COMPARE_WITH_TIMEOUT(m_timers.size(), 1, 10000);
        QCOMPARE(memberLines(*model).size(), 3);
        QVERIFY(!model->checklist());
        // The vault's clock and the timer are moved separately. The strict comparison with since()
        // below needs the clock to have gone on before the checklist opens.
        m_anna->vault.clock.advanceMSecs(350);
        // One step short of the delay and then the last millisecond, which pins the opening to 350
        // ms exactly.
        m_timers.constFirst()->advance(349ms);
        QVERIFY(!model->checklist());
        m_timers.constFirst()->advance(1ms);
        RotateChecklistModel *checklist = model->checklist();
        QVERIFY(checklist);
        QCOMPARE(checklist->memberName(), u"bao"_s);
        QVERIFY(checklist->since() > saved);
        QCOMPARE(checklist->total(), 2);
        // Both keys were created before the removal, so neither counts as rotated.
        QCOMPARE(checklist->rotatedCount(), 0);
        // With keys to rotate, the checklist takes the place of the toast that the other removals
        // show.
        QVERIFY(toast().isEmpty());
        QCOMPARE(model->testState().value(u"presented"_s).toString(), u"checklist"_s);
        // The model lets go of the checklist here, so the local pointer must not be used
        // afterwards.
        checklist->close();
        QVERIFY(!model->checklist());

        // Bao's computer no longer reaches the team.
        QVERIFY_THROWS_EXCEPTION(ck::CloudError, wait(m_bao->service.fetchShare(m_bao->team())));
    }

    // Bao had accepted, but with no keys in the team there is nothing to rotate: the toast appears
    // at once and no timer is asked for.
    void removeAcceptedFromATeamWithoutKeys()
    {
        auto model = openSheet(*m_anna);
        model->memberAction(3, u"remove"_s);
        model->confirmRemoveMember();
        QTRY_COMPARE_WITH_TIMEOUT(toast(), u"Đã xoá bao khỏi nhóm"_s, 10000);
        QVERIFY(m_timers.isEmpty());
    }

    // A failed save shows the error and the list as the cloud still holds it; the held share
    // carries no leftover edit that a later save would send.
    void failedEditsShowWhatTheCloudHolds_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("row");
        // Both rows act on Bao, a member, so the check at the end can look for one person in
        // either case.
        QTest::newRow("removal") << u"remove"_s << 3;
        QTest::newRow("role change") << u"manager"_s << 3;
    }
    void failedEditsShowWhatTheCloudHolds()
    {
        QFETCH(QString, action);
        QFETCH(int, row);
        addKeys(*m_anna, 1);
        auto model = openSheet(*m_anna);
        const QStringList before = memberLines(*model);
        // Kept for comparison: after a failed save the sheet must hold a newly fetched share and
        // not this one.
        const TeamShare held = model->share();
        // Set only after the sheet has loaded, so that the fault meets the edit and not a write
        // made by the load.
        m_f->sim.faults().failAfterStatement(1, ck::ErrorCode::QuotaExceeded);
        const int fetches = m_f->sim.faults().calls(u"fetchRecord"_s);
        model->memberAction(row, action);
        // A role change is sent by memberAction() itself, while a removal waits for its
        // confirmation.
        if (action == u"remove"_s)
            model->confirmRemoveMember();
        QTRY_COMPARE_WITH_TIMEOUT(model->error(), u"Đám mây của chủ nhóm đã hết dung lượng"_s, 10000);
        // Exactly one fetch follows the failed save, the one that brings back the cloud's list.
        QTRY_COMPARE_WITH_TIMEOUT(m_f->sim.faults().calls(u"fetchRecord"_s), fetches + 1, 10000);
        // The fetch is counted before its answer has reached the model, so the rows may be
        // compared only once the share has changed.
        QTRY_VERIFY_WITH_TIMEOUT(model->share() != held, 10000);
        QCOMPARE(memberLines(*model), before);
        QVERIFY(toast().isEmpty());
        QVERIFY(m_timers.isEmpty());
        // The flag stays set after the failure, whereas a successful removal leaves it cleared.
        if (action == u"remove"_s)
            QVERIFY(model->removing());

        // A later edit sends only itself.
        m_f->sim.faults().clear();
        // Row 2 is Cam. As a member Cam sorts after Bao, who was invited earlier, and so is found
        // at row 3 below.
        model->memberAction(2, u"member"_s);
        QTRY_COMPARE_WITH_TIMEOUT(memberLines(*model).at(3).section(u'|', 0, 2), u"cam|cam@sim.invalid|Thành viên"_s, 10000);
        // Asks the cloud and not the sheet. Four participants with Bao still read-only mean that
        // neither the failed removal nor the failed promotion travelled along with Cam's change.
        const ck::SharePtr cloud = wait(m_anna->service.fetchShare(m_anna->team()));
        QCOMPARE(cloud->participants().size(), 4);
        for (const ck::ParticipantPtr &p : cloud->participants())
            if (p->userIdentity().givenName == u"bao"_s)
                QCOMPARE(p->permission(), ck::ParticipantPermission::ReadOnly);
    }

    void roleChange()
    {
        auto model = openSheet(*m_anna);
        model->memberAction(3, u"manager"_s);
        // Managers keep the share's order among themselves: Bao was invited first.
        QTRY_COMPARE_WITH_TIMEOUT(memberLines(*model).at(1),
                                  u"bao|bao@sim.invalid|Quản lý|Đổi thành Thành viên,Xoá khỏi nhóm"_s, 10000);
        // Dung moves down one row, since Bao now ranks among the managers and comes first in the
        // share.
        QCOMPARE(memberLines(*model).at(2).section(u'|', 0, 0), u"dung"_s);
        QCOMPARE(model->error(), QString());
        // Bao's own store learns of the new rights only when it refreshes the team.
        wait(m_bao->service.refreshTeam(m_bao->team().id()));
        QVERIFY(m_bao->team().canEdit);
    }

    void copyLinkAgain()
    {
        auto model = openSheet(*m_anna);
        // Row 1 is Dung. The link is already in the loaded share, so the copy is checked without a
        // wait.
        model->memberAction(1, u"copyLink"_s);
        QCOMPARE(m_f->window.clipboard.text().value_or(QString()), model->share().url()->toString());
        QCOMPARE(toast(), u"Đã chép link lời mời"_s);
    }

    void deleteByTheOwner()
    {
        // The number of keys appears in the warning text below.
        addKeys(*m_anna, 2);
        auto model = openSheet(*m_anna);
        QCOMPARE(model->deleteTitle(), u"Xoá nhóm Backend?"_s);
        QCOMPARE(model->deleteMessage(), u"Mọi thành viên mất quyền truy cập ngay và 2 key của nhóm bị xoá khỏi đám mây. Nên "
                                         u"chuyển key cần giữ về kho cá nhân trước."_s);
        // Starts with a text no toast has, so that an empty value afterwards proves two things:
        // the signal came, and the toast was not yet showing at that moment.
        QString toastWhenClosed = u"not closed"_s;
        connect(model.get(), &TeamSheetModel::closeRequested, this, [&] { toastWhenClosed = toast(); });
        model->askDeleteTeam();
        model->setAskDelete(false);
        model->confirmDeleteOrLeave();
        QTRY_COMPARE_WITH_TIMEOUT(toast(), u"Đã xoá nhóm Backend"_s, 10000);
        QCOMPARE(toastWhenClosed, QString());
        QCOMPARE(m_f->window.toaster.current().icon, u"checkmark.circle.fill"_s);
        // Deleting the team clears it and its keys from the owner's own store as well, not just
        // from the cloud.
        QVERIFY(m_anna->store().queries().teams().isEmpty());
        QVERIFY(m_anna->store().queries().items().isEmpty());
        QVERIFY(model->teamGone());
        // Gone for the member too.
        QVERIFY_THROWS_EXCEPTION(ck::CloudError, wait(m_bao->service.fetchShare(m_bao->team())));
    }

    void leaveByAMember()
    {
        // Bao may not add keys, so this one arrives by merge; leaving has to take it off the
        // computer again.
        addKeys(*m_bao, 1);
        auto model = openSheet(*m_bao);
        QCOMPARE(model->deleteTitle(), u"Rời nhóm Backend?"_s);
        QCOMPARE(model->deleteMessage(), u"Key của nhóm sẽ bị xoá khỏi máy này. Bạn cần được mời lại để vào nhóm."_s);
        QSignalSpy closed(model.get(), &TeamSheetModel::closeRequested);
        model->confirmDeleteOrLeave();
        QTRY_COMPARE_WITH_TIMEOUT(toast(), u"Đã rời nhóm Backend"_s, 10000);
        QCOMPARE(closed.count(), 1);
        QVERIFY(m_bao->store().queries().teams().isEmpty());
        QVERIFY(m_bao->store().queries().items().isEmpty());
        // Anna's list no longer holds him.
        auto owners = openSheet(*m_anna);
        // The sheet is opened anew and loads the share from the cloud, which now has three people
        // in place of four.
        QCOMPARE(memberLines(*owners).size(), 3);
    }

    void deleteFails()
    {
        addKeys(*m_anna, 1);
        auto model = openSheet(*m_anna);
        // Set after the load, so that only the deletion runs into it.
        m_f->sim.faults().setCallError(ck::ErrorCode::NetworkUnavailable);
        QSignalSpy closed(model.get(), &TeamSheetModel::closeRequested);
        model->confirmDeleteOrLeave();
        QTRY_COMPARE_WITH_TIMEOUT(model->error(), u"Không có mạng. Thử lại sau."_s, 10000);
        // The error on show follows a language switch.
        QSignalSpy changed(model.get(), &TeamSheetModel::changed);
        // The spy is created after the error has arrived, so it counts the language switches
        // alone, one change for each.
        m_f->window.language.activate(u"en"_s);
        // Held in a variable and compared after the switch back: a failing comparison leaves the
        // function at once and would otherwise leave the window in English.
        const QString english = model->error();
        m_f->window.language.activate(u"vi"_s);
        QCOMPARE(english, u"No network. Try again later."_s);
        QCOMPARE(model->error(), u"Không có mạng. Thử lại sau."_s);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(closed.count(), 0);
        QVERIFY(toast().isEmpty());
        // The local copy goes only with the cloud's: after a failure the team and its key are
        // still in the store.
        QCOMPARE(m_anna->store().queries().teams().size(), 1);
        QCOMPARE(m_anna->store().queries().items().size(), 1);
        QVERIFY(!model->teamGone());
    }

    void rename_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("spaces and tabs trimmed") << u" \tProd\t "_s << u"Prod"_s;
        // Trimming touches only the ends, so the trailing space goes and the line break inside
        // stays.
        QTest::newRow("line break kept") << u"Prod\nDev "_s << u"Prod\nDev"_s;
        // An empty expected name marks the row in which saving must be refused.
        QTest::newRow("blank refused") << u" \t "_s << QString();
    }
    void rename()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        auto model = openSheet(*m_anna);
        QCOMPARE(model->headerMenu().constFirst().toMap().value(u"items"_s).toList().constFirst().toMap().value(u"title"_s),
                 u"Đổi tên nhóm"_s);
        model->headerAction(u"rename"_s);
        QVERIFY(model->renaming());
        // The field starts out with the present name and not empty.
        QCOMPARE(model->newName(), u"Backend"_s);
        model->setNewName(typed);
        QCOMPARE(model->canSaveName(), !stored.isEmpty());
        const int saves = m_f->sim.faults().calls(u"modifyRecords"_s);
        model->commitRename();
        // The refused name is still committed, past the disabled button. Queued calls get their
        // turn before the count is read, as a save begun through the event loop would otherwise go
        // unnoticed. The field stays open.
        if (stored.isEmpty()) {
            QVERIFY(postedCallsRan());
            QCOMPARE(m_f->sim.faults().calls(u"modifyRecords"_s), saves);
            QVERIFY(model->renaming());
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(!model->renaming(), 10000);
        QCOMPARE(model->title(), stored);
        // Fetched from the cloud, to show that the new name was saved there and not just in the
        // sheet.
        QCOMPARE(wait(m_anna->service.fetchShare(m_anna->team()))->title(), stored);
    }

    void renameFails()
    {
        auto model = openSheet(*m_anna);
        model->startRename();
        model->setNewName(u"Prod"_s);
        // The error hangs on the share's record alone, which is the one that carries the team's
        // title.
        m_f->sim.faults().setRecordError(QString::fromLatin1(ck::kZoneWideShareRecordName), ck::ErrorCode::PermissionFailure);
        model->commitRename();
        QTRY_COMPARE_WITH_TIMEOUT(model->error(), u"Bạn không có quyền làm việc này trong nhóm"_s, 10000);
        // The field stays open with the typed name, so the user can try again, while the title
        // still shows the old one.
        QVERIFY(model->renaming());
        QCOMPARE(model->newName(), u"Prod"_s);
        QCOMPARE(model->title(), u"Backend"_s);
    }

    void manualInviteFromTheMenu()
    {
        auto model = openSheet(*m_anna);
        QVERIFY(!model->showManualInvite());
        // The header action only reveals the invitation section; it sends nothing by itself.
        model->headerAction(u"invite"_s);
        QVERIFY(model->showManualInvite());
    }

    void loadFailureStopsTheLoad()
    {
        auto model = sheetOf(*m_anna);
        m_f->sim.faults().setCallError(ck::ErrorCode::NetworkFailure);
        const int fetches = m_f->sim.faults().calls(u"fetchRecord"_s);
        const int saves = m_f->sim.faults().calls(u"modifyRecords"_s);
        model->load();
        QTRY_VERIFY_WITH_TIMEOUT(!model->loading(), 10000);
        QCOMPARE(model->error(), u"Không có mạng. Thử lại sau."_s);
        // With no share to show, the loading row must still give way, leaving the error and an
        // empty list.
        QVERIFY(!model->share());
        QVERIFY(!model->membersLoading());
        QVERIFY(model->memberRows().toList().isEmpty());
        // No sweep, no refresh.
        QCOMPARE(m_f->sim.faults().calls(u"fetchRecord"_s), fetches + 1);
        // The one fetch that failed is the only call: a load without a share must not go on to
        // write anything.
        QCOMPARE(m_f->sim.faults().calls(u"modifyRecords"_s), saves);
    }

    void goneFace()
    {
        // An unknown key: the gone face, nothing asked of the cloud.
        const int fetches = m_f->sim.faults().calls(u"fetchRecord"_s);
        // The key matches no team in Anna's store, so the sheet can tell from the store alone and
        // the load makes no fetch.
        auto unknown = sheetOf(*m_anna, u"nobody/team-x"_s);
        unknown->load();
        QVERIFY(postedCallsRan());
        QVERIFY(unknown->teamGone());
        QCOMPARE(m_f->sim.faults().calls(u"fetchRecord"_s), fetches);
        QCOMPARE(unknown->testState().value(u"face"_s).toString(), u"gone"_s);

        // Removed by sync while open.
        auto model = openSheet(*m_bao);
        QSignalSpy changed(model.get(), &TeamSheetModel::changed);
        // The store tells the open sheet directly, so the result is checked with no wait.
        m_bao->store().removeTeam(m_bao->team().id());
        QVERIFY(!changed.isEmpty());
        QVERIFY(model->teamGone());
    }

    void keyRowsAndOpeningAKey()
    {
        Secret ssh = makeSecret(u"Deploy"_s, u"ssh-value-00000000000"_s, m_anna->team().id());
        // The kind picks the symbol and the expiry three days ahead raises the health figure to 1.
        // KEY_0 has neither and shows the defaults.
        ssh.kind = SecretKind::sshKey;
        ssh.envName = u"DEPLOY_KEY"_s;
        ssh.expiresAt = m_anna->vault.clock.now().addDays(3);
        QVERIFY(m_anna->store().add(ssh));
        addKeys(*m_anna, 1);
        auto model = openSheet(*m_anna);
        QCOMPARE(model->subtitle(), u"Chủ nhóm · 2 key"_s);
        const QVariantList keys = model->keyRows().toList();
        QCOMPARE(keys.size(), 2);
        QStringList lines;
        for (const QVariant &key : keys)
            lines.append(key.toMap().value(u"name"_s).toString() + u'|' + key.toMap().value(u"symbol"_s).toString() + u'|'
                         + key.toMap().value(u"health"_s).toString());
        QCOMPARE(lines, (QStringList{u"Deploy|terminal.fill|1"_s, u"KEY_0|key.fill|0"_s}));

        // Starts with a tab, so that an empty value afterwards proves that the handler ran, and
        // ran before the router was told to open the vault.
        std::optional<CYTab> tabWhenClosed = CYTab::settings;
        connect(model.get(), &TeamSheetModel::closeRequested, this, [&] { tabWhenClosed = m_f->window.router.openTab(); });
        // Closes the sheet first, then switches to the vault tab and selects the key.
        model->openKey(keys.constFirst().toMap().value(u"id"_s).toString());
        QCOMPARE(tabWhenClosed, std::nullopt);
        QCOMPARE(m_f->window.router.openTab(), std::optional(CYTab::vault));
        QCOMPARE(m_f->window.router.selectedSecret(), std::optional(ssh.id));
    }

    // The checklist over a vault alone: it follows the store and writes nothing.
    void checklistTable()
    {
        AppFixture &f = m_f->window;
        const QString teamID = u"owner/team-1"_s;
        f.store().upsertTeam(makeTeam(u"team-1"_s, u"Backend"_s, true));
        QVERIFY(f.store().add(makeSecret(u"OLD"_s, u"old-value-000000000000"_s, teamID)));
        QVERIFY(f.store().add(makeSecret(u"EXACT"_s, u"exact-value-00000000000"_s, teamID)));
        // Belongs to no team, so it must not turn up in the checklist.
        QVERIFY(f.store().add(makeSecret(u"MINE"_s, u"mine-value-00000000000"_s)));
        // One minute after the keys were made, so OLD lies before the removal.
        const QDateTime since = f.vault.clock.now().addSecs(60);
        // Rotated at the very moment of the removal; the value stays, so the date does too.
        Secret exact = byName(f.store(), u"EXACT"_s);
        // A date equal to the removal counts as rotated; only an earlier one leaves the key open.
        exact.rotatedAt = since;
        QVERIFY(f.store().update(exact));

        RotateChecklistModel checklist(f.store(), teamID, u"bao"_s, since);
        QCOMPARE(checklistLines(checklist), (QStringList{u"OLD !"_s, u"EXACT ✓"_s}));
        QCOMPARE(checklist.subtitle(), u"bao đã thấy · 1/2 key đã rotate"_s);
        QVERIFY(!checklist.allRotated());

        // A key created after the removal counts from the start.
        f.vault.clock.advanceSeconds(120);
        // Made at 120 seconds, one minute past the removal at 60, so its creation date alone is
        // enough. It goes to the top of the list.
        QVERIFY(f.store().add(makeSecret(u"NEW"_s, u"new-value-000000000000"_s, teamID)));
        QCOMPARE(checklistLines(checklist), (QStringList{u"NEW ✓"_s, u"OLD !"_s, u"EXACT ✓"_s}));
        QCOMPARE(checklist.rotatedCount(), 2);

        // A key moved out leaves list and counts; so does a deleted one.
        QVERIFY(f.store().moveToTeam(exact.id, std::nullopt));
        QCOMPARE(checklistLines(checklist), (QStringList{u"NEW ✓"_s, u"OLD !"_s}));
        // The same figures as at the start, but about other keys: NEW has come in as rotated and
        // EXACT has gone.
        QCOMPARE(checklist.subtitle(), u"bao đã thấy · 1/2 key đã rotate"_s);

        // Rotating the last key through the rotate sheet: the row flips, the mood turns.
        const Secret old = byName(f.store(), u"OLD"_s);
        // Only notes which key is being rotated; the new value is saved by the rotate sheet.
        checklist.startRotate(old.id.toString());
        QCOMPARE(checklist.rotating(), std::optional(old.id));
        FakeSystemSounds sounds;
        RotateSheetModel rotate(RotateSheetModel::Services{f.store(), f.clipboard, f.toaster, sounds});
        rotate.setSecretId(old.id.toString());
        // Stands in for the view, which would otherwise carry the end of the rotation back to the
        // checklist. It is what clears rotating() below.
        connect(&rotate, &RotateSheetModel::done, &checklist, &RotateChecklistModel::rotateDone);
        // paste() takes the new value from the clipboard, so it has to be there first.
        f.clipboard.copyPlain(u"brand-new-value-0000000000"_s);
        rotate.paste();
        QVERIFY(rotate.save());
        // The checklist picks up the saved key from the store and keeps its place in the list.
        QCOMPARE(checklistLines(checklist), (QStringList{u"NEW ✓"_s, u"OLD ✓"_s}));
        QVERIFY(checklist.allRotated());
        QCOMPARE(checklist.testState().value(u"footer"_s).toString(), u"Xong"_s);
        QCOMPARE(checklist.testState().value(u"mood"_s).toString(), u"proud"_s);
        QCOMPARE(checklist.rotating(), std::nullopt);

        QVERIFY(f.store().deleteSecret(old.id));
        QCOMPARE(checklistLines(checklist), QStringList{u"NEW ✓"_s});
    }

    void checklistOfAnEmptyTeamIsDone()
    {
        RotateChecklistModel checklist(m_f->window.store(), u"owner/none"_s, u"bao"_s, m_f->window.vault.clock.now());
        QCOMPARE(checklist.total(), 0);
        // Nothing to rotate counts as all done, 0 of 0, so the checklist of an empty team can be
        // closed like a finished one.
        QVERIFY(checklist.allRotated());
        QCOMPARE(checklist.subtitle(), u"bao đã thấy · 0/0 key đã rotate"_s);
        QCOMPARE(checklist.testState().value(u"footer"_s).toString(), u"Xong"_s);
    }
};

QTEST_MAIN(TestTeamSheet)
#include "tst_teamsheet.moc"
