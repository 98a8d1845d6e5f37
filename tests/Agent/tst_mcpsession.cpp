// The MCP session over a socket pair: the test plays cy-mcp on the other end, writing the
// agent's lines and answering "#RUN" lines, and a small host stands in for the tools.

#include "Agent/MCP.h"
#include "Agent/MCPSession.h"
#include "MCPPeer.h"
#include "Support/Async.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTimer>
#include <QTest>

#include <sys/socket.h>

using namespace std::chrono_literals;

namespace {

// What a held tool waits for. A signal of its own rather than QTimer::timeout: the wait is
// delivered queued, and a queued QTimer::timeout hands its private argument as a null
// reference, which the undefined-behaviour sanitizer stops on.
class Gate final : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void opened();
};

// Stands in for the application's tools. "echo" answers its arguments at once, "later" on a
// later turn of the event loop, "hold" once `release` fires; "run" hands them to cy-mcp and
// answers the run's result as "output|exit|timedOut".
class FakeHost final : public MCPSession::Host {
public:
    // Each call is a coroutine that holds its own shared pointer to the session, so an unfinished
    // call keeps the session alive even after the host has dropped it. "later" and "hold" only
    // delay: both then fall through to the echo at the end, as does a name not tested for here.
    QCoro::Task<QByteArray> callTool(std::shared_ptr<MCPSession> session, QString name, QJsonObject arguments,
                                     MCP::Id id) override
    {
        // Counted on entry, before the first suspension, so a test can tell that a held call has
        // begun and that a notification reached no tool.
        ++calls;
        if (name == QLatin1String("later"))
            co_await Async::sleep(0ms);
        if (name == QLatin1String("hold")) {
            // The local copy keeps the gate alive while the coroutine is suspended, even if `init`
            // replaces the whole host and with it `release`.
            const std::shared_ptr<Gate> gate = release;
            co_await Async::signal(gate.get(), &Gate::opened, 60s);
        }
        if (name == QLatin1String("run")) {
            const MCPSession::RunResult result = co_await session->runOnHelper(arguments);
            // Recorded before the reply is built, so tests can check how a run ended even when the
            // peer is gone and no reply can be read.
            runResults.append(result);
            const QString text = QStringLiteral("%1|%2|%3").arg(result.output).arg(result.exit).arg(result.timedOut ? "true" : "false");
            // A non-zero exit marks the reply as an error: exit 2 gives isError true, and so does
            // the -1 that stands for a run without a usable exit code.
            co_return MCP::toolResultLine(id, text, result.exit != 0);
        }
        // The arguments come back as compact JSON text, so {"n":3} is answered with the text
        // {"n":3} and missing arguments with {}.
        co_return MCP::toolResultLine(id, QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact)),
                                      false);
    }
    // Drops the host's strong pointer, but only if it is for the session that closed. That may be
    // the last one, so `session` is not used after the reset.
    void sessionClosed(MCPSession &session) override
    {
        ++closedCount;
        if (live.get() == &session)
            live.reset();
    }

    // The host's strong pointer, which keeps the session alive between requests until
    // `sessionClosed` resets it.
    std::shared_ptr<MCPSession> live;
    std::shared_ptr<Gate> release = std::make_shared<Gate>();
    QList<MCPSession::RunResult> runResults;
    int calls = 0;
    // Tests compare this with 1 rather than checking a flag, so a close that was reported twice
    // would fail them.
    int closedCount = 0;
};

// The session is taken by value so that it outlives a suspension. `result` is a reference, so the
// caller's variable must still exist when the run ends; it stays empty until then, which tells a
// pending run from a finished one.
QCoro::Task<> runDirectly(std::shared_ptr<MCPSession> session, std::optional<MCPSession::RunResult> &result)
{
    QJsonObject payload;
    payload.insert(QStringLiteral("command"), QStringLiteral("x"));
    result = co_await session->runOnHelper(payload);
}

} // namespace

// Every test gets a fresh socket pair, session and peer from `init`, and `cleanup` requires the
// session to be destroyed afterwards. A session or coroutine leaked by a test therefore fails that
// test instead of disturbing the next one.
class TestMCPSession : public QObject {
    Q_OBJECT

private:
    FakeHost m_host;
    std::unique_ptr<MCPPeer> m_peer;
    // Weak, so that `cleanup` can watch the session being destroyed without keeping it alive
    // itself.
    std::weak_ptr<MCPSession> m_session;

