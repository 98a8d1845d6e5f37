/*
 * Drives the root and sidebar view models without a window: a test builds them on the services of
 * an AppFixture, acts on a model or on the object behind it, and compares what the model then
 * reports. Router, store, lock and stored settings are shared through the fixture, so a change
 * made in one of them has to reach a model without a refresh call, and signal spies count how
 * often it is announced. The order of set-up matters: arguments, settings and vault contents that
 * decide how a model starts are in place before the step that reads them. Functions ending in
 * _data supply rows to the test of the same name, which fetches the columns by name.
 */
#include "AppFixture.h"

#include "App/AppRootModel.h"
#include "App/AppRouter.h"
#include "App/MacSidebarModel.h"
#include "App/QuickGuide.h"
#include "App/RootViewModel.h"
#include "Core/AppLanguage.h"
#include "Model/Fingerprint.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// The view models of the window's root and sidebar, driven without QML.
class TestRootViewModel : public QObject {
    Q_OBJECT

    // The secret with an exposure of its current value.
    static Secret seenByAnAgent(Secret secret)
    {
        Exposure seen;
        seen.id = QUuid::createUuid();
        seen.source = u"claude"_s;
        // The fingerprint is taken from the value the secret holds now, which ties the exposure to
        // that value. The secret came in by value, so the caller's own copy keeps its exposures.
        seen.fingerprint = secret.fingerprint();
        secret.exposures = {seen};
        return secret;
    }

