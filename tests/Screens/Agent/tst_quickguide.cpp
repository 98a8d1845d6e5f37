/*
 * Drives QuickGuideModel without its view and checks what a page shows, what is stored and what
 * lands in the agents' files. Apart from the one for the static proofChip(), each test builds a
 * fresh AgentScreenFixture and then a model over its services. The navigation tests move between
 * pages; most connect tests run connectAgentsTask() to its end and then compare the state, the
 * settings and the written names. Two tests go further: one holds the folder dialog open, the
 * other lets the Agent tab write the same file.
 */
#include "AgentScreenFixture.h"
#include "App/QuickGuide.h"
#include "Core/AppLanguage.h"
#include "Screens/Agent/QuickGuideModel.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>

// The quick guide's model over the window's test services and the agent services in a
// throwaway home: the navigation, what finishing stores, the page texts and the connect step.
class TestQuickGuide : public QObject {
    Q_OBJECT

private:
    // A test declares its fixture before the model, so the model is destroyed first and does not
    // outlive the services it was built from.
    static std::unique_ptr<QuickGuideModel> guide(AgentScreenFixture &f)
    {
        return std::make_unique<QuickGuideModel>(f.services, *f.agent);
    }
    static QString seen() { return QString::fromLatin1(QuickGuide::seenKey); }

private Q_SLOTS:
    // From a page, one action (or none): the page shown and the footer.
    void navigation_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("action"); // "", "back" or "next"
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("back");
        QTest::addColumn<QString>("next");
        const QString backText = QStringLiteral("Quay lại");
        QTest::newRow("first page") << 0 << "" << 0 << QString() << "Tiếp";
        QTest::newRow("next from the first") << 0 << "next" << 1 << backText << "Tiếp";
        QTest::newRow("back on the first does nothing") << 0 << "back" << 0 << QString() << "Tiếp";
        QTest::newRow("back from 3") << 3 << "back" << 2 << backText << "Tiếp";
        QTest::newRow("next to the last") << 4 << "next" << 5 << backText << "Bắt đầu dùng";
        QTest::newRow("last page") << 5 << "" << 5 << backText << "Bắt đầu dùng";
        QTest::newRow("past the end shows the last") << 9 << "" << 5 << backText << "Bắt đầu dùng";
        // Going back counts from the page shown, not from the number set: 9 is shown as 5, and one
        // back from there is 4.
        QTest::newRow("back from past the end") << 9 << "back" << 4 << backText << "Tiếp";
    }

    void navigation()
    {
        QFETCH(int, start);
        QFETCH(QString, action);
        QFETCH(int, shown);
        QFETCH(QString, back);
        QFETCH(QString, next);
        AgentScreenFixture f;
        auto model = guide(f);
        QCOMPARE(model->page(), 0);
        // The page is set before the spies exist, so they record only what the action does.
        model->setPage(start);
        QSignalSpy stored(&f.defaults(), &UserDefaults::valueChanged);
        QSignalSpy closed(model.get(), &QuickGuideModel::closed);
        // With an empty action the model stays where setPage() put it.
        if (action == QLatin1String("back"))
            model->back();
        else if (action == QLatin1String("next"))
            model->nextOrFinish();
        QCOMPARE(model->shownPage(), shown);
        QCOMPARE(model->backLabel(), back);
        QCOMPARE(model->nextLabel(), next);
        // Moving stores nothing and closes nothing.
        QCOMPARE(stored.count(), 0);
        QCOMPARE(closed.count(), 0);
        // Six dots, the shown page's alone wide.
        const QVariantList dots = model->dots().toList();
        QCOMPARE(dots.size(), 6);
        QCOMPARE(model->pagesValue().toList().size(), 6);
        for (int i = 0; i < dots.size(); ++i)
            QCOMPARE(dots.at(i).toMap().value(QStringLiteral("wide")).toBool(), i == shown);
    }

    // "Bắt đầu dùng" on the last page and the close button on the first: "quickGuideSeen" and
    // nothing else, then closed().
    void finishingStoresSeen_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("close");
        QTest::newRow("finish on the last page") << 5 << false;
        // Page 8 is shown as the last page, so nextOrFinish() finishes from there instead of
        // moving on.
        QTest::newRow("finish past the end") << 8 << false;
        QTest::newRow("close on the first page") << 0 << true;
        QTest::newRow("close on the agents page") << 2 << true;
    }

    void finishingStoresSeen()
    {
        QFETCH(int, start);
        QFETCH(bool, close);
        AgentScreenFixture f;
        // The key has to be absent at the start, so that the one stored value counted below can
        // only come from closing the guide.
        QVERIFY(!f.defaults().contains(seen()));
        auto model = guide(f);
        model->setPage(start);
        QSignalSpy stored(&f.defaults(), &UserDefaults::valueChanged);
        QSignalSpy closed(model.get(), &QuickGuideModel::closed);
        if (close)
            model->skip();
        else
            model->nextOrFinish();
        QCOMPARE(closed.count(), 1);
        QCOMPARE(stored.count(), 1);
        // valueChanged carries the key as its first argument.
        QCOMPARE(stored.first().first().toString(), seen());
        // The default is false, so an absent key would fail here too.
        QCOMPARE(f.defaults().boolOrDefault(seen(), false), true);
        // The next presentation starts afresh.
        QCOMPARE(guide(f)->shownPage(), 0);
    }

    // The texts of the six pages, with the Linux wording, in both languages.
    void pageTexts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("proof"); // inside the agents page's body
        QTest::addColumn<QString>("chip");  // the last page's last chip
        QTest::addColumn<QString>("firstTitle");
        QTest::newRow("vi") << "vi" << "bạn chạm mật khẩu máy tính, kết quả" << "Mật khẩu máy tính"
                            << "Chỉ trên máy bạn & đám mây của bạn";
        QTest::newRow("en") << "en" << "computer password" << "Computer password" << "Only on your computer & in your cloud";
    }

    void pageTexts()
    {
        QFETCH(QString, language);
        QFETCH(QString, proof);
        QFETCH(QString, chip);
        QFETCH(QString, firstTitle);
        AgentScreenFixture f;
        // pages() words its texts when it is called, so the language is switched first.
        f.language.activate(language);
        // The name of the unlock method goes into the agents page's body as running text, while
        // the last page's chip shows the same name with a capital letter.
        const QList<QuickGuideModel::Page> pages = QuickGuideModel::pages(f.lock.biometryName());
        QCOMPARE(pages.size(), 6);
        QCOMPARE(pages.at(0).title, firstTitle);
        QVERIFY2(pages.at(2).body.contains(proof), qPrintable(pages.at(2).body));
        QCOMPARE(pages.at(5).chips.last(), chip);
        const QStringList icons{"lock.shield.fill", "doc.on.clipboard.fill", "sparkles", "dot.radiowaves.left.and.right",
                                "person.2.fill", "wand.and.stars"};
        const QList<CYCardStyle::Style> styles{CYCardStyle::Mint, CYCardStyle::Sky, CYCardStyle::Lilac,
                                               CYCardStyle::Sand, CYCardStyle::Sky, CYCardStyle::Mint};
        for (int i = 0; i < pages.size(); ++i) {
            const QuickGuideModel::Page &page = pages.at(i);
            QCOMPARE(page.icon, icons.at(i));
            QCOMPARE(page.style, styles.at(i));
            // The storage flag belongs to the first page alone and the mcp flag to the third
            // alone.
            QCOMPARE(page.storage, i == 0);
            QCOMPARE(page.mcp, i == 2);
            // Nothing Linux has not: no Mac, no iCloud, no Apple keys.
            const QString all = page.title + page.body + page.chips.join(QString());
            // Some of these words are not ASCII, so they are decoded with fromUtf8() before the
            // search, which is case-sensitive.
            for (const char *word : {"Mac", "iCloud", "CloudKit", "⌘", "⌥", "Touch ID"})
                QVERIFY2(!all.contains(QString::fromUtf8(word)), qPrintable(all));
        }
        QCOMPARE(pages.at(1).chips.first(), QStringLiteral("Ctrl+Alt+K"));
        QCOMPARE(pages.at(5).chips.first(), QStringLiteral("Ctrl+Alt+P"));
        // The model's own texts follow the switch.
        auto model = guide(f);
        // A new model stands on the first page, so the title in its state is the first page's.
        QCOMPARE(model->testState().value(QStringLiteral("title")).toString(), firstTitle);
        QVERIFY(model->toolSubtitle().startsWith(f.lock.biometryName()));
    }

    void proofChip_data()
    {
        QTest::addColumn<QString>("proof");
        QTest::addColumn<QString>("chip");
        QTest::newRow("lower-case first letter") << "mật khẩu máy tính" << "Mật khẩu máy tính";
        QTest::newRow("already a capital") << "Touch ID" << "Touch ID";
        QTest::newRow("a letter with its mark") << "đăng nhập" << "Đăng nhập";
        // One letter made of two UTF-16 units: upper-casing the first unit alone would leave it as
        // it is.
        QTest::newRow("outside the basic plane") << "𐐨x" << "𐐀x";
        // An empty name has no first letter to change and has to come back empty.
        QTest::newRow("empty") << "" << "";
    }

    void proofChip()
    {
        QFETCH(QString, proof);
        QFETCH(QString, chip);
        QCOMPARE(QuickGuideModel::proofChip(proof), chip);
    }

    // Every key's name, derived when it has none, in vault order, duplicates kept; the block
    // in the agents' files lists them.
    void connectNames_data()
    {
        QTest::addColumn<QStringList>("keys"); // "display name|environment name", oldest first
        QTest::addColumn<QString>("written");
        // With no keys the block still gets a placeholder, so the expected text is not empty.
        QTest::newRow("empty vault") << QStringList{} << "(chưa có)";
        QTest::newRow("derived from the display name") << QStringList{"my api key|"} << "MY_API_KEY";
        // An environment name cannot start with a digit, so an underscore goes in front of the
        // derived one.
        QTest::newRow("starting with a digit") << QStringList{"2nd token|"} << "_2ND_TOKEN";
        QTest::newRow("duplicates kept") << QStringList{"One|SAME_KEY", "Two|SAME_KEY"} << "SAME_KEY, SAME_KEY";
        // "new one" is added 10 seconds after "Old" and so comes first; its name is derived, while
        // OLD_KEY is taken as given.
        QTest::newRow("mixed, newest first") << QStringList{"Old|OLD_KEY", "new one|"} << "NEW_ONE, OLD_KEY";
    }

    void connectNames()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, written);
        AgentScreenFixture f;
        f.install(QStringLiteral(".claude"));
        // With a last-seen time stored, connecting finishes here without a toast. The tests that
        // put cy into ~/.local/bin leave this value out.
        f.defaults().setValue(QString::fromLatin1(AgentBridge::lastSeenKey), f.vault.clock.now());
        for (const QString &key : keys) {
            // Splits at the bar: "One|SAME_KEY" gives "One" and "SAME_KEY", and "my api key|"
            // gives an empty environment name.
            f.add(key.section(QLatin1Char('|'), 0, 0), key.section(QLatin1Char('|'), 1));
            // Sets the keys' times apart, so that newest first is a definite order.
            f.vault.clock.advanceSeconds(10);
        }
        f.folderDialog.answer = f.homePath;
        auto model = guide(f);
        QSignalSpy agent(model.get(), &QuickGuideModel::agentChanged);
        QVERIFY(!model->agentConnected());
        // waitFor() runs the event loop until the task is finished, so the checks below see the
        // final state.
        QCoro::waitFor(model->connectAgentsTask());
        QCOMPARE(f.folderDialog.requests.size(), 1);
        // Agent folders such as .claude start with a dot, and a dialog that hides such folders
        // would not show them.
        QVERIFY(f.folderDialog.requests.first().showHidden);
        QVERIFY(model->agentConnected());
        // At least one signal is asked for, not an exact number, so connecting may report its
        // changes in several steps.
        QVERIFY(agent.count() >= 1);
        QCOMPARE(AgentScreenFixture::namesIn(f.home(QStringLiteral(".claude/CLAUDE.md"))), written);
        QCOMPARE(model->agentLabel(), QStringLiteral("Đã kết nối Claude Code"));
        // The guide shows no toast of its own.
        QVERIFY(!f.toaster.isShowing());
        QVERIFY(!model->isBusy());
    }

    // Connected: which applications the label names, in the agents' table order.
    void connectedLabel_data()
    {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("english");
        // Finding no application is not a failure: the model still counts as connected, and the
        // label says that none was seen.
        QTest::newRow("none") << QStringList{} << "Đã bật — chưa thấy app AI nào trên máy"
                              << "On — no AI app found on this computer yet";
        // The folders are made in one order and named in another, so the label cannot simply
        // follow the order of installation.
        QTest::newRow("two") << QStringList{".codex", ".claude"} << "Đã kết nối Claude Code, Codex"
                             << "Connected Claude Code, Codex";
        QTest::newRow("instructions first, then MCP only") << QStringList{".cursor", ".gemini"}
                                                           << "Đã kết nối Gemini CLI, Cursor" << "Connected Gemini CLI, Cursor";
    }

    void connectedLabel()
    {
        QFETCH(QStringList, installed);
        QFETCH(QString, label);
        QFETCH(QString, english);
        AgentScreenFixture f;
        for (const QString &folder : installed)
            f.install(folder);
        f.grantHome();
        f.defaults().setValue(QString::fromLatin1(AgentBridge::lastSeenKey), f.vault.clock.now());
        auto model = guide(f);
        QCoro::waitFor(model->connectAgentsTask());
        // The stored home folder is used: no dialog.
        QVERIFY(f.folderDialog.requests.isEmpty());
        QVERIFY(model->agentConnected());
        QCOMPARE(model->agentLabel(), label);
        QCOMPARE(model->testState().value(QStringLiteral("agent")).toMap().value(QStringLiteral("label")).toString(), label);
        // Created after connecting, so the signals counted here come from the language switch.
        QSignalSpy agent(model.get(), &QuickGuideModel::agentChanged);
        f.language.activate(QStringLiteral("en"));
        QVERIFY(agent.count() >= 1);
        // The same connection is worded anew, without connecting a second time.
        QCOMPARE(model->agentLabel(), english);
    }

    void cancelledFolderDialogInstallsNothing()
    {
        AgentScreenFixture f;
        f.install(QStringLiteral(".claude"));
        // The temporary QFile creates an empty file and closes it at the end of the statement.
        QVERIFY(QFile(f.vault.dir.filePath(QStringLiteral("cy"))).open(QIODevice::WriteOnly));
        f.add(QStringLiteral("Key"), QStringLiteral("A_KEY"));
        auto model = guide(f);
        // No answer was given to the fixture's folder dialog, which counts as a cancel.
        QCoro::waitFor(model->connectAgentsTask());
        QCOMPARE(f.folderDialog.requests.size(), 1);
        QVERIFY(!model->agentConnected());
        QVERIFY(model->agentLabel().isEmpty());
        // A cancel may leave no trace in the settings: no installed path, no home folder and no on
        // key.
        QVERIFY(!f.defaults().contains(QString::fromLatin1(AgentBridge::installedPathKey)));
        QVERIFY(!f.defaults().contains(QString(AgentGlobal::homeBookmarkKey)));
        QVERIFY(!f.defaults().contains(QString::fromLatin1(AgentGlobal::onKey)));
        QVERIFY(!QFileInfo::exists(f.home(QStringLiteral(".claude/CLAUDE.md"))));
        QVERIFY(!f.toaster.isShowing());
        // Cancelling has to end the busy state as well, because a press while busy does not open
        // the dialog.
        QVERIFY(!model->isBusy());
    }

    // A cy that cannot be installed is said on the page, never shown as connected, and the
    // button tries again; once it goes in, the label shows.
    void failedInstallIsShownOnThePage()
    {
        AgentScreenFixture f;
        f.install(QStringLiteral(".codex"));
        QVERIFY(QFile(f.vault.dir.filePath(QStringLiteral("cy"))).open(QIODevice::WriteOnly));
        f.folderDialog.answer = f.homePath;
        // A file where ~/.local/bin should be.
        QVERIFY(QDir().mkpath(f.home(QStringLiteral(".local"))));
        QVERIFY(QFile(f.home(QStringLiteral(".local/bin"))).open(QIODevice::WriteOnly));
        auto model = guide(f);
        QCoro::waitFor(model->connectAgentsTask());
        QVERIFY(!model->agentConnected());
        const QString error = model->installError();
        // Only the beginning is compared, as what follows the colon depends on the failure.
        QVERIFY2(error.startsWith(QStringLiteral("Không cài được cy vào ~/.local/bin: ")),
                 qPrintable(error));
        const QVariantMap agent = model->testState().value(QStringLiteral("agent")).toMap();
        QCOMPARE(agent.value(QStringLiteral("connected")).toBool(), false);
        QCOMPARE(agent.value(QStringLiteral("installError")).toString(), error);
        QVERIFY(!f.defaults().contains(QString::fromLatin1(AgentBridge::installedPathKey)));
        QVERIFY(!model->isBusy());

        // With the file out of the way the folder can be made, and the same model is asked again
        // without being rebuilt.
        QVERIFY(QFile::remove(f.home(QStringLiteral(".local/bin"))));
        QCoro::waitFor(model->connectAgentsTask());
        // A success clears the earlier error, so the page does not show an error beside the
        // connected label.
        QVERIFY(model->installError().isEmpty());
        QVERIFY(model->agentConnected());
        QCOMPARE(model->agentLabel(), QStringLiteral("Đã kết nối Codex"));
        // Being there is not enough: the installed cy has to be executable to work from a
        // terminal.
        QVERIFY(QFileInfo(f.home(QStringLiteral(".local/bin/cy"))).isExecutable());
    }

    // cy goes into ~/.local/bin without a dialog and the place is stored; the toast says where.
    void installStoresThePath()
    {
        AgentScreenFixture f;
        QFile cy(f.vault.dir.filePath(QStringLiteral("cy")));
        QVERIFY(cy.open(QIODevice::WriteOnly) && cy.write("#!/bin/sh\n") > 0);
        // Closing writes out the buffered bytes, which could otherwise be missing from the file
        // when it is installed.
        cy.close();
        f.folderDialog.answer = f.homePath;
        auto model = guide(f);
        QCoro::waitFor(model->connectAgentsTask());
        // No agent folder was set up in this home, so the label reports no application, while cy
        // itself still goes in.
        QCOMPARE(model->agentLabel(), QStringLiteral("Đã bật — chưa thấy app AI nào trên máy"));
        QCOMPARE(f.defaults().stringOrDefault(QString::fromLatin1(AgentBridge::installedPathKey)),
                 f.home(QStringLiteral(".local/bin/cy")));
        QCOMPARE(f.toastText(), QStringLiteral("Đã cài cy vào ~/.local/bin — mở terminal gõ cy ls để thử"));
    }

    // A second press while the dialog is open asks nothing more.
    void connectWhileTheDialogIsOpen()
    {
        AgentScreenFixture f;
        HeldFolderDialog held;
        held.answer = f.homePath;
        // The held dialog takes the place of the fixture's, so the test decides when the answer
        // comes.
        AgentScreenServices agent{f.global, f.projects, *f.bridge, f.clipboard, held, f.fileManager};
        f.defaults().setValue(QString::fromLatin1(AgentBridge::lastSeenKey), f.vault.clock.now());
        QuickGuideModel model(f.services, agent);
        // connectAgents() starts the work and returns while the dialog is still open, unlike
        // connectAgentsTask(), which the other tests wait for.
        model.connectAgents();
        QVERIFY(model.isBusy());
        model.connectAgents();
        QCOMPARE(held.asked, 1);
        // The spy has to exist before the dialog is released, or it could miss the change.
        QSignalSpy busy(&model, &QuickGuideModel::busyChanged);
        held.release.setSingleShot(true);
        // A timer of 0 ms fires only when the event loop runs, here inside busy.wait(), so the
        // answer cannot come before the test is waiting for it.
        held.release.start(0);
        QVERIFY(busy.wait(5000));
        QVERIFY(!model.isBusy());
        QVERIFY(model.agentConnected());
        // The second press was dropped, not queued: no other dialog has followed by the time the
        // first is answered.
        QCOMPARE(held.asked, 1);
    }

    // The guide lists every key, the Agent tab only those with an environment name: whichever
    // writes last decides.
    void theTwoNameRules()
    {
        AgentScreenFixture f;
        f.install(QStringLiteral(".claude"));
        f.defaults().setValue(QString::fromLatin1(AgentBridge::lastSeenKey), f.vault.clock.now());
        f.add(QStringLiteral("Named"), QStringLiteral("NAMED_KEY"));
        f.vault.clock.advanceSeconds(10);
        // This key has no environment name, so the guide derives MY_API_KEY for it and the Agent
        // tab leaves it out.
        f.add(QStringLiteral("my api key"), QString());
        f.folderDialog.answer = f.homePath;
        const QString file = f.home(QStringLiteral(".claude/CLAUDE.md"));

        auto model = guide(f);
        QCoro::waitFor(model->connectAgentsTask());
        // The derived name stands first because its key was added 10 seconds later.
        QCOMPARE(AgentScreenFixture::namesIn(file), QStringLiteral("MY_API_KEY, NAMED_KEY"));

        auto screen = f.model();
        // Appearing is enough to rewrite the list in the file; nothing is pressed on the Agent
        // tab.
        screen->appear();
        QCOMPARE(AgentScreenFixture::namesIn(file), QStringLiteral("NAMED_KEY"));
        screen->disappear();

        // The guide again, with the same connection: it asks for nothing and writes its list.
        model->setPage(0);
        auto again = guide(f);
        // A new model over the same fixture is connected from the start, before its own connect
        // step has run.
        QVERIFY(again->agentConnected());
        QCoro::waitFor(again->connectAgentsTask());
        // Still the single request of the first connection: the home folder chosen then is used
        // again.
        QCOMPARE(f.folderDialog.requests.size(), 1);
        QCOMPARE(AgentScreenFixture::namesIn(file), QStringLiteral("MY_API_KEY, NAMED_KEY"));
    }
};

QTEST_MAIN(TestQuickGuide)

#include "tst_quickguide.moc"
