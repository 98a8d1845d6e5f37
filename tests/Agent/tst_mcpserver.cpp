// The MCP server's tools/call over a real session and the real approvals of the agent bridge:
// the test plays cy-mcp on the other end of a socket pair.

#include "MCPServerFixture.h"
#include "../HostileFile.h"

#include <QJsonArray>
#include <QTest>

namespace {

// Sets just the two required arguments, so a call built from it runs with the server's default
// timeout and working directory unless a test inserts more.
QJsonObject runArguments(const QString &command, const QStringList &keys)
{
    return QJsonObject{{QStringLiteral("command"), command}, {QStringLiteral("keys"), QJsonArray::fromStringList(keys)}};
}

} // namespace

// QtTest runs the private slots as tests, calling init() and cleanup() around every test function
// and every row of its _data() table. A typical test sends a tools/call with sendRun(), checks the
// payload that comes out for the helper, then plays the helper's part with answer() and checks the
// tool reply. Calls that end before a command runs never yield a payload, so their tests read the
// reply straight from the peer.
class TestMCPServer : public QObject {
    Q_OBJECT

private:
    // Rebuilt for each test and data row, so locks, grants, log entries and added secrets do not
    // carry over.
    std::unique_ptr<MCPServerFixture> f;
    // What the fixture returned on adding the two secrets; tests take ids and values from these
    // instead of repeating them.
    Secret m_openAI;
    Secret m_aws;

    // Valid only between init() and cleanup(), because the fixture is dereferenced unchecked.
    MCPPeer &peer() { return *f->peer; }

    // A tools/call for `run` whose "#RUN" payload the helper (the test) receives.
    QJsonObject sendRun(const QJsonObject &arguments)
    {
        // The request id is fixed at 1, which is why tests that answer the run expect a reply with
        // id 1. Use this only for calls that get approved: a refused or malformed call produces a
        // tool reply, not a payload.
        peer().line(call(1, "run", arguments));
        return peer().nextRun();
    }
    // The tool reply after answering the pending run with `result`.
    QJsonObject answer(const QJsonObject &run, const QJsonObject &result)
    {
        // The result is matched to its run by the id inside the payload, which is separate from
        // the JSON-RPC id of the call. The reply that follows carries the latter.
        peer().result(run[u"id"].toString(), result);
        return parse(peer().next());
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<MCPServerFixture>();
        m_openAI = f->add(QStringLiteral("OpenAI"), QStringLiteral("OPENAI_API_KEY"), QStringLiteral("sk-openai-0123456789"));
        // The AWS secret has an extra field with its own variable, so it covers the case where one
        // secret, and one approval, stands for two variables.
        m_aws = f->add(QStringLiteral("AWS"), QStringLiteral("AWS_ACCESS_KEY_ID"), QStringLiteral("AKIAEXAMPLE0001"),
                       {field(QStringLiteral("Secret"), QStringLiteral("AWS_SECRET_ACCESS_KEY"), QStringLiteral("wJqalGJkpUBID/N3"))});
    }

    void cleanup()
    {
        f.reset();
    }

    void sessionsAreCountedOnTheBridge()
    {
        // The fixture's own peer is already one session before the test does anything.
        QCOMPARE(f->bridge->mcpSessions(), 1);
        f->peer->closeAll();
        // The server learns of the closed socket through the event loop, so the count has to be
        // waited for, not compared at once.
        QTRY_COMPARE(f->bridge->mcpSessions(), 0);
    }

    // The bridge hands a connection whose first line is "MCP" to the server.
    void bridgeHandsOverMCPConnections()
    {
        // The fixture's peer sits on a ready-made socket pair; a client that connects by path
        // needs the bridge to be listening first.
        f->bridge->start();
        QVERIFY(f->bridge->isRunning());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Zeroed so that the path ends in a NUL: the copy below takes path.size() bytes, which
        // leaves the terminator out.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(f->socketPath());
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        QVERIFY(::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0);
        MCPPeer agent(fd);
        // The handover line gets no answer of its own, since the first line read back is the reply
        // to the ping.
        QVERIFY(agent.line("MCP"));
        QVERIFY(agent.line(R"({"jsonrpc":"2.0","id":1,"method":"ping"})"));
        QCOMPARE(agent.next(), QByteArray(R"({"id":1,"jsonrpc":"2.0","result":{}})"));
        // Two sessions: the fixture's peer and this one. After closeAll() the count must fall to
        // 1, not 0, which shows that closing one connection leaves the other alone.
        QCOMPARE(f->server->sessionCount(), 2);
        QCOMPARE(f->bridge->mcpSessions(), 2);
        agent.closeAll();
        QTRY_COMPARE(f->server->sessionCount(), 1);
    }

