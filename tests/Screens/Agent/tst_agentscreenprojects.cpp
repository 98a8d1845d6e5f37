/*
 * Drives the project actions of AgentScreenModel and checks what each leaves behind: the rows, the
 * toast, the error line, the stored projects and the files on disk. Tests build their own fixture,
 * and where an add goes through the fixture's folder dialog they set its answer first, then wait
 * for addProjectTask() to finish. Time moves only when a test advances the fixture's clock, so
 * stored dates can be compared exactly. The last test swaps in a dialog that stays open, to see
 * what happens while an add is still waiting.
 */
#include "AgentScreenFixture.h"
#include "Screens/Agent/BridgeSectionModel.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The icons expected beside a toast: ok after a write or when a project is already up to date,
// fail when its folder can't be opened.
const QString ok = u"checkmark.circle.fill"_s;
const QString fail = u"xmark.octagon.fill"_s;

} // namespace

// The project folders of the agent screen: the real AgentProjects on a throwaway home, the
// folder and save dialogs answered in code, a fixed clock.
class TestAgentScreenProjects : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void addNewFolder();
    void folderWithOnlyAgentsMd();
    void sameFolderAgainReplacesInPlace();
    void cancelChangesNothing();
    void failedAddShowsOnlyTheErrorLine();
    void addOffersCyWhenMissing();
    void rewriteUpToDateAndAfterRemoval();
    void rewriteAfterAKeyWasAdded();
    void removeLeavesTheFiles();
    // QtTest calls the _data slot first, then runs detailLine once for each row it made.
    void detailLine_data();
    void detailLine();
    void revealAsksTheFileManager();
    void actionsWaitForAnOpenDialog();

private:
    static QString project(AgentScreenFixture &f, const QString &name)
    {
        // home() only builds the path. The folder is created here because an add to a missing one
        // fails, which failedAddShowsOnlyTheErrorLine relies on by calling home() alone.
        const QString path = f.home(name);
        QDir().mkpath(path);
        return path;
    }
    // cy counts as installed: no installation is offered.
    static void cySeen(AgentScreenFixture &f)
    {
        // Must be called before the add. Tests about the offer itself leave this out.
        f.defaults().setValue(QString::fromLatin1(AgentBridge::lastSeenKey), f.vault.clock.now());
    }
};

void TestAgentScreenProjects::addNewFolder()
{
    AgentScreenFixture f;
    cySeen(f);
    f.add(u"OpenAI"_s, u"OPENAI_API_KEY"_s);
    const QString folder = project(f, u"shop-api"_s);
    f.folderDialog.answer = folder;
    auto model = f.model();
    // With no projects the count line is an invitation; after the add below it reads "1 dự án ·
    // …".
    QCOMPARE(model->projectsCountText(), u"Thêm từng dự án để Cursor và agent đọc CLAUDE.md / AGENTS.md ngay trong thư mục đó."_s);
    QSignalSpy changed(model.get(), &AgentScreenModel::projectsChanged);

    QCoro::waitFor(model->addProjectTask());
    QCOMPARE(f.folderDialog.requests.size(), 1);
    const FolderDialogRequest &asked = f.folderDialog.requests.constFirst();
    QCOMPARE(asked.title, u"Chọn thư mục dự án"_s);
    QCOMPARE(asked.message, u"Rovudova sẽ ghi hướng dẫn (chỉ tên biến, không có key) vào CLAUDE.md / AGENTS.md trong thư mục này."_s);
    QCOMPARE(asked.acceptLabel, u"Kết nối"_s);
    QCOMPARE(AgentScreenFixture::namesIn(folder + u"/CLAUDE.md"_s), u"OPENAI_API_KEY"_s);
    QCOMPARE(AgentScreenFixture::namesIn(folder + u"/AGENTS.md"_s), u"OPENAI_API_KEY"_s);
    QCOMPARE(f.toastText(), u"Đã ghi CLAUDE.md & AGENTS.md vào shop-api"_s);
    QCOMPARE(f.toastIcon(), ok);
    // cySeen() was called, so the add must end without installing anything.
    QVERIFY(!f.defaults().contains(QString::fromLatin1(AgentBridge::installedPathKey)));
    QVERIFY(changed.count() >= 1);

    const QVariantList rows = model->projectRows();
    QCOMPARE(rows.size(), 1);
    const QVariantMap row = rows.constFirst().toMap();
    QCOMPARE(row.value(u"name"_s).toString(), u"shop-api"_s);
    QCOMPARE(row.value(u"path"_s).toString(), folder);
    // Only the file list is compared, since the date after it depends on when and in which locale
    // it is shown; detailLine pins the whole text.
    QVERIFY(row.value(u"detail"_s).toString().startsWith(u"CLAUDE.md, AGENTS.md · "_s));
    QCOMPARE(model->projectsCountText(), u"1 dự án · tự cập nhật khi kho đổi"_s);
    QVERIFY(!model->isBusy());
}

