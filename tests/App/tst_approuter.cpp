#include "App/AppCommands.h"
#include "App/AppRouter.h"
#include "App/AppServices.h"
#include "App/FakeMainWindowHost.h"
#include "App/FakeTeamJoiner.h"
#include "Core/AppLanguage.h"
#include "Core/Toaster.h"
#include "Detection/PasswordGenerator.h"
#include "FakeAuthenticator.h"
#include "Platform/Clipboard/Clipboard.h"
#include "Platform/Dialogs/FakeFolderDialog.h"
#include "Platform/Notifications/FakeNotificationCenter.h"
#include "Platform/Sound/FakeSystemSounds.h"
#include "Platform/Timer/FakeOneShotTimer.h"
#include "Scanner/LeakScanner.h"
#include "Suggestions/SuggestionPanel.h"
#include "Support/Async.h"
#include "Vault/AppLock.h"
#include "VaultStoreFixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A router over a vault store on a temporary folder, its own lock, toaster and clipboard
// service, a main window that the test has or not, and pauses on fake timers.
struct RouterFixture {
    VaultStoreFixture vault;
    FakeAuthenticator authenticator;
    AppLock lock{*vault.defaults, vault.clock, authenticator};
    Toaster toaster{1h};
    Clipboard clipboard{*QGuiApplication::clipboard(), *vault.defaults, vault.clock, std::make_unique<FakeOneShotTimer>()};
    FakeMainWindowHost windows;
    QList<QPointer<FakeOneShotTimer>> timers;
    LanguageSwitcher language;
    AppRouter router{AppRouter::Services{toaster, clipboard, lock, *vault.store, windows, language,
                                         [this] {
                                             auto timer = std::make_unique<FakeOneShotTimer>();
                                             timers.append(timer.get());
                                             return std::unique_ptr<OneShotTimer>(std::move(timer));
                                         },
                                         {u"rovudova"_s}}};
};

} // namespace

class TestAppRouter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { QGuiApplication::clipboard()->clear(); }

    void urlGrammar_data();
    void urlGrammar();
    void saveLinksLeaveTheTabAlone();
    void aChangedDraftIsNeverReplaced();
    void fieldsNotifyOnlyOnARealChange();
    void oneShotTabRequestsWakeEachTime();
    void launchTab_data();
    void launchTab();
    void tabsHaveTitlesAndIcons();

    void joinTeamOpensTheTeamAfterAPause();
    void joinTeamFailureShowsTheError();

    void lockNow_data();
    void lockNow();

    void generatePasswordCommand();
    void quickSaveFromClipboard_data();
    void quickSaveFromClipboard();
    void showMainWindow_data();
    void showMainWindow();
    void scanCommand();
};

void TestAppRouter::urlGrammar_data()
{
    QTest::addColumn<QString>("url");
    // The tab asked for ("" for none) and whether an editor is asked for, with which text.
    QTest::addColumn<QString>("tab");
    QTest::addColumn<bool>("request");
    QTest::addColumn<bool>("hasText");
    QTest::addColumn<QString>("text");

    QTest::newRow("save with a value") << u"rovudova://save?value=abc"_s << u""_s << true << true << u"abc"_s;
    QTest::newRow("new without a query") << u"rovudova://new"_s << u""_s << true << false << u""_s;
    QTest::newRow("two value items: the first") << u"rovudova://save?value=a&value=b"_s << u""_s << true << true << u"a"_s;
    QTest::newRow("no value item") << u"rovudova://save?name=a"_s << u""_s << true << false << u""_s;
    QTest::newRow("an empty query") << u"rovudova://save?"_s << u""_s << true << false << u""_s;
    QTest::newRow("plus stays a plus") << u"rovudova://save?value=a+b"_s << u""_s << true << true << u"a+b"_s;
    QTest::newRow("percent escapes decoded") << u"rovudova://save?value=a%20b"_s << u""_s << true << true << u"a b"_s;
    QTest::newRow("escaped plus and UTF-8") << u"rovudova://new?value=k%2By%C3%A9"_s << u""_s << true << true << u"k+yé"_s;
    QTest::newRow("value without equals: no text") << u"rovudova://save?value"_s << u""_s << true << false << u""_s;
    QTest::newRow("value with equals: the empty text") << u"rovudova://save?value="_s << u""_s << true << true << u""_s;
    QTest::newRow("item name is exact") << u"rovudova://save?Value=x&values=y"_s << u""_s << true << false << u""_s;
    QTest::newRow("fragment is not looked at") << u"rovudova://save?value=x#y"_s << u""_s << true << true << u"x"_s;
    QTest::newRow("safety with a path") << u"rovudova://safety/scan/now?x=1"_s << u"safety"_s << false << false << u""_s;
    QTest::newRow("agent") << u"rovudova://agent"_s << u"agent"_s << false << false << u""_s;
    QTest::newRow("teams") << u"rovudova://teams"_s << u"teams"_s << false << false << u""_s;
    QTest::newRow("host in capitals") << u"rovudova://Safety"_s << u"vault"_s << false << false << u""_s;
    QTest::newRow("save host in capitals") << u"rovudova://SAVE?value=abc"_s << u"vault"_s << false << false << u""_s;
    QTest::newRow("unknown host") << u"rovudova://elsewhere"_s << u"vault"_s << false << false << u""_s;
    QTest::newRow("no host") << u"rovudova:safety"_s << u"vault"_s << false << false << u""_s;
    QTest::newRow("empty host") << u"rovudova:///safety"_s << u"vault"_s << false << false << u""_s;
    QTest::newRow("another scheme") << u"https://safety"_s << u""_s << false << false << u""_s;
    QTest::newRow("scheme in capitals") << u"ROVUDOVA://safety"_s << u""_s << false << false << u""_s;
    QTest::newRow("no scheme") << u"safety"_s << u""_s << false << false << u""_s;
    QTest::newRow("empty text") << u""_s << u""_s << false << false << u""_s;
}

