/*
 * Follows the agent screen's model through its two jobs: keeping the key names in the agents'
 * instruction files up to date, and connecting, updating or disconnecting the agents in the home
 * folder. The names go from the vault through the model into the global files and the project
 * files once the screen has appeared and the vault is loaded, and again when the names or their
 * order change. The tests read the written files, the toast, the card and the rows to see the
 * result. Connecting is a coroutine that may wait for a folder dialog, so most tests run it to its
 * end with waitFor(); updating and disconnecting are checked right after the call.
 */
#include "AgentScreenFixture.h"
#include "Core/AppLanguage.h"
#include "Screens/Agent/AgentAppListModel.h"

#include "../../AnotherUser.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {

// The icon of a toast that reports success.
const QString ok = QStringLiteral("checkmark.circle.fill");

} // namespace

class TestAgentScreenModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keyNames_data();
    void keyNames();
    void refresh_data();
    void refresh();
    void lockAndUnlockNeverWriteWithoutNames();
    void changeWhileAnotherTabShows();
    void connectedWithTheHomeFolderGone();
    void notConnectedWritesProjectsOnly();
    void errorLinePrecedence();

    void rowTexts();
    void rowStates_data();
    void rowStates();

    void connectOnlyCodex();
    void connectWithoutAgents();
    void reconnectAfterDisconnectAsksNothing();
    void cancelChangesNothing();
    void cyInstalledOrSeen_data();
    void cyInstalledOrSeen();
    void installShowsThePath();
    void copyInstructions();
    void homeRemoved();
    void homeUnreadable();
    void actionsWaitForAnOpenDialog();

private:
    // The body shared by homeRemoved() and homeUnreadable(): with true the home folder is deleted,
    // with false its permissions are taken away.
    void checkHomeUnavailable(bool removed);
};

// Names: the environment names in vault order, empty ones left out, duplicates kept.
void TestAgentScreenModel::keyNames_data()
{
    QTest::addColumn<QStringList>("envNames"); // in the order added: the newest comes first
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("empty vault") << QStringList{} << QStringList{};
    QTest::newRow("no environment names") << QStringList{QString(), QString()} << QStringList{};
    // Added as A_KEY, a secret without a name, then B_KEY: the middle one drops out and the newest
    // leads, which gives B_KEY, A_KEY.
    QTest::newRow("some without") << QStringList{QStringLiteral("A_KEY"), QString(), QStringLiteral("B_KEY")}
                                  << QStringList{QStringLiteral("B_KEY"), QStringLiteral("A_KEY")};
    // Two secrets may carry the same environment name; the list has one entry for each secret, not
    // for each name.
    QTest::newRow("duplicates kept") << QStringList{QStringLiteral("SAME"), QStringLiteral("SAME")}
                                     << QStringList{QStringLiteral("SAME"), QStringLiteral("SAME")};
}

void TestAgentScreenModel::keyNames()
{
    QFETCH(QStringList, envNames);
    QFETCH(QStringList, expected);
    AgentScreenFixture f;
    // Numbers the display names, so the secrets differ there even when their environment names are
    // the same.
    int i = 0;
    for (const QString &env : envNames) {
        f.add(QStringLiteral("Key %1").arg(i++), env);
        // Puts the secrets 10 seconds apart, so that "newest first" has one answer.
        f.vault.clock.advanceSeconds(10);
    }
    auto model = f.model();
    QCOMPARE(model->keyNames(), expected);
    // Both files are written also with no names.
    QDir().mkpath(f.home(QStringLiteral("project")));
    // The project is added with no names, so the names found below can only come from appear().
    QVERIFY(f.projects.addProject(f.home(QStringLiteral("project")), {}));
    model->appear();
    // An empty list is written as the placeholder "(chưa có)"; this also proves that the block is
    // there, since a file without one would give an empty text.
    QCOMPARE(AgentScreenFixture::namesIn(f.home(QStringLiteral("project/AGENTS.md"))),
             expected.isEmpty() ? QStringLiteral("(chưa có)") : expected.join(QStringLiteral(", ")));
}

