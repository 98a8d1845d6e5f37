// The helper's start-up, the line relay in both directions and the ways it ends.

#include "HelperHarness.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define UNDER_ADDRESS_SANITIZER
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UNDER_ADDRESS_SANITIZER
#endif
#endif

namespace {

// Whether the process's main thread sleeps on a lock or condition (a futex), as the helper's
// does once it took the end of its input and waits for the runs in flight; it sleeps in a read
// while the input is open.
bool mainThreadWaitsOnAFutex(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/syscall").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bool ok = false;
    const long number = file.readAll().split(' ').first().trimmed().toLong(&ok);
    return ok && number == SYS_futex;
}

} // namespace

class TestCyMcpRelay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void greetingAndStandardInputLines();
    void applicationLinesReachStandardOutputUnchanged();
    void socketPathAndStartFailures_data();
    void socketPathAndStartFailures();
    void socketCannotBeCreated();
    void brokenStandardOutputDoesNotEndTheHelper();
    void failedWriteToTheApplicationEndsTheSession();
    void endOfInputWaitsForRunsInFlight();
    void endOfInputWithNoRunHalfClosesAndExits();
    void applicationClosingEndsTheHelperAtOnce();
};

void TestCyMcpRelay::greetingAndStandardInputLines()
{
    HelperHarness h;
    QVERIFY(h.start());
    QVERIFY(h.waitForAppLines(1));
    QCOMPARE(h.appLines().first(), QByteArray("MCP"));

    const QByteArray longLine(3 * 1024 * 1024, 'x');
    h.helper.write("  {\"jsonrpc\":\"2.0\",\"id\":1}\t \n"
                   " \t \n"
                   "\n"
                   "\xC2\xA0\xE3\x80\x80" "a  b\xE2\x80\x83\r\n" // NBSP, ideographic space, em space
                   "one\rtwo\n"
                   "\xFF\xFEok\n"
                   "\xE2\x80\x8Bzero-width\n" // not a space separator: kept
                   + longLine + "\n"
                   "last line without a line feed");
    h.helper.closeWriteChannel();

    const QList<QByteArray> expected = {
        "MCP",
        "{\"jsonrpc\":\"2.0\",\"id\":1}",
        "a  b",
        "one\rtwo",
        "\xEF\xBF\xBD\xEF\xBF\xBDok",
        "\xE2\x80\x8Bzero-width",
        longLine,
        "last line without a line feed",
    };
    QVERIFY(h.waitForAppLines(expected.size()));
    QCOMPARE(h.appLines(), expected);
    QVERIFY(h.waitForExit());
    QCOMPARE(h.helper.exitStatus(), QProcess::NormalExit);
    QCOMPARE(h.helper.exitCode(), 0);
}

void TestCyMcpRelay::applicationLinesReachStandardOutputUnchanged()
{
    HelperHarness h;
    QVERIFY(h.start());
    const QByteArray longLine = QByteArray(4 * 1024 * 1024, 'y') + "\xC3\xA9";
    h.sendFromApp("{\"jsonrpc\":\"2.0\",\"result\":{}}\r\n"
                  "\n"
                  "#RUN\n"
                  "#run eyJ9\n"
                  "#RUNNING\n"
                  "  padded  \n"
                  "bad \xC3( byte\n"
                  + longLine + "\n"
                  "tail without a line feed");
    // The helper reads everything sent before the end of the connection, and writes each line
    // out before it reads the next.
    h.app->disconnectFromServer();

    QVERIFY(h.waitForExit());
    QCOMPARE(h.helper.exitStatus(), QProcess::NormalExit);
    QCOMPARE(h.helper.exitCode(), 0);
    h.stdoutBytes += h.helper.readAllStandardOutput();
    const QByteArray expected = "{\"jsonrpc\":\"2.0\",\"result\":{}}\r\n"
                                "#RUN\n"
                                "#run eyJ9\n"
                                "#RUNNING\n"
                                "  padded  \n"
                                "bad \xEF\xBF\xBD( byte\n"
                                + longLine + "\n"
                                "tail without a line feed\n";
    QCOMPARE(h.stdoutBytes.size(), expected.size());
    QVERIFY(h.stdoutBytes == expected);
}