void TestAppRouter::urlGrammar()
{
    QFETCH(QString, url);
    QFETCH(QString, tab);
    QFETCH(bool, request);
    QFETCH(bool, hasText);
    QFETCH(QString, text);

    RouterFixture f;
    f.router.handleURL(url);
    QCOMPARE(f.router.openTab() ? CYTabs::rawValue(*f.router.openTab()) : QString(), tab);
    QCOMPARE(f.router.quickSave().has_value(), request);
    if (request) {
        const QuickSaveRequest &saved = *f.router.quickSave();
        QCOMPARE(saved.text.has_value(), hasText);
        if (hasText)
            QCOMPARE(*saved.text, text);
        QVERIFY(!saved.suggestion);
        QVERIFY(!saved.id.isNull());
    }
    // A link never brings the window forward by itself.
    QVERIFY(f.windows.log.isEmpty());
}

void TestAppRouter::saveLinksLeaveTheTabAlone()
{
    RouterFixture f;
    f.router.setOpenTab(CYTab::agent);
    QSignalSpy tabSpy(&f.router, &AppRouter::openTabChanged);
    f.router.handleURL(u"rovudova://save?value=abc"_s);
    f.router.handleURL(u"rovudova://new"_s);
    QCOMPARE(f.router.openTab(), CYTab::agent);
    QCOMPARE(tabSpy.count(), 0);
}

// A request that comes while the user has changed the shown draft (a link, a second start, the
// hot key) waits its turn; an untouched editor is simply replaced.
void TestAppRouter::aChangedDraftIsNeverReplaced()
{
    RouterFixture f;
    f.router.handleURL(u"rovudova://new"_s);
    const QuickSaveRequest first = *f.router.quickSave();
    // Not changed yet: the next link replaces it.
    f.router.handleURL(u"rovudova://save?value=second"_s);
    QCOMPARE(f.router.quickSave()->text, std::optional(u"second"_s));
    QVERIFY(f.router.quickSave()->id != first.id);

    const QuickSaveRequest typedInto = *f.router.quickSave();
    f.router.setQuickSaveDraftEdited(true);
    QSignalSpy changes(&f.router, &AppRouter::quickSaveChanged);
    f.router.handleURL(u"rovudova://save?value=third"_s);
    f.router.quickSaveFromClipboard();
    for (int i = 0; i < AppRouter::maxQueuedQuickSaves; ++i)
        f.router.handleURL(u"rovudova://save?value=more%1"_s.arg(i));
    QCOMPARE(changes.size(), 0);
    QCOMPARE(f.router.quickSave(), std::optional(typedInto));
    QCOMPARE(f.router.queuedQuickSaves().size(), AppRouter::maxQueuedQuickSaves);
    QCOMPARE(f.toaster.current().text, u"Lưu nhanh mới sẽ mở khi bạn lưu hoặc đóng bản đang nhập"_s);

    // Closing (or saving) the editor opens the waiting ones in order, each untouched at first.
    f.router.clearQuickSave();
    QCOMPARE(f.router.quickSave()->text, std::optional(u"third"_s));
    QVERIFY(!f.router.isQuickSaveDraftEdited());
    f.router.clearQuickSave();
    QCOMPARE(f.router.quickSave()->text, std::nullopt);
    while (f.router.quickSave())
        f.router.clearQuickSave();
    QVERIFY(f.router.queuedQuickSaves().isEmpty());

    // Nothing shown: nothing to change.
    f.router.setQuickSaveDraftEdited(true);
    QVERIFY(!f.router.isQuickSaveDraftEdited());
}