// One appearance, then one change of the vault: written or not.
void TestAgentScreenModel::refresh_data()
{
    using Change = std::function<void(AgentScreenFixture &, const Secret &older, const Secret &newer)>;
    // The type must be the same one that QFETCH names in refresh(), where it is spelled out
    // because the alias is local to this function.
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("names"); // after the change; empty: nothing written
    QTest::newRow("key added") << Change([](AgentScreenFixture &f, const Secret &, const Secret &) {
        f.add(QStringLiteral("Third"), QStringLiteral("THIRD_KEY"));
    }) << QStringLiteral("THIRD_KEY, NEWER_KEY, OLDER_KEY");
    // Takes the newer secret by value: the lambda edits its copy and hands that to the store.
    QTest::newRow("environment name changed") << Change([](AgentScreenFixture &f, const Secret &, Secret newer) {
        newer.envName = QStringLiteral("RENAMED_KEY");
        QVERIFY(f.store().update(newer));
    }) << QStringLiteral("RENAMED_KEY, OLDER_KEY");
    // A favourite goes before the others, so marking the older secret turns the order round while
    // the set of names stays the same. The order is part of what is written, so this counts as a
    // change.
    QTest::newRow("order changed") << Change([](AgentScreenFixture &f, Secret older, const Secret &) {
        older.isFavorite = true;
        QVERIFY(f.store().update(older));
    }) << QStringLiteral("OLDER_KEY, NEWER_KEY");
    QTest::newRow("key removed") << Change([](AgentScreenFixture &f, const Secret &older, const Secret &) {
        QVERIFY(f.store().deleteSecret(older.id));
    }) << QStringLiteral("NEWER_KEY");
    // The files hold environment names and nothing else of a secret, so a new value, note or
    // display name must not cause a write; the empty text marks such rows.
    QTest::newRow("value changed") << Change([](AgentScreenFixture &f, const Secret &, Secret newer) {
        newer.value = QStringLiteral("an0ther-value");
        QVERIFY(f.store().update(newer));
    }) << QString();
    QTest::newRow("note changed") << Change([](AgentScreenFixture &f, const Secret &, Secret newer) {
        newer.note = QStringLiteral("a note");
        QVERIFY(f.store().update(newer));
    }) << QString();
    QTest::newRow("display name changed") << Change([](AgentScreenFixture &f, const Secret &, Secret newer) {
        newer.name = QStringLiteral("Another name");
        QVERIFY(f.store().update(newer));
    }) << QString();
}

// Prepares one connected agent and one project, lets the screen appear once, then applies the
// row's change while it is still shown.
void TestAgentScreenModel::refresh()
{
    QFETCH(std::function<void(AgentScreenFixture &, const Secret &, const Secret &)>, change);
    QFETCH(QString, names);
    AgentScreenFixture f;
    f.install(QStringLiteral(".codex"));
    f.grantHome();
    QVERIFY(f.global.chooseHome({}));
    QDir().mkpath(f.home(QStringLiteral("project")));
    QVERIFY(f.projects.addProject(f.home(QStringLiteral("project")), {}));
    // Added after both files were written without names, so the files are out of date when the
    // screen appears.
    const Secret older = f.add(QStringLiteral("Older"), QStringLiteral("OLDER_KEY"));
    f.vault.clock.advanceSeconds(10);
    const Secret newer = f.add(QStringLiteral("Newer"), QStringLiteral("NEWER_KEY"));
    f.vault.clock.advanceSeconds(10);

    auto model = f.model();
    // The signal counts whole refreshes: one for the appearance, and a second one just for the
    // rows that expect a write.
    QSignalSpy refreshed(model.get(), &AgentScreenModel::instructionFilesRefreshed);
    // Nothing is written before the screen is shown; its appearance writes both.
    QCOMPARE(AgentScreenFixture::namesIn(f.home(QStringLiteral(".codex/AGENTS.md"))), QStringLiteral("(chưa có)"));
    model->appear();
    QCOMPARE(refreshed.count(), 1);
    QCOMPARE(AgentScreenFixture::namesIn(f.home(QStringLiteral(".codex/AGENTS.md"))), QStringLiteral("NEWER_KEY, OLDER_KEY"));
    QCOMPARE(AgentScreenFixture::namesIn(f.home(QStringLiteral("project/AGENTS.md"))), QStringLiteral("NEWER_KEY, OLDER_KEY"));

    change(f, older, newer);
    if (names.isEmpty()) {
        QCOMPARE(refreshed.count(), 1);
        // Nothing was written, so the files must still have the names from the appearance.
        names = QStringLiteral("NEWER_KEY, OLDER_KEY");
    } else {
        QCOMPARE(refreshed.count(), 2);
    }
    QCOMPARE(AgentScreenFixture::namesIn(f.home(QStringLiteral(".codex/AGENTS.md"))), names);
    QCOMPARE(AgentScreenFixture::namesIn(f.home(QStringLiteral("project/AGENTS.md"))), names);
    // A project gets both files, and the second must follow the change like the first.
    QCOMPARE(AgentScreenFixture::namesIn(f.home(QStringLiteral("project/CLAUDE.md"))), names);
    // Refreshing happens in the background and shows no toast.
    QVERIFY(f.toastText().isEmpty());
}

