// The helper against the application's own agent bridge and MCP server: what an agent writes
// before it closes its input is answered in full, however many requests come at once.

#include "Agent/MCPServer.h"
#include "BridgeFixture.h"
#include "MCPPeer.h"
#include "Platform/Sound/FakeSystemSounds.h"
#include "Platform/Timer/FakeOneShotTimer.h"
#include "Suggestions/SuggestionPanel.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// The application's side: the bridge listening on its socket in a temporary folder, and the
// MCP server taking its "MCP" connections.
struct Application : BridgeFixture {
    FakeSystemSounds sounds;
    std::unique_ptr<SuggestionPanel> panel;
    std::unique_ptr<MCPServer> server;

    Application()
    {
        panel = std::make_unique<SuggestionPanel>(SuggestionPanel::Services{*defaults, sounds},
                                                  std::make_unique<FakeOneShotTimer>());
        server = std::make_unique<MCPServer>(
            MCPServer::Services{*bridge, lock, *store, clock, dir.filePath(QStringLiteral("home")), *panel});
        bridge->start();
    }
};

// The agent's side: the real helper with its standard input and output.
struct Agent {
    QProcess helper;
    QByteArray output;

    explicit Agent(const QString &socketPath)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CY_SOCK"), socketPath);
        helper.setProcessEnvironment(env);
        QObject::connect(&helper, &QProcess::readyReadStandardOutput, &helper,
                         [this] { output += helper.readAllStandardOutput(); });
        helper.start(QStringLiteral(CY_MCP_PATH), {});
    }
    ~Agent()
    {
        if (helper.state() != QProcess::NotRunning) {
            helper.kill();
            helper.waitForFinished();
        }
    }

    // The ids of the replies on standard output, each checked to be a tool's answer.
    QList<int> replyIds(QString &problem) const
    {
        QList<int> ids;
        for (const QByteArray &line : output.split('\n')) {
            if (line.isEmpty())
                continue;
            const QJsonObject reply = parse(line);
            if (!reply[u"result"].isObject())
                problem = QString::fromUtf8("not a tool's answer: " + line.left(300));
            ids.append(reply[u"id"].toInt());
        }
        return ids;
    }

    // Waits until the helper has ended; a helper still running after `timeout` is reported
    // with what it wrote so far.
    bool waitForEnd(int expectedReplies, int timeout = 60000)
    {
        if (QTest::qWaitFor([this] { return helper.state() == QProcess::NotRunning; }, timeout))
            return true;
        qWarning().noquote() << "the helper still runs after" << timeout << "ms;" << output.count('\n') << "of"
                             << expectedReplies << "replies came; its errors:" << helper.readAllStandardError();
        return false;
    }
};

QByteArray listKeysCalls(int first, int count)
{
    QByteArray lines;
    for (int id = first; id < first + count; ++id)
        lines += call(id, "list_keys", {}) + '\n';
    return lines;
}

QSet<int> idsFrom(int first, int last)
{
    QSet<int> ids;
    for (int id = first; id <= last; ++id)
        ids.insert(id);
    return ids;
}

} // namespace

class TestCyMcpSession : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // 200 requests and the end of input in one write: the helper half-closes at once (no run is
    // in flight), and every answer still reaches the agent before the helper leaves. The
    // answers together are more than twice what the socket holds, so most of them wait in the
    // application's queue when it reads the end.
    void everyRequestReadBeforeTheEndIsAnswered()
    {
        Application app;
        for (int i = 0; i < 40; ++i)
            app.add(QStringLiteral("Service %1 production key").arg(i), QStringLiteral("SERVICE_%1_API_KEY").arg(i),
                    QStringLiteral("sk-test-%1").arg(i));
        Agent agent(app.socketPath());
        QVERIFY(agent.helper.waitForStarted());
        constexpr int count = 200;
        agent.helper.write(listKeysCalls(1, count));
        agent.helper.closeWriteChannel();

        QVERIFY(agent.waitForEnd(count));
        agent.output += agent.helper.readAllStandardOutput();
        QString problem;
        const QList<int> ids = agent.replyIds(problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(ids.size(), count);
        QCOMPARE(QSet<int>(ids.begin(), ids.end()), idsFrom(1, count));
        // More than twice what a socket holds by default (net.core.wmem_default).
        QVERIFY(agent.output.size() > 2 * 212992);
        QVERIFY(toolText(parse(agent.output.left(agent.output.indexOf('\n')))).contains(u"SERVICE_39_API_KEY"));
        QCOMPARE(agent.helper.exitStatus(), QProcess::NormalExit);
        QCOMPARE(agent.helper.exitCode(), 0);
        QTRY_COMPARE(app.server->sessionCount(), 0);
    }

    // A run in flight when the input ends: its result comes first, then the answers to what was
    // written with it, then the end.
    void runInFlightAtTheEndIsAnsweredWithTheRest()
    {
        Application app;
        app.add(QStringLiteral("OpenAI"), QStringLiteral("OPENAI_API_KEY"), QStringLiteral("sk-test-1"));
        QTemporaryDir marks;
        QVERIFY(marks.isValid());
        const QString started = marks.filePath(QStringLiteral("started"));
        // The run holds until the test opens and closes this pipe: its reader ends at that end
        // of input, without a wait of its own.
        const QString release = marks.filePath(QStringLiteral("release"));
        QCOMPARE(::mkfifo(QFile::encodeName(release).constData(), 0600), 0);
        Agent agent(app.socketPath());
        QVERIFY(agent.helper.waitForStarted());
        const QString command = QStringLiteral("touch '%1'; cat '%2' >/dev/null; print ran").arg(started, release);
        agent.helper.write(call(1, "run", {{"command", command}, {"keys", QJsonArray{"OPENAI_API_KEY"}}}) + '\n');
        QVERIFY(QTest::qWaitFor([&] { return QFileInfo::exists(started); }, 20000));
        constexpr int count = 50;
        agent.helper.write(listKeysCalls(2, count));
        agent.helper.closeWriteChannel();
        QVERIFY(QTest::qWaitFor([&] { return agent.output.count('\n') >= count; }, 20000));

        QFile releasing(release);
        QVERIFY(releasing.open(QIODevice::WriteOnly));
        releasing.close();
        QVERIFY(agent.waitForEnd(count + 1));
        agent.output += agent.helper.readAllStandardOutput();
        QString problem;
        const QList<int> ids = agent.replyIds(problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(QSet<int>(ids.begin(), ids.end()), idsFrom(1, count + 1));
        QCOMPARE(ids.size(), count + 1);
        QCOMPARE(ids.last(), 1);
        QCOMPARE(toolText(parse(agent.output.split('\n').at(count))), QStringLiteral("Exit code 0\nran\n"));
        QCOMPARE(agent.helper.exitCode(), 0);
        QTRY_COMPARE(app.server->sessionCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestCyMcpSession)
#include "tst_cymcp_session.moc"