    // Needs a session that still exists. The locked pointer is gone when this returns, so the
    // reference stays valid only while something else, normally `m_host.live`, holds the session.
    // Tests that outlast the close take their own shared pointer instead.
    MCPSession &session() { return *m_session.lock(); }

private Q_SLOTS:
    void init()
    {
        int fds[2];
        // A stream pair works in both directions and can be half-closed, which the end-of-input
        // tests rely on.
        QVERIFY(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) == 0);
        // Clears the counters and results of the previous test and makes a new gate. It has to
        // come before the session is made, because the assignment also overwrites `live`.
        m_host = FakeHost();
        m_host.live = MCPSession::make(fds[0], m_host);
        m_session = m_host.live;
        m_host.live->start();
        m_peer = std::make_unique<MCPPeer>(fds[1]);
    }

    void cleanup()
    {
        // Letting go of the peer ends the connection, which makes a session that is still open
        // close and the host drop it.
        m_peer.reset();
        // Retries while the event loop runs, since the close and the end of unfinished calls are
        // delivered there. A call still suspended would hold its session and make this fail.
        QTRY_VERIFY(m_session.expired());
    }

    // Rows hold a request without its line feed and the exact bytes of the reply; an empty reply
    // means that none may come. Members are expected in sorted order, so "error" stands before
    // "id" and "id" before "jsonrpc".
    void repliesAreExact_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("reply");

        QTest::newRow("ping") << QByteArray(R"({"jsonrpc":"2.0","id":1,"method":"ping"})")
                              << QByteArray(R"({"id":1,"jsonrpc":"2.0","result":{}})");
        // A notification is never answered, whatever its method.
        QTest::newRow("ping without id") << QByteArray(R"({"jsonrpc":"2.0","method":"ping"})") << QByteArray();
        QTest::newRow("initialize without id") << QByteArray(R"({"method":"initialize"})") << QByteArray();
        QTest::newRow("tools/list without id") << QByteArray(R"({"method":"tools/list"})") << QByteArray();
        // A null id is still an id: the member is present, so this is a request and gets a reply,
        // unlike the rows above that lack it.
        QTest::newRow("ping with a null id") << QByteArray(R"({"id":null,"method":"ping"})")
                                             << QByteArray(R"({"id":null,"jsonrpc":"2.0","result":{}})");
        // Ids come back as the very text received.
        QTest::newRow("2^63") << QByteArray(R"({"id":9223372036854775808,"method":"ping"})")
                              << QByteArray(R"({"id":9223372036854775808,"jsonrpc":"2.0","result":{}})");
        // 9007199254740993 is 2^53 + 1, which a double cannot hold: an id passed through a JSON
        // number would come back as 9007199254740992.
        QTest::newRow("beyond 2^53") << QByteArray(R"({"id":9007199254740993,"method":"ping"})")
                                     << QByteArray(R"({"id":9007199254740993,"jsonrpc":"2.0","result":{}})");
        QTest::newRow("negative 2^63") << QByteArray(R"({"id":-9223372036854775808,"method":"ping"})")
                                       << QByteArray(R"({"id":-9223372036854775808,"jsonrpc":"2.0","result":{}})");
        // The blank before the comma is not part of the id, but the spelling is: a number parsed
        // and written again would become 1500.
        QTest::newRow("decimal and exponent") << QByteArray(R"({"id":1.50e+3 ,"method":"ping"})")
                                              << QByteArray(R"({"id":1.50e+3,"jsonrpc":"2.0","result":{}})");
        QTest::newRow("escaped string, after params")
            << QByteArray("{\"method\":\"ping\",\"params\":{\"id\":1,\"x\":\"}\"},\"id\":\"a\\u0041\\\"\\/\"}")
            << QByteArray("{\"id\":\"a\\u0041\\\"\\/\",\"jsonrpc\":\"2.0\",\"result\":{}}");
        QTest::newRow("escaped member name") << QByteArray("{\"\\u0069d\":12,\"method\":\"ping\"}")
                                             << QByteArray(R"({"id":12,"jsonrpc":"2.0","result":{}})");
        QTest::newRow("the last of two ids") << QByteArray(R"({"id":1,"method":"ping","id":2})")
                                             << QByteArray(R"({"id":2,"jsonrpc":"2.0","result":{}})");
        QTest::newRow("string id, no jsonrpc member") << QByteArray(R"({"id":"a/1","method":"ping"})")
                                                      << QByteArray(R"({"id":"a/1","jsonrpc":"2.0","result":{}})");
        // Object ids are the exception to the rule of returning the received text: "a" moves
        // before "z", while the array keeps its order of 2, 1.
        QTest::newRow("object id comes back sorted")
            << QByteArray(R"({"id":{"z":[2,1],"a":"x/y"},"method":"ping"})")
            << QByteArray(R"({"id":{"a":"x/y","z":[2,1]},"jsonrpc":"2.0","result":{}})");
        QTest::newRow("carriage return and blanks") << QByteArray("  {\"id\":2,\"method\":\"ping\"} \r")
                                                    << QByteArray(R"({"id":2,"jsonrpc":"2.0","result":{}})");
        QTest::newRow("unknown method")
            << QByteArray(R"({"jsonrpc":"2.0","id":7,"method":"resources/list"})")
            << QByteArray(R"({"error":{"code":-32601,"message":"Method not found: resources/list"},"id":7,"jsonrpc":"2.0"})");
        QTest::newRow("unknown method without id") << QByteArray(R"({"method":"resources/list"})") << QByteArray();
        // Differs from ping, where a null id is answered: for an unknown method it counts like a
        // missing one and nothing is sent.
        QTest::newRow("unknown method, null id") << QByteArray(R"({"id":null,"method":"x"})") << QByteArray();
        // Even an id does not turn this notification into a request that gets a reply.
        QTest::newRow("initialized with an id") << QByteArray(R"({"id":3,"method":"notifications/initialized"})")
                                                << QByteArray();
        QTest::newRow("cancelled") << QByteArray(R"({"method":"notifications/cancelled","params":{"requestId":1}})")
                                   << QByteArray();
        // Nothing can be taken from a line that does not parse, so the error carries a null id,
        // even for the cut line whose id is readable to a person.
        const QByteArray parseError(R"({"error":{"code":-32700,"message":"Parse error"},"id":null,"jsonrpc":"2.0"})");
        QTest::newRow("not JSON") << QByteArray("hello") << parseError;
        QTest::newRow("cut JSON") << QByteArray(R"({"id":1,"method":"ping")") << parseError;
        const QByteArray invalid(R"({"error":{"code":-32600,"message":"Invalid Request"},"id":null,"jsonrpc":"2.0"})");
        // An array is refused as a whole with one error and a null id; the request inside it is
        // neither run nor answered.
        QTest::newRow("a batch") << QByteArray(R"([{"id":1,"method":"ping"}])") << invalid;
        // Without a method the line is no notification either, so the missing id does not silence
        // the error as it does for an unknown method.
        QTest::newRow("no method, no id") << QByteArray(R"({"params":{}})") << invalid;
        QTest::newRow("no method")
            << QByteArray(R"({"id":1})")
            << QByteArray(R"({"error":{"code":-32600,"message":"Invalid Request"},"id":1,"jsonrpc":"2.0"})");
        // The id is 2^64, beyond any 64-bit integer, and shows that error replies keep the
        // received text just as results do.
        QTest::newRow("method not a string, large id")
            << QByteArray(R"({"id":18446744073709551616,"method":5})")
            << QByteArray(R"({"error":{"code":-32600,"message":"Invalid Request"},"id":18446744073709551616,"jsonrpc":"2.0"})");
        // The byte 0xff never occurs in UTF-8. The line is not rejected for it: it still parses,
        // and the replaced character shows up in the method name of the error.
        QTest::newRow("invalid UTF-8 becomes U+FFFD")
            << QByteArray("{\"id\":1,\"method\":\"\xff\"}")
            << QByteArray(R"({"error":{"code":-32601,"message":"Method not found: �"},"id":1,"jsonrpc":"2.0"})");
        QTest::newRow("tools/call without name")
            << QByteArray(R"({"id":4,"method":"tools/call","params":{}})")
            << QByteArray(R"({"error":{"code":-32602,"message":"Missing tool name"},"id":4,"jsonrpc":"2.0"})");
        QTest::newRow("tools/call with a number for name")
            << QByteArray(R"({"id":5,"method":"tools/call","params":{"name":5}})")
            << QByteArray(R"({"error":{"code":-32602,"message":"Missing tool name"},"id":5,"jsonrpc":"2.0"})");
        // Arguments of the wrong type do not fail the call: "echo" is run with an empty object and
        // so answers {}.
        QTest::newRow("arguments that are a string reach the tool empty")
            << QByteArray(R"({"id":6,"method":"tools/call","params":{"name":"echo","arguments":"x"}})")
            << QByteArray(R"({"id":6,"jsonrpc":"2.0","result":{"content":[{"text":"{}","type":"text"}],"isError":false}})");
    }

    void repliesAreExact()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, reply);
        QVERIFY(m_peer->line(request));
        // A line that gets no reply is followed by one that does, so "nothing" is observable.
        QVERIFY(m_peer->line(R"({"id":"next","method":"ping"})"));
        // With no reply expected, the next line must already be the one for "next", so an unwanted
        // reply fails the comparison below.
        if (!reply.isEmpty())
            QCOMPARE(m_peer->next(), reply);
        QCOMPARE(m_peer->next(), QByteArray(R"({"id":"next","jsonrpc":"2.0","result":{}})"));
    }

    void notificationRunsNothing()
    {
        // The tool named here would send a "#RUN" line if it were called, so both the host's count
        // and the pending runs must stay at zero.
        QVERIFY(m_peer->line(R"({"jsonrpc":"2.0","method":"tools/call","params":{"name":"run","arguments":{}}})"));
        QVERIFY(m_peer->line(R"({"id":"next","method":"ping"})"));
        QCOMPARE(m_peer->next(), QByteArray(R"({"id":"next","jsonrpc":"2.0","result":{}})"));
        QCOMPARE(m_host.calls, 0);
        QCOMPARE(session().pendingRunCount(), 0);
    }

    void blankLinesAreSkipped()
    {
        // Three lines in one write: blanks with a tab, an empty one, and a lone carriage return. A
        // parse error for one of them would arrive before the ping's reply.
        QVERIFY(m_peer->write(" \t \n\n\r\n"));
        QVERIFY(m_peer->line(R"({"id":1,"method":"ping"})"));
        QCOMPARE(m_peer->next(), QByteArray(R"({"id":1,"jsonrpc":"2.0","result":{}})"));
    }

    void initializeAnswersTheServer()
    {
        // The client asks for 2024-11-05, yet the reply below names 2025-06-18: the server states
        // its own version and does not echo the one requested.
        QVERIFY(m_peer->line(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2024-11-05"}})"));
        const QJsonObject reply = parse(m_peer->next());
        QCOMPARE(reply[u"id"].toInt(), 1);
        const QJsonObject result = reply[u"result"].toObject();
        QCOMPARE(result.keys(), (QStringList{"capabilities", "instructions", "protocolVersion", "serverInfo"}));
        QCOMPARE(result[u"protocolVersion"].toString(), QStringLiteral("2025-06-18"));
        QCOMPARE(QJsonDocument(result[u"capabilities"].toObject()).toJson(QJsonDocument::Compact),
                 QByteArray(R"({"tools":{"listChanged":false}})"));
        QCOMPARE(QJsonDocument(result[u"serverInfo"].toObject()).toJson(QJsonDocument::Compact),
                 QByteArray(R"({"name":"rovudova","version":"1.0"})"));
        const QString instructions = result[u"instructions"].toString();
        QVERIFY(instructions.startsWith(u"Rovudova holds the user's API keys, tokens and passwords on this computer."));
        QVERIFY(instructions.contains(u"redacted as \u00abKEY_NAME\u00bb."));
        // The instructions must not mention features of another platform.
        QVERIFY(!instructions.contains(u"Mac") && !instructions.contains(u"Touch ID"));
    }

    void toolsListIsTheCatalogue()
    {
        // The cursor is ignored and the whole list comes in one reply. The comparison is byte for
        // byte, so a change to a tool's name, description or schema has to be made here as well.
        QVERIFY(m_peer->line(R"({"id":2,"method":"tools/list","params":{"cursor":"x"}})"));
        const QByteArray expected = QByteArray(R"({"id":2,"jsonrpc":"2.0","result":{"tools":[)")
            + R"J({"description":"List the keys available in Rovudova: env name, service, kind, extra fields and whether the key is known to be exposed. Never returns values.","inputSchema":{"additionalProperties":false,"properties":{},"type":"object"},"name":"list_keys"},)J"
            + R"J({"description":"Run a shell command on this computer with the named keys injected as environment variables (like `cy run`). Multi-field keys (e.g. AWS) export all their variables. Returns exit code and output with secrets redacted.","inputSchema":{"additionalProperties":false,"properties":{"command":{"description":"Shell command (zsh).","type":"string"},"cwd":{"description":"Working directory (absolute). Defaults to the user's home.","type":"string"},"keys":{"description":"Env names to inject, e.g. [\"OPENAI_API_KEY\"].","items":{"type":"string"},"type":"array"},"timeout_seconds":{"maximum":600,"minimum":1,"type":"integer"}},"required":["command","keys"],"type":"object"},"name":"run"},)J"
            + R"J({"description":"Send an HTTPS request with secrets substituted server-side: write {{ENV_NAME}} in the url, headers or body. Returns status, headers and body (secrets redacted, truncated). Redirects to other hosts are blocked.","inputSchema":{"additionalProperties":false,"properties":{"body":{"description":"Raw request body (JSON string, form data…).","type":"string"},"headers":{"additionalProperties":{"type":"string"},"type":"object"},"method":{"description":"GET, POST, PUT, PATCH, DELETE… (default GET)","type":"string"},"url":{"type":"string"}},"required":["url"],"type":"object"},"name":"http"},)J"
            + R"J({"description":"Offer a key you found (in a file, config or command output) to be stored in Rovudova. The user confirms in the app; nothing is stored silently.","inputSchema":{"additionalProperties":false,"properties":{"name":{"description":"Env name, e.g. STRIPE_SECRET_KEY","type":"string"},"note":{"description":"Where it came from / what it is for.","type":"string"},"value":{"type":"string"}},"required":["name","value"],"type":"object"},"name":"save_key"})J"
            + "]}}";
        QCOMPARE(m_peer->next(), expected);
    }

    void readerThreadIsNamed()
    {
        // The reply proves that the reader thread is up and has handled a line, so its name can be
        // looked for.
        QVERIFY(m_peer->line(R"({"id":1,"method":"ping"})"));
        QVERIFY(!m_peer->next().isEmpty());
        QStringList names;
        // Linux lists each thread of the process here. A thread may end between the listing and
        // the open, so one that cannot be read is skipped.
        for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
            if (comm.open(QIODevice::ReadOnly))
                names.append(QString::fromUtf8(comm.readAll()).trimmed());
        }
        // The kernel keeps at most 15 characters of a thread name; this one has 14 and so appears
        // whole.
        QVERIFY2(names.contains(u"cy-mcp-session"), qPrintable(names.join(u',')));
    }

    void runGoesToTheHelperAndBack()
    {
        // The "id" among the arguments collides on purpose with the member that the session uses
        // to match a result to its run.
        QVERIFY(m_peer->line(call(1, "run", {{"command", "echo hi"}, {"timeout", 30}, {"id", "mine"}})));
        const QJsonObject run = m_peer->nextRun();
        const QString id = run[u"id"].toString();
        // The caller's own "id" is replaced by a fresh upper-case UUID.
        QVERIFY(QUuid::fromString(id) != QUuid() && id == id.toUpper() && id.size() == 36);
        QCOMPARE(run[u"command"].toString(), QStringLiteral("echo hi"));
        QCOMPARE(run[u"timeout"].toInt(), 30);
        // The output contains a line feed, which has to come through a channel that is itself
        // split into lines.
        m_peer->result(id, {{"output", "hi\n"}, {"exit", 0}, {"timedOut", false}});
        const QJsonObject reply = parse(m_peer->next());
        QCOMPARE(reply[u"id"].toInt(), 1);
        QCOMPARE(toolText(reply), QStringLiteral("hi\n|0|false"));
        QCOMPARE(session().pendingRunCount(), 0);
    }

    void repliesLeaveInCompletionOrder()
    {
        QVERIFY(m_peer->line(call(1, "run", {{"command", "first"}})));
        // Read before the second call is sent, so that each UUID is known to belong to its
        // command.
        const QString first = m_peer->nextRun()[u"id"].toString();
        QVERIFY(m_peer->line(call(2, "run", {{"command", "second"}})));
        const QString second = m_peer->nextRun()[u"id"].toString();
        // While both runs wait, other lines are served.
        QVERIFY(m_peer->line(R"({"id":3,"method":"ping"})"));
        QCOMPARE(m_peer->next(), QByteArray(R"({"id":3,"jsonrpc":"2.0","result":{}})"));

        // The second run is answered first, and its reply must not wait for the first. "timedOut"
        // is left out and reads as false, giving "two|2|false".
        m_peer->result(second, {{"output", "two"}, {"exit", 2}});
        const QJsonObject secondReply = parse(m_peer->next());
        QCOMPARE(secondReply[u"id"].toInt(), 2);
        QCOMPARE(toolText(secondReply), QStringLiteral("two|2|false"));
        QCOMPARE(secondReply[u"result"][u"isError"].toBool(), true);
        m_peer->result(first, {{"output", "one"}, {"exit", 0}, {"timedOut", true}});
        const QJsonObject firstReply = parse(m_peer->next());
        QCOMPARE(firstReply[u"id"].toInt(), 1);
        QCOMPARE(toolText(firstReply), QStringLiteral("one|0|true"));
    }

    void oddResultLines()
    {
        QVERIFY(m_peer->line(call(1, "run", {{"command", "x"}})));
        const QString id = m_peer->nextRun()[u"id"].toString();
        // A valid payload, so that each line below is turned down for its id or its form and not
        // for its content.
        const QByteArray good = QJsonDocument(QJsonObject{{"output", "ok"}, {"exit", 0}}).toJson(QJsonDocument::Compact).toBase64();
        // None of these may end the wait: an unknown id, no payload, the id in other letters.
        QVERIFY(m_peer->line("#RESULT 00000000-0000-0000-0000-000000000000 " + good));
        QVERIFY(m_peer->line("#RESULT " + id.toUtf8()));
        QVERIFY(m_peer->line("#RESULT " + id.toUtf8() + " "));
        QVERIFY(m_peer->line("#RESULT " + id.toLower().toUtf8() + ' ' + good));
        QVERIFY(m_peer->line("#result " + id.toUtf8() + ' ' + good)); // a request line, not a result
        // The parse error comes from the lower-case line and also shows that the lines before it
        // have been handled, so the count below is not taken too early.
        QCOMPARE(parse(m_peer->next())[u"error"][u"code"].toInt(), -32700);
        QCOMPARE(session().pendingRunCount(), 1);

        // Blanks before the id are skipped; a result ends the wait once, the second is ignored.
        QVERIFY(m_peer->line("#RESULT  " + id.toUtf8() + ' ' + good));
        QCOMPARE(toolText(parse(m_peer->next())), QStringLiteral("ok|0|false"));
        // A second reply for this run would arrive before the answer to the ping that follows.
        QVERIFY(m_peer->line("#RESULT " + id.toUtf8() + ' ' + good));
        QVERIFY(m_peer->line(R"({"id":9,"method":"ping"})"));
        QCOMPARE(parse(m_peer->next())[u"id"].toInt(), 9);
    }

    // Whatever the payload, a result with a known id ends the wait. Members that are missing or of
    // the wrong type fall back to empty output, exit -1 and timedOut false.
    void resultMembersHaveDefaults_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("expected");
        const auto encoded = [](const char *json) { return QByteArray(json).toBase64(); };
        QTest::newRow("only output") << encoded(R"({"output":"hi"})") << QStringLiteral("hi|-1|false");
        QTest::newRow("wrong types") << encoded(R"({"output":5,"exit":"0","timedOut":1})") << QStringLiteral("|-1|false");
        // An exit code has to be a whole number: 1.5 is not cut to 1 but replaced by -1.
        QTest::newRow("fractional exit") << encoded(R"({"output":"","exit":1.5})") << QStringLiteral("|-1|false");
        // From here on nothing decodes to an object at all, so all three defaults apply at once.
        QTest::newRow("not base64") << QByteArray("%%%not-base64") << QStringLiteral("|-1|false");
        QTest::newRow("not an object") << encoded("[1,2]") << QStringLiteral("|-1|false");
        QTest::newRow("not JSON") << encoded("exit 0") << QStringLiteral("|-1|false");
    }

    void resultMembersHaveDefaults()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QString, expected);
        QVERIFY(m_peer->line(call(1, "run", {{"command", "x"}})));
        const QString id = m_peer->nextRun()[u"id"].toString();
        QVERIFY(m_peer->line("#RESULT " + id.toUtf8() + ' ' + payload));
        QCOMPARE(toolText(parse(m_peer->next())), expected);
        QCOMPARE(session().pendingRunCount(), 0);
    }

    void disconnectEndsWaitingRuns()
    {
        QVERIFY(m_peer->line(call(1, "run", {{"command", "a"}})));
        QVERIFY(m_peer->line(call(2, "run", {{"command", "b"}})));
        // Both run lines are read before closing, so both runs are known to be waiting when the
        // connection ends.
        QVERIFY(!m_peer->nextRun().isEmpty());
        QVERIFY(!m_peer->nextRun().isEmpty());
        m_peer->closeAll();
        // The replies can no longer be read from the peer, so the outcome is taken from what the
        // host recorded.
        QTRY_COMPARE(m_host.runResults.size(), 2);
        for (const MCPSession::RunResult &result : std::as_const(m_host.runResults))
            QCOMPARE(result, (MCPSession::RunResult{QStringLiteral("Rovudova: helper disconnected"), -1, false}));
        QCOMPARE(m_host.closedCount, 1);
    }

    void closedSessionRunsNothing()
    {
        // Keeps the closed session alive after the host has dropped it. It is released at the end
        // of this test, before `cleanup` waits for the session to expire.
        std::shared_ptr<MCPSession> kept = m_session.lock();
        m_peer->closeAll();
        QTRY_VERIFY(kept->isClosed());
        std::optional<MCPSession::RunResult> result;
        Async::start(runDirectly(kept, result));
        // Compared without a retry: on a closed session the run has to finish within the call that
        // starts it, without waiting for the event loop.
        QCOMPARE(result, MCPSession::helperDisconnected());
        QCOMPARE(m_host.closedCount, 1);
    }

    void lastLineWithoutFeedIsHandled()
    {
        // No line feed is written; the end of the input is what completes the line.
        QVERIFY(m_peer->write(R"({"id":1,"method":"ping"})"));
        m_peer->shutdownWriting();
        QCOMPARE(m_peer->next(), QByteArray(R"({"id":1,"jsonrpc":"2.0","result":{}})"));
        QVERIFY(m_peer->waitForEnd());
        QCOMPARE(m_host.closedCount, 1);
    }

    // cy-mcp half-closes once its agent's input ended: everything read before is answered, a
    // run that can no longer get a result included, and only then does the session close.
    void endOfInputAnswersWhatWasReadFirst()
    {
        // Enough calls that many are still unfinished when the end of the input is seen.
        constexpr int count = 40;
        QByteArray lines;
        for (int id = 1; id <= count; ++id)
            lines += call(id, "later", {{"n", id}}) + '\n';
        lines += call(count + 1, "run", {{"command", "x"}}) + '\n';
        lines += R"({"id":"last","method":"ping"})" "\n";
        // One write puts all requests ahead of the half-close, so every one of them counts as read
        // before the end.
        QVERIFY(m_peer->write(lines));
        m_peer->shutdownWriting();

        QVERIFY(m_peer->waitForEnd());
        QCOMPARE(m_host.closedCount, 1);
        const QList<QByteArray> got = m_peer->lines();
        // 40 delayed calls, the run and the ping make 42 replies, and the "#RUN" line brings it to
        // 43, which is `count` + 3.
        QCOMPARE(got.size(), count + 3);
        // The delayed calls are still asleep when the run is sent out, and the ping is read after
        // it, so this line leads. The order of the replies is left open, hence the set.
        QVERIFY(got.first().startsWith("#RUN "));
        QSet<QString> answered;
        for (const QByteArray &line : got.mid(1)) {
            const QJsonObject reply = parse(line);
            // Going through a variant turns both 1 and "last" into strings, so number and string
            // ids fit in one set.
            answered.insert(reply[u"id"].toVariant().toString());
            if (reply[u"id"] == count + 1)
                QCOMPARE(toolText(reply), QStringLiteral("Rovudova: helper disconnected|-1|false"));
            else if (reply[u"id"].isDouble())
                QCOMPARE(toolText(reply), QStringLiteral(R"({"n":%1})").arg(reply[u"id"].toInt()));
        }
        QSet<QString> expected{QStringLiteral("last")};
        for (int id = 1; id <= count + 1; ++id)
            expected.insert(QString::number(id));
        // 42 different ids among 42 replies also rules out that one was answered twice.
        QCOMPARE(answered, expected);
    }

    // A peer that closed its whole end reads nothing more: the session ends without waiting for
    // the request still being handled.
    void peerGoneEndsTheSessionAtOnce()
    {
        QVERIFY(m_peer->line(call(1, "hold", {})));
        // Waits until the tool has been entered; otherwise the close could come first and no
        // request would be in progress.
        QTRY_COMPARE(m_host.calls, 1);
        m_peer->closeAll();
        QTRY_COMPARE(m_host.closedCount, 1);
        // Lets the held call finish. Its coroutine still owns the session, so without this
        // `cleanup` would not see the session expire.
        Q_EMIT m_host.release->opened();
    }

    void overlongLineEndsTheSession()
    {
        const QByteArray piece(1024 * 1024, 'x');
        // Nine pieces of 1 MiB make 9437184 bytes, past the limit of 8388608, without a line feed.
        // The loop stops early once the session has closed, and the writes go unchecked because
        // the session may end in the middle of them.
        for (int i = 0; i < 9 && m_host.closedCount == 0; ++i)
            m_peer->write(piece);
        QVERIFY(m_peer->waitForEnd());
        QCOMPARE(m_host.closedCount, 1);
        // The peer is told why before the end.
        QCOMPARE(m_peer->lines(),
                 QList<QByteArray>{MCP::errorLine(MCP::Id::null(), -32600, MCPSession::lineTooLongMessage())});
        // Spells out the text as well, since the comparison above takes its message from the
        // session and would not notice a change to it.
        QCOMPARE(parse(m_peer->lines().first())[u"error"][u"message"].toString(),
                 QStringLiteral("Request too long: more than 8388608 bytes without a line feed"));
    }

    void unansweredRunGivesUp()
    {
        // A short margin and a timeout of 0 let the session give up quickly; the test sends no
        // result until it has.
        session().setAnswerMargin(100ms);
        QVERIFY(m_peer->line(call(1, "run", {{"command", "sleep 999"}, {"timeout", 0}})));
        const QString id = m_peer->nextRun()[u"id"].toString();
        const QJsonObject reply = parse(m_peer->next());
        // timedOut is true here and false after a disconnect, so the two ways to end without a
        // result can be told apart.
        QCOMPARE(toolText(reply), QStringLiteral("Rovudova: no answer from the helper|-1|true"));
        QCOMPARE(session().pendingRunCount(), 0);
        // The late answer finds nothing to end.
        m_peer->result(id, {{"output", "late"}, {"exit", 0}});
        QVERIFY(m_peer->line(R"({"id":2,"method":"ping"})"));
        QCOMPARE(parse(m_peer->next())[u"id"].toInt(), 2);
        // The late result must not complete the run a second time.
        QCOMPARE(m_host.runResults.size(), 1);
    }

    void writesWaitForASlowPeerWithoutBlocking()
    {
        // Far more than a socket buffer holds: the sends return at once and the lines wait.
        QList<QByteArray> sent;
        // 4 MiB in all, with a different letter per line so that a swapped or mixed line shows.
        for (char c : {'a', 'b', 'c', 'd'})
            sent.append(QByteArray(1024 * 1024, c));
        for (const QByteArray &line : std::as_const(sent))
            session().send(line);
        // The ping is answered after the four sends, so its reply has to queue behind them and
        // come fifth.
        QVERIFY(m_peer->line(R"({"id":1,"method":"ping"})"));
        QVERIFY(m_peer->waitForLines(5));
        QCOMPARE(m_peer->lines().mid(0, 4), sent);
        QCOMPARE(m_peer->lines().at(4), QByteArray(R"({"id":1,"jsonrpc":"2.0","result":{}})"));
    }

    void peerThatReadsNothingIsDisconnected()
    {
        session().setWriteStallLimit(200ms);
        // A run is left waiting so that the test also shows what a stall does to it.
        QVERIFY(m_peer->line(call(1, "run", {{"command", "x"}})));
        QVERIFY(!m_peer->nextRun().isEmpty());
        // The peer stops reading; replies pile up until the stall limit ends the session.
        for (int i = 0; i < 8; ++i)
            session().send(QByteArray(1024 * 1024, 'z'));
        QTRY_COMPARE(m_host.closedCount, 1);
        // `value` gives a default result if the list is empty, so a missing one fails the
        // comparison instead of an index check. There is no retry: the run must already have ended
        // when the close is seen.
        QCOMPARE(m_host.runResults.value(0), MCPSession::helperDisconnected());
    }
};

// The session's signals, timers and coroutines need an event loop but no display. The moc file is
// included below because classes with Q_OBJECT are defined in this source file.
QTEST_GUILESS_MAIN(TestMCPSession)
#include "tst_mcpsession.moc"