// Locking unloads the vault, which must not look like a vault without keys: otherwise each lock
// would replace the names in the files by the placeholder.
void TestAgentScreenModel::lockAndUnlockNeverWriteWithoutNames()
{
    AgentScreenFixture f;
    f.install(QStringLiteral(".claude"));
    f.grantHome();
    f.add(QStringLiteral("One"), QStringLiteral("ONE_KEY"));
    // Connected with the right name at once, so the file is correct before the lock and a wrong
    // write would show.
    QVERIFY(f.global.chooseHome({QStringLiteral("ONE_KEY")}));
    auto model = f.model();
    model->appear();
    // Both spies start after the appearance, so any count above 0 comes from locking or unlocking.
    QSignalSpy refreshed(model.get(), &AgentScreenModel::instructionFilesRefreshed);
    QSignalSpy namesChanged(model.get(), &AgentScreenModel::keyNamesChanged);

    f.lock.setLocked(true);
    QVERIFY(!f.store().isLoaded());
    // The store is empty now, but the model keeps the last names it knew. After the unlock the
    // same names come back, so there is no change to report.
    QCOMPARE(model->keyNames(), QStringList{QStringLiteral("ONE_KEY")});
    f.unlock();
    QCOMPARE(refreshed.count(), 0);
    QCOMPARE(namesChanged.count(), 0);
    QCOMPARE(AgentScreenFixture::namesIn(f.home(QStringLiteral(".claude/CLAUDE.md"))), QStringLiteral("ONE_KEY"));

    // A screen that appears while the vault is unloaded writes once it is loaded.
    f.lock.setLocked(true);
    auto later = f.model();
    QSignalSpy laterRefreshed(later.get(), &AgentScreenModel::instructionFilesRefreshed);
    later->appear();
    QCOMPARE(laterRefreshed.count(), 0);
    f.unlock();
    // The appearance was remembered while the vault was locked, and unlocking made up for it with
    // one refresh.
    QCOMPARE(laterRefreshed.count(), 1);
    QCOMPARE(AgentScreenFixture::namesIn(f.home(QStringLiteral(".claude/CLAUDE.md"))), QStringLiteral("ONE_KEY"));
}

// A screen that is not shown does not write; the next one that appears brings the files up to
// date.
void TestAgentScreenModel::changeWhileAnotherTabShows()
{
    AgentScreenFixture f;
    f.install(QStringLiteral(".gemini"));
    f.grantHome();
    QVERIFY(f.global.chooseHome({}));
    {
        // Lives in a block of its own, so this model is gone before the next one is made, and the
        // second has to find the change without its help.
        auto shown = f.model();
        shown->appear();
        shown->disappear();
        f.add(QStringLiteral("Added"), QStringLiteral("ADDED_KEY"));
        // The key was added after disappear(), so the file still has the placeholder from the
        // connection.
        QCOMPARE(AgentScreenFixture::namesIn(f.home(QStringLiteral(".gemini/GEMINI.md"))), QStringLiteral("(chưa có)"));
    }
    auto next = f.model();
    next->appear();
    QCOMPARE(AgentScreenFixture::namesIn(f.home(QStringLiteral(".gemini/GEMINI.md"))), QStringLiteral("ADDED_KEY"));
}

// With the connected home folder deleted, a refresh must still write the projects, and must
// neither create the folder again nor disconnect nor show an error.
void TestAgentScreenModel::connectedWithTheHomeFolderGone()
{
    AgentScreenFixture f;
    const QString other = f.vault.dir.filePath(QStringLiteral("other-home"));
    QDir().mkpath(other + QStringLiteral("/.codex"));
    // Connects a folder other than the fixture's home, so that it can be deleted while the project
    // below the home stays.
    QVERIFY(f.global.chooseHome({}, other));
    // Read before the folder goes; that it is not empty, as checked below, proves that the
    // connection really wrote there.
    const QByteArray global = AgentScreenFixture::read(other + QStringLiteral("/.codex/AGENTS.md"));
    QVERIFY(QDir(other).removeRecursively());
    QDir().mkpath(f.home(QStringLiteral("project")));
    QVERIFY(f.projects.addProject(f.home(QStringLiteral("project")), {}));
    f.add(QStringLiteral("Added"), QStringLiteral("ADDED_KEY"));

    auto model = f.model();
    model->appear();
    QCOMPARE(AgentScreenFixture::namesIn(f.home(QStringLiteral("project/AGENTS.md"))), QStringLiteral("ADDED_KEY"));
    QVERIFY(!global.isEmpty());
    QVERIFY(!QFileInfo::exists(other));
    QVERIFY(f.global.isOn());
    QVERIFY(model->errorLine().isEmpty());
}

// A granted home folder is not yet a connection: until the user connects, no file of an agent may
// appear there, although the agent is installed.
void TestAgentScreenModel::notConnectedWritesProjectsOnly()
{
    AgentScreenFixture f;
    f.install(QStringLiteral(".claude"));
    f.grantHome();
    QDir().mkpath(f.home(QStringLiteral("project")));
    QVERIFY(f.projects.addProject(f.home(QStringLiteral("project")), {}));
    f.add(QStringLiteral("Added"), QStringLiteral("ADDED_KEY"));
    auto model = f.model();
    model->appear();
    QCOMPARE(AgentScreenFixture::namesIn(f.home(QStringLiteral("project/CLAUDE.md"))), QStringLiteral("ADDED_KEY"));
    // The names go into a file of the same name in the project, so this checks that the one in the
    // home folder was not written along with it.
    QVERIFY(!QFileInfo::exists(f.home(QStringLiteral(".claude/CLAUDE.md"))));
    QVERIFY(!QFileInfo::exists(f.home(QStringLiteral(".claude.json"))));
}