void TestAppRouter::fieldsNotifyOnlyOnARealChange()
{
    RouterFixture f;
    QSignalSpy saveSpy(&f.router, &AppRouter::quickSaveChanged);
    const QuickSaveRequest request = QuickSaveRequest::withText(u"sk-abc"_s);
    f.router.setQuickSave(request);
    f.router.setQuickSave(request);
    QCOMPARE(saveSpy.count(), 1);
    // Another request with the same text is a new request.
    f.router.setQuickSave(QuickSaveRequest::withText(u"sk-abc"_s));
    QCOMPARE(saveSpy.count(), 2);
    f.router.requestQuickSave(QVariant());
    QCOMPARE(saveSpy.count(), 3);
    QVERIFY(!f.router.quickSave()->text);
    f.router.clearQuickSave();
    f.router.clearQuickSave();
    QCOMPARE(saveSpy.count(), 4);

    QSignalSpy secretSpy(&f.router, &AppRouter::selectedSecretChanged);
    const QUuid id = QUuid::createUuid();
    f.router.setSelectedSecret(id);
    f.router.setSelectedSecret(id);
    f.router.setProperty("selectedSecret", id.toString(QUuid::WithoutBraces));
    QCOMPARE(secretSpy.count(), 1);

    QSignalSpy teamSpy(&f.router, &AppRouter::openTeamChanged);
    f.router.setOpenTeam(u"owner/team-1"_s);
    f.router.setProperty("openTeam", u"owner/team-1"_s);
    QCOMPARE(teamSpy.count(), 1);
    f.router.setProperty("openTeam", u""_s);
    QCOMPARE(f.router.openTeam(), std::nullopt);
    QCOMPARE(teamSpy.count(), 2);

    QSignalSpy guideSpy(&f.router, &AppRouter::showGuideChanged);
    f.router.setShowGuide(true);
    f.router.setShowGuide(true);
    f.router.setShowGuide(false);
    QCOMPARE(guideSpy.count(), 2);
}

void TestAppRouter::oneShotTabRequestsWakeEachTime()
{
    RouterFixture f;
    QSignalSpy spy(&f.router, &AppRouter::openTabChanged);
    f.router.handleURL(u"rovudova://agent"_s);
    f.router.handleURL(u"rovudova://agent"_s);
    QCOMPARE(spy.count(), 1);
    // The root view applies the request and clears it: the next link wakes it again.
    f.router.setProperty("openTab", u""_s);
    f.router.handleURL(u"rovudova://agent"_s);
    QCOMPARE(spy.count(), 3);
    QCOMPARE(f.router.property("openTab").toString(), u"agent"_s);
}

void TestAppRouter::launchTab_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("tab");
    QTest::newRow("named tab") << QStringList{u"rovudova"_s, u"-tab"_s, u"safety"_s} << u"safety"_s;
    QTest::newRow("name in capitals") << QStringList{u"rovudova"_s, u"-tab"_s, u"Safety"_s} << u"vault"_s;
    QTest::newRow("-tab last") << QStringList{u"rovudova"_s, u"-noSync"_s, u"-tab"_s} << u"vault"_s;
    QTest::newRow("absent") << QStringList{u"rovudova"_s, u"-noSync"_s} << u"vault"_s;
    QTest::newRow("unknown name") << QStringList{u"rovudova"_s, u"-tab"_s, u"keys"_s} << u"vault"_s;
    QTest::newRow("the first -tab counts") << QStringList{u"rovudova"_s, u"-tab"_s, u"agent"_s, u"-tab"_s, u"teams"_s}
                                           << u"agent"_s;
}

void TestAppRouter::launchTab()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, tab);
    QCOMPARE(CYTabs::rawValue(CYTabs::launchTab(arguments)), tab);
}

void TestAppRouter::tabsHaveTitlesAndIcons()
{
    RouterFixture f;
    const QVariantList tabs = f.router.tabs();
    QStringList rows;
    for (const QVariant &tab : tabs) {
        const QVariantMap map = tab.toMap();
        rows.append(QStringList{map.value(u"value"_s).toString(), map.value(u"title"_s).toString(),
                                map.value(u"icon"_s).toString(), map.value(u"selectedIcon"_s).toString()}
                        .join(u'|'));
    }
    QCOMPARE(rows, (QStringList{
                       u"vault|Kho khoá|key|key.fill"_s,
                       u"teams|Nhóm|person.2|person.2.fill"_s,
                       u"safety|An toàn|checkmark.shield|checkmark.shield.fill"_s,
                       u"agent|Agent|sparkles|sparkles"_s,
                       u"settings|Cài đặt|gearshape|gearshape.fill"_s,
                   }));
}

