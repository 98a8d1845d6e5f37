/*
 * Checks the section that switches the bridge on and off, installs the command and lists recent
 * accesses. Each test on the section builds a fixture, puts a section model over its services and
 * acts either through the model, as the screen would, or directly on the bridge and the settings,
 * as other parts of the program would; it then compares the shown texts and counts the change
 * signals. Spies are created after the preparation, so that their counts cover just the steps
 * under test. Expected texts are the Vietnamese source texts.
 */
#include "AgentScreenFixture.h"
#include "FakeAuthenticator.h"
#include "Screens/Agent/BridgeSectionModel.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// The bridge and recent-access sections over a real AgentBridge on a temporary socket path,
// the real agent files on a throwaway home, and a fake authenticator that counts its prompts.
class TestAgentScreenBridge : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void switchStopsAndStartsTheBridge();
    void settingIsStoredBeforeStartReadsIt();
    void socketPathOverTheLimit();
    void mcpLine_data();
    void mcpLine();
    void sessionLine();
    void approvalMemory_data();
    void approvalMemory();
    void forgetApprovals();
    void cliRow();
    void installFromTheButton();
    void accessRows();
    void accessTimeWithSeconds();

private:
    static QString socket(AgentScreenFixture &f) { return f.bridge->places().socketPath; }
    static bool socketThere(AgentScreenFixture &f) { return QFileInfo(socket(f)).exists(); }
};

// Off must remove the socket file, stop the bridge and store the choice; on must bring the running
// state back. The checks follow each call with no event loop between, so both have to be complete
// when setBridgeOn() returns.
void TestAgentScreenBridge::switchStopsAndStartsTheBridge()
{
    AgentScreenFixture f;
    f.bridge->start();
    QVERIFY(f.bridge->isRunning());
    BridgeSectionModel model(f.services, *f.agent);
    QVERIFY(model.bridgeOn());
    QCOMPARE(model.statusText(), u"Đang chạy"_s);
    // Created after start(), so the count is 1 after switching off and 2 after switching on again.
    QSignalSpy running(&model, &BridgeSectionModel::runningChanged);

    model.setBridgeOn(false);
    QVERIFY(!socketThere(f));
    QVERIFY(!model.isRunning());
    QCOMPARE(model.statusText(), u"Đang tắt"_s);
    QVERIFY(!model.bridgeOn());
    QCOMPARE(f.defaults().value(QString::fromLatin1(AgentBridge::bridgeOnKey)), QVariant(false));
    QCOMPARE(running.count(), 1);

    model.setBridgeOn(true);
    QVERIFY(socketThere(f));
    QVERIFY(model.isRunning());
    QCOMPARE(model.statusText(), u"Đang chạy"_s);
    QVERIFY(model.lastError().isEmpty());
    QCOMPARE(running.count(), 2);
    f.bridge->stop();
}

// Pins the order inside setBridgeOn(): the setting has to be true before the bridge starts,
// because start() with a stored false leaves the bridge stopped.
void TestAgentScreenBridge::settingIsStoredBeforeStartReadsIt()
{
    AgentScreenFixture f;
    // Off since an earlier run: the bridge was never started.
    f.defaults().setValue(QString::fromLatin1(AgentBridge::bridgeOnKey), false);
    f.bridge->start();
    QVERIFY(!f.bridge->isRunning());
    BridgeSectionModel model(f.services, *f.agent);
    QVERIFY(!model.bridgeOn());
    QCOMPARE(model.statusText(), u"Đang tắt"_s);
    // Stays empty unless the bridge reports that it runs, so a missing signal fails the comparison
    // below instead of passing with a default.
    std::optional<QVariant> storedAtStart;
    // Reads the setting at the moment of the signal; a look after setBridgeOn() has returned could
    // not tell which of the two came first.
    connect(f.bridge.get(), &AgentBridge::isRunningChanged, this, [&](bool running) {
        if (running)
            storedAtStart = f.defaults().value(QString::fromLatin1(AgentBridge::bridgeOnKey));
    });
    model.setBridgeOn(true);
    QVERIFY(model.isRunning());
    QCOMPARE(storedAtStart, std::optional<QVariant>(QVariant(true)));
    f.bridge->stop();
}

