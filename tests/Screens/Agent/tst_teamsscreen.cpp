// The teams screen and the create-team sheet over the real team service on a simulated store:
// Bao uses the screen; Anna owns teams and invites him (or not). Faults are injected into the
// store that both reach.

#include "App/TeamServiceJoiner.h"
#include "AppFixture.h"
#include "Cloud/CloudSim.h"
#include "Core/AppLanguage.h"
#include "Platform/Timer/FakeOneShotTimer.h"
#include "Screens/Agent/CreateTeamModel.h"
#include "Screens/Agent/TeamsScreenModel.h"
#include "Sync/TeamService.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using ck::testing::CloudSim;
using ck::testing::wait;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A link of the accepted form that no test creates in the simulator. The data rows vary it with
// blanks and line breaks, so it serves to check what the field accepts rather than whether a join
// succeeds.
const QString kLink = u"https://cloud.rovudova.invalid/share/abcdef"_s;

// Anna: a team service over her own vault, no screen.
struct Owner {
    // Must stay above the service: members are built in declaration order, and the service's
    // initializer dereferences the vault's store and defaults. Destruction runs the other way, so
    // the service goes first.
    VaultStoreFixture vault;
    TeamService service;
    explicit Owner(ck::Container &device) : service(TeamService::Collaborators{device, *vault.store, *vault.defaults, vault.clock})
    {
        vault.load();
    }
};

// Bao: the application's services, a team service over them and the screen's timers.
struct Screen {
    // Declared before the service for the same reason as in Owner: the service is built from this
    // vault's parts.
    AppFixture app;
    TeamService service;
    // The models own the timers; these are only weak pointers, which turn null when a timer is
    // deleted. Entries are never removed, so the size counts the timers requested so far in a
    // test.
    QList<QPointer<FakeOneShotTimer>> timers;

    explicit Screen(ck::Container &device)
        : service(TeamService::Collaborators{device, *app.vault.store, *app.vault.defaults, app.vault.clock})
    {
        app.unlock();
    }

    // Builds a new screen model over the same store, router and toaster, so a test can drop one
    // screen and open another. The timer factory captures this, so the Screen has to outlive the
    // models it makes.
    std::unique_ptr<TeamsScreenModel> make()
    {
        return std::make_unique<TeamsScreenModel>(TeamsScreenModel::Services{
            *app.vault.store, app.router, app.toaster, app.clipboard, service, [this] {
                auto timer = std::make_unique<FakeOneShotTimer>();
                // Recorded before the move below, after which the local pointer would be null.
                timers.append(timer.get());
                return std::unique_ptr<OneShotTimer>(std::move(timer));
            },
            &app.language});
    }
};

Team team(const QString &zone, const QString &name, bool owner, bool canEdit)
{
    Team t;
    t.zoneName = zone;
    // Set from the same flag as isOwner, so the two fields can't contradict each other.
    t.ownerName = owner ? u"__defaultOwner__"_s : u"_anna"_s;
    t.name = name;
    t.isOwner = owner;
    t.canEdit = canEdit;
    return t;
}

// Files the secrets under the team's id, which is what the row's key count goes by. Names and
// values differ by index, so no two secrets of one call are alike.
void addKeys(VaultStore &store, const Team &t, int count)
{
    for (int i = 0; i < count; ++i)
        QVERIFY(store.add(makeSecret(u"KEY_%1"_s.arg(i), u"value-%1-000000000000"_s.arg(i), t.id())));
}

// Flattens each row to "name|detail|divider or last", so that one comparison covers order, wording
// and dividers. A row lacking the divider entry would read as "last", because an invalid QVariant
// converts to false.
QStringList details(const TeamsScreenModel &model)
{
    QStringList out;
    for (const QVariant &row : model.teams())
        out.append(row.toMap().value(u"name"_s).toString() + u'|' + row.toMap().value(u"detail"_s).toString() + u'|'
                   + (row.toMap().value(u"divider"_s).toBool() ? u"divider"_s : u"last"_s));
    return out;
}

} // namespace