void TestAppRouter::joinTeamOpensTheTeamAfterAPause()
{
    RouterFixture f;
    FakeTeamJoiner teams;
    Team team = makeTeam(u"team-7"_s, u"Nhóm Backend"_s, true);
    team.ownerName = u"_owner42"_s;

    Async::start(f.router.joinTeam(teams.join(QUrl(u"https://cloud.example/share/abc"_s))));
    QCOMPARE(teams.invitations, QList<QUrl>{QUrl(u"https://cloud.example/share/abc"_s)});
    QCOMPARE(f.router.openTab(), std::nullopt);

    teams.succeed(team);
    QTRY_COMPARE(f.router.openTab(), CYTab::teams);
    QCOMPARE(f.router.openTeam(), std::nullopt);
    QVERIFY(!f.toaster.isShowing());

    QCOMPARE(f.timers.size(), 1);
    QCOMPARE(f.timers.first()->remaining(), 300ms);
    f.timers.first()->advance(299ms);
    QCOMPARE(f.router.openTeam(), std::nullopt);
    f.timers.first()->advance(1ms);
    QTRY_COMPARE(f.router.openTeam(), u"_owner42/team-7"_s);
    QCOMPARE(f.toaster.current().text, u"Đã vào nhóm Nhóm Backend"_s);
    QCOMPARE(f.toaster.current().icon, u"person.2.fill"_s);
    QVERIFY(!f.toaster.current().isDanger());
}

void TestAppRouter::joinTeamFailureShowsTheError()
{
    RouterFixture f;
    f.router.setOpenTeam(u"owner/earlier"_s);
    FakeTeamJoiner teams;
    Async::start(f.router.joinTeam(teams.join(QUrl(u"https://cloud.example/share/zzz"_s))));
    teams.fail(u"Không kết nối được máy chủ đám mây"_s);

    QTRY_COMPARE(f.router.openTab(), CYTab::teams);
    QCOMPARE(f.toaster.current().text, u"Không kết nối được máy chủ đám mây"_s);
    QCOMPARE(f.toaster.current().icon, u"exclamationmark.triangle.fill"_s);
    QVERIFY(f.toaster.current().isDanger());
    QVERIFY(f.timers.isEmpty());
    QCOMPARE(f.router.openTeam(), u"owner/earlier"_s);
}

void TestAppRouter::lockNow_data()
{
    QTest::addColumn<QVariant>("requireUnlock");
    QTest::addColumn<bool>("locked");
    QTest::newRow("true") << QVariant(true) << true;
    QTest::newRow("false") << QVariant(false) << false;
    QTest::newRow("missing") << QVariant() << true;
    QTest::newRow("stored as text") << QVariant(u"false"_s) << true;
}

void TestAppRouter::lockNow()
{
    QFETCH(QVariant, requireUnlock);
    QFETCH(bool, locked);

    RouterFixture f;
    f.lock.setLocked(false);
    QVERIFY(f.vault.load());
    QVERIFY(f.vault.store->add(makeSecret(u"OpenAI"_s, u"sk-value-000000000000001"_s)));
    if (requireUnlock.isValid())
        QVERIFY(f.vault.defaults->setValue(QLatin1String(AppLock::requireUnlockKey), requireUnlock));

    QSignalSpy lockSpy(&f.lock, &AppLock::isLockedChanged);
    f.router.lockNow();
    QCOMPARE(f.lock.isLocked(), locked);
    QCOMPARE(lockSpy.count(), locked ? 1 : 0);
    // The decrypted vault leaves memory whatever the setting says.
    QVERIFY(!f.vault.store->isLoaded());
    QVERIFY(f.vault.store->queries().items().isEmpty());
}