// When the bridge cannot start, the switch keeps what the user chose while the status tells what
// is so: on, but not running, with the reason in the error text.
void TestAgentScreenBridge::socketPathOverTheLimit()
{
    AgentScreenFixture f;
    // Linux gives a socket path 108 bytes, so a folder name of 120 characters is too long wherever
    // the temporary directory lies. It is still below the 255 bytes allowed for one file name, so
    // the socket limit is the one that is met.
    const QString longFolder = f.vault.dir.filePath(QString(120, u'd'));
    // The places are given at construction, so this case needs a bridge of its own next to the
    // fixture's.
    AgentBridge bridge(AgentBridge::Places{longFolder + u"/cy.sock"_s, u"/opt/rovudova"_s, f.vault.dir.filePath(u"cy"_s), f.homePath, {}},
                       AgentBridge::Services{f.defaults(), f.vault.clock, f.lock, f.store(), f.processes, f.toaster});
    AgentScreenServices services{f.global, f.projects, bridge, f.clipboard, f.folderDialog, f.fileManager};
    // Starts from a stored false so that switching on is a real change.
    f.defaults().setValue(QString::fromLatin1(AgentBridge::bridgeOnKey), false);
    BridgeSectionModel model(f.services, services);
    model.setBridgeOn(true);
    QVERIFY(model.bridgeOn());
    QVERIFY(!model.isRunning());
    QCOMPARE(model.statusText(), u"Đang tắt"_s);
    QCOMPARE(model.lastError(), u"Đường dẫn socket quá dài"_s);
    QCOMPARE(model.testState().value(u"lastError"_s).toString(), u"Đường dẫn socket quá dài"_s);
}

void TestAgentScreenBridge::mcpLine_data()
{
    QTest::addColumn<QStringList>("folders"); // installed agents
    QTest::addColumn<QString>("brokenToml");  // a config.toml we cannot edit, or none
    QTest::addColumn<QString>("expected");
    // Shared by the first two rows: written instructions alone do not make an app connected
    // through MCP.
    const QString none = u"Chưa app nào nối qua MCP — bấm Kết nối tất cả"_s;
    QTest::newRow("nothing connected") << QStringList{} << QString() << none;
    // Codex's instructions were written, its MCP configuration was not.
    QTest::newRow("only an instruction target") << QStringList{u".codex"_s} << u"[mcp_servers\nbroken = "_s << none;
    // The folders are given as Cursor, Claude, Codex, and the line must still read Claude Code,
    // Codex, Cursor: the order comes from the table of apps, not from the installation.
    QTest::newRow("table order") << QStringList{u".cursor"_s, u".claude"_s, u".codex"_s} << QString()
                                 << u"Claude Code, Codex, Cursor"_s;
}

// Builds the model before connecting, so the line has to follow the change and not just be right
// at the start.
void TestAgentScreenBridge::mcpLine()
{
    QFETCH(QStringList, folders);
    QFETCH(QString, brokenToml);
    QFETCH(QString, expected);
    AgentScreenFixture f;
    for (const QString &folder : folders)
        f.install(folder);
    // Written after install() has made the folder and before the connection, which then finds the
    // broken file in place.
    if (!brokenToml.isEmpty())
        QVERIFY(AtomicFile::writeText(f.home(u".codex/config.toml"_s), brokenToml).ok());
    BridgeSectionModel model(f.services, *f.agent);
    QSignalSpy changed(&model, &BridgeSectionModel::mcpChanged);
    if (!folders.isEmpty()) {
        f.grantHome();
        // True also in the row with the broken file: the connection as a whole succeeds although
        // one configuration was left out.
        QVERIFY(f.global.chooseHome({}));
        // At least one, since how many signals a connection sends is not part of the rule.
        QVERIFY(changed.count() >= 1);
    }
    QCOMPARE(model.mcpAppsText(), expected);
}

// With no open session the line explains the tools; from the first session on, the number leads
// the text. Here it goes from none to 1 and then 3.
void TestAgentScreenBridge::sessionLine()
{
    AgentScreenFixture f;
    BridgeSectionModel model(f.services, *f.agent);
    QCOMPARE(model.sessionText(), u"Tool: list_keys, run, http, save_key · không tool nào trả giá trị key"_s);
    QSignalSpy changed(&model, &BridgeSectionModel::mcpChanged);
    // Sets the number directly on the bridge, so no client has to connect to the socket.
    f.bridge->setMcpSessions(1);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(model.sessionText(), u"1 phiên đang mở · tool: list_keys, run, http, save_key"_s);
    f.bridge->setMcpSessions(3);
    QCOMPARE(model.sessionText(), u"3 phiên đang mở · tool: list_keys, run, http, save_key"_s);
}