    // Hands the store a ready-made detection instead of running one on the text, so the made-up
    // values used here need not look like real keys.
    static void offerFromClipboard(VaultStore &store, const QString &value)
    {
        Detection offered;
        offered.value = value;
        offered.kind = SecretKind::apiKey;
        offered.confidence = 0.9;
        store.suggest(offered, SecretSuggestion::Clipboard{});
    }

private Q_SLOTS:
    void launchTab_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("tab");
        QTest::newRow("none") << QStringList() << u"vault"_s;
        QTest::newRow("safety") << QStringList{u"-tab"_s, u"safety"_s} << u"safety"_s;
        QTest::newRow("settings among others") << QStringList{u"-noSync"_s, u"-tab"_s, u"settings"_s, u"-guide"_s}
                                               << u"settings"_s;
        // Tab names are matched with their exact case. A name that matches no tab is no error: the
        // model starts on vault, as it does without arguments.
        QTest::newRow("capital letter") << QStringList{u"-tab"_s, u"Safety"_s} << u"vault"_s;
        QTest::newRow("no such tab") << QStringList{u"-tab"_s, u"keys"_s} << u"vault"_s;
        // Nothing follows "-tab" here, so there is no name to read and the start falls back to
        // vault.
        QTest::newRow("last argument") << QStringList{u"-guide"_s, u"-tab"_s} << u"vault"_s;
        QTest::newRow("first -tab wins") << QStringList{u"-tab"_s, u"agent"_s, u"-tab"_s, u"teams"_s} << u"agent"_s;
    }

    void launchTab()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, tab);
        AppFixture f(arguments);
        RootViewModel model(f.services);
        QCOMPARE(model.tabName(), tab);
    }

    // The sidebar's shortcuts choose the tab at their position; the rows carry them.
    void positionsSelectTabs()
    {
        AppFixture f;
        RootViewModel model(f.services);
        const QStringList order{u"vault"_s, u"teams"_s, u"safety"_s, u"agent"_s, u"settings"_s};
        const QVariantList rows = model.tabs();
        QCOMPARE(rows.size(), order.size());
        QSignalSpy changed(&model, &RootViewModel::tabChanged);
        // Runs from the last tab to the first because a new model already shows vault, at position
        // 0. Starting at 4 makes each of the five steps a real change, hence five signals; going
        // upwards, the first step would select the tab already shown and only four would come.
        for (int i = order.size() - 1; i >= 0; --i) {
            QCOMPARE(rows.at(i).toMap().value(u"value"_s).toString(), order.at(i));
            // Positions count from 0 and shortcuts from 1, so settings at position 4 carries
            // Ctrl+5.
            QCOMPARE(rows.at(i).toMap().value(u"shortcut"_s).toString(), u"Ctrl+%1"_s.arg(i + 1));
            model.selectPosition(i);
            QCOMPARE(model.tabName(), order.at(i));
            QCOMPARE(model.tabPosition(), i);
        }
        QCOMPARE(changed.count(), order.size());
        // Three requests that must change nothing: the tab already shown, a position one past the
        // last (5 with five tabs), and a name in the wrong case. The tab stays vault and the
        // signal count stays at five.
        model.selectPosition(0);
        model.selectPosition(5);
        model.select(u"Safety"_s);
        QCOMPARE(model.tabName(), u"vault"_s);
        QCOMPARE(changed.count(), order.size());
    }

    void badgeText_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        // A count of zero gives an empty text, not "0".
        QTest::newRow("0") << 0 << QString();
        QTest::newRow("1") << 1 << u"1"_s;
        QTest::newRow("5") << 5 << u"5"_s;
        QTest::newRow("99") << 99 << u"99"_s;
        // The first capped count: 99 is still written out, and from 100 on the text stays the same
        // however large the number grows.
        QTest::newRow("100") << 100 << u"99+"_s;
        QTest::newRow("250") << 250 << u"99+"_s;
    }

    void badgeText()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(RootViewModel::badgeText(count), text);
    }

    // The safety tab counts keys that need attention and waiting suggestions, live; no other
    // tab ever shows a badge.
    void safetyBadgeFollowsTheStore()
    {
        AppFixture f;
        f.unlock();
        RootViewModel model(f.services);
        QCOMPARE(model.badge(CYTab::safety), 0);

        Secret exposed;
        exposed.id = QUuid::createUuid();
        exposed.name = u"Stripe"_s;
        exposed.value = u"value-exposed-000000000001"_s;
        // Set up before both changes, so the two signals expected below are one for the added key
        // and one for the offer.
        QSignalSpy rows(&model, &RootViewModel::tabsChanged);
        QVERIFY(f.store().add(seenByAnAgent(exposed)));
        offerFromClipboard(f.store(), u"value-offered-000000000002"_s);

        // One exposed key and one waiting suggestion make 2.
        QCOMPARE(model.badge(CYTab::safety), 2);
        QCOMPARE(rows.count(), 2);
        for (const QVariant &row : model.tabs()) {
            const QVariantMap entry = row.toMap();
            const bool safety = entry.value(u"value"_s) == u"safety"_s;
            QCOMPARE(entry.value(u"badge"_s).toInt(), safety ? 2 : 0);
            QCOMPARE(entry.value(u"badgeText"_s).toString(), safety ? u"2"_s : QString());
        }
    }

    // Opened with keys of every level, the badge counts those from rotation due up; the lock
    // takes the keys and the clipboard's offer away, and the badge with them.
    void safetyBadgeFollowsTheLock()
    {
        AppFixture f;
        // The dates below are all reckoned from the fixture's clock, not from the system time.
        const QDateTime now = f.vault.clock.now();
        const Secret exposed = seenByAnAgent(makeSecret(u"Exposed"_s, u"value-exposed-000000000001"_s));
        Secret expired = makeSecret(u"Expired"_s, u"value-expired-000000000002"_s);
        expired.expiresAt = now.addDays(-1);
        Secret due = makeSecret(u"Due"_s, u"value-due-00000000000000003"_s);
        // Rotated 40 days ago with a 30-day interval, so rotation has been due for 10 days.
        due.rotatedAt = now.addDays(-40);
        due.rotateEveryDays = 30;
        Secret soon = makeSecret(u"Soon"_s, u"value-soon-0000000000000004"_s);
        // Still three days from expiry: a level below those the badge counts, so this key must not
        // raise the number.
        soon.expiresAt = now.addDays(3);
        Secret safe = makeSecret(u"Safe"_s, u"value-safe-0000000000000005"_s);
        VaultFile document;
        document.items = {exposed, expired, due, soon, safe};
        f.vault.writeVault(document);

        // Built while the vault is still closed, so the badge has to climb from 0 to 3 through the
        // unlock alone, with no new model.
        RootViewModel model(f.services);
        QCOMPARE(model.badge(CYTab::safety), 0);
        f.unlock();
        // Exposed, expired and due are the three; soon and safe stay out.
        QCOMPARE(f.store().queries().attentionSecrets().size(), 3);
        QCOMPARE(model.badge(CYTab::safety), 3);

        offerFromClipboard(f.store(), u"value-offered-000000000006"_s);
        QCOMPARE(model.badge(CYTab::safety), 4);

        f.lock.setLocked(true);
        QCOMPARE(model.badge(CYTab::safety), 0);
        // The keys come back from the vault file, but the clipboard's offer does not, so the badge
        // returns to 3 and not to the 4 it showed before the lock.
        f.unlock();
        QCOMPARE(model.badge(CYTab::safety), 3);
    }

    // A request is carried out and cleared, so the same request again is a change again.
    void equalTabRequestsBothApply()
    {
        AppFixture f;
        RootViewModel model(f.services);
        model.appear();
        // Going back to vault at the end of a round gives the next request something to do. If the
        // router still held safety from the first round, setting it again would be no change and
        // the second round would stay on vault.
        for (int round = 0; round < 2; ++round) {
            f.router.setOpenTab(CYTab::safety);
            QCOMPARE(model.tab(), CYTab::safety);
            QCOMPARE(f.router.openTab(), std::nullopt);
            model.select(u"vault"_s);
        }
        // The tab already shown: applied and cleared all the same.
        f.router.setOpenTab(CYTab::vault);
        QCOMPARE(f.router.openTab(), std::nullopt);
        QCOMPARE(model.tab(), CYTab::vault);
    }

    // A request made while the lock screen showed (no root view) is carried out when the
    // root view appears, and cleared, so later requests for that tab still work.
    void tabRequestDuringLockAppliesOnAppear()
    {
        AppFixture f;
        f.router.setOpenTab(CYTab::safety);
        RootViewModel model(f.services);
        // Building the model does not carry out the waiting request; only appear() does.
        QCOMPARE(model.tab(), CYTab::vault);
        model.appear();
        QCOMPARE(model.tab(), CYTab::safety);
        QCOMPARE(f.router.openTab(), std::nullopt);
        // Leaves safety first, so that the last request has a visible effect.
        model.select(u"agent"_s);
        f.router.setOpenTab(CYTab::safety);
        QCOMPARE(model.tab(), CYTab::safety);
    }

    void finishQuickSave_data()
    {
        QTest::addColumn<bool>("saved");
        QTest::newRow("a key saved") << true;
        QTest::newRow("cancelled") << false;
    }

    void finishQuickSave()
    {
        QFETCH(bool, saved);
        AppFixture f;
        RootViewModel model(f.services);
        model.select(u"teams"_s);
        // A selection made beforehand shows the difference between the two rows: saving replaces
        // it with the new key and moves to vault, cancelling leaves both it and the teams tab as
        // they were.
        const QUuid earlier = QUuid::createUuid();
        f.router.setSelectedSecret(earlier);
        f.router.setQuickSave(QuickSaveRequest::withText(u"sk-test"_s));
        // No editor screen exists yet: nothing is presented, the request stays in the router.
        QCOMPARE(model.sheet(), QString());
        QVERIFY(f.router.quickSave());
        const QUuid key = QUuid::createUuid();
        // The outcome travels as text: the saved key's UUID without braces, or an empty string for
        // a cancelled editor. The request is cleared in both cases.
        model.finishQuickSave(saved ? key.toString(QUuid::WithoutBraces) : QString());
        QCOMPARE(f.router.quickSave(), std::nullopt);
        QCOMPARE(model.tab(), saved ? CYTab::vault : CYTab::teams);
        QCOMPARE(f.router.selectedSecret(), saved ? key : earlier);
    }

    // "-quickSave" asks for the editor with the demonstration line at once, and keeps the
    // guide from opening by itself.
    void quickSaveArgument()
    {
        AppFixture f({u"-quickSave"_s});
        RootViewModel model(f.services);
        model.appear();
        const std::optional<QuickSaveRequest> request = f.router.quickSave();
        QVERIFY(request);
        QVERIFY(request->text);
        // The line is pinned by its length in UTF-8 bytes and its short fingerprint, so it is not
        // repeated here, yet any edit to it makes this test fail.
        QCOMPARE(request->text->toUtf8().size(), 72);
        QCOMPARE(shortFingerprint(*request->text), u"abf838dc73c642d0"_s);
        QVERIFY(!request->suggestion);
        QVERIFY(!f.router.isGuideWaiting());
        // Lets the whole delay pass, to show that no guide was scheduled behind the waiting flag
        // either.
        f.advanceRouterTimers(std::chrono::milliseconds(RootViewModel::guideDelayMs));
        QCOMPARE(f.router.showGuide(), false);
    }

    // The guide is asked for a moment after the root view appears while it is due ("-guide"
    // even when seen), also when the view has gone meanwhile; only its close action ends it.
    void guideRequest_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("seen");
        QTest::addColumn<bool>("asked");
        QTest::newRow("first start") << QStringList() << false << true;
        QTest::newRow("seen") << QStringList() << true << false;
        QTest::newRow("-guide although seen") << QStringList{u"-guide"_s} << true << true;
    }

    void guideRequest()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, seen);
        QFETCH(bool, asked);
        AppFixture f(arguments);
        // Stored before appear(), which decides from this flag and the arguments whether the guide
        // is due.
        f.defaults().setValue(QString::fromLatin1(QuickGuide::seenKey), seen);
        auto model = std::make_unique<RootViewModel>(f.services);
        QSignalSpy requested(&f.router, &AppRouter::showGuideChanged);
        model->appear();
        QCOMPARE(f.router.showGuide(), false);
        QCOMPARE(f.router.isGuideWaiting(), asked);
        // The model goes while the delay is still running. The wait is kept by the router, so the
        // guide must still be asked for on time.
        model.reset();
        // Stops one millisecond short and then adds the last one, which fixes the request to
        // exactly guideDelayMs after appear().
        f.advanceRouterTimers(std::chrono::milliseconds(RootViewModel::guideDelayMs - 1));
        QCOMPARE(f.router.showGuide(), false);
        f.advanceRouterTimers(std::chrono::milliseconds(1));
        QCOMPARE(f.router.showGuide(), asked);
        QVERIFY(!f.router.isGuideWaiting());
        if (!asked)
            return;
        // A fresh model on the same services stands for the next root view. Ending a quick save
        // there must leave the guide open; finishGuide() then closes it.
        RootViewModel next(f.services);
        next.finishQuickSave(QString());
        QCOMPARE(f.router.showGuide(), true);
        next.finishGuide();
        QCOMPARE(f.router.showGuide(), false);
    }

    void syncRow_data()
    {
        QTest::addColumn<CloudSyncStatus>("status");
        QTest::addColumn<QString>("vi");
        QTest::addColumn<QString>("en");
        QTest::addColumn<BeChot::Mood>("mood");
        using K = CloudSyncStatus::Kind;
        QTest::newRow("off") << CloudSyncStatus::off() << u"Chỉ trên máy này"_s << u"Only on this computer"_s
                             << BeChot::Mood::Sleepy;
        // These three kinds share one text and one mood. The row name comes from the status's own
        // description, so a failure tells which kind it was.
        for (const K kind : {K::Starting, K::Idle, K::Syncing}) {
            const CloudSyncStatus status{kind, 0, {}};
            QTest::addRow("%s", qPrintable(status.description()))
                << status << u"Đồng bộ đám mây"_s << u"Cloud sync"_s << BeChot::Mood::Happy;
        }
        QTest::newRow("noAccount") << CloudSyncStatus{K::NoAccount, 0, {}} << u"Chưa đăng nhập đám mây"_s
                                   << u"Not signed in to the cloud"_s << BeChot::Mood::Worried;
        QTest::newRow("waitingForKey(0)") << CloudSyncStatus::waitingForKey(0) << u"Chờ khoá đám mây"_s
                                          << u"Waiting for the cloud key"_s << BeChot::Mood::Worried;
        // Same text and mood as with 0: the number waiting does not show in this row.
        QTest::newRow("waitingForKey(7)") << CloudSyncStatus::waitingForKey(7) << u"Chờ khoá đám mây"_s
                                          << u"Waiting for the cloud key"_s << BeChot::Mood::Worried;
        // The error's own text never shows in the sidebar.
        QTest::newRow("error") << CloudSyncStatus::error(u"The network is down"_s) << u"Lỗi đồng bộ"_s
                               << u"Sync error"_s << BeChot::Mood::Worried;
    }

    void syncRow()
    {
        QFETCH(CloudSyncStatus, status);
        QFETCH(QString, vi);
        QFETCH(QString, en);
        QFETCH(BeChot::Mood, mood);
        AppFixture f;
        MacSidebarModel model(f.services);
        QSignalSpy changed(&model, &MacSidebarModel::syncStatusChanged);
        model.setSyncStatus(status);
        // A new model starts as off, so the "off" row sets an equal status and announces nothing,
        // while the others announce once. Setting the same status again below must not add a
        // signal.
        QCOMPARE(changed.count(), status == CloudSyncStatus::off() ? 0 : 1);
        model.setSyncStatus(status);
        QCOMPARE(changed.count(), status == CloudSyncStatus::off() ? 0 : 1);
        QCOMPARE(model.syncText(), vi);
        QCOMPARE(model.syncMood(), mood);
        // No status is set after the switch: the text has to follow the language on its own.
        f.language.activate(u"en"_s);
        QCOMPARE(model.syncText(), en);
    }

    void keyCountFollowsTheStore()
    {
        AppFixture f;
        f.unlock();
        // Made before the key is added, so the count has to follow the store and cannot be a
        // number taken at construction.
        MacSidebarModel model(f.services);
        QCOMPARE(model.keyCountText(), u"0 khoá"_s);
        Secret secret;
        secret.id = QUuid::createUuid();
        secret.name = u"GitHub"_s;
        secret.value = u"value-github-0000000000001"_s;
        QVERIFY(f.store().add(secret));
        QCOMPARE(model.keyCount(), 1);
        QCOMPARE(model.keyCountText(), u"1 khoá"_s);
        // Locking drops the decrypted vault: nothing is counted while locked.
        f.lock.setLocked(true);
        QCOMPARE(model.keyCount(), 0);
    }

    // "Khoá ngay": the lock closes only when locking is switched on; the decrypted vault is
    // dropped either way.
    void lockNow_data()
    {
        QTest::addColumn<bool>("requireUnlock");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }

    void lockNow()
    {
        QFETCH(bool, requireUnlock);
        AppFixture f;
        f.defaults().setValue(u"requireUnlock"_s, requireUnlock);
        f.unlock();
        QVERIFY(f.store().isLoaded());
        AppRootModel root(f.services);
        MacSidebarModel sidebar(f.services);
        sidebar.lockNow();
        // Lock state and loaded state are separate. With requireUnlock off, this test ends with
        // the lock open and the vault dropped all the same.
        QCOMPARE(f.lock.isLocked(), requireUnlock);
        QCOMPARE(root.isLocked(), requireUnlock);
        QVERIFY(!f.store().isLoaded());
    }

    // Each root view's launch task loads the vault when the lock is open, then awaits the
    // start-up; while locked it only awaits the start-up.
    void launchTask_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::newRow("unlocked") << false;
        QTest::newRow("locked") << true;
    }

    void launchTask()
    {
        QFETCH(bool, locked);
        AppFixture f;
        // Sets the lock directly and does not call unlock(), so a vault found loaded at the end
        // was loaded by launch().
        f.lock.setLocked(locked);
        int startups = 0;
        // Counts its runs and finishes at once. It is put in place before the root model is built
        // from these services.
        f.services.startup = [&startups]() -> QCoro::Task<> {
            ++startups;
            co_return;
        };
        AppRootModel root(f.services);
        QSignalSpy launched(&root, &AppRootModel::launchedChanged);
        root.launch();
        // The launch may end inside launch() or later in the event loop. The count is checked
        // first because wait() only notices a signal that comes after it starts, and would time
        // out if the launch had already ended.
        QVERIFY(launched.count() == 1 || launched.wait());
        QCOMPARE(startups, 1);
        QCOMPARE(f.store().isLoaded(), !locked);
        // Launching the same model again must not run the start-up a second time.
        root.launch();
        QCOMPARE(startups, 1);
    }

    // A stored language switches the texts before the content is rebuilt, whoever stored it.
    void languageKeyFollowsTheSetting()
    {
        AppFixture f;
        AppRootModel root(f.services);
        QSignalSpy rebuilt(&root, &AppRootModel::languageKeyChanged);
        QCOMPARE(root.languageKey(), QString());
        // Written straight to the settings, past the language object, which must still end up on
        // "en".
        f.defaults().setValue(u"app.language"_s, u"en"_s);
        QCOMPARE(rebuilt.count(), 1);
        QCOMPARE(root.languageKey(), u"en"_s);
        QCOMPARE(f.language.code(), u"en"_s);
        // The other way round: the language object stores the choice itself, and that too gives
        // exactly one rebuild.
        f.language.apply(AppLanguage::Vi, f.defaults());
        QCOMPARE(rebuilt.count(), 2);
        QCOMPARE(root.languageKey(), u"vi"_s);
        // A different setting must not rebuild the content.
        f.defaults().setValue(u"theme"_s, u"dark"_s);
        QCOMPARE(rebuilt.count(), 2);
    }

    // The content rebuilt for a language switch shows the tab the user switched on (Settings),
    // not the launch tab; the next new root view (an unlock) starts on the launch tab again.
    void languageSwitchKeepsTheTab()
    {
        AppFixture f;
        // No later line reads it; it is here to react to the stored language, as the test above
        // shows it doing.
        AppRootModel root(f.services);
        {
            RootViewModel before(f.services);
            before.select(u"settings"_s);
            f.defaults().setValue(u"app.language"_s, u"en"_s);
            // Created while the earlier view model is still alive and right after the switch, so
            // it takes over settings.
            RootViewModel rebuilt(f.services);
            QCOMPARE(rebuilt.tabName(), u"settings"_s);
        }
        // Both earlier models are gone by now. The tab was handed over for that one rebuild only,
        // and without arguments the launch tab is vault.
        RootViewModel later(f.services);
        QCOMPARE(later.tabName(), u"vault"_s);
    }

    void quickGuideShouldShow_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // A QVariant column, so that a flag never stored (an invalid value) can be told from a
        // stored false, and a text from a bool.
        QTest::addColumn<QVariant>("seen");
        QTest::addColumn<bool>("shows");
        QTest::newRow("first start") << QStringList() << QVariant() << true;
        QTest::newRow("not seen") << QStringList() << QVariant(false) << true;
        QTest::newRow("seen") << QStringList() << QVariant(true) << false;
        // Only a stored bool counts as seen; the text "true" does not, so the guide still shows.
        QTest::newRow("seen, stored as text") << QStringList() << QVariant(u"true"_s) << true;
        QTest::newRow("-guide although seen") << QStringList{u"-guide"_s} << QVariant(true) << true;
        QTest::newRow("-quickSave") << QStringList{u"-quickSave"_s} << QVariant() << false;
        // "-guide" wins over both the seen flag and "-quickSave", even when it comes later in the
        // list.
        QTest::newRow("-guide before -quickSave") << QStringList{u"-quickSave"_s, u"-guide"_s} << QVariant(true) << true;
        // Arguments are compared as whole words, so a longer one that begins with "-guide" has no
        // effect.
        QTest::newRow("-guides is another word") << QStringList{u"-guides"_s} << QVariant(true) << false;
    }

    void quickGuideShouldShow()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QVariant, seen);
        QFETCH(bool, shows);
        // Built without arguments: the row's list goes straight to shouldShow(), and only the
        // settings come from the fixture.
        AppFixture f;
        if (seen.isValid())
            f.defaults().setValue(QString::fromLatin1(QuickGuide::seenKey), seen);
        QCOMPARE(QuickGuide::shouldShow(arguments, f.defaults()), shows);
    }
};

// Supplies a main() that runs the private slots as tests. The moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestRootViewModel)

#include "tst_rootviewmodel.moc"