void TestCyMcpRelay::socketPathAndStartFailures_data()
{
    QTest::addColumn<QStringList>("set");      // NAME=value
    QTest::addColumn<QStringList>("unset");
    QTest::addColumn<QByteArray>("message");   // standard error, after "cy-mcp: "

    const QByteArray refused = "Rovudova ch\xC6\xB0\x61 m\xE1\xBB\x9F ho\xE1\xBA\xB7\x63 ch\xC6\xB0\x61 b\xE1\xBA\xADt "
                               "c\xE1\xBA\xA7u n\xE1\xBB\x91i Agent (C\xC3\xA0i \xC4\x91\xE1\xBA\xB7t \xE2\x86\x92 Agent). socket: ";
    const QByteArray tooLong = "\xC4\x91\xC6\xB0\xE1\xBB\x9Dng d\xE1\xBA\xABn socket qu\xC3\xA1 d\xC3\xA0i";
    QCOMPARE(QString::fromUtf8(refused), QStringLiteral("Rovudova chưa mở hoặc chưa bật cầu nối Agent (Cài đặt → Agent). socket: "));
    QCOMPARE(QString::fromUtf8(tooLong), QStringLiteral("đường dẫn socket quá dài"));

    const QString home77 = QLatin1Char('/') + QString(76, QLatin1Char('h'));
    const QString home78 = QLatin1Char('/') + QString(77, QLatin1Char('h'));
    const QString sock107 = QLatin1Char('/') + QString(106, QLatin1Char('s'));
    const QString sock108 = QLatin1Char('/') + QString(107, QLatin1Char('s'));

    QTest::newRow("CY_SOCK names a missing socket")
        << QStringList{"CY_SOCK=/nowhere/cy.sock"} << QStringList{} << refused + "/nowhere/cy.sock";
    QTest::newRow("CY_SOCK empty is used as it is")
        << QStringList{"CY_SOCK="} << QStringList{} << refused;
    QTest::newRow("XDG_DATA_HOME")
        << QStringList{"XDG_DATA_HOME=/nowhere/data/"} << QStringList{"CY_SOCK"}
        << refused + "/nowhere/data/Rovudova/cy.sock";
    QTest::newRow("relative XDG_DATA_HOME is ignored")
        << QStringList{"XDG_DATA_HOME=rel/data", "HOME=/nowhere/home"} << QStringList{"CY_SOCK"}
        << refused + "/nowhere/home/.local/share/Rovudova/cy.sock";
    QTest::newRow("empty XDG_DATA_HOME is ignored")
        << QStringList{"XDG_DATA_HOME=", "HOME=/nowhere/home"} << QStringList{"CY_SOCK"}
        << refused + "/nowhere/home/.local/share/Rovudova/cy.sock";
    QTest::newRow("empty HOME is used as it is")
        << QStringList{"HOME="} << QStringList{"CY_SOCK", "XDG_DATA_HOME"}
        << refused + "/.local/share/Rovudova/cy.sock";
    QTest::newRow("a 107-byte path is accepted")
        << QStringList{"HOME=" + home77} << QStringList{"CY_SOCK", "XDG_DATA_HOME"}
        << refused + home77.toUtf8() + "/.local/share/Rovudova/cy.sock";
    QTest::newRow("a 108-byte path is too long")
        << QStringList{"HOME=" + home78} << QStringList{"CY_SOCK", "XDG_DATA_HOME"} << tooLong;
    QTest::newRow("CY_SOCK of 107 bytes")
        << QStringList{"CY_SOCK=" + sock107} << QStringList{} << refused + sock107.toUtf8();
    QTest::newRow("CY_SOCK of 108 bytes")
        << QStringList{"CY_SOCK=" + sock108} << QStringList{} << tooLong;
    // Bytes, not characters: 36 three-byte characters make 108 bytes.
    QTest::newRow("CY_SOCK counted in UTF-8 bytes")
        << QStringList{"CY_SOCK=" + QString(36, QChar(0x1EC7))} << QStringList{} << tooLong;
    // The first of LC_ALL, LC_MESSAGES and LANG that is set decides the language.
    const QByteArray refusedEn = "Rovudova is not open or its agent bridge is off (Settings \xE2\x86\x92 Agent). socket: ";
    QTest::newRow("English LANG")
        << QStringList{"LANG=en_GB.UTF-8", "CY_SOCK=/nowhere/cy.sock"} << QStringList{} << refusedEn + "/nowhere/cy.sock";
    QTest::newRow("LC_MESSAGES before LANG")
        << QStringList{"LC_MESSAGES=C", "CY_SOCK=/nowhere/cy.sock"} << QStringList{} << refusedEn + "/nowhere/cy.sock";
    QTest::newRow("LC_ALL before LC_MESSAGES")
        << QStringList{"LC_ALL=vi_VN.UTF-8", "LC_MESSAGES=en_US.UTF-8", "LANG=en_US.UTF-8", "CY_SOCK=/nowhere/cy.sock"}
        << QStringList{} << refused + "/nowhere/cy.sock";
}