void TestAgentScreenProjects::folderWithOnlyAgentsMd()
{
    AgentScreenFixture f;
    cySeen(f);
    const QString folder = project(f, u"Dự án Ốc"_s);
    // The unnamed QFile closes at the end of the statement and leaves an empty AGENTS.md. With one
    // of the two files already there, the add writes to that one and doesn't create the other; in
    // a folder with neither, it creates both.
    QVERIFY(QFile(folder + u"/AGENTS.md"_s).open(QIODevice::WriteOnly));
    f.folderDialog.answer = folder;
    auto model = f.model();
    QCoro::waitFor(model->addProjectTask());
    QCOMPARE(f.toastText(), u"Đã ghi AGENTS.md vào Dự án Ốc"_s);
    QVERIFY(!QFileInfo::exists(folder + u"/CLAUDE.md"_s));
    const QVariantMap row = model->projectRows().constFirst().toMap();
    // The name as it stands, never looked up.
    QCOMPARE(row.value(u"name"_s).toString(), u"Dự án Ốc"_s);
    QVERIFY(row.value(u"detail"_s).toString().startsWith(u"AGENTS.md · "_s));
}

void TestAgentScreenProjects::sameFolderAgainReplacesInPlace()
{
    AgentScreenFixture f;
    cySeen(f);
    const QString first = project(f, u"first"_s);
    const QString second = project(f, u"second"_s);
    auto model = f.model();
    for (const QString &folder : {first, second}) {
        f.folderDialog.answer = folder;
        QCoro::waitFor(model->addProjectTask());
    }
    const QString detailBefore = model->projectRows().constFirst().toMap().value(u"detail"_s).toString();
    // Two days later the re-added project must show another date in its detail, which the
    // comparison with detailBefore relies on.
    f.vault.clock.advanceSeconds(2 * 24 * 3600);
    // Puts up a different toast before the spy is attached, so the single change counted below can
    // only come from adding the folder again.
    f.toaster.show(u"something else"_s, ok);
    QSignalSpy toasts(&f.toaster, &Toaster::currentChanged);

    f.folderDialog.answer = first;
    QCoro::waitFor(model->addProjectTask());
    QCOMPARE(toasts.count(), 1);
    QCOMPARE(f.toastText(), u"Đã ghi CLAUDE.md & AGENTS.md vào first"_s);
    const QVariantList rows = model->projectRows();
    // Still two rows, with "first" in front: a known path updates its entry where it stands
    // instead of adding a third or moving it to the end.
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).toMap().value(u"path"_s).toString(), first);
    QCOMPARE(rows.at(1).toMap().value(u"path"_s).toString(), second);
    QVERIFY(rows.at(0).toMap().value(u"detail"_s).toString() != detailBefore);
    QCOMPARE(f.projects.items().constFirst().updatedAt, f.vault.clock.now());
    QCOMPARE(model->projectsCountText(), u"2 dự án · tự cập nhật khi kho đổi"_s);
}