    void lockedRefusesEveryToolWithoutLoading_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::newRow("run") << QStringLiteral("run");
        QTest::newRow("list_keys") << QStringLiteral("list_keys");
        QTest::newRow("http") << QStringLiteral("http");
        QTest::newRow("save_key") << QStringLiteral("save_key");
        // A name that is no tool gets the same locked answer as the real ones, so the lock is
        // checked before the name is looked up. Unlocked, such a name is a protocol error instead
        // (see unknownToolIsAnError).
        QTest::newRow("unknown tool") << QStringLiteral("nope");
    }

    void lockedRefusesEveryToolWithoutLoading()
    {
        QFETCH(QString, tool);
        // Unloading first gives the isLoaded() check below its meaning: if the refused call had
        // read the vault, the store would be loaded again.
        f->store->unload();
        f->lock.setLocked(true);
        // The same `run` arguments go to every tool, fitting or not, because the refusal must come
        // before they are looked at.
        peer().line(call(3, tool.toUtf8().constData(), runArguments(QStringLiteral("true"), {QStringLiteral("OPENAI_API_KEY")})));
        const QJsonObject reply = parse(peer().next());
        QCOMPARE(reply[u"id"].toInt(), 3);
        QCOMPARE(toolText(reply), QStringLiteral("Rovudova is locked. Ask the user to open Rovudova and unlock it, then retry."));
        QCOMPARE(reply[u"result"][u"isError"].toBool(), true);
        QVERIFY(!f->store->isLoaded());
        // A refused call still counts as a sign of life and stamps the time, although it leaves no
        // entry in the log.
        QCOMPARE(f->defaults->dateValue(QStringLiteral("cyLastSeen")), f->clock.now());
        QVERIFY(f->bridge->log().isEmpty());
    }

    // Shares the rows, so both tests cover the same tools. The "tool" column must keep its name
    // and type for the two QFETCH calls.
    void vaultOutOfReachIsAnError_data() { lockedRefusesEveryToolWithoutLoading_data(); }

    void vaultOutOfReachIsAnError()
    {
        // The vault file became unreadable behind the lock: every tool says why instead of
        // listing nothing or naming the keys unknown, and nobody is asked.
        QFETCH(QString, tool);
        // With the store still loaded the call could be served from memory; unloading makes it go
        // back to the file, which by then is a FIFO.
        f->store->unload();
        QVERIFY(QFile::remove(f->vaultPath()));
        QVERIFY(HostileFile::make(f->vaultPath(), QStringLiteral("fifo"), VaultStore::maxFileSize));
        const QJsonObject reply = f->callTool(5, tool.toUtf8().constData(), runArguments(QStringLiteral("true"), {QStringLiteral("OPENAI_API_KEY")}));
        // The store's own message, in the app's language and with the path, is placed inside the
        // English sentence for the agent.
        QCOMPARE(toolText(reply), QStringLiteral("Rovudova cannot open its vault: Không đọc được tệp kho trên máy: %1 is not a "
                                                 "regular file. Ask the user to open Rovudova and look at the message there.")
                                      .arg(f->vaultPath()));
        QVERIFY(isError(reply));
        QCOMPARE(f->authenticator.reasons().size(), 0);
        QVERIFY(f->bridge->log().isEmpty());
    }

    // Tool calls and cy commands stamp "cyLastSeen" alike: only whether anything ever came
    // matters to its readers, so the settings file is written at most once a minute, never
    // for every call.
    void lastSeenIsRefreshedAtMostOnceAMinute()
    {
        const QDateTime first = f->clock.now();
        QCOMPARE(f->command(QStringLiteral("PING")), QStringLiteral("OK cG9uZw=="));
        // 30 seconds after the first stamp the tool call must leave the old time in place. Another
        // 30 make exactly 60, which is already enough for a new stamp, so the limit is inclusive.
        f->clock.advanceSeconds(30);
        f->callTool(1, "list_keys", {});
        QCOMPARE(f->defaults->dateValue(QStringLiteral("cyLastSeen")), first);
        f->clock.advanceSeconds(30);
        f->callTool(2, "list_keys", {});
        QCOMPARE(f->defaults->dateValue(QStringLiteral("cyLastSeen")), f->clock.now());
    }

    // Tool names are case-sensitive: "Run" is not "run". The answer is a JSON-RPC error object,
    // unlike bad arguments to a known tool, which come back as a normal result with isError set.
    void unknownToolIsAnError()
    {
        peer().line(call(4, "Run", {}));
        QCOMPARE(peer().next(),
                 QByteArray(R"({"error":{"code":-32602,"message":"Unknown tool: Run"},"id":4,"jsonrpc":"2.0"})"));
    }

    void badRunArguments_data()
    {
        QTest::addColumn<QByteArray>("arguments");
        QTest::addColumn<QString>("reply");
        const QString noCommand = QStringLiteral("`command` is required");
        const QString noKeys = QStringLiteral("`keys` must list at least one env name (see list_keys)");
        QTest::newRow("no command") << QByteArray(R"({"keys":["OPENAI_API_KEY"]})") << noCommand;
        QTest::newRow("command not a string") << QByteArray(R"({"command":5,"keys":["OPENAI_API_KEY"]})") << noCommand;
        // A command of nothing but whitespace counts as missing. The doubled backslash leaves \t
        // for the JSON parser, which turns it into a real tab.
        QTest::newRow("blanks and tabs") << QByteArray("{\"command\":\" \\t \",\"keys\":[\"OPENAI_API_KEY\"]}") << noCommand;
        QTest::newRow("no keys") << QByteArray(R"({"command":"true"})") << noKeys;
        QTest::newRow("empty keys") << QByteArray(R"({"command":"true","keys":[]})") << noKeys;
        // One element of the wrong type rejects the whole list; the valid name beside it is not
        // used on its own.
        QTest::newRow("a key that is not a string") << QByteArray(R"({"command":"true","keys":["OPENAI_API_KEY",1]})") << noKeys;
        // A bare string is not taken as a list of one.
        QTest::newRow("keys as a string") << QByteArray(R"({"command":"true","keys":"OPENAI_API_KEY"})") << noKeys;
        // A known key next to an unknown one does not help: the call fails and the message names
        // the one that was not found.
        QTest::newRow("unknown key") << QByteArray(R"({"command":"true","keys":["OPENAI_API_KEY","GH_TOKEN"]})")
                                     << QStringLiteral("No key named GH_TOKEN in Rovudova. Ask the user to add it (env name GH_TOKEN).");
    }

    void badRunArguments()
    {
        QFETCH(QByteArray, arguments);
        QFETCH(QString, reply);
        peer().line(call(5, "run", QJsonDocument::fromJson(arguments).object()));
        const QJsonObject answer = parse(peer().next());
        QCOMPARE(toolText(answer), reply);
        QCOMPARE(answer[u"result"][u"isError"].toBool(), true);
        // Arguments are checked before approval, so the user is never asked about a call that
        // cannot run.
        QCOMPARE(f->authenticator.reasons().size(), 0);
    }

    void payloadCarriesTheKeys()
    {
        // Keys are found by variable name in any letter case and also by the secret's display name
        // ("OpenAI"). The blanks around the command are there to show that it reaches the helper
        // untrimmed.
        QJsonObject arguments = runArguments(QStringLiteral("  env | sort "), {QStringLiteral("aws_access_key_id"), QStringLiteral("OpenAI")});
        const QJsonObject run = sendRun(arguments);
        // Compares the complete set of members, so adding one to the payload fails here.
        // QJsonObject returns its keys sorted, hence the order.
        QCOMPARE(run.keys(), (QStringList{"command", "cwd", "env", "id", "timeout"}));
        QCOMPARE(run[u"command"].toString(), QStringLiteral("  env | sort "));
        QCOMPARE(run[u"cwd"].toString(), QStringLiteral("/home/real"));
        QCOMPARE(run[u"timeout"].toInt(), 120);
        // Asking for the AWS secret by its main variable brings its field's variable along, giving
        // three variables for two requested keys.
        QCOMPARE(run[u"env"].toObject(), (QJsonObject{{"AWS_ACCESS_KEY_ID", "AKIAEXAMPLE0001"},
                                                     {"AWS_SECRET_ACCESS_KEY", "wJqalGJkpUBID/N3"},
                                                     {"OPENAI_API_KEY", "sk-openai-0123456789"}}));
        // The prompt names secrets by their main variable, as spelled in the vault and not as
        // typed in the call, and leaves the field's variable out.
        QCOMPARE(f->authenticator.reasons(),
                 QStringList{QStringLiteral("claude muốn dùng AWS_ACCESS_KEY_ID, OPENAI_API_KEY qua MCP (chạy lệnh)")});
        answer(run, {{"output", ""}, {"exit", 0}});
    }

    void fieldNameInjectsOneVariable()
    {
        // Asked for by a field's name, a secret gives just that field's pair; its main variable
        // stays out of the environment.
        const QJsonObject run = sendRun(runArguments(QStringLiteral("true"), {QStringLiteral("AWS_SECRET_ACCESS_KEY")}));
        QCOMPARE(run[u"env"].toObject(), (QJsonObject{{"AWS_SECRET_ACCESS_KEY", "wJqalGJkpUBID/N3"}}));
        // The approval covers the field's whole secret.
        QCOMPARE(f->authenticator.reasons().value(0), QStringLiteral("claude muốn dùng AWS_ACCESS_KEY_ID qua MCP (chạy lệnh)"));
        answer(run, {{"exit", 0}});
    }

    void firstPairOfANameWins()
    {
        // The second secret has a field that reuses the first one's variable name. Requested in
        // this order, the pairs hold OPENAI_API_KEY twice, and the later "shadowed-value" must not
        // replace the real key.
        f->add(QStringLiteral("OpenAI old"), QStringLiteral("OPENAI_API_KEY_OLD"), QStringLiteral("sk-old-value-999"),
               {field(QStringLiteral("Same"), QStringLiteral("OPENAI_API_KEY"), QStringLiteral("shadowed-value"))});
        const QJsonObject run = sendRun(runArguments(QStringLiteral("true"), {QStringLiteral("OPENAI_API_KEY"), QStringLiteral("OPENAI_API_KEY_OLD")}));
        QCOMPARE(run[u"env"][u"OPENAI_API_KEY"].toString(), QStringLiteral("sk-openai-0123456789"));
        QCOMPARE(run[u"env"][u"OPENAI_API_KEY_OLD"].toString(), QStringLiteral("sk-old-value-999"));
        answer(run, {{"exit", 0}});
    }

    // A name a shell would not take as a variable never reaches the environment: "A=B" would
    // set the variable A, and LD_PRELOAD through it.
    void envHoldsShellNamesOnly()
    {
        f->add(QStringLiteral("Odd names"), QStringLiteral("MY-KEY"), QStringLiteral("odd-name-value-1"),
               {field(QStringLiteral("Preload"), QStringLiteral("LD_PRELOAD=/tmp/evil.so"), QStringLiteral("/x")),
                field(QStringLiteral("Fine"), QStringLiteral("ODD_FINE"), QStringLiteral("fine-value-2"))});
        // The secret yields three pairs. "MY-KEY" is dropped for its hyphen and the preload name
        // for its "=", which leaves ODD_FINE. The run goes ahead without the dropped pairs and is
        // not refused.
        const QJsonObject run = sendRun(runArguments(QStringLiteral("true"), {QStringLiteral("MY-KEY")}));
        QCOMPARE(run[u"env"].toObject().keys(), QStringList{QStringLiteral("ODD_FINE")});
        // The approval still covers the whole secret under its own name.
        QCOMPARE(f->authenticator.reasons(), QStringList{QStringLiteral("claude muốn dùng MY-KEY qua MCP (chạy lệnh)")});
        answer(run, {{"exit", 0}});
    }

    void timeoutAndCwd_data()
    {
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<int>("timeout");
        QTest::addColumn<QString>("cwd");
        // Whole numbers are clamped to 1 through 600: 0 and -5 become 1, 601 becomes 600.
        QTest::newRow("zero") << QByteArray(R"({"timeout_seconds":0})") << 1 << QStringLiteral("/home/real");
        QTest::newRow("negative") << QByteArray(R"({"timeout_seconds":-5})") << 1 << QStringLiteral("/home/real");
        QTest::newRow("too long") << QByteArray(R"({"timeout_seconds":601})") << 600 << QStringLiteral("/home/real");
        // A value that is not a whole number is ignored, not converted: "30" and 2.5 both fall
        // back to the default of 120.
        QTest::newRow("a string") << QByteArray(R"({"timeout_seconds":"30"})") << 120 << QStringLiteral("/home/real");
        QTest::newRow("a fraction") << QByteArray(R"({"timeout_seconds":2.5})") << 120 << QStringLiteral("/home/real");
        // An empty string is a valid cwd and is passed on as it is; the default directory replaces
        // one that is absent or not a string.
        QTest::newRow("empty cwd stays") << QByteArray(R"({"timeout_seconds":30,"cwd":""})") << 30 << QString();
        QTest::newRow("cwd not a string") << QByteArray(R"({"cwd":7})") << 120 << QStringLiteral("/home/real");
    }

    void timeoutAndCwd()
    {
        QFETCH(QByteArray, extra);
        QFETCH(int, timeout);
        QFETCH(QString, cwd);
        QJsonObject arguments = runArguments(QStringLiteral("true"), {QStringLiteral("OPENAI_API_KEY")});
        // The row's members are laid over valid base arguments, so a row holds only what it is
        // about.
        const QJsonObject more = QJsonDocument::fromJson(extra).object();
        for (auto it = more.begin(); it != more.end(); ++it)
            arguments.insert(it.key(), it.value());
        const QJsonObject run = sendRun(arguments);
        QCOMPARE(run[u"timeout"].toInt(), timeout);
        QCOMPARE(run[u"cwd"].toString(), cwd);
        answer(run, {{"exit", 0}});
        // The approval said what runs, and where.
        QCOMPARE(f->authenticator.requests().last().details,
                 (QList<AuthRequest::Detail>{{QStringLiteral("Lệnh"), QStringLiteral("true"), true, {}},
                                             {QStringLiteral("Thư mục"), cwd, true, {}}}));
    }

    void replyTexts_data()
    {
        QTest::addColumn<QByteArray>("result");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isError");
        // The reply is a status line followed by the output as printed, and isError depends on the
        // exit code alone.
        QTest::newRow("success") << QByteArray(R"({"output":"hi\n","exit":0,"timedOut":false})")
                                 << QStringLiteral("Exit code 0\nhi\n") << false;
        QTest::newRow("failure") << QByteArray(R"({"output":"no","exit":1})") << QStringLiteral("Exit code 1\nno") << true;
        // The 30 seconds come from the call's own timeout, which replyTexts() sets; the helper's
        // result does not report it.
        QTest::newRow("timed out") << QByteArray(R"({"output":"partial","exit":15,"timedOut":true})")
                                   << QStringLiteral("Timed out after 30s (exit 15)\npartial") << true;
        // A timeout by itself is no error: with exit code 0 the reply says it timed out, yet
        // isError stays false.
        QTest::newRow("timed out, exit 0") << QByteArray(R"({"output":"","exit":0,"timedOut":true})")
                                           << QStringLiteral("Timed out after 30s (exit 0)\n") << false;
        QTest::newRow("shell did not start") << QByteArray(R"({"output":"cannot start /bin/zsh: No such file","exit":-1})")
                                             << QStringLiteral("Exit code -1\ncannot start /bin/zsh: No such file") << true;
        // Every stored value is redacted, requested or not, extra fields and Base64 forms too.
        QTest::newRow("redacted") << QByteArray(R"({"output":"sk-openai-0123456789 AKIAEXAMPLE0001 d0phbHJYVXRuRkVNSS9LNw==","exit":0})")
                                  << QStringLiteral("Exit code 0\n«OPENAI_API_KEY» «AWS_ACCESS_KEY_ID» «AWS_SECRET_ACCESS_KEY»")
                                  << false;
    }

    void replyTexts()
    {
        QFETCH(QByteArray, result);
        QFETCH(QString, text);
        QFETCH(bool, isError);
        QJsonObject arguments = runArguments(QStringLiteral("true"), {QStringLiteral("OPENAI_API_KEY")});
        arguments.insert(QStringLiteral("timeout_seconds"), 30);
        const QJsonObject reply = answer(sendRun(arguments), QJsonDocument::fromJson(result).object());
        QCOMPARE(reply[u"id"].toInt(), 1);
        QCOMPARE(toolText(reply), text);
        QCOMPARE(reply[u"result"][u"isError"].toBool(), isError);
    }

    void longOutputIsCutAfterRedaction()
    {
        // The value stands at both ends of 70000 filler characters. The first copy must come out
        // as a marker and the cut falls within the filler, so the second copy never appears.
        const QString output = QString(70000, u'x') + m_openAI.value;
        const QJsonObject reply = answer(sendRun(runArguments(QStringLiteral("yes"), {QStringLiteral("OPENAI_API_KEY")})),
                                         {{"output", m_openAI.value + output}, {"exit", 0}});
        const QString text = toolText(reply);
        QVERIFY(text.startsWith(u"Exit code 0\n«OPENAI_API_KEY»xxx"));
        QVERIFY(text.endsWith(u"x\n…[truncated at 64 KB]"));
        // The limit counts bytes of UTF-8.
        QCOMPARE(text.toUtf8().size(),
                 QByteArray("Exit code 0\n").size() + 65536 + QStringLiteral("\n…[truncated at 64 KB]").toUtf8().size());
    }

    void teamKeysAreRedactedToo()
    {
        // This secret has no variable name and is not asked for by the call. Its marker is made
        // from its display name: "Team DB" becomes TEAM_DB.
        Team team{QStringLiteral("team-1"), QStringLiteral("_owner"), QStringLiteral("Backend"), true, true, std::nullopt};
        QVERIFY(f->store->upsertTeam(team));
        Secret shared;
        shared.id = QUuid::createUuid();
        shared.name = QStringLiteral("Team DB");
        shared.value = QStringLiteral("team-db-password-42");
        shared.team = team.id();
        QVERIFY(f->store->add(shared));
        const QJsonObject reply = answer(sendRun(runArguments(QStringLiteral("true"), {QStringLiteral("OPENAI_API_KEY")})),
                                         {{"output", "db=team-db-password-42"}, {"exit", 0}});
        QCOMPARE(toolText(reply), QStringLiteral("Exit code 0\ndb=«TEAM_DB»"));
    }

    // A secret extra value without a variable (a password field) is hidden as well, under its
    // secret's name: `cat .env` prints it all the same.
    void fieldsWithoutAVariableAreRedactedToo()
    {
        f->add(QStringLiteral("Postgres"), QString(), QStringLiteral("postgres://db.internal/app"),
               {field(QStringLiteral("Password"), QString(), QStringLiteral("field-only-P@ss/word+1"))});
        // The output holds the password twice, raw and percent-encoded (@ as %40, / as %2F, + as
        // %2B), and both forms must be hidden.
        const QJsonObject reply = answer(sendRun(runArguments(QStringLiteral("cat .env"), {QStringLiteral("OPENAI_API_KEY")})),
                                         {{"output", "DB_PASSWORD='field-only-P@ss/word+1' DB_PASSWORD_URL=field-only-P%40ss%2Fword%2B1"},
                                          {"exit", 0}});
        QCOMPARE(toolText(reply), QStringLiteral("Exit code 0\nDB_PASSWORD='«POSTGRES»' DB_PASSWORD_URL=«POSTGRES»"));
    }

    // A value cloud sync set aside (another computer's edit came first) is still stored, and
    // still in this computer's .env: it is hidden like the key's own value.
    void setAsideValuesAreRedactedToo()
    {
        const Secret key = f->add(QStringLiteral("Stripe"), QStringLiteral("STRIPE_KEY"), QStringLiteral("stripe-current-0001"));
        // Copying the secret keeps its id, so the merge treats this as another edit of the same
        // key and not as a new one.
        Secret elsewhere = key;
        elsewhere.value = QStringLiteral("stripe-from-the-laptop-0002");
        // Makes sure the second value really was set aside; had it replaced the current one, the
        // test would no longer cover two stored values.
        QCOMPARE(f->store->mergeRemote(elsewhere, VaultStore::RemoteOrder::concurrent), VaultStore::MergeResult::keptAside);
        const QJsonObject reply = answer(sendRun(runArguments(QStringLiteral("cat .env"), {QStringLiteral("OPENAI_API_KEY")})),
                                         {{"output", "STRIPE_KEY=stripe-current-0001 now stripe-from-the-laptop-0002"}, {"exit", 0}});
        QCOMPARE(toolText(reply), QStringLiteral("Exit code 0\nSTRIPE_KEY=«STRIPE_KEY» now «STRIPE_KEY»"));
    }

    // cy-mcp keeps 256 KiB of output and drops the rest: a value repeated past that comes back
    // with no start of it where the cut fell, and the reply says it was cut, though what is
    // left after redaction is short.
    void outputCutByTheHelperHidesTheStartOfAValue()
    {
        const Secret big = f->add(QStringLiteral("Signing key"), QString(), longValue());
        QByteArray printed;
        // Fills past the limit and then cuts, so the output is exactly helperOutputLimit bytes,
        // and that size alone must bring up the notice.
        while (printed.size() < MCPServer::helperOutputLimit)
            printed += big.value.toUtf8() + '\n';
        printed.truncate(MCPServer::helperOutputLimit);
        // A precondition of the test: the cut has to fall inside a copy of the value, not right
        // after a complete line.
        QVERIFY(!printed.endsWith('\n'));
        const QJsonObject reply = answer(sendRun(runArguments(QStringLiteral("yes"), {QStringLiteral("OPENAI_API_KEY")})),
                                         {{"output", QString::fromUtf8(printed)}, {"exit", 0}});
        const QString text = toolText(reply);
        // Four leading characters are enough to show that a piece of the value got through, either
        // whole or as the cut-off tail.
        QVERIFY2(!text.contains(big.value.left(4)), qPrintable(text.right(200)));
        QVERIFY(text.startsWith(u"Exit code 0\n«SIGNING_KEY»\n«SIGNING_KEY»\n"));
        // The incomplete last copy gets a marker as well. The notice names 256 KB, the helper's
        // limit, although the redacted text is far shorter.
        QVERIFY(text.endsWith(u"\n«SIGNING_KEY»\n…[truncated at 256 KB]"));
    }

    // The vault may be locked (and unloaded) while the command runs: what it printed is still
    // redacted, with the values stored when the run began.
    void lockedDuringTheRunStillRedacts()
    {
        const QJsonObject run = sendRun(runArguments(QStringLiteral("true"), {QStringLiteral("OPENAI_API_KEY")}));
        // Unloaded between payload and result, so redaction cannot go back to the store. The AWS
        // value was not requested either, which shows that the values kept at the start are not
        // just those of the run's own keys.
        f->store->unload();
        const QJsonObject reply = answer(run, {{"output", "AKIAEXAMPLE0001 sk-openai-0123456789"}, {"exit", 0}});
        QCOMPARE(toolText(reply), QStringLiteral("Exit code 0\n«AWS_ACCESS_KEY_ID» «OPENAI_API_KEY»"));
    }

    void refusalRunsNothing()
    {
        f->authenticator.setAnswer(false);
        // The repeated key shows two different treatments: the reply lists the keys as they were
        // sent, twice, while the prompt and the log each have a single entry.
        peer().line(call(6, "run", runArguments(QStringLiteral("echo"), {QStringLiteral("OPENAI_API_KEY"), QStringLiteral("OPENAI_API_KEY")})));
        const QJsonObject reply = parse(peer().next());
        QCOMPARE(toolText(reply), QStringLiteral("The user declined to provide OPENAI_API_KEY, OPENAI_API_KEY."));
        QCOMPARE(reply[u"result"][u"isError"].toBool(), true);
        // The same key twice is asked for once.
        QCOMPARE(f->authenticator.reasons(),
                 QStringList{QStringLiteral("claude muốn dùng OPENAI_API_KEY qua MCP (chạy lệnh)")});
        QCOMPARE(f->bridge->log().size(), 1);
        QCOMPARE(f->bridge->log().first().allowed, false);
        // After the refusal nothing else is sent, in particular no payload for the helper.
        QVERIFY(peer().lines().isEmpty());
    }

    void grantIsRemembered()
    {
        answer(sendRun(runArguments(QStringLiteral("true"), {QStringLiteral("OPENAI_API_KEY")})), {{"exit", 0}});
        // The second call goes through on the approval given to the first, so there is one prompt,
        // but it is still logged as a use of its own.
        answer(sendRun(runArguments(QStringLiteral("true"), {QStringLiteral("OPENAI_API_KEY")})), {{"exit", 0}});
        QCOMPARE(f->authenticator.reasons().size(), 1);
        QCOMPARE(f->bridge->log().size(), 2);
        QVERIFY(f->bridge->log().first().allowed);
        QVERIFY(f->store->queries().secretWithID(m_openAI.id)->lastAgentUseAt.has_value());
    }

    // While one call waits for the user, the session serves the others; each reply carries
    // its own id.
    void callsWaitingForApprovalDoNotHoldOthers()
    {
        // No answer set means the request stays open until answer() is called, which holds the
        // first call at the approval step.
        f->authenticator.setAnswer(std::nullopt);
        peer().line(call(1, "run", runArguments(QStringLiteral("one"), {QStringLiteral("OPENAI_API_KEY")})));
        // Waits until the prompt is really open; otherwise the ping could be answered before the
        // first call got that far, and the test would prove nothing.
        QTRY_COMPARE(f->authenticator.waiting(), 1);
        peer().line(R"({"id":2,"method":"ping"})");
        // The reply to the later request comes first, so a client has to match replies by id and
        // not by order.
        QCOMPARE(parse(peer().next())[u"id"].toInt(), 2);
        f->authenticator.answer(true);
        const QJsonObject run = peer().nextRun();
        QCOMPARE(run[u"command"].toString(), QStringLiteral("one"));
        QCOMPARE(answer(run, {{"exit", 0}})[u"id"].toInt(), 1);
    }

    void disconnectWhileRunning()
    {
        // The run is never answered: the peer closes with the command still pending, and both the
        // server and the bridge must drop the session all the same.
        const QJsonObject run = sendRun(runArguments(QStringLiteral("sleep 5"), {QStringLiteral("OPENAI_API_KEY")}));
        QVERIFY(!run.isEmpty());
        f->peer->closeAll();
        QTRY_COMPARE(f->server->sessionCount(), 0);
        QCOMPARE(f->bridge->mcpSessions(), 0);
    }

    void envForKeysResolves()
    {
        // Covers the three ways to name a key: variable name in any case, display name, and a
        // field's variable name.
        const MCPServer::KeyResolution both = f->server->envForKeys({QStringLiteral("openai_api_key"), QStringLiteral("AWS"),
                                                                    QStringLiteral("AWS_SECRET_ACCESS_KEY")});
        QVERIFY(!both.missing);
        // "AWS" and its field's variable lead to the same secret, so it is listed once, in the
        // order first requested. The pairs are not reduced in the same way: the field's pair
        // appears twice here, and duplicates are dropped only when the payload is built.
        QCOMPARE(both.secrets.size(), 2);
        QCOMPARE(both.secrets.at(0).id, m_openAI.id);
        QCOMPARE(both.secrets.at(1).id, m_aws.id);
        QCOMPARE(both.pairs, (QList<EnvPair>{{"OPENAI_API_KEY", "sk-openai-0123456789"},
                                             {"AWS_ACCESS_KEY_ID", "AKIAEXAMPLE0001"},
                                             {"AWS_SECRET_ACCESS_KEY", "wJqalGJkpUBID/N3"},
                                             {"AWS_SECRET_ACCESS_KEY", "wJqalGJkpUBID/N3"}}));
        // Resolution is all or nothing. It reports X, the first name not found, says nothing of Y,
        // and returns neither the secret nor the pair of the key that did match.
        const MCPServer::KeyResolution missing = f->server->envForKeys({QStringLiteral("OPENAI_API_KEY"), QStringLiteral("X"),
                                                                       QStringLiteral("Y")});
        QCOMPARE(missing.missing, QStringLiteral("X"));
        QVERIFY(missing.secrets.isEmpty() && missing.pairs.isEmpty());
    }
};

// Creates a QCoreApplication, which provides the event loop the sockets need and requires no
// display. The moc output is included below because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestMCPServer)
#include "tst_mcpserver.moc"