void TestCyMcpRelay::socketPathAndStartFailures()
{
    QFETCH(QStringList, set);
    QFETCH(QStringList, unset);
    QFETCH(QByteArray, message);

    HelperHarness h;
    QProcessEnvironment env = h.environment();
    for (const QString &name : unset)
        env.remove(name);
    for (const QString &pair : set)
        env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    QVERIFY(h.start(env, false));
    QVERIFY(h.waitForExit());
    QCOMPARE(h.helper.exitStatus(), QProcess::NormalExit);
    QCOMPARE(h.helper.exitCode(), 1);
    QCOMPARE(h.helper.readAllStandardError(), "cy-mcp: " + message + "\n");
    QVERIFY(h.helper.readAllStandardOutput().isEmpty());
}

void TestCyMcpRelay::socketCannotBeCreated()
{
    // Standard input closed and room for three descriptors: the loader can still open the
    // libraries, the helper reopens standard input on /dev/null, and the socket finds no room.
#ifdef UNDER_ADDRESS_SANITIZER
    QSKIP("AddressSanitizer's start-up spins moving its own files off descriptors 0-2 when no other is free");
#endif
    HelperHarness h;
    h.helper.setChildProcessModifier([] {
        ::close(STDIN_FILENO);
        const rlimit limit{3, 3};
        ::setrlimit(RLIMIT_NOFILE, &limit);
    });
    QVERIFY(h.start(h.environment(), false));
    QVERIFY(h.waitForExit());
    QCOMPARE(h.helper.exitCode(), 1);
    QCOMPARE(h.helper.readAllStandardError(), "cy-mcp: socket() l\xE1\xBB\x97i " + QByteArray::number(EMFILE) + "\n");
}

void TestCyMcpRelay::brokenStandardOutputDoesNotEndTheHelper()
{
    // The agent closed its end of the helper's standard output: writes there fail, and the
    // helper goes on relaying standard input instead of dying of SIGPIPE.
    int pipeFDs[2];
    QCOMPARE(::pipe(pipeFDs), 0);
    ::close(pipeFDs[0]);
    HelperHarness h;
    const int writeEnd = pipeFDs[1];
    h.helper.setChildProcessModifier([writeEnd] { ::dup2(writeEnd, STDOUT_FILENO); });
    QVERIFY(h.start());
    ::close(writeEnd);

    // The helper handles the application's lines in order: once the run after them answers,
    // both writes to the closed output were tried and failed.
    h.sendFromApp("first reply\nsecond reply\n" + HelperHarness::runLine({{"id", "after"}, {"command", "print after"}}));
    QVERIFY(h.waitForResult("after"));
    h.helper.write("still relayed\n");
    QVERIFY(h.waitForAppLines(3));
    QCOMPARE(h.appLines().last(), QByteArray("still relayed"));
    QCOMPARE(h.helper.state(), QProcess::Running);

    h.app->disconnectFromServer();
    QVERIFY(h.waitForExit());
    QCOMPARE(h.helper.exitStatus(), QProcess::NormalExit);
    QCOMPARE(h.helper.exitCode(), 0);
}