void TestAgentScreenProjects::cancelChangesNothing()
{
    AgentScreenFixture f;
    // cy is missing and could be installed: a cancel offers nothing all the same.
    QVERIFY(QFile(f.vault.dir.filePath(u"cy"_s)).open(QIODevice::WriteOnly));
    auto model = f.model();
    // No answer was given to the fixture's dialog, so it is asked once and yields no folder.
    QCoro::waitFor(model->addProjectTask());
    QCOMPARE(f.folderDialog.requests.size(), 1);
    QVERIFY(model->projectRows().isEmpty());
    QVERIFY(!f.toaster.isShowing());
    QVERIFY(!f.defaults().contains(QString::fromLatin1(AgentBridge::installedPathKey)));
    QVERIFY(model->errorLine().isEmpty());
    // Not even an empty list may be stored after a cancel.
    QVERIFY(!f.defaults().contains(QString(AgentProjects::settingsKey)));
    QVERIFY(!model->isBusy());
}

void TestAgentScreenProjects::failedAddShowsOnlyTheErrorLine()
{
    AgentScreenFixture f;
    // A cy is at hand and cySeen() is left out, so the missing installed path below shows that a
    // failed add doesn't go on to the installation.
    QVERIFY(QFile(f.vault.dir.filePath(u"cy"_s)).open(QIODevice::WriteOnly));
    // Chosen, then gone before it could be written.
    f.folderDialog.answer = f.home(u"gone"_s);
    auto model = f.model();
    QSignalSpy errorLine(model.get(), &AgentScreenModel::errorLineChanged);
    QCoro::waitFor(model->addProjectTask());
    QVERIFY(!f.toaster.isShowing());
    QVERIFY(!f.defaults().contains(QString::fromLatin1(AgentBridge::installedPathKey)));
    QVERIFY(model->projectRows().isEmpty());
    QCOMPARE(model->errorLine(), u"Không mở được gone — thư mục đã chuyển hoặc bị xoá. Kết nối lại."_s);
    QVERIFY(errorLine.count() >= 1);
}

void TestAgentScreenProjects::addOffersCyWhenMissing()
{
    AgentScreenFixture f;
    QFile cy(f.vault.dir.filePath(u"cy"_s));
    QVERIFY(cy.open(QIODevice::WriteOnly) && cy.write("#!/bin/sh\n") > 0);
    cy.close();
    f.folderDialog.answer = project(f, u"api"_s);
    auto model = f.model();
    // Counts installations over both adds: one after the first, and still one after the second.
    QSignalSpy installed(model->bridge(), &BridgeSectionModel::installedPathChanged);
    QCoro::waitFor(model->addProjectTask());
    // The copy lands under the fixture's home, and the section shows the same path with the home
    // part shortened to "~".
    QCOMPARE(model->installedPath(), f.home(u".local/bin/cy"_s));
    QCOMPARE(model->bridge()->installedPathShown(), u"~/.local/bin/cy"_s);
    QCOMPARE(model->bridge()->installLabel(), u"Cài lại cy"_s);
    QCOMPARE(installed.count(), 1);
    // Now it is installed: the next folder shows only its toast.
    f.folderDialog.answer = project(f, u"web"_s);
    QCoro::waitFor(model->addProjectTask());
    QCOMPARE(installed.count(), 1);
    QCOMPARE(f.toastText(), u"Đã ghi CLAUDE.md & AGENTS.md vào web"_s);
}

