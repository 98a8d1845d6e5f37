// The agent socket over a real unix socket in a temporary folder: start and stop, the reading
// of first lines, replies byte for byte, deadlines, the peer check and caller identification.

#include "BridgeFixture.h"
#include "../PostedCalls.h"
#include "../ThrowawayUser.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <atomic>

#include <grp.h>
#include <pwd.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

using namespace std::chrono_literals;

namespace {

// The wire form of a successful reply: "OK ", the payload in Base64, a line feed. For "pong" that
// is "OK cG9uZw==" and the line feed.
QByteArray ok(const QByteArray &payload) { return "OK " + payload.toBase64() + "\n"; }

// Set when the bridge's accept thread says it waits for descriptors.
std::atomic<bool> acceptStarved = false;
// The handler that was in place before ours; it is called for every message and put back at the
// end of the test.
QtMessageHandler previousHandler = nullptr;

// Runs on whichever thread logs the message, hence the atomic flag. It matches the start of the
// bridge's own wording, so a change to that text makes the descriptor test time out.
void noteStarvedAccept(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (text.startsWith(QLatin1String("accept waits: out of descriptors")))
        acceptStarved = true;
    // Passing the message on keeps it in the normal test output.
    if (previousHandler)
        previousHandler(type, context, text);
}

} // namespace