// There is one line for two sources of errors: the global message goes before the project's, and
// the project's is kept behind it.
void TestAgentScreenModel::errorLinePrecedence()
{
    AgentScreenFixture f;
    auto model = f.model();
    QSignalSpy changed(model.get(), &AgentScreenModel::errorLineChanged);
    QVERIFY(model->errorLine().isEmpty());

    // A project folder that is gone, then a home folder that cannot be entered.
    const QString project = f.home(QStringLiteral("project"));
    QDir().mkpath(project);
    QVERIFY(f.projects.addProject(project, {}));
    QVERIFY(QDir(project).removeRecursively());
    // The refresh on appearance meets the deleted project folder, and this sets the project error.
    model->appear();
    const QString projectError = f.projects.lastError();
    QVERIFY(!projectError.isEmpty());
    QCOMPARE(model->errorLine(), projectError);

    // The folder does not exist, so the connection fails and its message takes the line.
    QVERIFY(!f.global.connectAll(f.vault.dir.filePath(QStringLiteral("nowhere")), {}));
    QCOMPARE(model->errorLine(), QStringLiteral("Không có quyền ghi vào thư mục Home."));
    // Once the global message is cleared, the project's shows again.
    QVERIFY(f.global.connectAll(f.homePath, {}));
    QCOMPARE(model->errorLine(), projectError);
    // At least three changes: the project's error, the home folder's error over it, and the
    // project's again.
    QVERIFY(changed.count() >= 3);
}

// Compares the fixed texts of the six rows, then switches the language while the model lives.
void TestAgentScreenModel::rowTexts()
{
    AgentScreenFixture f;
    auto model = f.model();
    // The list belongs to the model, so this reference is good for as long as `model` lives.
    const AgentAppListModel &rows = *model->apps();
    QCOMPARE(rows.rowCount(), 6);
    struct Row {
        QString id, name, icon, detail, how;
        QStringList ids;
    };
    const QString instructionsAndTool = QStringLiteral("Hướng dẫn cy run + tool MCP");
    const QString tool = QStringLiteral("Tool MCP");
    // The first three apps get both instructions and an MCP entry, so one row stands for two ids
    // and its detail names two files. The last three have the tool alone, and one id.
    const QList<Row> expected{
        {"claude", "Claude Code", "sparkle", "~/.claude/CLAUDE.md · ~/.claude.json", instructionsAndTool, {"claude", "mcp-claude-code"}},
        {"codex", "Codex", "terminal", "~/.codex/AGENTS.md · ~/.codex/config.toml", instructionsAndTool, {"codex", "mcp-codex"}},
        {"gemini", "Gemini CLI", "diamond", "~/.gemini/GEMINI.md · ~/.gemini/settings.json", instructionsAndTool, {"gemini", "mcp-gemini"}},
        {"mcp-claude-desktop", "Claude Desktop", "bubble.left.and.text.bubble.right",
         "~/.config/Claude/claude_desktop_config.json", tool, {"mcp-claude-desktop"}},
        {"mcp-cursor", "Cursor", "cursorarrow.rays", "~/.cursor/mcp.json", tool, {"mcp-cursor"}},
        {"mcp-windsurf", "Windsurf", "wind", "~/.codeium/windsurf/mcp_config.json", tool, {"mcp-windsurf"}},
    };
    for (int i = 0; i < expected.size(); ++i) {
        const QModelIndex index = rows.index(i);
        const AgentApp &app = rows.apps().at(i);
        QCOMPARE(app.id, expected[i].id);
        QCOMPARE(app.name, expected[i].name);
        QCOMPARE(app.icon, expected[i].icon);
        QCOMPARE(app.detail, expected[i].detail);
        QCOMPARE(app.how, expected[i].how);
        QCOMPARE(app.ids, expected[i].ids);
        // No divider under the last row, Windsurf's.
        QCOMPARE(index.data(AgentAppListModel::LastRole).toBool(), i == 5);
    }

    // A language switch words the rows again while the screen shows, and what is written
    // into the agents' files from then on speaks the new language.
    QSignalSpy reworded(&rows, &QAbstractItemModel::dataChanged);
    f.language.activate(QStringLiteral("en"));
    // One signal covers all the rows; they are reworded in place, not removed and inserted again.
    QCOMPARE(reworded.count(), 1);
    QCOMPARE(rows.index(0).data(AgentAppListModel::HowRole).toString(), QStringLiteral("cy run instructions + MCP tool"));
    QCOMPARE(rows.index(5).data(AgentAppListModel::HowRole).toString(), QStringLiteral("MCP tool"));
    // The vault is empty, so the text ends with the placeholder, now in English.
    QVERIFY(model->instructions().endsWith(QStringLiteral("Available: (none yet)")));
}