void TestAgentScreenProjects::rewriteUpToDateAndAfterRemoval()
{
    AgentScreenFixture f;
    cySeen(f);
    f.add(u"One"_s, u"ONE_KEY"_s);
    const QString folder = project(f, u"shop-api"_s);
    f.folderDialog.answer = folder;
    auto model = f.model();
    QCoro::waitFor(model->addProjectTask());
    // A copy, not a reference, so it keeps the state from the add. With the clock 600 seconds
    // further on, a rewrite that stamped a new updatedAt would no longer match it.
    const AgentProject before = f.projects.items().constFirst();
    f.vault.clock.advanceSeconds(600);

    model->rewriteProject(folder);
    QCOMPARE(f.toastText(), u"shop-api đã mới nhất"_s);
    QCOMPARE(f.toastIcon(), ok);
    QCOMPARE(f.projects.items().constFirst(), before);

    QVERIFY(QDir(folder).removeRecursively());
    model->rewriteProject(folder);
    const QString gone = u"Không mở được shop-api — thư mục đã chuyển hoặc bị xoá. Kết nối lại."_s;
    QCOMPARE(f.toastText(), gone);
    QCOMPARE(f.toastIcon(), fail);
    QCOMPARE(model->errorLine(), gone);
    // A failed rewrite reports the missing folder but keeps the project in the list unchanged, so
    // the user can still see it and connect it again.
    QCOMPARE(f.projects.items().constFirst(), before);

    // An unknown path is nobody's row.
    f.toaster.show(u"unchanged"_s, ok);
    model->rewriteProject(f.home(u"elsewhere"_s));
    QCOMPARE(f.toastText(), u"unchanged"_s);
}

void TestAgentScreenProjects::rewriteAfterAKeyWasAdded()
{
    AgentScreenFixture f;
    cySeen(f);
    const QString folder = project(f, u"shop-api"_s);
    // With CLAUDE.md already present, the add writes that file alone, so it is the one to read
    // after the rewrite.
    QVERIFY(QFile(folder + u"/CLAUDE.md"_s).open(QIODevice::WriteOnly));
    f.folderDialog.answer = folder;
    auto model = f.model();
    QCoro::waitFor(model->addProjectTask());
    // The screen is not shown, so the new name waits for the rewrite.
    f.add(u"Two"_s, u"TWO_KEY"_s);
    f.vault.clock.advanceSeconds(60);
    model->rewriteProject(folder);
    QCOMPARE(f.toastText(), u"Đã cập nhật shop-api"_s);
    QCOMPARE(AgentScreenFixture::namesIn(folder + u"/CLAUDE.md"_s), u"TWO_KEY"_s);
    // A rewrite that changes the file stamps the project with the current time, here 60 seconds
    // after the add; one that finds nothing to change leaves the date alone.
    QCOMPARE(f.projects.items().constFirst().updatedAt, f.vault.clock.now());
}

void TestAgentScreenProjects::removeLeavesTheFiles()
{
    AgentScreenFixture f;
    cySeen(f);
    const QString folder = project(f, u"shop-api"_s);
    f.folderDialog.answer = folder;
    auto model = f.model();
    QCoro::waitFor(model->addProjectTask());
    const QByteArray claude = AgentScreenFixture::read(folder + u"/CLAUDE.md"_s);
    const QByteArray agents = AgentScreenFixture::read(folder + u"/AGENTS.md"_s);
    // Makes sure the add really wrote its block, so that the comparisons after the removal aren't
    // between files without one.
    QVERIFY(claude.contains("rovudova:start"));
    // Removal is silent: this toast must still be the current one at the end.
    f.toaster.show(u"before"_s, ok);
    QSignalSpy changed(model.get(), &AgentScreenModel::projectsChanged);

    model->removeProject(folder);
    QCOMPARE(changed.count(), 1);
    QVERIFY(model->projectRows().isEmpty());
    QVERIFY(f.projects.items().isEmpty());
    QCOMPARE(AgentScreenFixture::read(folder + u"/CLAUDE.md"_s), claude);
    QCOMPARE(AgentScreenFixture::read(folder + u"/AGENTS.md"_s), agents);
    QCOMPARE(f.toastText(), u"before"_s);
}

