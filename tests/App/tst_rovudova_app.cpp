// The application program as a user starts it: one instance per user, the agent socket open
// while it runs, closed and removed when it ends, and never taken over by a second start.

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <sys/stat.h>

namespace {

QString socketPath() { return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Rovudova/cy.sock"); }

ino_t inodeOf(const QString &path)
{
    struct stat status{};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

QByteArray ask(const QByteArray &line)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(5000))
        return "not connected";
    socket.write(line);
    socket.waitForBytesWritten(5000);
    QByteArray reply;
    while (!reply.endsWith('\n') && socket.waitForReadyRead(5000))
        reply += socket.readAll();
    return reply;
}

struct App {
    QProcess process;
    bool start()
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(ROVUDOVA_PATH), {});
        return process.waitForStarted();
    }
    bool waitForSocket() const
    {
        return QTest::qWaitFor([] { return QFileInfo::exists(socketPath()); }, 20000);
    }
    ~App()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
};

} // namespace

class TestRovudovaApp : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void oneInstanceOwnsTheSocket()
    {
        App first;
        QVERIFY(first.start());
        QVERIFY(first.waitForSocket());
        QCOMPARE(ask("PING\n"), QByteArray("OK cG9uZw==\n"));
        const ino_t socket = inodeOf(socketPath());

        // A second start hands over and leaves; the first one's socket stays as it was.
        App second;
        QVERIFY(second.start());
        QVERIFY(second.process.waitForFinished(20000));
        QCOMPARE(second.process.exitCode(), 0);
        QCOMPARE(inodeOf(socketPath()), socket);
        QCOMPARE(ask("PING\n"), QByteArray("OK cG9uZw==\n"));

        // Ending closes and removes the socket.
        first.process.terminate();
        QVERIFY(first.process.waitForFinished(20000));
        QCOMPARE(first.process.exitCode(), 0);
        QVERIFY(!QFileInfo::exists(socketPath()));
    }

    void startsAfterACrash()
    {
        App crashed;
        QVERIFY(crashed.start());
        QVERIFY(crashed.waitForSocket());
        crashed.process.kill();
        QVERIFY(crashed.process.waitForFinished());
        // The lock and the socket of the dead instance are left behind.
        QVERIFY(QFileInfo::exists(socketPath()));

        App next;
        QVERIFY(next.start());
        QVERIFY(QTest::qWaitFor([] { return ask("PING\n") == "OK cG9uZw==\n"; }, 20000));
        QCOMPARE(next.process.state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(TestRovudovaApp)
#include "tst_rovudova_app.moc"