// The state of every row: connected; installed yes, no or unknown; dimmed.
void TestAgentScreenModel::rowStates_data()
{
    using Setup = std::function<void(AgentScreenFixture &)>;
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QStringList>("states"); // per row: "" none, "+" connected, "y" present, "n" not installed
    QTest::addColumn<QList<bool>>("dimmed");
    const QList<bool> none(6, false);
    // Without a granted home folder nothing is known about the apps: no state is shown, and no row
    // is dimmed as if the app were missing.
    QTest::newRow("first launch") << Setup([](AgentScreenFixture &) {}) << QStringList(6, QString()) << none;
    // With the grant, the one folder that exists makes its app present; the other five are
    // reported as not installed and dimmed.
    QTest::newRow("only .claude") << Setup([](AgentScreenFixture &f) {
        f.install(QStringLiteral(".claude"));
        f.grantHome();
    }) << QStringList{"y", "n", "n", "n", "n", "n"} << QList<bool>{false, true, true, true, true, true};
    // What was written still counts as connected, so Codex keeps its "+", but the row is dimmed
    // because the app's folder is gone. State and dimming are decided apart.
    QTest::newRow("written, folder gone since") << Setup([](AgentScreenFixture &f) {
        f.install(QStringLiteral(".codex"));
        f.grantHome();
        QVERIFY(f.global.chooseHome({}));
        QVERIFY(QDir(f.home(QStringLiteral(".codex"))).removeRecursively());
    }) << QStringList{"n", "+", "n", "n", "n", "n"} << QList<bool>{true, true, true, true, true, true};
}

// The row's preparation runs before the model is made, and the states are read after
// sectionAppeared().
void TestAgentScreenModel::rowStates()
{
    QFETCH(std::function<void(AgentScreenFixture &)>, setup);
    QFETCH(QStringList, states);
    QFETCH(QList<bool>, dimmed);
    AgentScreenFixture f;
    setup(f);
    auto model = f.model();
    model->sectionAppeared();
    // Turns the short codes of the table into the shown texts; the empty code stands for a row
    // without a state text.
    const QHash<QString, QString> texts{{QString(), QString()},
                                        {QStringLiteral("+"), QStringLiteral("Đã kết nối")},
                                        {QStringLiteral("y"), QStringLiteral("Có trên máy")},
                                        {QStringLiteral("n"), QStringLiteral("Chưa cài")}};
    const AgentAppListModel &rows = *model->apps();
    for (int i = 0; i < 6; ++i) {
        const QModelIndex index = rows.index(i);
        QCOMPARE(index.data(AgentAppListModel::StateTextRole).toString(), texts.value(states[i]));
        QCOMPARE(index.data(AgentAppListModel::ConnectedRole).toBool(), states[i] == QLatin1String("+"));
        QCOMPARE(index.data(AgentAppListModel::DimmedRole).toBool(), dimmed[i]);
    }
}

// The plain path from the first press to the connected card, with one agent on the machine.
void TestAgentScreenModel::connectOnlyCodex()
{
    AgentScreenFixture f;
    f.install(QStringLiteral(".codex"));
    // A recorded sighting of cy counts as having it, so connecting does not go on to install it,
    // and the connect toast stays the last one.
    f.defaults().setValue(QString::fromLatin1(AgentBridge::lastSeenKey), f.vault.clock.now());
    f.add(QStringLiteral("Key"), QStringLiteral("A_KEY"));
    f.folderDialog.answer = f.homePath;
    auto model = f.model();
    QCOMPARE(model->cardState(), QStringLiteral("notConnected"));
    QSignalSpy cardChanged(model.get(), &AgentScreenModel::cardChanged);
    QCoro::waitFor(model->connectAllTask());

    // There was no stored grant, so the user was asked, and once only.
    QCOMPARE(f.folderDialog.requests.size(), 1);
    const FolderDialogRequest &asked = f.folderDialog.requests.first();
    QCOMPARE(asked.message, AgentGlobal::homeDialogMessage());
    QCOMPARE(asked.acceptLabel, QStringLiteral("Cho phép"));
    QCOMPARE(asked.folder, f.homePath);
    // Agent folders begin with a dot, so the dialog has to show hidden files for the user to see
    // them.
    QVERIFY(asked.showHidden);
    QCOMPARE(f.toastText(), QStringLiteral("Đã kết nối Codex"));
    QCOMPARE(f.toastIcon(), ok);
    QCOMPARE(model->cardState(), QStringLiteral("connected"));
    QCOMPARE(model->cardTitle(), QStringLiteral("Đã kết nối 1 app"));
    QVERIFY(cardChanged.count() >= 1);
    // Index 1 is Codex's row in the order that rowTexts() checks.
    QCOMPARE(model->apps()->index(1).data(AgentAppListModel::StateTextRole).toString(), QStringLiteral("Đã kết nối"));
    // The screen never appeared in this test, so the name was written by the connection itself.
    QCOMPARE(AgentScreenFixture::namesIn(f.home(QStringLiteral(".codex/AGENTS.md"))), QStringLiteral("A_KEY"));
    QVERIFY(!model->isBusy());
}

