// The process layer against the real system: /proc, a socket's peer credentials, and the
// signals that ask a program to end.

#include "PeerCredentials.h"
#include "ProcFsProcessTable.h"
#include "TerminationSignals.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

class TestProcess : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void ownProcess()
    {
        const ProcFsProcessTable &table = ProcFsProcessTable::shared();
        QCOMPARE(table.executablePath(::getpid()), QCoreApplication::applicationFilePath());
        QCOMPARE(table.parentOf(::getpid()), qint64(::getppid()));
        QVERIFY(!table.executablePath(0));
        QVERIFY(!table.parentOf(-1));
        // A process id that no process has.
        QVERIFY(!table.executablePath(0x3fffffff));
    }

    void parentFromStat_data()
    {
        QTest::addColumn<QByteArray>("stat");
        QTest::addColumn<qint64>("parent"); // -1: none
        QTest::newRow("plain") << QByteArray("42 (sh) S 7 42 42 0") << qint64(7);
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

    void peerCredentialsOfASocketPair()
    {
        int pair[2];
        QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        const std::optional<PeerCredentials> peer = peerCredentials(pair[0]);
        QVERIFY(peer);
        QCOMPARE(peer->pid, qint64(::getpid()));
        QCOMPARE(peer->uid, quint32(::getuid()));
        ::close(pair[0]);
        ::close(pair[1]);
        QVERIFY(!peerCredentials(-1));
    }

    void terminationSignalsArriveOnTheEventLoop()
    {
        TerminationSignals signals({SIGUSR1});
        QSignalSpy received(&signals, &TerminationSignals::received);
        ::raise(SIGUSR1);
        QVERIFY(received.wait(5000));
        QCOMPARE(received.first().first().toInt(), SIGUSR1);
    }
};

QTEST_GUILESS_MAIN(TestProcess)
#include "tst_process.moc"
