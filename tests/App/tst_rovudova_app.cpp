// The application program as a user starts it: one instance per user, the agent socket open
// while it runs, closed and removed when it ends, and never taken over by a second start.

#include "Support/UserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSysInfo>
#include <QTest>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString dataFolder() { return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Rovudova"); }
QString socketPath() { return dataFolder() + QStringLiteral("/cy.sock"); }
QString lockPath() { return dataFolder() + QStringLiteral("/rovudova.lock"); }

// The lock file as QLockFile writes it: process id, application name, host name.
bool writeLock(qint64 pid, const QString &appName, const QString &host)
{
    QFile file(lockPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(QString::number(pid).toUtf8() + '\n' + appName.toUtf8() + '\n' + host.toUtf8() + '\n');
    return file.error() == QFileDevice::NoError;
}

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

// The processes whose command line, as every user may read it, holds `text`.
QStringList commandLinesHolding(const QByteArray &text)
{
    QStringList found;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isProcess = false;
        entry.toLongLong(&isProcess);
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (isProcess && cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(text))
            found.append(entry);
    }
    return found;
}

struct App {
    QProcess process;
    bool start(const QString &program = QStringLiteral(ROVUDOVA_PATH), const QStringList &arguments = {})
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, arguments);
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
        secondStartForwards(socket);
        if (QTest::currentTestFailed())
            return;

        // Ending closes and removes the socket.
        first.process.terminate();
        QVERIFY(first.process.waitForFinished(20000));
        QCOMPARE(first.process.exitCode(), 0);
        QVERIFY(!QFileInfo::exists(socketPath()));
    }

    // A link's value is on no command line of the running application, whether the launcher
    // started it or it was started directly.
    void aLinksValueStaysOffTheCommandLine_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("through the launcher") << QStringLiteral(ROVUDOVA_PATH);
        QTest::newRow("the application itself") << QStringLiteral(ROVUDOVA_APP_PATH);
    }

    void aLinksValueStaysOffTheCommandLine()
    {
        QFETCH(QString, program);
        // A made-up value; the test's own command line never holds it.
        const QByteArray value = "sk-FAKE-" + QByteArray::number(::getpid()) + "-onthecommandline";
        App app;
        QVERIFY(app.start(program, {QStringLiteral("rovudova://save?value=") + QString::fromLatin1(value)}));
        // Answering on its socket: well past its first steps.
        QVERIFY(QTest::qWaitFor([] { return ask("PING\n") == "OK cG9uZw==\n"; }, 20000));
        QCOMPARE(app.process.state(), QProcess::Running);
        QCOMPARE(commandLinesHolding(value), QStringList());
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

    // A lock file that no running process holds, whatever it records, is taken over.
    void takesOverALockNobodyHolds_data()
    {
        QTest::addColumn<qint64>("pid");
        QTest::addColumn<QString>("appName");
        QTest::addColumn<QString>("host");

        const QString here = QSysInfo::machineHostName();
        // A data folder copied from another computer, or a host renamed since.
        QTest::newRow("another host, gone process") << qint64(999999) << QStringLiteral("Rovudova") << QStringLiteral("elsewhere.example");
        QTest::newRow("another host, a live process id") << QCoreApplication::applicationPid() << QStringLiteral("Rovudova")
                                                         << QStringLiteral("elsewhere.example");
        // The recorded process id now belongs to another running program of the same name.
        QTest::newRow("this host, process id reused") << QCoreApplication::applicationPid()
                                                      << QFileInfo(QCoreApplication::applicationFilePath()).fileName() << here;
    }

    void takesOverALockNobodyHolds()
    {
        QFETCH(qint64, pid);
        QFETCH(QString, appName);
        QFETCH(QString, host);
        QVERIFY(QDir().mkpath(dataFolder()));
        QVERIFY(writeLock(pid, appName, host));

        App app;
        QVERIFY(app.start());
        QVERIFY(QTest::qWaitFor([] { return ask("PING\n") == "OK cG9uZw==\n"; }, 20000));
        QCOMPARE(app.process.state(), QProcess::Running);
        app.process.terminate();
        QVERIFY(app.process.waitForFinished(20000));
        QCOMPARE(app.process.exitCode(), 0);
    }

    void aLiveHolderKeepsItsLockWhateverItRecords()
    {
        App first;
        QVERIFY(first.start());
        QVERIFY(first.waitForSocket());
        const ino_t socket = inodeOf(socketPath());
        // The holder's host was renamed while it ran: its file now names another host.
        QVERIFY(writeLock(first.process.processId(), QStringLiteral("Rovudova"), QStringLiteral("elsewhere.example")));
        secondStartForwards(socket);
    }

    void hostileVaultFileHoldsNothingUp_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << QStringLiteral("fifo");
        QTest::newRow("link to /dev/zero") << QStringLiteral("zero");
        QTest::newRow("sparse file over the bound") << QStringLiteral("huge");
    }

    void hostileVaultFileHoldsNothingUp()
    {
        // Unlocked at start, with a key at hand: the start loads the vault at once.
        QFETCH(QString, kind);
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Rovudova");
        const QString data = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Rovudova");
        QVERIFY(QDir().mkpath(config) && QDir().mkpath(data));
        {
            UserDefaults settings(config + QStringLiteral("/settings.json"));
            QVERIFY(settings.setValue(QStringLiteral("requireUnlock"), false));
        }
        QFile key(config + QStringLiteral("/vault.key"));
        QVERIFY(key.open(QIODevice::WriteOnly));
        key.write(QByteArray(32, 'k'));
        key.close();
        const QString vault = data + QStringLiteral("/vault.cy");
        QFile::remove(vault);
        if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(vault).constData(), 0600), 0);
        } else if (kind == QLatin1String("zero")) {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), vault));
        } else {
            QFile huge(vault);
            QVERIFY(huge.open(QIODevice::WriteOnly));
            QVERIFY(huge.resize(qint64(256) * 1024 * 1024 + 1));
        }

        // The agent socket opens after the vault was tried: the application is not held up, it
        // answers, and it ends on a signal.
        QProcess app;
        app.start(QStringLiteral(ROVUDOVA_PATH), {});
        QVERIFY(app.waitForStarted());
        QVERIFY(QTest::qWaitFor([] { return ask("PING\n") == "OK cG9uZw==\n"; }, 20000));
        // Nor does it answer as if the vault were empty.
        const QByteArray listed = ask("LS\n");
        QVERIFY2(listed.startsWith("ERR Rovudova không mở được kho: "), listed.constData());
        app.terminate();
        QVERIFY(app.waitForFinished(20000));
        QCOMPARE(app.exitCode(), 0);
        const QByteArray log = app.readAllStandardError();
        QVERIFY2(log.contains("cannot read the vault file"), log.constData());
        QFile::remove(vault);
        QFile::remove(config + QStringLiteral("/settings.json"));
        QFile::remove(config + QStringLiteral("/vault.key"));
    }

private:
    // A second start hands its arguments to the running instance and leaves, which keeps
    // its socket (`socket`, the inode) and answers as before.
    static void secondStartForwards(ino_t socket)
    {
        App second;
        QVERIFY(second.start());
        QVERIFY(second.process.waitForFinished(20000));
        QCOMPARE(second.process.exitCode(), 0);
        QCOMPARE(inodeOf(socketPath()), socket);
        QCOMPARE(ask("PING\n"), QByteArray("OK cG9uZw==\n"));
    }
};

QTEST_GUILESS_MAIN(TestRovudovaApp)
#include "tst_rovudova_app.moc"