// Each test drives a screen model and checks what reaches the model, Bao's store, the toaster or
// the router. Cloud work is really asynchronous here and is waited for with a time limit, while
// the screen's own delay runs on fake timers that the tests advance by hand.
class TestTeamsScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Works in the directory of m_dir, and both users hold devices of it. It is therefore created
    // after the directory and before the users.
    std::unique_ptr<CloudSim> m_sim;
    std::unique_ptr<Owner> m_anna;
    std::unique_ptr<Screen> m_bao;

    // Anna's team "Backend"; its link, with Bao invited when asked.
    QUrl annasLink(bool inviteBao)
    {
        // Each call is waited for before the next, since fetching the share needs the created
        // team. An invitation returns the share anew, and the link is then read from that one.
        const Team t = wait(m_anna->service.createTeam(u"Backend"_s));
        ck::SharePtr share = wait(m_anna->service.fetchShare(t));
        if (inviteBao)
            share = wait(m_anna->service.invite(u"bao@sim.invalid"_s, false, t));
        return *share->url();
    }

    // Starts the join as the button does and waits until it has ended.
    void join(TeamsScreenModel &model)
    {
        // Attached before the start, because a join that ends at once would emit both changes
        // inside startJoin.
        QSignalSpy changed(&model, &TeamsScreenModel::joiningChanged);
        model.startJoin();
        // A failure found without waiting (no account) can end the join before startJoin
        // returns; busy in between either way.
        if (model.joining())
            QVERIFY(!model.joinEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!model.joining(), 10000);
        // One change to busy and one back; more would mean that the state flickered or that a
        // second join ran.
        QCOMPARE(changed.count(), 2);
    }