// Connecting succeeds with no agent on the machine: the card has a state of its own for it, and a
// later update picks up what was installed since.
void TestAgentScreenModel::connectWithoutAgents()
{
    AgentScreenFixture f;
    f.defaults().setValue(QString::fromLatin1(AgentBridge::lastSeenKey), f.vault.clock.now());
    f.folderDialog.answer = f.homePath;
    auto model = f.model();
    QCoro::waitFor(model->connectAllTask());
    QCOMPARE(model->cardState(), QStringLiteral("connectedEmpty"));
    QCOMPARE(model->cardTitle(), QStringLiteral("Đã bật, nhưng chưa thấy app AI nào trên máy"));
    QCOMPARE(model->cardDetail(), QStringLiteral("Cài Claude Code, Cursor, Codex… rồi bấm Cập nhật."));
    QCOMPARE(f.toastText(), QStringLiteral("Chưa thấy agent nào trong Home"));
    model->updateConnections();
    QCOMPARE(f.toastText(), QStringLiteral("Chưa thấy agent nào trong Home"));
    // Finding no agent is not a failure, so the toast has the icon of success.
    QCOMPARE(f.toastIcon(), ok);

    // An agent installed since is found by "Cập nhật".
    f.install(QStringLiteral(".cursor"));
    model->updateConnections();
    QCOMPARE(f.toastText(), QStringLiteral("Đã ghi lại cho Cursor"));
    QCOMPARE(model->cardState(), QStringLiteral("connected"));
}

// Disconnecting takes back the instructions but keeps the granted folder, so connecting again
// needs no dialog.
void TestAgentScreenModel::reconnectAfterDisconnectAsksNothing()
{
    AgentScreenFixture f;
    f.install(QStringLiteral(".claude"));
    f.defaults().setValue(QString::fromLatin1(AgentBridge::lastSeenKey), f.vault.clock.now());
    f.folderDialog.answer = f.homePath;
    auto model = f.model();
    QCoro::waitFor(model->connectAllTask());
    QVERIFY(QFileInfo::exists(f.home(QStringLiteral(".claude/CLAUDE.md"))));
    model->disconnectAll();
    QCOMPARE(f.toastText(), QStringLiteral("Đã gỡ hướng dẫn Rovudova khỏi các agent"));
    QCOMPARE(model->cardState(), QStringLiteral("notConnected"));
    // The connection had created this file, so disconnecting removes it and does not leave an
    // empty one behind.
    QVERIFY(!QFileInfo::exists(f.home(QStringLiteral(".claude/CLAUDE.md"))));

    QCoro::waitFor(model->connectAllTask());
    // Still the one request from the first connection.
    QCOMPARE(f.folderDialog.requests.size(), 1);
    QCOMPARE(model->cardState(), QStringLiteral("connected"));
    QCOMPARE(f.toastText(), QStringLiteral("Đã kết nối Claude Code"));
}

// A dialog closed without a choice must leave no trace: no setting, no file, no toast, and no
// installation of cy.
void TestAgentScreenModel::cancelChangesNothing()
{
    AgentScreenFixture f;
    f.install(QStringLiteral(".claude"));
    // The command's source is there, so an installation would have something to copy; that none
    // happens is due to the cancel.
    QVERIFY(QFile(f.vault.dir.filePath(QStringLiteral("cy"))).open(QIODevice::WriteOnly));
    auto model = f.model();
    // The fake dialog was given no answer, which stands for the user's cancel.
    QCoro::waitFor(model->connectAllTask());
    QCOMPARE(f.folderDialog.requests.size(), 1);
    QCOMPARE(model->cardState(), QStringLiteral("notConnected"));
    QVERIFY(!f.toaster.isShowing());
    QVERIFY(!f.defaults().contains(QString::fromLatin1(AgentBridge::installedPathKey)));
    QVERIFY(!f.defaults().contains(QString(AgentGlobal::homeBookmarkKey)));
    QVERIFY(!QFileInfo::exists(f.home(QStringLiteral(".claude/CLAUDE.md"))));
    QVERIFY(!model->isBusy());
}

void TestAgentScreenModel::cyInstalledOrSeen_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("installed from here") << QStringLiteral("installedPath");
    QTest::newRow("seen on the socket") << QStringLiteral("lastSeen");
    QTest::newRow("in ~/.local/bin") << QStringLiteral("file");
}