void TestAgentScreenBridge::approvalMemory_data()
{
    QTest::addColumn<QVariant>("stored"); // none: the setting is missing
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QString>("subtitle");
    // An invalid QVariant makes the test leave the setting alone, so this row checks the default
    // of 5 minutes.
    QTest::newRow("default") << QVariant() << 5 << u"Cùng tiến trình, cùng key: không hỏi lại trong 5 phút"_s;
    // Zero is a value of its own, not a missing one: it must not fall back to 5, and it has its
    // own sentence.
    QTest::newRow("every time") << QVariant(qint64(0)) << 0 << u"Hỏi mật khẩu máy tính mỗi lần agent xin key"_s;
    QTest::newRow("15") << QVariant(qint64(15)) << 15 << u"Cùng tiến trình, cùng key: không hỏi lại trong 15 phút"_s;
    // No option has it: the select shows none and the value stays.
    QTest::newRow("not an option") << QVariant(qint64(7)) << 7 << u"Cùng tiến trình, cùng key: không hỏi lại trong 7 phút"_s;
}

void TestAgentScreenBridge::approvalMemory()
{
    QFETCH(QVariant, stored);
    QFETCH(int, minutes);
    QFETCH(QString, subtitle);
    AgentScreenFixture f;
    BridgeSectionModel model(f.services, *f.agent);
    QSignalSpy changed(&model, &BridgeSectionModel::approvalMinutesChanged);
    // The setting is changed under a live model, which must notice it without being built again.
    if (stored.isValid()) {
        f.defaults().setValue(QString::fromLatin1(AgentBridge::approvalMinutesKey), stored);
        // Storing 5 would equal the default and send nothing; the rows that store a value have 0,
        // 15 and 7, which give one signal each.
        QCOMPARE(changed.count(), stored.toLongLong() == 5 ? 0 : 1);
    }
    QCOMPARE(model.approvalMinutes(), minutes);
    QCOMPARE(model.approvalSubtitle(), subtitle);
}

// Follows the prompts of the authenticator through three equal requests: the first asks, the
// second is answered from memory, and the third asks again because the approvals were forgotten in
// between.
void TestAgentScreenBridge::forgetApprovals()
{
    AgentScreenFixture f;
    BridgeSectionModel model(f.services, *f.agent);
    // With no grant remembered it still says so.
    model.forgetApprovals();
    QCOMPARE(f.toastText(), u"Lần sau sẽ hỏi xác thực lại"_s);
    QCOMPARE(f.toastIcon(), u"checkmark.circle.fill"_s);

    f.add(u"One"_s, u"ONE_KEY"_s, u"one-value-123"_s);
    // One caller serves all the requests, because an approval holds for the same process and the
    // same key.
    const AgentCaller caller{u"claude"_s, u"/usr/bin/claude"_s, 4242, 1000};
    // handleCommand() is a coroutine; waitFor() runs the event loop until its answer is there, so
    // each ask() is complete before the prompts are counted.
    const auto ask = [&] { return QCoro::waitFor(f.bridge->handleCommand(u"GET ONE_KEY"_s, caller)); };
    QVERIFY(ask().startsWith(u"OK "_s));
    QCOMPARE(f.authenticator.reasons().size(), 1);
    QVERIFY(ask().startsWith(u"OK "_s));
    // Still 1: the second request came within the remembered time, and the fixture's clock has not
    // moved.
    QCOMPARE(f.authenticator.reasons().size(), 1);
    model.forgetApprovals();
    QVERIFY(f.bridge->approvedUntil().isEmpty());
    QVERIFY(ask().startsWith(u"OK "_s));
    QCOMPARE(f.authenticator.reasons().size(), 2);
}

// The row's label and path come from the stored installation path: without one it offers to
// install, with one it offers to install again.
void TestAgentScreenBridge::cliRow()
{
    AgentScreenFixture f;
    BridgeSectionModel model(f.services, *f.agent);
    QCOMPARE(model.installLabel(), u"Cài lệnh cy"_s);
    QVERIFY(model.installedPathShown().isEmpty());
    QSignalSpy changed(&model, &BridgeSectionModel::installedPathChanged);
    // Stored by an earlier installation, the file deleted since: the row reads only the setting.
    f.defaults().setValue(QString::fromLatin1(AgentBridge::installedPathKey), f.home(u".local/bin/cy"_s));
    QCOMPARE(changed.count(), 1);
    QVERIFY(!QFileInfo::exists(f.home(u".local/bin/cy"_s)));
    QCOMPARE(model.installLabel(), u"Cài lại cy"_s);
    // A path below the home folder is shown with "~" in place of it, so the temporary directory's
    // name does not appear.
    QCOMPARE(model.installedPathShown(), u"~/.local/bin/cy"_s);
    // The state for tests must agree with the properties the screen reads.
    const QVariantMap state = model.testState();
    QCOMPARE(state.value(u"installLabel"_s).toString(), u"Cài lại cy"_s);
    QCOMPARE(state.value(u"installedPath"_s).toString(), u"~/.local/bin/cy"_s);
    QCOMPARE(model.terminalCommand(), f.bridge->terminalInstallCommand());
}