void TestCyMcpRelay::failedWriteToTheApplicationEndsTheSession()
{
    // The application stops reading while its side stays open: the next write fails, and the
    // helper ends the session rather than dying of SIGPIPE or going on after a lost line.
    HelperHarness h;
    QVERIFY(h.start());
    QVERIFY(h.waitForAppLines(1));
    QCOMPARE(::shutdown(int(h.app->socketDescriptor()), SHUT_RD), 0);
    h.helper.write("{\"id\":2}\n");
    QVERIFY(h.waitForExit());
    QCOMPARE(h.helper.exitStatus(), QProcess::NormalExit);
    QCOMPARE(h.helper.exitCode(), 0);
}

void TestCyMcpRelay::endOfInputWaitsForRunsInFlight()
{
    // The run says when it started and ends when the test lets it: the end of input comes while
    // it is in flight, however slow the machine.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString started = dir.filePath(QStringLiteral("started"));
    const QString release = dir.filePath(QStringLiteral("release"));
    HelperHarness h;
    QVERIFY(h.start());
    h.sendRun({{"id", "slow"},
               {"command", QStringLiteral("touch '%1'; until [ -e '%2' ]; do sleep 0.05; done; print done").arg(started, release)}});
    QVERIFY(QTest::qWaitFor([&] { return QFileInfo::exists(started); }, 10000));
    h.helper.closeWriteChannel();

    // While the drain waits, the application's lines still reach the agent.
    QVERIFY(QTest::qWaitFor([&] { return mainThreadWaitsOnAFutex(h.helper.processId()); }, 10000));
    h.sendFromApp("{\"progress\":true}\n");
    QVERIFY(QTest::qWaitFor([&] { return h.stdoutLines().contains("{\"progress\":true}"); }, 5000));
    QVERIFY(!h.appEnded);

    QFile releasing(release);
    QVERIFY(releasing.open(QIODevice::WriteOnly));
    releasing.close();
    const auto result = h.waitForResult("slow");
    QVERIFY(result);
    QCOMPARE(result->value("output").toString(), QStringLiteral("done\n"));
    // Then the half-close: the application sees the end of its input, and the helper leaves.
    QVERIFY(QTest::qWaitFor([&] { return h.appEnded; }, 5000));
    QVERIFY(h.waitForExit());
    QCOMPARE(h.helper.exitCode(), 0);
}

void TestCyMcpRelay::endOfInputWithNoRunHalfClosesAndExits()
{
    HelperHarness h;
    QVERIFY(h.start());
    h.helper.write("{\"id\":1}\n");
    h.helper.closeWriteChannel();
    QVERIFY(QTest::qWaitFor([&] { return h.appEnded; }, 5000));
    QCOMPARE(h.appLines(), (QList<QByteArray>{"MCP", "{\"id\":1}"}));
    QVERIFY(h.waitForExit());
    QCOMPARE(h.helper.exitStatus(), QProcess::NormalExit);
    QCOMPARE(h.helper.exitCode(), 0);
}

void TestCyMcpRelay::applicationClosingEndsTheHelperAtOnce()
{
    HelperHarness h;
    QVERIFY(h.start());
    const QString pidFile = h.folder.filePath(QStringLiteral("pid"));
    h.sendRun({{"id", "long"}, {"command", QStringLiteral("print $$ > '%1'; sleep 60").arg(pidFile)}});
    QVERIFY(QTest::qWaitFor([&] { return QFileInfo(pidFile).size() > 0; }, 5000));
    h.app->disconnectFromServer();
    // Well before the command could end.
    QVERIFY(h.waitForExit(10000));
    QCOMPARE(h.helper.exitCode(), 0);

    QFile file(pidFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const pid_t group = pid_t(file.readAll().trimmed().toInt());
    QVERIFY(group > 0);
    ::kill(-group, SIGKILL); // the helper leaves running commands alone; the test does not
}

QTEST_GUILESS_MAIN(TestCyMcpRelay)
#include "tst_cymcp_relay.moc"
