// The cy protocol's rules, the approvals with their remembered grants, the access log and the
// identification of callers, driven through the bridge's operations without a socket.

#include "../HostileFile.h"
#include "Agent/CyProtocol.h"
#include "BridgeFixture.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Builds a whole expected reply: the payload's UTF-8 bytes as base64 behind "OK ". "pong" becomes
// "OK cG9uZw==", and an empty payload leaves "OK " with its trailing blank.
QString ok(const QString &payload) { return QStringLiteral("OK ") + QString::fromLatin1(payload.toUtf8().toBase64()); }
// Encodes one value inside a variable list. Such a value is encoded twice in a reply: here on its
// own, then once more with the whole list by ok().
QString b64(const QString &text) { return QString::fromLatin1(text.toUtf8().toBase64()); }

const AgentCaller claude = BridgeFixture::claude();
// Differs from claude in path, process id and start time, so no grant made for one can match the
// other.
const AgentCaller codex{QStringLiteral("codex"), QStringLiteral("/usr/bin/codex"), 5151, 2000};

// An exposure that belongs to the secret as it stands now: the fingerprint is taken from the
// secret itself, so give it its value before calling this.
Exposure activeExposure(const Secret &secret)
{
    Exposure exposure;
    exposure.id = QUuid::createUuid();
    exposure.source = QStringLiteral("clipboard");
    exposure.location = QStringLiteral("x");
    exposure.fingerprint = secret.fingerprint();
    return exposure;
}

} // namespace

// Lets these types travel as QVariant through the QTest columns below. The macro has to stand at
// global scope, outside the unnamed namespace above.
Q_DECLARE_METATYPE(AgentCaller)
Q_DECLARE_METATYPE(QList<AuthRequest::Detail>)