// Runs the real installation with a small script as the source and ends with the same label and
// path that a stored setting gives.
void TestAgentScreenBridge::installFromTheButton()
{
    AgentScreenFixture f;
    // The path the fixture names to the bridge as the place of the command to install; it does not
    // exist until a test writes it.
    QFile cy(f.vault.dir.filePath(u"cy"_s));
    QVERIFY(cy.open(QIODevice::WriteOnly) && cy.write("#!/bin/sh\n") > 0);
    // Closed so that the script's bytes are on disk before the installation reads them.
    cy.close();
    BridgeSectionModel model(f.services, *f.agent);
    QCOMPARE(model.installLabel(), u"Cài lệnh cy"_s);
    // Straight into ~/.local/bin, made for it.
    QCoro::waitFor(model.installCLITask());
    // QFile creates the source without an execute bit, so the installation itself must have made
    // the copy executable.
    QVERIFY(QFileInfo(f.home(u".local/bin/cy"_s)).isExecutable());
    QCOMPARE(model.installLabel(), u"Cài lại cy"_s);
    QCOMPARE(model.installedPathShown(), u"~/.local/bin/cy"_s);
    // The busy state must end with the task, or the section would stay blocked.
    QVERIFY(!model.isBusy());
}

// However many accesses the bridge has recorded, the section shows the six newest, the newest
// first.
void TestAgentScreenBridge::accessRows()
{
    AgentScreenFixture f;
    BridgeSectionModel model(f.services, *f.agent);
    QVERIFY(model.accessRows().isEmpty());
    QSignalSpy changed(&model, &BridgeSectionModel::accessRowsChanged);
    const AgentCaller caller{u"codex"_s, u"/usr/bin/codex"_s, 77, 5};
    // Even numbers are allowed and odd ones refused, so a row can be checked from its number
    // alone. The clock moves on by a second so that no two accesses share a time.
    for (int i = 0; i < 100; ++i) {
        f.bridge->record(u"KEY_%1"_s.arg(i), i % 2 == 0, caller, u"Đã cấp"_s);
        f.vault.clock.advanceSeconds(1);
    }
    QCOMPARE(changed.count(), 100);
    const QVariantList rows = model.accessRows();
    QCOMPARE(rows.size(), 6);
    for (int i = 0; i < 6; ++i) {
        const QVariantMap row = rows.at(i).toMap();
        // Row 0 is KEY_99, refused because 99 is odd; row 1 is KEY_98, allowed; row 5 is KEY_94.
        QCOMPARE(row.value(u"name"_s).toString(), u"KEY_%1"_s.arg(99 - i));
        QCOMPARE(row.value(u"allowed"_s).toBool(), (99 - i) % 2 == 0);
        QCOMPARE(row.value(u"caller"_s).toString(), u"codex"_s);
    }
    // No caller: an empty caller, which draws no second line.
    f.bridge->record(u"NO_CALLER"_s, false, std::nullopt, u"Bạn đã từ chối"_s);
    const QVariantMap newest = model.accessRows().constFirst().toMap();
    QCOMPARE(newest.value(u"name"_s).toString(), u"NO_CALLER"_s);
    QCOMPARE(newest.value(u"caller"_s).toString(), QString());
    QCOMPARE(newest.value(u"reason"_s).toString(), u"Bạn đã từ chối"_s);
    // Still six after the 101st access: the new one pushed the oldest shown row out.
    QCOMPARE(model.testState().value(u"access"_s).toList().size(), 6);
}

void TestAgentScreenBridge::accessTimeWithSeconds()
{
    AgentAccess access;
    // Built in the system's own time zone, so the shown minutes and seconds are those given here
    // on any machine. The check looks for "05:09" without the hour, which a 12-hour and a 24-hour
    // style write differently.
    access.date = QDateTime(QDate(2027, 1, 12), QTime(14, 5, 9), QTimeZone::systemTimeZone());
    // The system's medium time style carries the seconds.
    QVERIFY2(BridgeSectionModel::accessTime(access).contains(u"05:09"_s), qPrintable(BridgeSectionModel::accessTime(access)));
}

// The test class is declared in a .cpp file, so its moc output has to be included after it, as the
// last line does.
QTEST_MAIN(TestAgentScreenBridge)
#include "tst_agentscreenbridge.moc"