// Any one of three signs that cy is there is enough to keep the connection from installing it: a
// stored path, a sighting on the socket, or the file in ~/.local/bin.
void TestAgentScreenModel::cyInstalledOrSeen()
{
    QFETCH(QString, how);
    AgentScreenFixture f;
    // Opening the unnamed QFile for writing creates an empty file, and the temporary object closes
    // it at the end of the statement.
    QVERIFY(QFile(f.vault.dir.filePath(QStringLiteral("cy"))).open(QIODevice::WriteOnly));
    if (how == QLatin1String("installedPath"))
        f.defaults().setValue(QString::fromLatin1(AgentBridge::installedPathKey), QStringLiteral("/usr/local/bin/cy"));
    else if (how == QLatin1String("lastSeen"))
        f.defaults().setValue(QString::fromLatin1(AgentBridge::lastSeenKey), f.vault.clock.now());
    else
        QVERIFY(QDir().mkpath(f.home(QStringLiteral(".local/bin"))) && QFile(f.home(QStringLiteral(".local/bin/cy"))).open(QIODevice::WriteOnly));
    f.install(QStringLiteral(".codex"));
    f.folderDialog.answer = f.homePath;
    auto model = f.model();
    QCoro::waitFor(model->connectAllTask());
    // Nothing installed: what was there stays.
    QCOMPARE(f.defaults().stringOrDefault(QString::fromLatin1(AgentBridge::installedPathKey)),
             how == QLatin1String("installedPath") ? QStringLiteral("/usr/local/bin/cy") : QString());
    // The connect toast is still the one shown, so no installer's toast came after it.
    QCOMPARE(f.toastText(), QStringLiteral("Đã kết nối Codex"));
}

// With no sign of cy on the machine, connecting also installs it, and the new path reaches the
// screen by a signal.
void TestAgentScreenModel::installShowsThePath()
{
    AgentScreenFixture f;
    QFile cy(f.vault.dir.filePath(QStringLiteral("cy")));
    QVERIFY(cy.open(QIODevice::WriteOnly) && cy.write("#!/bin/sh\n") > 0);
    cy.close();
    f.install(QStringLiteral(".codex"));
    f.folderDialog.answer = f.homePath;
    const QString target = f.home(QStringLiteral(".local/bin/cy"));
    auto model = f.model();
    QSignalSpy pathChanged(model.get(), &AgentScreenModel::installedPathChanged);
    QVERIFY(model->installedPath().isEmpty());
    QCoro::waitFor(model->connectAllTask());
    QCOMPARE(model->installedPath(), target);
    // One signal for the one new path, though the task did both the connection and the
    // installation.
    QCOMPARE(pathChanged.count(), 1);
    QVERIFY(QFileInfo(target).isExecutable());
    // The installer's own toast follows the connect toast.
    QCOMPARE(f.toastText(), QStringLiteral("Đã cài cy vào ~/.local/bin — mở terminal gõ cy ls để thử"));
}

// Copies the same text that is written for agents. It names keys but holds no values, so it goes
// to the clipboard as a plain copy, without the concealed marker and without a toast.
void TestAgentScreenModel::copyInstructions()
{
    AgentScreenFixture f;
    f.add(QStringLiteral("One"), QStringLiteral("ONE_KEY"));
    // Makes the second key the newer one, which puts TWO_KEY first in the expected text.
    f.vault.clock.advanceSeconds(5);
    f.add(QStringLiteral("Two"), QStringLiteral("TWO_KEY"));
    auto model = f.model();
    model->copyInstructions();
    const QString expected = AgentInstructions::instructions({QStringLiteral("TWO_KEY"), QStringLiteral("ONE_KEY")});
    QVERIFY(expected.endsWith(QStringLiteral("Available: TWO_KEY, ONE_KEY")));
    QCOMPARE(QGuiApplication::clipboard()->text(), expected);
    QCOMPARE(model->instructions(), expected);
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data);
    QVERIFY(!data->hasFormat(QString::fromLatin1(Clipboard::concealedType)));
    QVERIFY(!f.toaster.isShowing());
}

void TestAgentScreenModel::homeRemoved() { checkHomeUnavailable(true); }

void TestAgentScreenModel::homeUnreadable()
{
    // Root is not stopped by permission bits, so the test has to run as another user to mean
    // anything. Just the case No goes on to the check in this process; the others skip it or
    // return.
    switch (delegateToAnotherUser("homeUnreadable")) {
    case Delegation::Impossible:
        QSKIP("cannot run this test as a user other than root here");
    case Delegation::Done:
        return;
    case Delegation::No:
        break;
    }
    checkHomeUnavailable(false);
}