class TestCyProtocol : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rules the rows pin down: leading blanks are skipped, the word runs to the first blank
    // and is upper-cased, exactly one blank is taken as the separator, and the rest is the
    // argument untouched. So "GET  A, B" keeps its second blank and gives " A, B". hasArgument
    // tells a missing argument from an empty one.
    void parseRequest_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("hasArgument");
        QTest::addColumn<QString>("argument");
        QTest::newRow("word only") << "ping" << "PING" << false << "";
        QTest::newRow("leading blanks") << "   get A" << "GET" << true << "A";
        QTest::newRow("argument kept as it stands") << "GET  A, B" << "GET" << true << " A, B";
        // With no blank in the line the whole of it becomes the command, tab included.
        // commandsWhileUnlocked() shows what follows: the bridge answers that it does not support
        // this command.
        QTest::newRow("tab is no separator") << "GET\tA" << "GET\tA" << false << "";
        QTest::newRow("blanks only") << "   " << "" << false << "";
        QTest::newRow("empty") << "" << "" << false << "";
    }
    void parseRequest()
    {
        QFETCH(QString, line);
        const CyProtocol::Request request = CyProtocol::parseRequest(line);
        QTEST(request.command, "command");
        QTEST(request.hasArgument, "hasArgument");
        QTEST(request.argument, "argument");
    }

    // Commas and blanks separate alike, and a run of them yields no empty names. Order, case and
    // repeats survive here; a repeated name is dropped later, when the variable list is built.
    void splitNames()
    {
        QCOMPARE(CyProtocol::splitNames(QStringLiteral(" a,,B  a ,c")),
                 (QStringList{QStringLiteral("a"), QStringLiteral("B"), QStringLiteral("a"), QStringLiteral("c")}));
        QCOMPARE(CyProtocol::splitNames(QStringLiteral(" , ")), QStringList());
    }

    // Five pairs leave two lines. "my-key" and "X=Y" go because a shell cannot take them as
    // variable names, and the second A goes because the first value, "1", wins. The line feed in
    // B's value cannot split the list, since values are base64 by then.
    void variableListKeepsFirstAndShellNamesOnly()
    {
        const QList<EnvPair> pairs{{QStringLiteral("A"), QStringLiteral("1")},
                                   {QStringLiteral("my-key"), QStringLiteral("x")},
                                   {QStringLiteral("A"), QStringLiteral("2")},
                                   {QStringLiteral("B"), QStringLiteral("line\nfeed")},
                                   {QStringLiteral("X=Y"), QStringLiteral("z")}};
        QCOMPARE(CyProtocol::variableList(pairs),
                 QStringLiteral("A=") + b64(QStringLiteral("1")) + QStringLiteral("\nB=") + b64(QStringLiteral("line\nfeed")));
    }

    // A line without a command is refused before the bridge notes that cy was seen, so cyLastSeen
    // must still be absent after both. The first answered command, a PING, writes it.
    void emptyLinesTouchNothing()
    {
        BridgeFixture f;
        QCOMPARE(f.command(QString()), QStringLiteral("ERR lệnh rỗng"));
        QCOMPARE(f.command(QStringLiteral("   ")), QStringLiteral("ERR lệnh rỗng"));
        QVERIFY(!f.defaults->contains(QStringLiteral("cyLastSeen")));
        QCOMPARE(f.command(QStringLiteral("ping")), ok(QStringLiteral("pong")));
        // An exact comparison works because the fixture's clock moves only when a test advances
        // it.
        QCOMPARE(f.defaults->dateValue(QStringLiteral("cyLastSeen")), f.clock.now());
    }

    void commandsWhileUnlocked()
    {
        BridgeFixture f;
        // The three fields cover the cases that listing and reading treat differently: Org has a
        // variable and a value, Note has no variable, and Empty has a variable but no value. LS
        // shows DEMO_EMPTY and leaves Note out; GETM leaves both out.
        const Secret demo = f.add(QStringLiteral("Demo"), QStringLiteral("DEMO_KEY"), QStringLiteral("demo"),
                                  {field(QStringLiteral("Org"), QStringLiteral("DEMO_ORG"), QStringLiteral("org")),
                                   field(QStringLiteral("Note"), QString(), QStringLiteral("n")),
                                   field(QStringLiteral("Empty"), QStringLiteral("DEMO_EMPTY"), QString())});
        // Without a stored variable name one is derived from the title: "Nameless one" is listed
        // and asked for as NAMELESS_ONE.
        f.add(QStringLiteral("Nameless one"), QString(), QStringLiteral("nameless"));
        f.add(QStringLiteral("Dashed"), QStringLiteral("my-key"), QStringLiteral("dashed"));

        // LS takes no argument, asks nothing and logs nothing.
        QCOMPARE(f.command(QStringLiteral("LS more words")),
                 ok(QStringLiteral("DEMO_KEY\tDemo\n  DEMO_ORG\tDemo · Org\n  DEMO_EMPTY\tDemo · Empty\n"
                                   "NAMELESS_ONE\tNameless one\nmy-key\tDashed")));
        QCOMPARE(f.command(QStringLiteral("get")), QStringLiteral("ERR thiếu tên key"));
        // Unlike the bare "get" above, this line has an argument, so it passes the check for a
        // missing name. The argument splits into no names, and the answer is a success with an
        // empty payload.
        QCOMPARE(f.command(QStringLiteral("GET , ")), QStringLiteral("OK "));
        QCOMPARE(f.command(QStringLiteral("GET\tDEMO_KEY")), QStringLiteral("ERR lệnh không hỗ trợ: GET\tDEMO_KEY"));
        // The error repeats the command word alone, not its argument. In the line above the
        // argument shows up because the tab made it part of the word.
        QCOMPARE(f.command(QStringLiteral("DELETE DEMO_KEY")), QStringLiteral("ERR lệnh không hỗ trợ: DELETE"));
        // Nothing up to here has asked the user: listing, malformed lines and unsupported commands
        // end before any approval.
        QCOMPARE(f.authenticator.reasons().size(), 0);

        // GET of one key: its value alone, even when it has fields.
        QCOMPARE(f.command(QStringLiteral("get demo_key")), ok(QStringLiteral("demo")));
        // A field's variable resolves to the field's value, approved as its secret.
        QCOMPARE(f.command(QStringLiteral("GET demo_org")), ok(QStringLiteral("org")));
        // Repeats and two keys: the variable list, each variable once.
        QCOMPARE(f.command(QStringLiteral("GET DEMO_KEY,DEMO_KEY")),
                 ok(QStringLiteral("DEMO_KEY=") + b64(QStringLiteral("demo"))));
        // Naming the field beside its secret gives one line for each name, in the order asked. A
        // blank separates names here just as the comma does above.
        QCOMPARE(f.command(QStringLiteral("GET DEMO_KEY DEMO_ORG")),
                 ok(QStringLiteral("DEMO_KEY=") + b64(QStringLiteral("demo")) + QStringLiteral("\nDEMO_ORG=")
                    + b64(QStringLiteral("org"))));
        // A secret without a stored name is found and named by its derived name.
        QCOMPARE(f.command(QStringLiteral("GET NAMELESS_ONE DEMO_ORG")),
                 ok(QStringLiteral("NAMELESS_ONE=") + b64(QStringLiteral("nameless")) + QStringLiteral("\nDEMO_ORG=")
                    + b64(QStringLiteral("org"))));
        // GETM: every variable with a name and a value; a name no shell takes is left out.
        QCOMPARE(f.command(QStringLiteral("GETM DEMO_KEY")),
                 ok(QStringLiteral("DEMO_KEY=") + b64(QStringLiteral("demo")) + QStringLiteral("\nDEMO_ORG=")
                    + b64(QStringLiteral("org"))));
        // Here the secret is asked for by its title. It is found, but its variable "my-key" cannot
        // go into a variable list, so it vanishes from the answer without an error. Asking GETM
        // for a field's variable gives that field alone, not the rest of its secret.
        QCOMPARE(f.command(QStringLiteral("GETM Dashed DEMO_ORG")), ok(QStringLiteral("DEMO_ORG=") + b64(QStringLiteral("org"))));
        // The one GET answer is the value alone: no name goes anywhere.
        QCOMPARE(f.command(QStringLiteral("GET my-key")), ok(QStringLiteral("dashed")));
        // Waits with the event loop running, so the test does not rely on the time of use being
        // stored by the moment the reply is out.
        QTRY_VERIFY(f.store->queries().secretWithID(demo.id)->lastAgentUseAt);
    }

    void vaultOutOfReachIsAnError()
    {
        // The vault file became unreadable behind the lock: neither an empty list nor an
        // unknown key, but the store's reason, and nobody is asked.
        BridgeFixture f;
        f.add(QStringLiteral("Demo"), QStringLiteral("DEMO_KEY"), QStringLiteral("demo"));
        // Drops the loaded vault, so the commands below have to go back to the file, which is then
        // replaced.
        f.store->unload();
        QVERIFY(QFile::remove(f.vaultPath()));
        // A fifo stands where the vault file was. A plain blocking open for reading would wait for
        // a writer; the expected text shows that the store turns it down for not being a regular
        // file.
        QVERIFY(HostileFile::make(f.vaultPath(), QStringLiteral("fifo"), VaultStore::maxFileSize));
        const QString expected = QStringLiteral("ERR Rovudova không mở được kho: Không đọc được tệp kho trên máy: ") + f.vaultPath()
            + QStringLiteral(" is not a regular file");
        QCOMPARE(f.command(QStringLiteral("LS")), expected);
        QCOMPARE(f.command(QStringLiteral("GET DEMO_KEY")), expected);
        // PING needs nothing from the vault, so it still answers while LS and GET report the
        // store's error.
        QCOMPARE(f.command(QStringLiteral("PING")), ok(QStringLiteral("pong")));
        QCOMPARE(f.authenticator.reasons().size(), 0);
        QVERIFY(f.bridge->log().isEmpty());
    }

    // All names are looked up before anybody is asked. The known DEMO_KEY in front of Nope is
    // therefore neither approved nor logged, and the one log entry is for the name that stopped
    // the command.
    void unknownKeyIsLoggedAndStops()
    {
        BridgeFixture f;
        f.add(QStringLiteral("Demo"), QStringLiteral("DEMO_KEY"), QStringLiteral("demo"));
        QCOMPARE(f.command(QStringLiteral("GET DEMO_KEY Nope DEMO_KEY")),
                 QStringLiteral("ERR không có key Nope trong Rovudova — thêm nó trong app"));
        QCOMPARE(f.bridge->log().size(), 1);
        const AgentAccess entry = f.bridge->log().first();
        QCOMPARE(entry.name, QStringLiteral("Nope"));
        QVERIFY(!entry.allowed);
        QCOMPARE(entry.reason, QStringLiteral("Không có trong kho"));
        QCOMPARE(entry.caller, QStringLiteral("claude"));
        QCOMPARE(entry.date, f.clock.now());
        // Asking first would have the user approve a command that then fails anyway.
        QCOMPARE(f.authenticator.reasons().size(), 0);
    }

    void refusalIsLoggedPerPendingKey()
    {
        BridgeFixture f;
        f.add(QStringLiteral("A"), QStringLiteral("KEY_A"), QStringLiteral("a"));
        f.add(QStringLiteral("B"), QStringLiteral("KEY_B"), QStringLiteral("b"));
        // Leaves a remembered grant for KEY_A, so that of the two keys asked for next only KEY_B
        // is pending.
        QCOMPARE(f.command(QStringLiteral("GET KEY_A")), ok(QStringLiteral("a")));
        f.authenticator.setAnswer(false);
        // One refusal fails the whole command: KEY_A's value is held back too, although its grant
        // still stands.
        QCOMPARE(f.command(QStringLiteral("GETM KEY_A KEY_B")), QStringLiteral("ERR bị từ chối"));
        // Only the key that needed approval is asked for and logged.
        QCOMPARE(f.authenticator.reasons().last(), QStringLiteral("claude muốn dùng KEY_B qua lệnh cy"));
        // One entry for granting KEY_A and one for refusing KEY_B. The refused command adds
        // nothing for KEY_A.
        QCOMPARE(f.bridge->log().size(), 2);
        QCOMPARE(f.bridge->log().first().name, QStringLiteral("KEY_B"));
        QCOMPARE(f.bridge->log().first().reason, QStringLiteral("Bạn đã từ chối"));
        QVERIFY(!f.bridge->log().first().allowed);
    }

    // When nobody can confirm, the caller gets the same reply and the log the same reason as after
    // a refusal by the user. The difference is that neither the authenticator's question nor
    // approvalRequested happens, so nothing announces a prompt that will not come.
    void computerWithoutAuthenticationRefusesWithoutPrompt()
    {
        BridgeFixture f;
        f.add(QStringLiteral("A"), QStringLiteral("KEY_A"), QStringLiteral("a"));
        f.authenticator.setAvailable(false);
        QSignalSpy requested(f.bridge.get(), &AgentBridge::approvalRequested);
        QCOMPARE(f.command(QStringLiteral("GET KEY_A")), QStringLiteral("ERR bị từ chối"));
        QCOMPARE(f.authenticator.reasons().size(), 0);
        QCOMPARE(requested.size(), 0);
        QCOMPARE(f.bridge->log().first().reason, QStringLiteral("Bạn đã từ chối"));
    }

    // Whether anybody can confirm is asked once per approval (the real answer starts PAM on
    // the main thread), and the request is told of just before the question.
    void oneAvailabilityQuestionPerApproval()
    {
        BridgeFixture f;
        f.add(QStringLiteral("A"), QStringLiteral("KEY_A"), QStringLiteral("a"));
        QSignalSpy requested(f.bridge.get(), &AgentBridge::approvalRequested);
        // Runs inside the authenticator's request, so a count of 1 proves that the signal went out
        // before the question. A failing QCOMPARE returns from the lambda only, but it still marks
        // the test as failed.
        f.authenticator.onRequest = [&requested](const AuthRequest &) { QCOMPARE(requested.size(), 1); };
        QCOMPARE(f.command(QStringLiteral("GET KEY_A")), ok(QStringLiteral("a")));
        QCOMPARE(f.authenticator.availabilityChecks(), 1);
        QCOMPARE(requested.size(), 1);
        // The signal's second argument holds the names of the keys being asked for.
        QCOMPARE(requested.first().at(1).toStringList(), QStringList{QStringLiteral("KEY_A")});
    }

    void grantsExpireOnTheClock()
    {
        BridgeFixture f;
        f.add(QStringLiteral("A"), QStringLiteral("KEY_A"), QStringLiteral("a"));
        QCOMPARE(f.command(QStringLiteral("GET KEY_A")), ok(QStringLiteral("a")));
        QCOMPARE(f.authenticator.reasons(), QStringList{QStringLiteral("claude muốn dùng KEY_A qua lệnh cy")});
        // A grant of the cy protocol is keyed by path, process id with start time, and variable
        // name. Without a setting it lasts 300 seconds from the approval.
        QCOMPARE(f.bridge->approvedUntil().value(QStringLiteral("/usr/bin/claude|4242:1000|KEY_A")), f.clock.now().addSecs(300));

        // Exactly five minutes later the grant still holds, and is not extended.
        f.clock.advanceSeconds(300);
        // The end is inclusive: the clock now equals the stored time, and the grant still serves.
        // Had this use extended it, the question one millisecond later would not come.
        QCOMPARE(f.command(QStringLiteral("GET KEY_A")), ok(QStringLiteral("a")));
        QCOMPARE(f.authenticator.reasons().size(), 1);
        QCOMPARE(f.bridge->log().first().reason, QStringLiteral("Đã cấp"));
        // A use served by a remembered grant is logged like a freshly approved one, so the user
        // sees both.
        QCOMPARE(f.bridge->log().size(), 2);
        // Another caller asks for itself.
        QCOMPARE(f.command(QStringLiteral("GET KEY_A"), codex), ok(QStringLiteral("a")));
        QCOMPARE(f.authenticator.reasons().size(), 2);
        // A moment later it has run out.
        f.clock.advanceMSecs(1);
        QCOMPARE(f.command(QStringLiteral("GET KEY_A")), ok(QStringLiteral("a")));
        // Three questions so far: claude's first, codex's own, and claude's again after the grant
        // ran out.
        QCOMPARE(f.authenticator.reasons().size(), 3);

        // Minutes from the settings, read at each approval; 0 never remembers.
        f.defaults->setValue(QStringLiteral("agentApprovalMinutes"), 0);
        // An hour takes the clock past the five-minute grant made just above. Without this step
        // that grant would answer both calls below and hide the effect of the 0.
        f.clock.advanceSeconds(3600);
        QCOMPARE(f.command(QStringLiteral("GET KEY_A")), ok(QStringLiteral("a")));
        QCOMPARE(f.command(QStringLiteral("GET KEY_A")), ok(QStringLiteral("a")));
        // Both calls asked, 3 + 2, because an approval under a setting of 0 leaves nothing for the
        // next call.
        QCOMPARE(f.authenticator.reasons().size(), 5);
        f.defaults->setValue(QStringLiteral("agentApprovalMinutes"), 2);
        QCOMPARE(f.command(QStringLiteral("GET KEY_A")), ok(QStringLiteral("a")));
        // The new setting of two minutes applies to this approval at once: 2 × 60 = 120 seconds.
        QCOMPARE(f.bridge->approvedUntil().value(QStringLiteral("/usr/bin/claude|4242:1000|KEY_A")), f.clock.now().addSecs(120));
        f.bridge->forgetApprovals();
        QVERIFY(f.bridge->approvedUntil().isEmpty());
    }

    // A caller that could not be identified still gets the value once the user agrees, but each
    // call asks anew. Remembering it would let any other unidentified process use the same grant.
    void grantsAreNeverRememberedForUnknownCallers()
    {
        BridgeFixture f;
        f.add(QStringLiteral("A"), QStringLiteral("KEY_A"), QStringLiteral("a"));
        QCOMPARE(f.command(QStringLiteral("GET KEY_A"), AgentCaller::unknown()), ok(QStringLiteral("a")));
        QCOMPARE(f.command(QStringLiteral("GET KEY_A"), AgentCaller::unknown()), ok(QStringLiteral("a")));
        QCOMPARE(f.authenticator.reasons().size(), 2);
        QCOMPARE(f.authenticator.reasons().first(), QStringLiteral("Tiến trình không rõ muốn dùng KEY_A qua lệnh cy"));
        QVERIFY(f.bridge->approvedUntil().isEmpty());
        QCOMPARE(f.bridge->log().first().caller, QStringLiteral("Tiến trình không rõ"));
    }

    // Each row after the first changes one part of the identity: the process id, the start time,
    // or whether a start time is known. The start time matters because the system hands out
    // process ids again.
    void grantsServeOneProcess_data()
    {
        // A second caller after claude (pid 4242, started at tick 1000) was granted KEY_A.
        QTest::addColumn<AgentCaller>("second");
        QTest::addColumn<bool>("asks");
        const QString path = QStringLiteral("/usr/bin/claude");
        QTest::newRow("the same process") << AgentCaller{QStringLiteral("claude"), path, 4242, 1000} << false;
        QTest::newRow("another process of the same program") << AgentCaller{QStringLiteral("claude"), path, 4243, 1000} << true;
        QTest::newRow("a later process with the same id") << AgentCaller{QStringLiteral("claude"), path, 4242, 1001} << true;
        QTest::newRow("a start time that could not be read")
            << AgentCaller{QStringLiteral("claude"), path, 4242, std::nullopt} << true;
    }
    // Makes two grants for claude, one through the cy protocol and one through approve(), then
    // lets the second caller try both ways.
    void grantsServeOneProcess()
    {
        QFETCH(AgentCaller, second);
        QFETCH(bool, asks);
        BridgeFixture f;
        const Secret a = f.add(QStringLiteral("A"), QStringLiteral("KEY_A"), QStringLiteral("a"));
        QCOMPARE(f.command(QStringLiteral("GET KEY_A")), ok(QStringLiteral("a")));
        QVERIFY(QCoro::waitFor(f.bridge->approve({a}, claude, QStringLiteral("qua MCP (chạy lệnh)"), QString())));
        // Two questions for one key: the grant from GET does not serve approve().
        QCOMPARE(f.authenticator.reasons().size(), 2);

        QCOMPARE(f.command(QStringLiteral("GET KEY_A"), second), ok(QStringLiteral("a")));
        QVERIFY(QCoro::waitFor(f.bridge->approve({a}, second, QStringLiteral("qua MCP (chạy lệnh)"), QString())));
        // A caller that matches claude uses both grants and the count stays at 2. Any other is
        // asked once for each kind, 2 + 2 = 4.
        QCOMPARE(f.authenticator.reasons().size(), asks ? 4 : 2);
        // The prompt and the log name the program as before.
        QCOMPARE(f.authenticator.reasons().last(), QStringLiteral("claude muốn dùng KEY_A qua MCP (chạy lệnh)"));
        QCOMPARE(f.bridge->log().first().caller, QStringLiteral("claude"));
        // A caller whose start time is unknown has nothing remembered.
        QCOMPARE(f.bridge->approvedUntil().size(), second.startTime && asks ? 4 : 2);
    }

    // Both secrets have an empty stored name. Grants have to use the derived name, or approving
    // FIRST_ONE would also open SECOND_ONE without a question.
    void secretsWithoutStoredNamesHaveTheirOwnGrants()
    {
        BridgeFixture f;
        f.add(QStringLiteral("First one"), QString(), QStringLiteral("1"));
        f.add(QStringLiteral("Second one"), QString(), QStringLiteral("2"));
        QCOMPARE(f.command(QStringLiteral("GET FIRST_ONE")), ok(QStringLiteral("1")));
        QCOMPARE(f.command(QStringLiteral("GET SECOND_ONE")), ok(QStringLiteral("2")));
        QCOMPARE(f.authenticator.reasons(), (QStringList{QStringLiteral("claude muốn dùng FIRST_ONE qua lệnh cy"),
                                                         QStringLiteral("claude muốn dùng SECOND_ONE qua lệnh cy")}));
        QCOMPARE(f.bridge->log().first().name, QStringLiteral("SECOND_ONE"));
    }

    void exposedKeyIsGivenAndSaysSo()
    {
        BridgeFixture f;
        Secret secret = f.add(QStringLiteral("Leaky"), QStringLiteral("LEAKY"), QStringLiteral("leaky-value"));
        secret.exposures.append(activeExposure(secret));
        // The exposure was added to the test's own copy; the bridge sees it only after this
        // update.
        f.store->update(secret);
        // The warning follows the title, so the variable name in front of the tab stays readable
        // for whoever splits the line. U+FE0E asks for the warning sign as text rather than as an
        // emoji.
        QCOMPARE(f.command(QStringLiteral("LS")), ok(QStringLiteral("LEAKY\tLeaky  \u26A0\uFE0E bị lộ, cần rotate")));
        QCOMPARE(f.command(QStringLiteral("GET LEAKY")), ok(QStringLiteral("leaky-value")));
        // An exposure blocks nothing. The value goes out as usual, and the log entry carries the
        // note.
        QCOMPARE(f.bridge->log().first().reason, QStringLiteral("Đã cấp · key này đang bị lộ"));
    }

    void commandsWaitingForApprovalDoNotHoldOthers()
    {
        BridgeFixture f;
        f.add(QStringLiteral("A"), QStringLiteral("KEY_A"), QStringLiteral("a"));
        // No answer set: each request stays open until answer() is called, which keeps both
        // commands suspended at the prompt.
        f.authenticator.setAnswer(std::nullopt);
        // A QCoro task starts running when it is called, so each command has already reached its
        // question when waiting() is checked, without the event loop.
        QCoro::Task<QString> first = f.bridge->handleCommand(QStringLiteral("GET KEY_A"), claude);
        QCoro::Task<QString> second = f.bridge->handleCommand(QStringLiteral("GET KEY_A"), claude);
        // Neither sees a grant yet: both ask.
        QCOMPARE(f.authenticator.waiting(), 2);
        // A command that needs no approval gets its answer while the two others are still waiting.
        QCOMPARE(f.command(QStringLiteral("PING")), ok(QStringLiteral("pong")));
        f.authenticator.answer(true);
        // Answers go to the waiting requests in the order they came: the first command gets the
        // yes, the second the no.
        f.authenticator.answer(false);
        QCOMPARE(QCoro::waitFor(std::move(first)), ok(QStringLiteral("a")));
        // A refusal holds for its own question, even though the same caller was just approved for
        // the same key.
        QCOMPARE(QCoro::waitFor(std::move(second)), QStringLiteral("ERR bị từ chối"));
    }

    void approveForTools()
    {
        BridgeFixture f;
        const Secret a = f.add(QStringLiteral("A"), QStringLiteral("KEY_A"), QStringLiteral("a"));
        const Secret b = f.add(QStringLiteral("B"), QStringLiteral("KEY_B"), QStringLiteral("b"));
        const QString run = QStringLiteral("qua MCP (chạy lệnh)");
        // The third argument is the purpose shown in the prompt, the fourth the scope of the
        // grant. An empty scope is the one for running commands through MCP.
        QVERIFY(QCoro::waitFor(f.bridge->approve({a}, claude, run, QString())));
        QCOMPARE(f.authenticator.reasons().last(), QStringLiteral("claude muốn dùng KEY_A qua MCP (chạy lệnh)"));
        QCOMPARE(f.bridge->log().first().reason, QStringLiteral("Đã cấp · MCP"));
        // These grants carry the scope as an extra part between process and name. The empty scope
        // leaves two bars in a row, which sets the key apart from the cy protocol's
        // "…|4242:1000|KEY_A".
        QVERIFY(f.bridge->approvedUntil().contains(QStringLiteral("/usr/bin/claude|4242:1000||KEY_A")));

        // Remembered for run; a remembered key and a new one: the prompt names the new one.
        QVERIFY(QCoro::waitFor(f.bridge->approve({a, b}, claude, run, QString())));
        QCOMPARE(f.authenticator.reasons().size(), 2);
        QCOMPARE(f.authenticator.reasons().last(), QStringLiteral("claude muốn dùng KEY_B qua MCP (chạy lệnh)"));
        // One entry from the first approval and two from the second. When a request is granted,
        // the remembered KEY_A is logged along with the new KEY_B, although the prompt named only
        // KEY_B.
        QCOMPARE(f.bridge->log().size(), 3);

        // Another scope asks again, and its refusal names the scope; remembered keys of the
        // request are neither logged nor marked.
        f.authenticator.setAnswer(false);
        QVERIFY(!QCoro::waitFor(f.bridge->approve({a}, claude, QStringLiteral("để gọi api.example.com"),
                                                  QStringLiteral("api.example.com"))));
        QCOMPARE(f.bridge->log().first().reason, QStringLiteral("Bạn đã từ chối · api.example.com"));
        QCOMPARE(f.bridge->log().size(), 4);
        f.authenticator.setAnswer(true);
        // The same request as the one just refused is put to the user again: refusals are not
        // remembered.
        QVERIFY(QCoro::waitFor(f.bridge->approve({a}, claude, QStringLiteral("để gọi api.example.com"),
                                                 QStringLiteral("api.example.com"))));
        QCOMPARE(f.bridge->log().first().reason, QStringLiteral("Đã cấp · api.example.com"));
        // The cy protocol's grants are of another kind.
        QVERIFY(!f.bridge->approvedUntil().contains(QStringLiteral("/usr/bin/claude|4242:1000|KEY_A")));

        // An empty request is granted at once and logs nothing.
        const qsizetype logged = f.bridge->log().size();
        // With no keys there is nothing to ask, so even an agreeing authenticator should leave no
        // trace in the log.
        QVERIFY(QCoro::waitFor(f.bridge->approve({}, claude, run, QString())));
        QCOMPARE(f.bridge->log().size(), logged);
    }

    void grantsOfOneKindNeverServeAnother()
    {
        // A "|" in an executable's path must not let it spell a key of another caller or kind:
        // "/usr/bin/claude|" + "|" + name would otherwise be claude's MCP run grant.
        BridgeFixture f;
        f.add(QStringLiteral("A"), QStringLiteral("KEY_A"), QStringLiteral("a"));
        const Secret a = *f.store->queries().findSecret(QStringLiteral("KEY_A"));
        QVERIFY(QCoro::waitFor(f.bridge->approve({a}, claude, QStringLiteral("qua MCP (chạy lệnh)"), QString())));
        QCOMPARE(f.authenticator.reasons().size(), 1);
        // Has claude's name, process id and start time; the bar at the end of the path is the only
        // difference.
        const AgentCaller barred{QStringLiteral("claude"), QStringLiteral("/usr/bin/claude|"), 4242, 1000};
        QCOMPARE(f.command(QStringLiteral("GET KEY_A"), barred), ok(QStringLiteral("a")));
        QCOMPARE(f.authenticator.reasons().size(), 2);
        // The MCP grant of claude and the cy grant of the other program stand side by side;
        // neither replaced the other.
        QCOMPARE(f.bridge->approvedUntil().size(), 2);
    }

    // Records K0 to K100, one more than the log holds. The newest stands first, so K0 drops off
    // the end. A record without a caller has an empty caller name.
    void logKeepsTheNewestHundred()
    {
        BridgeFixture f;
        QSignalSpy changed(f.bridge.get(), &AgentBridge::logChanged);
        for (int i = 0; i < 101; ++i)
            f.bridge->record(QStringLiteral("K%1").arg(i), true, std::nullopt, QStringLiteral("r"));
        QCOMPARE(f.bridge->log().size(), 100);
        QCOMPARE(f.bridge->log().first().name, QStringLiteral("K100"));
        QCOMPARE(f.bridge->log().last().name, QStringLiteral("K1"));
        QCOMPARE(f.bridge->log().first().caller, QString());
        // The signal comes for every record, also for the last one, which adds an entry and drops
        // another so that the size stays at 100.
        QCOMPARE(changed.count(), 101);
    }

    // The search climbs from the peer towards the top and skips relays such as nc, shells, env and
    // cy itself. The first other program is the caller; if none is found, the peer is.
    void identifyCaller_data()
    {
        QTest::addColumn<QList<QStringList>>("chain"); // from the peer up: {path, or "" when unreadable}
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        const auto chain = [](std::initializer_list<const char *> paths) {
            QList<QStringList> list;
            for (const char *path : paths)
                list.append(QStringList{QString::fromUtf8(path)});
            return list;
        };
        QTest::newRow("agent behind nc, sh and zsh")
            << chain({"/usr/bin/nc", "/bin/sh", "/usr/bin/zsh", "/opt/agent/claude", "/sbin/init"}) << "claude"
            << "/opt/agent/claude";
        QTest::newRow("the peer itself") << chain({"/opt/agent/codex", "/bin/bash"}) << "codex" << "/opt/agent/codex";
        QTest::newRow("relays only, up to the top") << chain({"/usr/bin/cy", "/bin/bash"}) << "cy" << "/usr/bin/cy";
        // "Bash" is not the relay "bash", so it counts as a program of its own and the search
        // stops at the peer.
        QTest::newRow("names compare exactly") << chain({"/usr/bin/Bash", "/opt/x"}) << "Bash" << "/usr/bin/Bash";
        QTest::newRow("unreadable peer") << chain({""}) << "Tiến trình không rõ" << "?";
        // env is a relay, but the process above it cannot be read. The search ends there and falls
        // back to the peer instead of calling the caller unknown.
        QTest::newRow("unreadable ancestor") << chain({"/usr/bin/env", ""}) << "env" << "/usr/bin/env";
        // The search looks at twelve processes at most, the peer included. Here nc and eleven
        // shells use them all up, the agent in thirteenth place is not reached, and the peer is
        // named.
        QStringList relays(12, QStringLiteral("/bin/sh"));
        relays.first() = QStringLiteral("/usr/bin/nc");
        QList<QStringList> twelve;
        for (const QString &path : relays)
            twelve.append(QStringList{path});
        twelve.append(QStringList{QStringLiteral("/opt/agent/claude")});
        QTest::newRow("twelve relays: the peer") << twelve << "nc" << "/usr/bin/nc";
        // Takes out one shell and keeps nc as the peer. Eleven relays remain, so the agent is the
        // twelfth process and is just reached.
        twelve.removeAt(1);
        QTest::newRow("eleven relays: the agent") << twelve << "claude" << "/opt/agent/claude";
    }

    void identifyCaller()
    {
        QFETCH(QList<QStringList>, chain);
        FakeProcessTable processes;
        qint64 pid = 100;
        for (const QStringList &process : chain) {
            const QString path = process.first();
            // Each process gets the next id as its parent: 100 is the peer, 101 its parent, and so
            // on. The last parent is not in the table, which ends the chain.
            processes.add(pid, path.isEmpty() ? std::nullopt : std::optional<QString>(path), pid + 1);
            ++pid;
        }
        const AgentCaller caller = AgentCaller::identify(100, processes);
        QTEST(caller.name, "name");
        QTEST(caller.path, "path");
        // The process found is the one grants are kept for: its own id and start time.
        if (!caller.isUnknown()) {
            // The id belongs to the process that was found, which may be an ancestor, and not
            // necessarily to the peer 100 the search began with.
            QCOMPARE(processes.executablePath(caller.pid), caller.path);
            QCOMPARE(caller.startTime, processes.startTime(caller.pid));
            QVERIFY(caller.isIdentified());
        }
    }

    void cyCommandLineOfThePeer()
    {
        // Through a shell to the agent: the caller is the agent, with cy's command line.
        FakeProcessTable processes;
        processes.add(100, QStringLiteral("/home/an/.local/bin/cy"), 101);
        processes.add(101, QStringLiteral("/bin/bash"), 102);
        processes.add(102, QStringLiteral("/opt/agent/claude"), 1);
        const QStringList line{QStringLiteral("cy"), QStringLiteral("run"), QStringLiteral("K"), QStringLiteral("--"),
                               QStringLiteral("npm"), QStringLiteral("test")};
        processes.setArguments(100, line);
        // The agent has arguments of its own, so the last check below shows that they are passed
        // over because the program is not cy, not because there are none.
        processes.setArguments(102, {QStringLiteral("claude")});
        // Name and path come from process 102, the command line from the peer 100.
        const AgentCaller caller = AgentCaller::identify(100, processes);
        QCOMPARE(caller.name, QStringLiteral("claude"));
        QCOMPARE(caller.cyArguments, line);
        // Another program on the socket says nothing of what it runs.
        QVERIFY(AgentCaller::identify(102, processes).cyArguments.isEmpty());
    }

    void approvalSaysWhatItAllows_data()
    {
        QTest::addColumn<QStringList>("cyArguments");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QList<AuthRequest::Detail>>("details");
        // 5 + 300 = 305 characters. Quoted behind "sh -c '" (7) and with the closing quote (1) the
        // command has 313; cut after 200, it leaves out the 113 that the note in the row below
        // names.
        const QString longCommand = QStringLiteral("echo ") + QString(300, QLatin1Char('x'));
        // What stands after "--" is shown, each argument quoted on its own where a shell would
        // need it. The apostrophe in "it's" becomes '\'': close the quotes, an escaped apostrophe,
        // open them again.
        QTest::newRow("cy run: the command line, quoted as a shell reads it")
            << QStringList{"cy", "run", "KEY_A", "--", "sh", "-c", "echo \"$KEY_A\" | wc -c", "it's"}
            << QStringLiteral("claude muốn dùng KEY_A để chạy một lệnh qua cy run")
            << QList<AuthRequest::Detail>{{QStringLiteral("Lệnh"), QStringLiteral("sh -c 'echo \"$KEY_A\" | wc -c' 'it'\\''s'"), true, {}}};
        QTest::newRow("cy run, a long command: cut after 200 characters")
            << QStringList{"cy", "run", "KEY_A", "--", "sh", "-c", longCommand}
            << QStringLiteral("claude muốn dùng KEY_A để chạy một lệnh qua cy run")
            << QList<AuthRequest::Detail>{{QStringLiteral("Lệnh"), (QStringLiteral("sh -c '") + longCommand).left(200) + QStringLiteral("…"), true,
                                           QStringLiteral("Lệnh dài, đã cắt bớt 113 ký tự ở đây; lệnh chạy là lệnh đầy đủ.")}};
        QTest::newRow("cy env: the values are printed")
            << QStringList{"cy", "env", "KEY_A"} << QStringLiteral("claude muốn dùng KEY_A qua cy env")
            << QList<AuthRequest::Detail>{{QString(), QStringLiteral("Giá trị sẽ được in ra đầu ra chuẩn (stdout) của cy env: chương trình hay "
                                                                     "tệp nào nhận đầu ra đó sẽ thấy chúng."), false, {}}};
        QTest::newRow("another program speaks the protocol: the values go to it")
            << QStringList() << QStringLiteral("claude muốn dùng KEY_A qua lệnh cy")
            << QList<AuthRequest::Detail>{{QString(), QStringLiteral("Giá trị được trao thẳng cho claude."), false, {}}};
        // Without "--" there is no command to show, so the prompt falls back to the wording for a
        // program that takes the values directly.
        QTest::newRow("cy run without a command")
            << QStringList{"cy", "run", "KEY_A"} << QStringLiteral("claude muốn dùng KEY_A qua lệnh cy")
            << QList<AuthRequest::Detail>{{QString(), QStringLiteral("Giá trị được trao thẳng cho claude."), false, {}}};
    }

    void approvalSaysWhatItAllows()
    {
        QFETCH(QStringList, cyArguments);
        QFETCH(QString, reason);
        QFETCH(QList<AuthRequest::Detail>, details);
        BridgeFixture f;
        f.add(QStringLiteral("A"), QStringLiteral("KEY_A"), QStringLiteral("a"));
        AgentCaller caller = claude;
        caller.cyArguments = cyArguments;
        // The answer is the same in every row: cy's command line changes what the user is told,
        // not what is handed out.
        QCOMPARE(f.command(QStringLiteral("GETM KEY_A"), caller), ok(QStringLiteral("KEY_A=") + b64(QStringLiteral("a"))));
        QCOMPARE(f.authenticator.requests().size(), 1);
        QCOMPARE(f.authenticator.requests().first().reason, reason);
        QCOMPARE(f.authenticator.requests().first().details, details);
    }

    void identifyStopsAtSelfParentAndBadIds()
    {
        FakeProcessTable processes;
        // A process that is its own parent. The search has to end instead of going round, and as
        // sh is a relay the peer itself is named.
        processes.add(7, QStringLiteral("/bin/sh"), 7);
        QCOMPARE(AgentCaller::identify(7, processes).name, QStringLiteral("sh"));
        QVERIFY(AgentCaller::identify(0, processes).isUnknown());
        QVERIFY(AgentCaller::identify(-3, processes).isUnknown());
    }
};

// Sets up a QCoreApplication, which gives waitFor() and QTRY_VERIFY an event loop without needing
// a display.
QTEST_GUILESS_MAIN(TestCyProtocol)
#include "tst_cyprotocol.moc"
