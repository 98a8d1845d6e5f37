// The launcher (`rovudova`) as the desktop starts it, in the installed layout: a copy in bin/
// and, in libexec/rovudova/, a stand-in for the application that records how it was started.
// With an instance of this user listening, the request is handed over and nothing else runs;
// otherwise the launcher becomes the application (the same process, the same arguments, the
// same standard input), also when the socket is left from a crash, belongs to another user
// or is dropped by an instance on its way out after the text was read.

#include "../ThrowawayUser.h"

#include "App/LaunchArguments.h"
#include "App/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A fresh installed layout in /tmp, where another user can reach its socket.
struct Layout {
    QString root;

    bool make()
    {
        char folder[] = "/tmp/rovudova-launcher-XXXXXX";
        if (!::mkdtemp(folder) || ::chmod(folder, 0755) != 0)
            return false;
        root = QString::fromLocal8Bit(folder);
        const QString launcher = root + u"/bin/rovudova"_s;
        const QString application = root + u"/libexec/rovudova/rovudova-app"_s;
        if (!QDir().mkpath(root + u"/bin"_s) || !QDir().mkpath(root + u"/libexec/rovudova"_s)
            || !QDir().mkpath(dataFolder()) || !QFile::copy(QStringLiteral(LAUNCHER_PATH), launcher))
            return false;
        // The stand-in: its process id, its command line as other users see it, the arguments
        // handed over in memory, its other arguments and all of its standard input.
        QFile script(application);
        if (!script.open(QIODevice::WriteOnly))
            return false;
        const QByteArray at = "'" + QFile::encodeName(root) + "/";
        script.write("#!/bin/sh\n"
                     "echo $$ > " + at + "started'\n"
                     "tr '\\0' ' ' < /proc/$$/cmdline > " + at + "cmdline'\n"
                     "if [ \"$1\" = --arguments-fd ]; then eval \"cat <&$2\" > " + at + "handed'; shift 2; fi\n"
                     "printf '%s\\n' \"$@\" > " + at + "arguments'\n"
                     "cat > " + at + "input'\n");
        script.close();
        return QFile::setPermissions(application, QFile::permissions(application) | QFileDevice::ExeOwner)
               && QFile::setPermissions(launcher, QFile::permissions(launcher) | QFileDevice::ExeOwner);
    }
    ~Layout()
    {
        if (!root.isEmpty())
            QDir(root).removeRecursively();
    }