// Connect, update and disconnect when the granted home folder cannot be used.
void TestAgentScreenModel::checkHomeUnavailable(bool removed)
{
    AgentScreenFixture f;
    f.install(QStringLiteral(".codex"));
    f.defaults().setValue(QString::fromLatin1(AgentBridge::lastSeenKey), f.vault.clock.now());
    f.folderDialog.answer = f.homePath;
    auto model = f.model();
    QCoro::waitFor(model->connectAllTask());
    QCOMPARE(f.toastText(), QStringLiteral("Đã kết nối Codex"));

    const QString home = f.homePath;
    // Without any permission the folder still exists but cannot be entered; when removed, it does
    // not exist at all. Both must lead to the same messages.
    if (removed)
        QVERIFY(QDir(home).removeRecursively());
    else
        QVERIFY(QFile::setPermissions(home, QFileDevice::Permissions()));
    // A failed check returns from the function at once, so the permissions are given back by a
    // guard; otherwise the temporary directory could not be cleaned up. It is declared after the
    // fixture and therefore runs before the fixture goes. With the folder removed, the call just
    // fails.
    auto restore = qScopeGuard([&] { QFile::setPermissions(home, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner); });

    model->updateConnections();
    QCOMPARE(f.toastText(), QStringLiteral("Không có quyền ghi vào thư mục Home."));
    QCOMPARE(f.toastIcon(), QStringLiteral("xmark.octagon.fill"));

    if (!removed) {
        // A connect with the grant still there enters nothing: the same message.
        QVERIFY(!f.global.disconnectAll());
        // The grant outlived the disconnect, so no dialog opens and the connection fails on the
        // folder itself.
        QCoro::waitFor(model->connectAllTask());
        QCOMPARE(f.folderDialog.requests.size(), 1);
        QCOMPARE(f.toastText(), QStringLiteral("Không có quyền ghi vào thư mục Home."));
        QCOMPARE(model->errorLine(), QStringLiteral("Không có quyền ghi vào thư mục Home."));
        // Connect again so that the disconnect has files to miss.
        QFile::setPermissions(home, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCoro::waitFor(model->connectAllTask());
        // The folder can be entered again, so the same press now succeeds, and the error does not
        // stick.
        QCOMPARE(f.toastText(), QStringLiteral("Đã kết nối Codex"));
        QVERIFY(QFile::setPermissions(home, QFileDevice::Permissions()));
    }

    // Disconnecting cannot fail for the user: the card goes to "notConnected" even when the files
    // are out of reach, and the toast warns that the old instructions are still in them.
    model->disconnectAll();
    QCOMPARE(model->cardState(), QStringLiteral("notConnected"));
    QCOMPARE(f.toastText(), QStringLiteral("Đã ngắt, nhưng không vào được thư mục Home — hướng dẫn cũ vẫn còn trong tệp của agent"));
    QCOMPARE(f.toastIcon(), QStringLiteral("exclamationmark.triangle.fill"));
    if (!removed) {
        // The permissions are given back here with a check, because the file is read next; the
        // guard has nothing left to do.
        restore.dismiss();
        QVERIFY(QFile::setPermissions(home, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        // The block survived, as the toast said; the vault has no keys, so it has the placeholder.
        QCOMPARE(AgentScreenFixture::namesIn(f.home(QStringLiteral(".codex/AGENTS.md"))), QStringLiteral("(chưa có)"));
    }
}

// The dialogs are modal: while one waits, presses do nothing.
void TestAgentScreenModel::actionsWaitForAnOpenDialog()
{
    // No agent folder is made here, which decides the card's state at the end.
    AgentScreenFixture f;
    f.defaults().setValue(QString::fromLatin1(AgentBridge::lastSeenKey), f.vault.clock.now());
    // Declared before the model, so the dialog outlives the task that waits in it.
    HeldFolderDialog held;
    held.answer = f.homePath;
    AgentScreenServices services{f.global, f.projects, *f.bridge, f.clipboard, held, f.fileManager};
    AgentScreenModel model(f.services, services);
    // Returns while the dialog is still open; the task goes on in the event loop.
    model.connectAll();
    QVERIFY(model.isBusy());
    model.connectAll();
    model.disconnectAll();
    model.updateConnections();
    // The three presses while busy opened no second dialog and, as the next line checks, showed no
    // toast.
    QCOMPARE(held.asked, 1);
    QVERIFY(!f.toaster.isShowing());
    // A repeating timer with an interval of 0 would fire on every pass of the event loop; this one
    // has to fire once.
    held.release.setSingleShot(true);
    held.release.start(0);
    // Runs the event loop, which lets the timer fire, the dialog answer and the first connection
    // finish.
    QTRY_VERIFY(!model.isBusy());
    // The first press was carried through to a connection; without agents it ends in the empty
    // state, and the ignored disconnect did not undo it.
    QCOMPARE(model.cardState(), QStringLiteral("connectedEmpty"));
}

QTEST_MAIN(TestAgentScreenModel)
#include "tst_agentscreenmodel.moc"
