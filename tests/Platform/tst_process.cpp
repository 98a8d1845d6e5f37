// The process layer against the real system: /proc, a socket's peer credentials, and the
// signals that ask a program to end.

#include "Platform/Process/PeerCredentials.h"
#include "Platform/Process/ProcFsProcessTable.h"
#include "Platform/Process/TerminationSignals.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

// Checks the process layer in two ways: pure parsers are fed prepared bytes row by row, and the
// live calls are asked about this very process, whose answers the test can learn independently
// through getpid, getppid and Qt. The parser rows cover shapes of /proc text that a running test
// could not easily bring about. The last two tests go through the kernel, one with a connected
// socket pair and one with a signal the process raises against itself.
class TestProcess : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void ownProcess()
    {
        const ProcFsProcessTable table;
        QCOMPARE(table.executablePath(::getpid()), QCoreApplication::applicationFilePath());
        QCOMPARE(table.parentOf(::getpid()), qint64(::getppid()));
        // Started after the system, before now, and the same on every read.
        const std::optional<quint64> started = table.startTime(::getpid());
        QVERIFY(started && *started > 0);
        QCOMPARE(table.startTime(::getpid()), started);
        // Equality is allowed because start times count clock ticks, and a parent can start its
        // child within one tick.
        QVERIFY(table.startTime(::getppid()) <= started);
        QVERIFY(!table.startTime(0x3fffffff));
        QVERIFY(!table.executablePath(0));
        QVERIFY(!table.parentOf(-1));
        // A process id that no process has.
        QVERIFY(!table.executablePath(0x3fffffff));
        // The command line, each argument as it was given.
        QCOMPARE(table.arguments(::getpid()), std::optional<QStringList>(QCoreApplication::arguments()));
        QVERIFY(!table.arguments(0x3fffffff));
        QVERIFY(!table.arguments(0));
    }

    void argumentsFromCmdline_data()
    {
        QTest::addColumn<QByteArray>("cmdline");
        QTest::addColumn<QStringList>("arguments");
        // The lengths in these rows are explicit because a QByteArray built from a plain C string
        // would stop at the first NUL, leaving just "cy".
        QTest::newRow("each ended by a NUL") << QByteArray("cy\0run\0K\0--\0sh\0-c\0echo a b\0", 27)
                                             << QStringList{"cy", "run", "K", "--", "sh", "-c", "echo a b"};
        QTest::newRow("an empty argument") << QByteArray("cy\0\0x\0", 6) << QStringList{"cy", "", "x"};
        // Six bytes take in "cy", its NUL and "env", but not the NUL that the compiler appends to
        // the literal.
        QTest::newRow("the last without its NUL") << QByteArray("cy\0env", 6) << QStringList{"cy", "env"};
        QTest::newRow("not UTF-8") << QByteArray("cy\0\xff\0", 5) << QStringList{"cy", QString(QChar::ReplacementCharacter)};
    }

    void argumentsFromCmdline()
    {
        QFETCH(QByteArray, cmdline);
        QFETCH(QStringList, arguments);
        QCOMPARE(ProcFsProcessTable::argumentsFromCmdline(cmdline), arguments);
    }

    void parentFromStat_data()
    {
        QTest::addColumn<QByteArray>("stat");
        QTest::addColumn<qint64>("parent"); // -1: none
        QTest::newRow("plain") << QByteArray("42 (sh) S 7 42 42 0") << qint64(7);
        // The name here is "a) b (c)", so only the last closing parenthesis ends it; after that
        // come the state R and the parent 9.
        QTest::newRow("blanks and parentheses in the name") << QByteArray("42 (a) b (c)) R 9 1") << qint64(9);
        QTest::newRow("no name") << QByteArray("42 sh S 7") << qint64(-1);
        QTest::newRow("cut short") << QByteArray("42 (sh) S") << qint64(-1);
        QTest::newRow("not a number") << QByteArray("42 (sh) S x") << qint64(-1);
    }
    void parentFromStat()
    {
        QFETCH(QByteArray, stat);
        QFETCH(qint64, parent);
        QCOMPARE(ProcFsProcessTable::parentFromStat(stat).value_or(-1), parent);
    }

    void startTimeFromStat_data()
    {
        QTest::addColumn<QByteArray>("stat");
        QTest::addColumn<qint64>("started"); // -1: none
        // The fields from the state up to the one before the start time, 19 in all. With the
        // process id and the name ahead of them, whatever a row appends is field 22, the start
        // time.
        const QByteArray rest = " S 1 42 42 0 -1 4194560 100 0 0 0 3 1 0 0 20 0 1 0 ";
        QTest::newRow("plain") << QByteArray("42 (sh)" + rest + "987654 1000 200") << qint64(987654);
        QTest::newRow("name with blanks and parentheses")
            << QByteArray("42 (a) b (c) 1 2)" + rest + "55 1000") << qint64(55);
        QTest::newRow("cut before the field") << QByteArray("42 (sh)" + rest) << qint64(-1);
        QTest::newRow("not a number") << QByteArray("42 (sh)" + rest + "x 1") << qint64(-1);
    }
    void startTimeFromStat()
    {
        QFETCH(QByteArray, stat);
        QFETCH(qint64, started);
        const std::optional<quint64> found = ProcFsProcessTable::startTimeFromStat(stat);
        QCOMPARE(found ? qint64(*found) : qint64(-1), started);
    }

    void peerCredentialsOfASocketPair()
    {
        int pair[2];
        QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        const std::optional<PeerCredentials> peer = peerCredentials(pair[0]);
        QVERIFY(peer);
        // This process made both ends of the pair, so the peer is the process itself.
        QCOMPARE(peer->pid, qint64(::getpid()));
        QCOMPARE(peer->uid, quint32(::getuid()));
        ::close(pair[0]);
        ::close(pair[1]);
        QVERIFY(!peerCredentials(-1));
    }

    void terminationSignalsArriveOnTheEventLoop()
    {
        // Must exist before the raise, since the default action of SIGUSR1 ends the process.
        TerminationSignals signals({SIGUSR1});
        QSignalSpy received(&signals, &TerminationSignals::received);
        ::raise(SIGUSR1);
        // The wait counts only emissions made while it runs, so it would time out if the signal
        // had been emitted inside raise instead of from the event loop.
        QVERIFY(received.wait(5000));
        QCOMPARE(received.first().first().toInt(), SIGUSR1);
    }
};

// This main creates the QCoreApplication that the application path, the arguments and the event
// loop above depend on.
QTEST_GUILESS_MAIN(TestProcess)
#include "tst_process.moc"