    QString dataFolder() const { return root + u"/data/Rovudova"_s; }
    QString serverPath() const { return dataFolder() + u'/' + QLatin1String(SingleInstance::serverFileName); }
    QByteArray recorded(const char *name) const
    {
        QFile file(root + u'/' + QLatin1String(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    }
};

// A socket file that nobody listens on, as a crashed instance leaves it.
bool leaveStaleSocket(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

} // namespace

class TestLauncher : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { qRegisterMetaType<ForwardedStart>(); }

    void startsOrHandsOver_data()
    {
        QTest::addColumn<QString>("peer");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        // A made-up value of the right shape (fake key), with the line feeds a pipe may carry.
        const QByteArray key = "ghp_FAKEfakeFAKEfakeFAKElaunchFAKE0042\n\n";
        const QStringList fromInput{u"--quick-save"_s, u"--stdin"_s};
        const QStringList link{u"rovudova://save?value=sk-FAKE-cmdline-0042"_s};
        QTest::newRow("instance: a link") << u"instance"_s << link << QByteArray();
        QTest::newRow("instance: text from standard input") << u"instance"_s << fromInput << key;
        QTest::newRow("nobody: a link") << u"nobody"_s << link << QByteArray("left alone");
        QTest::newRow("nobody: text from standard input") << u"nobody"_s << fromInput << key;
        QTest::newRow("nobody: a link among the window's words")
            << u"nobody"_s << QStringList{u"-tab"_s, u"safety"_s, link.first(), u"--open-safety"_s, u"stray-FAKE-word"_s}
            << QByteArray();
        QTest::newRow("socket left by a crash") << u"stale"_s << fromInput << key;
        QTest::newRow("listener of another user") << u"another user"_s << fromInput << key;
        QTest::newRow("instance drops the connection") << u"busy"_s << fromInput << key;
    }

    void startsOrHandsOver()
    {
        QFETCH(QString, peer);
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        Layout layout;
        QVERIFY(layout.make());

        SingleInstance instance(layout.dataFolder() + u"/rovudova.lock"_s, layout.serverPath());
        QSignalSpy forwarded(&instance, &SingleInstance::forwarded);
        ThrowawayUser user;
        ListenerAs foreign;
        QLocalServer dropping;
        if (peer == u"instance"_s) {
            QVERIFY(instance.acquire() && instance.listen());
        } else if (peer == u"busy"_s) {
            // An instance on its way out: it takes the connection and drops it unread.
            QVERIFY(instance.acquire());
            QVERIFY(dropping.listen(layout.serverPath()));
            QObject::connect(&dropping, &QLocalServer::newConnection, &dropping, [&dropping] {
                while (QLocalSocket *socket = dropping.nextPendingConnection())
                    socket->abort();
            });
        } else if (peer == u"stale"_s) {
            QVERIFY(leaveStaleSocket(layout.serverPath()));
        } else if (peer == u"another user"_s) {
            if (!user.make())
                QSKIP("acting as another user needs root (useradd or setuid)");
            QVERIFY(::chmod(QFile::encodeName(layout.dataFolder()).constData(), 0777) == 0);
            QVERIFY(foreign.start(user, QFile::encodeName(layout.serverPath())));
        }

        QProcess launcher;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"XDG_DATA_HOME"_s, layout.root + u"/data"_s);
        launcher.setProcessEnvironment(environment);
        launcher.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        launcher.start(layout.root + u"/bin/rovudova"_s, arguments);
        QVERIFY(launcher.waitForStarted());
        const qint64 pid = launcher.processId();
        launcher.write(input);
        launcher.closeWriteChannel();
        if (peer == u"instance"_s && arguments.value(0).contains(u"value="_s)) {
            // Handing over waits for this thread's event loop, which does not turn here: the
            // launcher blanks the link in its own command line while it still runs. The start
            // is told once the exec has closed the child's descriptors, a moment before the
            // kernel fills in the new command line, which reads empty until then.
            QFile cmdline(u"/proc/%1/cmdline"_s.arg(pid));
            const auto shows = [&] {
                cmdline.close();
                return cmdline.open(QIODevice::ReadOnly) ? cmdline.readAll() : QByteArray();
            };
            const QDeadlineTimer deadline(20000);
            for (QByteArray shown = shows(); (shown.isEmpty() || shown.contains("sk-FAKE-cmdline-0042")) && !deadline.hasExpired();
                 shown = shows())
                QThread::usleep(500); // a poll of the state above, with the event loop kept still
            QVERIFY(shows().startsWith(QFile::encodeName(layout.root + u"/bin/rovudova"_s)));
            QVERIFY(!shows().contains("sk-FAKE"));
        }
        QVERIFY(QTest::qWaitFor([&] { return launcher.state() == QProcess::NotRunning; }, 20000));
        QCOMPARE(launcher.exitStatus(), QProcess::NormalExit);
        QCOMPARE(launcher.exitCode(), 0);

        if (peer == u"instance"_s) {
            QCOMPARE(forwarded.size(), 1);
            const ForwardedStart start = forwarded.at(0).at(0).value<ForwardedStart>();
            QCOMPARE(start.arguments, arguments);
            // The text as the application reads it: one final line feed dropped.
            QCOMPARE(start.input, arguments.contains(u"--stdin"_s) ? std::optional(QString::fromUtf8(input.chopped(1)))
                                                                     : std::nullopt);
            QCOMPARE(layout.recorded("started"), QByteArray("(none)"));
            return;
        }
        QCOMPARE(forwarded.size(), 0);
        // Became the application: its own process, its arguments, every byte of its input.
        QCOMPARE(layout.recorded("started").trimmed(), QByteArray::number(pid));
        // The words that may hold a value came in memory, never on its command line.
        const QList<bool> hidden = LaunchArguments::privateWords(arguments);
        QStringList shown;
        for (qsizetype i = 0; i < arguments.size(); ++i) {
            if (!hidden.at(i))
                shown.append(arguments.at(i));
            else
                QVERIFY2(!layout.recorded("cmdline").contains(arguments.at(i).toLocal8Bit()), "a value on the command line");
        }
        QCOMPARE(layout.recorded("arguments"), shown.join(u'\n').toLocal8Bit() + '\n');
        if (hidden.contains(true))
            QCOMPARE(ForwardedStart::fromLine(layout.recorded("handed")), (ForwardedStart{arguments, std::nullopt}));
        else
            QCOMPARE(layout.recorded("handed"), QByteArray("(none)"));
        QCOMPARE(layout.recorded("input"), input);
        if (peer == u"another user"_s)
            QCOMPARE(foreign.received(), QByteArray());
    }