void TestAgentScreenProjects::detailLine_data()
{
    // The column names and types must match the QFETCH calls in detailLine, and the values of a
    // row follow the order of the columns.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");
    const QStringList both{u"CLAUDE.md"_s, u"AGENTS.md"_s};
    QTest::newRow("vi_VN") << both << u"vi_VN"_s << u"CLAUDE.md, AGENTS.md · 08:05 12 thg 1, 2027"_s;
    // The character before "AM" is U+202F, a narrow no-break space; an ordinary space would make
    // the comparison fail.
    QTest::newRow("en_US") << both << u"en_US"_s << u"CLAUDE.md, AGENTS.md · Jan 12, 2027, 8:05\u202fAM"_s;
    QTest::newRow("one file") << QStringList{u"AGENTS.md"_s} << u"en_US"_s << u"AGENTS.md · Jan 12, 2027, 8:05\u202fAM"_s;
}

void TestAgentScreenProjects::detailLine()
{
    QFETCH(QStringList, files);
    QFETCH(QString, locale);
    QFETCH(QString, expected);
    // The instant and the display zone are both UTC, so the result doesn't depend on the machine's
    // time zone. The 30 seconds are dropped: 08:05:30 shows as "08:05" or "8:05".
    const AgentProject project{u"/p"_s, {}, QDateTime(QDate(2027, 1, 12), QTime(8, 5, 30), QTimeZone::utc()), files};
    QCOMPARE(AgentScreenModel::projectDetail(project, locale, QTimeZone::utc()), expected);
}

void TestAgentScreenProjects::revealAsksTheFileManager()
{
    AgentScreenFixture f;
    cySeen(f);
    const QString folder = project(f, u"shop-api"_s);
    f.folderDialog.answer = folder;
    auto model = f.model();
    QCoro::waitFor(model->addProjectTask());
    model->revealProject(folder);
    QCOMPARE(f.fileManager.revealed, QStringList{folder});
    // A path that isn't in the list is ignored, so the file manager still has just the one
    // request.
    model->revealProject(f.home(u"not-a-project"_s));
    QCOMPARE(f.fileManager.revealed.size(), 1);
}

// The add's dialog is modal: while it waits, the other actions do nothing.
void TestAgentScreenProjects::actionsWaitForAnOpenDialog()
{
    AgentScreenFixture f;
    cySeen(f);
    const QString folder = project(f, u"kept"_s);
    // Stored directly, without the model, so that remove, rewrite and reveal have a real project
    // they could act on.
    QVERIFY(f.projects.addProject(folder, {}));
    HeldFolderDialog held;
    // Built by hand instead of through f.model(), so that the model asks the held dialog and not
    // the one that answers at once.
    AgentScreenServices services{f.global, f.projects, *f.bridge, f.clipboard, held, f.fileManager};
    AgentScreenModel model(f.services, services);
    // Returns while the dialog is still open, so the model is busy by the next line and the calls
    // after it meet a waiting add.
    model.addProject();
    QVERIFY(model.isBusy());
    model.addProject();
    model.connectAll();
    model.removeProject(folder);
    model.rewriteProject(folder);
    model.revealProject(folder);
    QCOMPARE(held.asked, 1);
    QCOMPARE(f.projects.items().size(), 1);
    QVERIFY(f.fileManager.revealed.isEmpty());
    QVERIFY(!f.toaster.isShowing());
    // The timer can only fire once the event loop runs, which QTRY_VERIFY does. Waiting for the
    // add to finish matters here: the model and the dialog are locals, and the suspended add still
    // needs both.
    held.release.setSingleShot(true);
    held.release.start(0);
    QTRY_VERIFY(!model.isBusy());
}

// The class with Q_OBJECT is defined in this source file, so its .moc has to be included after it.
QTEST_MAIN(TestAgentScreenProjects)
#include "tst_agentscreenprojects.moc"