private Q_SLOTS:
    // Runs before each test and each data row, so every one gets an empty directory, a new
    // simulator and new vaults. The clipboard belongs to the whole process and would otherwise
    // carry a link from one row into the next.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_sim = std::make_unique<CloudSim>(m_dir->path());
        m_anna = std::make_unique<Owner>(m_sim->device(u"anna"_s, u"laptop"_s));
        m_bao = std::make_unique<Screen>(m_sim->device(u"bao"_s, u"laptop"_s));
        QGuiApplication::clipboard()->clear();
    }
    // Takes things down in the reverse order of init: the users go before the simulator whose
    // devices their services were given. The directory stays until the next init replaces it.
    void cleanup()
    {
        m_sim->faults().clear();
        m_bao.reset();
        m_anna.reset();
        m_sim.reset();
    }

    // The model is made once and must follow the store by itself. Teams go in as Prod, Docs, Infra
    // and come out as Docs, Infra, Prod, so the order is not that of insertion. The role text
    // follows the two flags: owner, editor without ownership, or plain member.
    void rows()
    {
        VaultStore &store = *m_bao->app.vault.store;
        auto model = m_bao->make();
        QVERIFY(model->teams().isEmpty());

        const Team prod = team(u"team-1"_s, u"Prod"_s, true, true);
        store.upsertTeam(prod);
        addKeys(store, prod, 3);
        QCOMPARE(details(*model), QStringList{u"Prod|Chủ nhóm · 3 key|last"_s});

        store.upsertTeam(team(u"team-2"_s, u"Docs"_s, false, false));
        store.upsertTeam(team(u"team-3"_s, u"Infra"_s, false, true));
        QCOMPARE(details(*model), (QStringList{u"Docs|Thành viên · 0 key|divider"_s, u"Infra|Quản lý · 0 key|divider"_s,
                                               u"Prod|Chủ nhóm · 3 key|last"_s}));
        // The same model has to reword its rows after a language change, without being made again.
        m_bao->app.language.activate(u"en"_s);
        QCOMPARE(details(*model).constFirst(), u"Docs|Member · 0 keys|divider"_s);
    }

    // Blanks around the link are tolerated but a typed line break is not. The host is compared
    // without regard to case and may carry www, yet no other subdomain. The two near misses,
    // "/share" and "/shared/", pin the path to the prefix "/share/".
    void joinEnabled_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("link") << kLink << true;
        QTest::newRow("leading space and tab") << u" \t"_s + kLink << true;
        QTest::newRow("trailing spaces") << kLink + u"  "_s << true;
        QTest::newRow("typed trailing line break") << kLink + u"\n"_s << false;
        QTest::newRow("www in capitals") << u"https://WWW.Cloud.Rovudova.Invalid/share/abc"_s << true;
        QTest::newRow("/share without slash") << u"https://cloud.rovudova.invalid/share"_s << false;
        QTest::newRow("/shared/") << u"https://cloud.rovudova.invalid/shared/abc"_s << false;
        QTest::newRow("another host") << u"https://cloud.example.com/share/abc"_s << false;
        QTest::newRow("a subdomain") << u"https://x.cloud.rovudova.invalid/share/abc"_s << false;
        QTest::newRow("no host") << u"/share/abc"_s << false;
        QTest::newRow("space inside") << u"https://cloud.rovudova.invalid/share/ab cd"_s << false;
        QTest::newRow("empty") << QString() << false;
    }
    void joinEnabled()
    {
        QFETCH(QString, field);
        QFETCH(bool, enabled);
        auto model = m_bao->make();
        model->setInviteLink(field);
        QCOMPARE(model->joinEnabled(), enabled);
        // Return does nothing for a link the button refuses. A join that fails without waiting
        // can end before startJoin returns: it went busy and back all the same.
        QSignalSpy changed(model.get(), &TeamsScreenModel::joiningChanged);
        model->startJoin();
        QTRY_VERIFY_WITH_TIMEOUT(!model->joining(), 10000);
        // Only the busy changes are checked, not how the join ended. Zero for a refused link shows
        // that startJoin makes the check itself and doesn't rely on the button being disabled.
        QCOMPARE(changed.count(), enabled ? 2 : 0);
    }

    // The clipboard text is trimmed before it is judged, line breaks included, unlike text typed
    // into the field. It is used only when the field is completely empty.
    void clipboardFill_data()
    {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        QTest::newRow("link with a trailing newline") << kLink + u"\n"_s << QString() << kLink;
        QTest::newRow("link between blanks") << u"  \t"_s + kLink + u" \r\n"_s << QString() << kLink;
        QTest::newRow("other text") << u"hello"_s << QString() << QString();
        QTest::newRow("path not /share/") << u"https://cloud.rovudova.invalid/files/x"_s << QString() << QString();
        QTest::newRow("field holds text") << kLink << u"https://cloud.rovudova.invalid/share/mine"_s
                                          << u"https://cloud.rovudova.invalid/share/mine"_s;
        // A single space already counts as the user's text, so it isn't replaced even by a good
        // link.
        QTest::newRow("field holds a space") << kLink << u" "_s << u" "_s;
        QTest::newRow("empty clipboard") << QString() << QString() << QString();
    }
    void clipboardFill()
    {
        QFETCH(QString, clipboard);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        // For the empty row nothing is copied, and the clipboard is empty because init cleared it.
        if (!clipboard.isEmpty())
            m_bao->app.clipboard.copyPlain(clipboard);
        auto model = m_bao->make();
        model->setInviteLink(field);
        model->fillFromClipboard();
        QCOMPARE(model->inviteLink(), expected);
    }

    void joinSucceeds()
    {
        const QUrl link = annasLink(true);
        auto model = m_bao->make();
        // The leading space checks that the blanks the button tolerates are also removed before
        // the link is used to join.
        model->setInviteLink(u" "_s + link.toString());
        join(*model);
        QCOMPARE(model->inviteLink(), QString());
        QCOMPARE(model->joinError(), QString());
        QCOMPARE(m_bao->app.toaster.current().text, u"Đã vào nhóm Backend"_s);
        QCOMPARE(m_bao->app.toaster.current().icon, u"person.2.fill"_s);
        QCOMPARE(model->openName(), u"Backend"_s);
        // The joined team appears with the plain member text, which rows() gets for a team that is
        // neither owned nor editable.
        QCOMPARE(details(*model), QStringList{u"Backend|Thành viên · 0 key|last"_s});
    }

    void joinFails_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no account") << u"signedOut"_s << u"Cần đăng nhập đám mây để dùng kho nhóm"_s;
        QTest::newRow("unknown link") << u"unknown"_s << u"Nhóm không còn tồn tại hoặc bạn không còn trong nhóm"_s;
        QTest::newRow("not invited") << u"uninvited"_s
                                     << u"Lời mời này dành cho tài khoản khác. Mở link bằng email / số điện thoại được mời."_s;
        QTest::newRow("network") << u"network"_s << u"Không có mạng. Thử lại sau."_s;
    }
    void joinFails()
    {
        QFETCH(QString, situation);
        QFETCH(QString, expected);
        // Made before any fault is set, because Anna's calls go through the same simulator and
        // would fail too. Only the "uninvited" row leaves Bao out; the other rows invite him so
        // that nothing but their own situation can cause the failure.
        QString link = annasLink(situation != u"uninvited"_s).toString();
        if (situation == u"signedOut"_s)
            m_sim->signOut(m_sim->device(u"bao"_s, u"laptop"_s));
        // Well formed, so the button accepts it and the failure has to come from the join.
        if (situation == u"unknown"_s)
            link = u"https://cloud.rovudova.invalid/share/aaaaaaaaaaaaaaaaaaaaaaaaaa"_s;
        if (situation == u"network"_s)
            m_sim->faults().setCallError(ck::ErrorCode::NetworkUnavailable);

        auto model = m_bao->make();
        model->setInviteLink(link);
        join(*model);
        QCOMPARE(model->joinError(), expected);
        // The link stays and the button works again, so the user can retry without pasting. The
        // failure shows in the screen's error text, with no toast and no team opened.
        QCOMPARE(model->inviteLink(), link);
        QVERIFY(model->joinEnabled());
        QVERIFY(model->open() == std::nullopt);
        QVERIFY(m_bao->app.toaster.current().isNull());

        // The message stays while the link is edited, and goes when the next join starts.
        model->setInviteLink(link + u"x"_s);
        QCOMPARE(model->joinError(), expected);
        QStringList seen;
        // Records the text at each change. The second join may fail and set a message again, so
        // looking at the end alone couldn't show that the old one was cleared first.
        connect(model.get(), &TeamsScreenModel::joinErrorChanged, this, [&] { seen.append(model->joinError()); });
        model->startJoin();
        QTRY_VERIFY_WITH_TIMEOUT(!model->joining(), 10000);
        QVERIFY(!seen.isEmpty());
        QCOMPARE(seen.constFirst(), QString());
    }

    void joinOutlivesTheScreen()
    {
        const QUrl link = annasLink(true);
        auto model = m_bao->make();
        model->setInviteLink(link.toString());
        model->startJoin();
        // Destroys the model while the join may still be running. The toast and the stored team
        // must then come from objects that outlive the screen, and nothing may touch the deleted
        // model.
        model.reset();
        QTRY_COMPARE_WITH_TIMEOUT(m_bao->app.toaster.current().text, u"Đã vào nhóm Backend"_s, 10000);
        QVERIFY(m_bao->app.vault.store->queries().teams().size() == 1);
    }

    void createBlankName()
    {
        auto model = m_bao->make();
        model->showCreate();
        CreateTeamModel *sheet = model->createSheet();
        QVERIFY(sheet);
        // Blank means empty once trimmed, so tabs count too. startCreate is called as well,
        // because Return can reach it while the button is disabled.
        for (const QString &name : {QString(), u"   "_s, u" \t "_s}) {
            sheet->setName(name);
            QVERIFY(!sheet->canCreate());
            sheet->startCreate();
            QVERIFY(!sheet->busy());
        }
    }

    void createTrimsAndOpensLater()
    {
        auto model = m_bao->make();
        model->showCreate();
        CreateTeamModel *sheet = model->createSheet();
        // Only the outer blanks go; the spaces around the dash belong to the name.
        sheet->setName(u"  Prod – Dev  "_s);
        QVERIFY(sheet->canCreate());
        // Attached after showCreate, so the first signal it sees is the sheet closing.
        QSignalSpy closed(model.get(), &TeamsScreenModel::createSheetChanged);
        sheet->startCreate();
        QVERIFY(sheet->busy());
        QVERIFY(!sheet->canCreate());
        sheet->startCreate(); // a second Return creates nothing
        QVERIFY(closed.wait(10000));
        QVERIFY(!model->createSheet());
        const QList<Team> teams = m_bao->app.vault.store->queries().teams();
        // One team, although startCreate was called twice: the call made while busy was ignored.
        QCOMPARE(teams.size(), 1);
        QCOMPARE(teams.constFirst().name, u"Prod – Dev"_s);
        QVERIFY(teams.constFirst().isOwner);

        // The new team's sheet opens 0.35 s after the create sheet went.
        QCOMPARE(model->open(), std::nullopt);
        QCOMPARE(m_bao->timers.size(), 1);
        // The fake timer adds up its steps: 349 ms is just short of the delay, and 1 ms more makes
        // 350 and fires it.
        m_bao->timers.constFirst()->advance(349ms);
        QCOMPARE(model->open(), std::nullopt);
        m_bao->timers.constFirst()->advance(1ms);
        QCOMPARE(model->openName(), u"Prod – Dev"_s);
    }

    void createFailureKeepsTheName()
    {
        auto model = m_bao->make();
        model->showCreate();
        CreateTeamModel *sheet = model->createSheet();
        sheet->setName(u"Prod"_s);
        m_sim->faults().setCallError(ck::ErrorCode::QuotaExceeded);
        sheet->startCreate();
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->busy(), 10000);
        QCOMPARE(sheet->error(), u"Đám mây của chủ nhóm đã hết dung lượng"_s);
        QCOMPARE(sheet->name(), u"Prod"_s);
        QVERIFY(sheet->canCreate());
        // The very same sheet object is still shown, so a failure neither closes it nor replaces
        // it.
        QCOMPARE(model->createSheet(), sheet);
        QVERIFY(m_bao->app.vault.store->queries().teams().isEmpty());

        m_sim->faults().clear();
        QSignalSpy done(model.get(), &TeamsScreenModel::createSheetChanged);
        sheet->startCreate();
        // Checked without waiting: the old error must go as the new attempt starts, not when it
        // succeeds.
        QCOMPARE(sheet->error(), QString());
        QVERIFY(done.wait(10000));
    }

    void closingFirstStillOpensTheCreatedTeam()
    {
        auto model = m_bao->make();
        model->showCreate();
        // A weak pointer, because the test watches for the sheet's deletion after it has been
        // closed.
        QPointer<CreateTeamModel> sheet = model->createSheet();
        sheet->setName(u"Prod"_s);
        // Keeps the creation running long enough for the sheet to be closed first. Otherwise the
        // ordinary path, in which success closes the sheet, could be tested by mistake.
        m_sim->faults().setDelay(200ms);
        sheet->startCreate();
        sheet->close();
        QVERIFY(!model->createSheet());
        // Closing by itself starts no timer. The delay begins only when the creation ends, which
        // closing the sheet doesn't cancel.
        QVERIFY(m_bao->timers.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!sheet, 5000); // the sheet's model is gone …
        QTRY_COMPARE_WITH_TIMEOUT(m_bao->timers.size(), 1, 10000); // … and the creation ended
        QCOMPARE(m_bao->app.vault.store->queries().teams().size(), 1);
        m_bao->timers.constFirst()->advance(350ms);
        QCOMPARE(model->openName(), u"Prod"_s);
    }

    // The counterpart of the test above: with no creation started, closing the sheet leaves no
    // timer that could open a team later.
    void closingOpensNothing()
    {
        auto model = m_bao->make();
        model->showCreate();
        model->createSheet()->close();
        QVERIFY(!model->createSheet());
        QVERIFY(m_bao->timers.isEmpty());
        QCOMPARE(model->open(), std::nullopt);
    }

    void routerRequests()
    {
        VaultStore &store = *m_bao->app.vault.store;
        AppRouter &router = m_bao->app.router;
        const Team prod = team(u"team-1"_s, u"Prod"_s, true, true);
        store.upsertTeam(prod);
        auto model = m_bao->make();

        // A known key opens and is cleared.
        router.setOpenTeam(prod.id());
        QCOMPARE(model->openKey(), prod.id());
        QCOMPARE(router.openTeam(), std::nullopt);
        // Closed so that the next checks can't pass or fail on the team opened here.
        model->closeTeamSheet();

        // An unknown key stays and opens nothing …
        const Team later = team(u"team-2"_s, u"Later"_s, false, false);
        router.setOpenTeam(later.id());
        QCOMPARE(model->open(), std::nullopt);
        QCOMPARE(router.openTeam(), later.id());
        // … until the team arrives in the store while the screen is shown.
        store.upsertTeam(later);
        QCOMPARE(model->openKey(), later.id());
        QCOMPARE(router.openTeam(), std::nullopt);

        // A request pending when the screen appears, for a known team, is taken then.
        model.reset();
        router.setOpenTeam(prod.id());
        model = m_bao->make();
        QCOMPARE(model->openKey(), prod.id());
        QCOMPARE(router.openTeam(), std::nullopt);
    }

    void routerToastsTheMappedMessage()
    {
        // The router's join step words a failure the same way.
        const QString link = annasLink(false).toString();
        // Joins through the router without any screen model. The failure therefore ends up in a
        // toast, worded exactly as the "not invited" row of joinFails expects it in the screen.
        TeamServiceJoiner joiner(m_bao->service);
        wait(m_bao->app.router.joinTeam(joiner.join(QUrl(link))));
        QCOMPARE(m_bao->app.toaster.current().text,
                 u"Lời mời này dành cho tài khoản khác. Mở link bằng email / số điện thoại được mời."_s);
    }
};

// Creates the application object that the clipboard and the waiting loops need, then runs the
// slots. The moc include below is required because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_MAIN(TestTeamsScreen)
#include "tst_teamsscreen.moc"