// Each test builds its own BridgeFixture, so bridges, stores and socket paths are not shared
// between tests or between data rows. Clients run on threads of their own, or as processes, while
// the test turns the event loop that the bridge needs to answer.
class TestAgentBridge : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A second start() or stop() must change nothing, and the signal count shows it: 1 after two
    // starts, 2 after two stops.
    void startsOnceAndStops()
    {
        BridgeFixture f;
        QSignalSpy running(f.bridge.get(), &AgentBridge::isRunningChanged);
        f.bridge->start();
        f.bridge->start();
        QVERIFY(f.bridge->isRunning());
        QCOMPARE(running.count(), 1);
        struct stat status{};
        QCOMPARE(::stat(QFile::encodeName(f.socketPath()).constData(), &status), 0);
        QVERIFY(S_ISSOCK(status.st_mode));
        // The mask drops the file type bits and keeps the permissions: read and write for the
        // owner alone.
        QCOMPARE(status.st_mode & 07777, mode_t(0600));
        QCOMPARE(exchange(f.socketPath(), "PING\n").received, ok("pong"));

        f.bridge->stop();
        f.bridge->stop();
        QVERIFY(!f.bridge->isRunning());
        QCOMPARE(running.count(), 2);
        QVERIFY(!QFileInfo::exists(f.socketPath()));
        QVERIFY(!exchange(f.socketPath(), "PING\n").connected);

        // And again, on a fresh socket.
        f.bridge->start();
        QCOMPARE(exchange(f.socketPath(), "PING\n").received, ok("pong"));
    }

    // Fills the descriptor table so that the bridge's accept fails, then frees it and expects the
    // very connection that was waiting to be served. The limit and the message handler belong to
    // the whole process, so guards put both back even when a check returns early.
    void keepsAcceptingAfterRunningOutOfDescriptors()
    {
        BridgeFixture f;
        f.bridge->start();
        // A thread sets up its event dispatcher (an eventfd) once it runs, and the connection
        // path starts what it needs on first use; with no descriptor left either would abort.
        // One answered request first means both are in place before the table is filled.
        QCOMPARE(exchange(f.socketPath(), "PING\n").received, ok("pong"));
        rlimit old{};
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &old), 0);
        rlimit low = old;
        // A lower soft limit keeps the filling loop short. The hard limit stays as it was, so the
        // old soft value can be set again without privileges.
        low.rlim_cur = std::min<rlim_t>(old.rlim_cur, 1024);
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &low), 0);
        QList<int> fillers;
        // Covers an early return from a failed check; the normal path does the same work by hand
        // further down.
        auto restore = qScopeGuard([&] {
            for (int d : fillers)
                ::close(d);
            ::setrlimit(RLIMIT_NOFILE, &old);
        });
        for (int d; (d = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            fillers.append(d);
        // The loop must have ended at the process limit and not for some other reason.
        QCOMPARE(errno, EMFILE);
        // One descriptor left, for the client: the bridge's accept finds none.
        ::close(fillers.takeLast());
        // Non-blocking, because the reads below run on the thread whose event loop serves the
        // bridge.
        const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        QVERIFY(client >= 0);
        auto closeClient = qScopeGuard([client] { ::close(client); });
        const QByteArray path = QFile::encodeName(f.socketPath());
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        // Cleared before the handler goes in, so only a message from this connection attempt
        // counts.
        acceptStarved = false;
        previousHandler = qInstallMessageHandler(noteStarvedAccept);
        const auto restoreHandler = qScopeGuard([] { qInstallMessageHandler(previousHandler); });
        // This succeeds without an accept: the kernel completes the connection and keeps it in the
        // listen queue.
        QCOMPARE(::connect(client, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
        // The accept ran into the limit; a bridge that gave up then would say so on a later turn.
        QVERIFY(QTest::qWaitFor([] { return acceptStarved.load(); }, 10000));
        QVERIFY(postedCallsRan());
        QVERIFY(f.bridge->isRunning());

        // The descriptors are closed just below. Left armed, the guard would close the same
        // numbers again, and by then they could belong to the bridge's new connection.
        restore.dismiss();
        for (int d : fillers)
            ::close(d);
        ::setrlimit(RLIMIT_NOFILE, &old);
        // Sent on the connection made during the shortage, so an answer proves that it was kept
        // and accepted later.
        QCOMPARE(::send(client, "PING\n", 5, MSG_NOSIGNAL), ssize_t(5));
        QByteArray received;
        QVERIFY(QTest::qWaitFor([&] {
            char buffer[256];
            // Gives -1 while nothing has arrived; the wait then turns the event loop and tries
            // again.
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n > 0)
                received.append(buffer, n);
            return received.endsWith('\n');
        }, 10000));
        QCOMPARE(received, ok("pong"));
        QVERIFY(!f.bridge->lastError());
    }

    // A setting of false makes start() do nothing and report no error. The text "false" is not a
    // boolean, so the bridge starts.
    void settingOffLeavesEverythingAlone()
    {
        BridgeFixture f;
        f.defaults->setValue(QStringLiteral("agentBridgeOn"), false);
        f.bridge->start();
        QVERIFY(!f.bridge->isRunning());
        QVERIFY(!f.bridge->lastError());
        // Only a boolean switches it off.
        f.defaults->setValue(QStringLiteral("agentBridgeOn"), QStringLiteral("false"));
        f.bridge->start();
        QVERIFY(f.bridge->isRunning());
    }

    // Closing a bound unix socket leaves its file behind, and a plain bind on that path would fail
    // with "address in use". start() has to clear the file away first.
    void staleSocketIsReplaced()
    {
        BridgeFixture f;
        {
            // A socket file nobody listens on any more, at our place.
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const QByteArray path = QFile::encodeName(f.socketPath());
            std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
            QCOMPARE(::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
            ::close(fd);
        }
        QVERIFY(QFileInfo::exists(f.socketPath()));
        f.bridge->start();
        QVERIFY2(f.bridge->isRunning(), qPrintable(f.bridge->lastErrorText()));
        QCOMPARE(exchange(f.socketPath(), "PING\n").received, ok("pong"));
    }

    void socketPathLength()
    {
        BridgeFixture f;
        // 107 bytes fit the address, 108 do not; the folder part is padded to reach them.
        const QString folder = f.dir.path() + QLatin1Char('/');
        for (const int length : {107, 108}) {
            // The padding is what remains after the folder and the 5 bytes of ".sock". With a
            // folder part of 27 bytes, a length of 107 gives 75 letters. The count is in UTF-8
            // bytes, as the limit is.
            const QString name = QString(length - folder.toUtf8().size() - 5, QLatin1Char('s')) + QStringLiteral(".sock");
            QCOMPARE(QFile::encodeName(folder + name).size(), length);
            AgentBridge::Places places = f.bridge->places();
            places.socketPath = folder + name;
            // A second bridge on the fixture's collaborators; the fixture's own is not started
            // here and only supplies the places.
            AgentBridge bridge(places, {*f.defaults, f.clock, f.lock, *f.store, f.systemProcesses,
                                        f.toaster});
            bridge.start();
            QCOMPARE(bridge.isRunning(), length == 107);
            QCOMPARE(bridge.lastErrorText(), length == 107 ? QString() : QStringLiteral("Đường dẫn socket quá dài"));
        }
    }

    // Two changes of the error are expected: set by the failed bind, cleared by the start that
    // succeeds once the folder exists.
    void failedStartKeepsErrorUntilSuccess()
    {
        BridgeFixture f;
        AgentBridge::Places places = f.bridge->places();
        places.socketPath = f.dir.filePath(QStringLiteral("missing/cy.sock"));
        AgentBridge bridge(places, {*f.defaults, f.clock, f.lock, *f.store, f.systemProcesses, f.toaster});
        QSignalSpy errors(&bridge, &AgentBridge::lastErrorChanged);
        bridge.start();
        QVERIFY(!bridge.isRunning());
        QCOMPARE(bridge.lastErrorText(), QStringLiteral("bind() lỗi %1").arg(ENOENT));
        QVERIFY(QDir().mkpath(f.dir.filePath(QStringLiteral("missing"))));
        bridge.start();
        QVERIFY(bridge.isRunning());
        QVERIFY(!bridge.lastError());
        QCOMPARE(errors.count(), 2);
    }

    // Non-ASCII replies are spelled as UTF-8 bytes, so the comparison does not pass through a text
    // conversion. A hex escape runs on through any hex digit that follows; split the literal if
    // the next letter is one of a to f.
    void repliesByteForByte_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("PING") << QByteArray("PING\n") << ok("pong");
        QTest::newRow("ping, CR LF") << QByteArray("ping\r\n") << ok("pong");
        QTest::newRow("APP") << QByteArray("APP\n") << ok("/opt/rovudova/bin");
        // A secret's extra field follows it on a line indented by two spaces.
        QTest::newRow("LS") << QByteArray("LS\n") << ok("DEMO_KEY\tDemo\n  DEMO_ORG\tDemo \xC2\xB7 Org\nOTHER\tOther");
        QTest::newRow("GET") << QByteArray("GET DEMO_KEY\n") << ok("demo-value");
        // Values are encoded twice: each one in Base64 after its name, then the whole list again
        // as the payload.
        QTest::newRow("GETM") << QByteArray("GETM DEMO_KEY\n")
                              << ok("DEMO_KEY=" + QByteArray("demo-value").toBase64() + "\nDEMO_ORG="
                                    + QByteArray("org").toBase64());
        QTest::newRow("unknown command") << QByteArray("HELLO there\n")
                                         << QByteArray("ERR l\xE1\xBB\x87nh kh\xC3\xB4ng h\xE1\xBB\x97 tr\xE1\xBB\xA3: HELLO\n");
        QTest::newRow("empty") << QByteArray("\n") << QByteArray("ERR l\xE1\xBB\x87nh r\xE1\xBB\x97ng\n");
        QTest::newRow("no line feed, end of input") << QByteArray("PING") << ok("pong");
        // Commands are matched without regard to case, as the "ping" row shows, but the hand-off
        // needs MCP in capitals and alone on its line. Otherwise it is looked up as a command and
        // refused.
        QTest::newRow("mcp in lower case is a command") << QByteArray("mcp\n")
                                                        << QByteArray("ERR l\xE1\xBB\x87nh kh\xC3\xB4ng h\xE1\xBB\x97 tr\xE1\xBB\xA3: MCP\n");
        QTest::newRow("MCP followed by more") << QByteArray("MCP now\n")
                                              << QByteArray("ERR l\xE1\xBB\x87nh kh\xC3\xB4ng h\xE1\xBB\x97 tr\xE1\xBB\xA3: MCP\n");
        QTest::newRow("unknown key") << QByteArray("GET NOPE\n")
                                     << QByteArray("ERR kh\xC3\xB4ng c\xC3\xB3 key NOPE trong Rovudova \xE2\x80\x94 th\xC3\xAAm n\xC3\xB3 trong app\n");
    }

    void repliesByteForByte()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, reply);
        BridgeFixture f;
        // The authenticator says yes by default, so the GET and GETM rows go through to the
        // values.
        f.add(QStringLiteral("Demo"), QStringLiteral("DEMO_KEY"), QStringLiteral("demo-value"),
              {field(QStringLiteral("Org"), QStringLiteral("DEMO_ORG"), QStringLiteral("org"))});
        f.add(QStringLiteral("Other"), QStringLiteral("OTHER"), QStringLiteral("other-value"));
        f.bridge->start();
        const Exchange seen = exchange(f.socketPath(), request);
        QVERIFY(seen.closed);
        QCOMPARE(seen.received, reply);
    }

    // Even the unknown NOPE gets the lock message, so a locked application does not tell which
    // commands exist. Nobody is asked to authenticate and nothing is logged.
    void lockedAnswersOnlyPingAndApp()
    {
        BridgeFixture f;
        f.add(QStringLiteral("Demo"), QStringLiteral("DEMO_KEY"), QStringLiteral("demo-value"));
        f.lock.setLocked(true);
        f.bridge->start();
        const QByteArray locked = QStringLiteral("ERR Rovudova đang khoá — mở app và xác thực trước\n").toUtf8();
        QCOMPARE(exchange(f.socketPath(), "PING\n").received, ok("pong"));
        QCOMPARE(exchange(f.socketPath(), "APP\n").received, ok("/opt/rovudova/bin"));
        for (const QByteArray request : {"LS\n", "GET DEMO_KEY\n", "GETM DEMO_KEY\n", "NOPE\n"})
            QCOMPARE(exchange(f.socketPath(), request).received, locked);
        QCOMPARE(f.authenticator.reasons().size(), 0);
        QVERIFY(f.bridge->log().isEmpty());
    }

    void mcpIsHandedOff_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::newRow("plain") << QByteArray("MCP\n");
        QTest::newRow("blanks and CR") << QByteArray("  MCP \r\n");
        // Bytes behind the first line must not stop it from being recognised as a hand-off.
        QTest::newRow("with the first JSON line behind it") << QByteArray("MCP\n{\"jsonrpc\":\"2.0\"}\n");
    }

    void mcpIsHandedOff()
    {
        QFETCH(QByteArray, request);
        BridgeFixture f;
        f.bridge->start();
        // No MCP session yet: the hand-off closes the connection without a reply line.
        const Exchange seen = exchange(f.socketPath(), request);
        QVERIFY(seen.closed);
        QCOMPARE(seen.received, QByteArray());
    }

    // The limit of 4096 bytes includes the line feed: 4095 letters and a line feed fit, 4096
    // letters and a line feed make 4097 and are refused.
    void longLineIsRefusedWhole_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("reply");
        const QByteArray tooLong = QStringLiteral("ERR yêu cầu dài quá 4096 byte, không có ký tự xuống dòng\n").toUtf8();
        QTest::newRow("4095 bytes and a line feed: read whole")
            << QByteArray(4095, 'a') + "\n" << QStringLiteral("ERR lệnh không hỗ trợ: ").toUtf8() + QByteArray(4095, 'A') + "\n";
        QTest::newRow("4096 bytes and a line feed") << QByteArray(4096, 'a') + "\n" << tooLong;
        QTest::newRow("5000 bytes, no line feed") << QByteArray(5000, 'a') << tooLong;
        // Cut at 4096 bytes, the last name would be KEY_A, a key the line does not name.
        QByteArray names = "GETM " + QByteArray(4096 - 5 - 5, ' ') + "KEY_AB\n";
        QTest::newRow("a cut would name another key") << names << tooLong;
    }
    void longLineIsRefusedWhole()
    {
        QFETCH(QByteArray, request);
        BridgeFixture f;
        // KEY_A has to exist: a request cut short would then find it, ask for authentication and
        // leave a log entry, which the checks below would notice.
        f.add(QStringLiteral("A"), QStringLiteral("KEY_A"), QStringLiteral("a-value"));
        f.bridge->start();
        const Exchange seen = exchange(f.socketPath(), request);
        // Fetches the row's reply column itself, so there is no QFETCH for it.
        QTEST(seen.received, "reply");
        QVERIFY(seen.closed);
        QVERIFY(f.authenticator.reasons().isEmpty());
        QVERIFY(f.bridge->log().isEmpty());
    }

    // The client sends nothing at all. At the deadline it gets the same reply as a client that
    // sent an empty line.
    void silentClientGetsEmptyRequestAtDeadline()
    {
        BridgeFixture f;
        f.bridge->setFirstLineDeadline(300ms);
        f.bridge->start();
        auto silent = startExchange(f.socketPath(), {});
        QCOMPARE(finish(silent).received, QStringLiteral("ERR lệnh rỗng\n").toUtf8());
    }

    void slowClientsDelayNobody()
    {
        BridgeFixture f;
        f.bridge->setFirstLineDeadline(5s);
        f.bridge->start();
        // One byte every 100 ms would take minutes under a per-byte time-out: the deadline
        // for the whole line ends it, and other clients are served meanwhile.
        QList<QByteArray> bytes;
        // Forty bytes at 100 ms apart take about 4 seconds, less than the 5 second deadline, so
        // both clients are still waiting when the PING is answered.
        for (int i = 0; i < 40; ++i)
            bytes.append("P");
        auto slow = startExchange(f.socketPath(), bytes, 100ms);
        auto silent = startExchange(f.socketPath(), {});
        QCOMPARE(exchange(f.socketPath(), "PING\n").received, ok("pong"));
        // Served while both slow clients still wait for their deadline.
        QVERIFY2(slow.wait_for(0s) != std::future_status::ready && silent.wait_for(0s) != std::future_status::ready,
                 "a quick client waited for the slow ones");
        const Exchange slowSeen = finish(slow);
        QVERIFY(slowSeen.received.startsWith("ERR "));
        QCOMPARE(finish(silent).received, QStringLiteral("ERR lệnh rỗng\n").toUtf8());
    }

    // One client asks for a huge reply and does not read it. Its own result does not matter; the
    // bridge must keep answering others, and must still be able to send that same reply in full.
    void clientThatNeverReadsIsDropped()
    {
        BridgeFixture f;
        f.bridge->setReplyStallLimit(500ms);
        // A reply far larger than any socket buffer.
        f.add(QStringLiteral("Big"), QStringLiteral("BIG"), QString(4 * 1024 * 1024, QLatin1Char('x')));
        f.bridge->start();
        auto stuck = startExchange(f.socketPath(), {"GET BIG\n"}, {}, false);
        finish(stuck);
        // The main thread goes on serving while that reply waits.
        QCOMPARE(exchange(f.socketPath(), "PING\n").received, ok("pong"));
        // A reader gets the whole large reply.
        const Exchange whole = exchange(f.socketPath(), "GET BIG\n");
        // Base64 turns each 3 bytes, or a started group of 3, into 4. The 4,194,304 bytes become
        // 5,592,408, and with "OK " and the line feed the reply has 5,592,412.
        QCOMPARE(whole.received.size(), QByteArray("OK ").size() + ((4 * 1024 * 1024 + 2) / 3) * 4 + 1);
    }

    void clientGoneBeforeReply()
    {
        BridgeFixture f;
        f.add(QStringLiteral("Demo"), QStringLiteral("DEMO_KEY"), QStringLiteral("demo-value"));
        // No answer is set, so the request stays open at the authenticator until the test answers
        // it.
        f.authenticator.setAnswer(std::nullopt);
        f.bridge->start();
        auto gone = startExchange(f.socketPath(), {"GET DEMO_KEY\n"}, {}, false);
        finish(gone);
        // Only once the question is pending has the bridge taken in the request, so the client is
        // known to be gone before the reply is made.
        QVERIFY(QTest::qWaitFor([&] { return f.authenticator.waiting() == 1; }));
        // The reply goes to a closed socket: an error, never a SIGPIPE.
        f.authenticator.answer(true);
        QCOMPARE(exchange(f.socketPath(), "PING\n").received, ok("pong"));
    }

    // Tests two barriers one after the other: first the socket's file mode, then the bridge's own
    // check of the peer, which is reached only after the mode is opened up.
    void peerOfAnotherUserIsRefused()
    {
        ThrowawayUser user;
        if (!user.make())
            QSKIP("acting as another user needs root (useradd or setuid)");
        BridgeFixture f;
        // A folder the other user can reach: the test's own temporary folders are private.
        char folder[] = "/tmp/rovudova-peer-XXXXXX";
        QVERIFY(::mkdtemp(folder));
        const auto removeFolder = qScopeGuard([&] { QDir(QString::fromLocal8Bit(folder)).removeRecursively(); });
        // mkdtemp makes the folder for its owner only; without this the other user would fail at
        // the folder and the socket's mode would not be tested.
        QVERIFY(::chmod(folder, 0755) == 0);
        AgentBridge::Places places = f.bridge->places();
        places.socketPath = QString::fromLocal8Bit(folder) + QStringLiteral("/cy.sock");
        AgentBridge bridge(places, {*f.defaults, f.clock, f.lock, *f.store, f.systemProcesses, f.toaster});
        bridge.start();
        const QByteArray path = QFile::encodeName(places.socketPath);
        // The socket is ours alone: the kernel refuses the connection.
        QCOMPARE(connectAs(user, path, "PING\n"), QByteArray("C"));
        // Even when its mode lets anyone connect, the peer check closes without a byte.
        QVERIFY(::chmod(path.constData(), 0666) == 0);
        QCOMPARE(connectAs(user, path, "PING\n"), QByteArray("R"));
        // The owner is still served after the refusal, and the log stays empty: neither the
        // refused peer nor a PING leaves an entry.
        QCOMPARE(exchange(places.socketPath, "PING\n").received, ok("pong"));
        QVERIFY(bridge.log().isEmpty());
    }

    // Starts cy through two shells and env, asks for a key that is not stored, and reads from the
    // bridge's log whom it took for the caller.
    void callerThroughShellAndEnv()
    {
        BridgeFixture f;
        f.bridge->start();
        // cy, sh and env are relays: the caller is this test program, which started them.
        QProcess shell;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CY"), QStringLiteral(CY_PROGRAM));
        shell.setProcessEnvironment(env);
        // The trailing "true" keeps each shell from replacing itself with its last command, so the
        // shells stay in the chain of parents. "$CY" sits in single quotes for the outer shell and
        // is expanded by the inner one, in double quotes so that a path with blanks holds
        // together.
        shell.start(QStringLiteral("sh"),
                    {QStringLiteral("-c"), QStringLiteral("env CY_SOCK='%1' sh -c '\"$CY\" env NOPE; true'; true")
                                               .arg(f.socketPath())});
        // Waits by turning the event loop, not with waitForFinished(), because the bridge needs
        // this thread to answer cy.
        QVERIFY(QTest::qWaitFor([&] { return shell.state() == QProcess::NotRunning; }, 20000));
        QCOMPARE(f.bridge->log().size(), 1);
        QCOMPARE(f.bridge->log().first().caller, QStringLiteral("tst_agentbridge"));
        QCOMPARE(f.bridge->log().first().name, QStringLiteral("NOPE"));
    }
};

// A main without a GUI application, so the test runs with no display.
QTEST_GUILESS_MAIN(TestAgentBridge)
#include "tst_agentbridge.moc"