void TestAppRouter::generatePasswordCommand()
{
    RouterFixture f;
    f.windows.hasWindow = true;
    bool requestBeforeWindow = true;
    f.windows.onRaise = [&] { requestBeforeWindow = f.router.quickSave().has_value(); };

    f.router.generatePasswordCommand();

    QCOMPARE(f.windows.log, (QStringList{u"activate"_s, u"raise"_s}));
    QVERIFY2(!requestBeforeWindow, "the window comes forward before the editor is asked for");
    QVERIFY(f.router.quickSave());
    QVERIFY(f.router.quickSave()->text);
    const QString password = *f.router.quickSave()->text;
    QCOMPARE(password.size(), 20);
    const PasswordGenerator::Options options;
    for (const QString &characters : PasswordGenerator::characterClasses(options)) {
        QVERIFY2(std::any_of(password.begin(), password.end(), [&](QChar c) { return characters.contains(c); }),
                 qPrintable(u"no character of "_s + characters));
    }
    for (const QChar c : password)
        QVERIFY2(!PasswordGenerator::ambiguousCharacters.contains(c), qPrintable(password));

    const QMimeData *data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    QVERIFY(data);
    QCOMPARE(data->text(), password);
    QCOMPARE(data->data(QLatin1String(Clipboard::concealedType)), QByteArray("secret"));
    QVERIFY(data->formats().contains(QLatin1String(Clipboard::autoGeneratedType)));
    QVERIFY(f.clipboard.clearsAt());
}

void TestAppRouter::quickSaveFromClipboard_data()
{
    QTest::addColumn<QVariant>("clipboard");
    QTest::newRow("a text") << QVariant(u"ghp_0123456789abcdefghijklmnopqrstuvwxyz"_s);
    QTest::newRow("empty clipboard") << QVariant();
}

void TestAppRouter::quickSaveFromClipboard()
{
    QFETCH(QVariant, clipboard);
    RouterFixture f;
    if (clipboard.isValid())
        f.clipboard.copyPlain(clipboard.toString());
    // All windows closed: the stored opener makes one, before the editor is asked for.
    QStringList order;
    f.router.setMainWindowOpener([&] { order.append(u"open"_s); });
    connect(&f.router, &AppRouter::quickSaveChanged, this, [&] { order.append(u"request"_s); });

    f.router.quickSaveFromClipboard();

    QCOMPARE(order, (QStringList{u"open"_s, u"request"_s}));
    QVERIFY(f.router.quickSave());
    QCOMPARE(f.router.quickSave()->text.has_value(), clipboard.isValid());
    if (clipboard.isValid())
        QCOMPARE(*f.router.quickSave()->text, clipboard.toString());
}

void TestAppRouter::showMainWindow_data()
{
    QTest::addColumn<bool>("hasWindow");
    QTest::addColumn<bool>("hasOpener");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<int>("opened");
    QTest::newRow("a window") << true << true << QStringList{u"activate"_s, u"raise"_s} << 0;
    QTest::newRow("no window, an opener") << false << true << QStringList{u"activate"_s, u"raise (none)"_s} << 1;
    QTest::newRow("no window, no opener") << false << false << QStringList{u"activate"_s, u"raise (none)"_s} << 0;
}

void TestAppRouter::showMainWindow()
{
    QFETCH(bool, hasWindow);
    QFETCH(bool, hasOpener);
    QFETCH(QStringList, log);
    QFETCH(int, opened);

    RouterFixture f;
    f.windows.hasWindow = hasWindow;
    int openerCalls = 0;
    if (hasOpener)
        f.router.setMainWindowOpener([&] { ++openerCalls; });
    f.router.showMainWindow();
    QCOMPARE(f.windows.log, log);
    QCOMPARE(openerCalls, opened);
}

// The menu's scan command starts a manual run of the scanner the program installed.
void TestAppRouter::scanCommand()
{
    RouterFixture f;
    AppServices services{*f.vault.defaults, f.lock, *f.vault.store, f.toaster, f.router, f.clipboard, f.language, {}, {}};
    QVERIFY(!AppCommands(services).canScan());
    AppCommands(services).scanHistory();

    FakeFolderDialog dialog;
    FakeOneShotTimer timer, pause;
    FakeSystemSounds sounds;
    SuggestionPanel panel({*f.vault.defaults, sounds}, std::make_unique<FakeOneShotTimer>());
    FakeNotificationCenter notifications;
    LeakScanner scanner({f.vault.dir.path(), f.vault.dir.path(), *f.vault.defaults, f.vault.clock, dialog, timer, pause,
                         *f.vault.store, f.lock, panel, notifications, sounds});
    QList<bool> runs;
    QObject::connect(&scanner, &LeakScanner::scanRequested, &scanner, [&runs](bool manual) { runs.append(manual); });
    services.scanner = &scanner;
    AppCommands commands(services);
    QVERIFY(commands.canScan());
    commands.scanHistory();
    QCOMPARE(runs, QList<bool>{true});
}

QTEST_MAIN(TestAppRouter)

#include "tst_approuter.moc"