    // A mistyped option is said at once, help and the version are printed; nothing is handed
    // over or started.
    void answersWithoutStarting_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("out"); // what standard output holds
        QTest::addColumn<QByteArray>("err");
        const QStringList options{u"--quick-save"_s, u"--stdin"_s, u"--quick-save-clipboard"_s, u"--open-safety"_s,
                                  u"--version"_s, u"[link]"_s};
        QTest::newRow("unknown option") << QStringList{u"--quick-safe"_s} << u"en_US.UTF-8"_s << 2 << QStringList()
                                        << QByteArray("rovudova: unknown option --quick-safe\n");
        QTest::newRow("help in English") << QStringList{u"--help"_s} << u"en_US.UTF-8"_s << 0
                                         << options + QStringList{u"Usage: rovudova"_s, u"Open the Safety tab."_s}
                                         << QByteArray();
        QTest::newRow("help in Vietnamese, beside other words")
            << QStringList{u"-tab"_s, u"safety"_s, u"-h"_s} << u"vi_VN.UTF-8"_s << 0
            << options + QStringList{u"Mở tab An toàn."_s} << QByteArray();
        QTest::newRow("version") << QStringList{u"--version"_s} << u"en_US.UTF-8"_s << 0
                                 << QStringList{u"rovudova %1\n"_s.arg(QStringLiteral(ROVUDOVA_VERSION))} << QByteArray();
    }
    void answersWithoutStarting()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, lang);
        QFETCH(int, status);
        QFETCH(QStringList, out);
        QFETCH(QByteArray, err);
        Layout layout;
        QVERIFY(layout.make());
        SingleInstance instance(layout.dataFolder() + u"/rovudova.lock"_s, layout.serverPath());
        QSignalSpy forwarded(&instance, &SingleInstance::forwarded);
        QVERIFY(instance.acquire() && instance.listen());
        QProcess launcher;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"XDG_DATA_HOME"_s, layout.root + u"/data"_s);
        environment.remove(u"LC_ALL"_s);
        environment.remove(u"LC_MESSAGES"_s);
        environment.insert(u"LANG"_s, lang);
        launcher.setProcessEnvironment(environment);
        launcher.start(layout.root + u"/bin/rovudova"_s, arguments);
        QVERIFY(QTest::qWaitFor([&] { return launcher.state() == QProcess::NotRunning; }, 20000));
        QCOMPARE(launcher.exitCode(), status);
        QCOMPARE(launcher.readAllStandardError(), err);
        const QString printed = QString::fromUtf8(launcher.readAllStandardOutput());
        for (const QString &part : out)
            QVERIFY2(printed.contains(part), qPrintable(part));
        if (out.isEmpty())
            QCOMPARE(printed, QString());
        // A start handed over after the launcher ended comes through alone: a connection the
        // launcher made would be older, taken first from the queue and served first.
        const ForwardedStart witness{{u"-tab"_s, u"vault"_s}, std::nullopt};
        QLocalSocket later;
        later.connectToServer(layout.serverPath());
        QVERIFY(later.waitForConnected(5000));
        later.write(witness.toLine());
        QVERIFY(forwarded.wait(10000));
        QCOMPARE(forwarded.size(), 1);
        QCOMPARE(forwarded.at(0).at(0).value<ForwardedStart>(), witness);
        QCOMPARE(layout.recorded("started"), QByteArray("(none)"));
    }
};

QTEST_GUILESS_MAIN(TestLauncher)

#include "tst_launcher.moc"
