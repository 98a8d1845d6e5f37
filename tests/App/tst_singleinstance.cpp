// The single-instance socket as a client sees it: what a later start hands over arrives whole,
// nothing from another user is read, and no client can hold the instance up. And the
// command-line forms that travel over it.

#include "../ThrowawayUser.h"

#include "App/LaunchArguments.h"
#include "App/LaunchRequest.h"
#include "App/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLocalSocket>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstring>
#include <latch>
#include <fcntl.h>
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(LaunchRequest)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

struct Instance {
    QTemporaryDir dir;
    SingleInstance instance{dir.filePath(u"rovudova.lock"_s), dir.filePath(u"instance.sock"_s)};
    QSignalSpy spy{&instance, &SingleInstance::forwarded};

    bool start(SingleInstance::Limits limits = {}) { return instance.acquire() && instance.listen(limits); }
    ForwardedStart received(int index = 0) const { return spy.at(index).at(0).value<ForwardedStart>(); }
};

// forward() blocks: run it on a thread while this one serves.
bool forwardWhileServing(const QString &path, const ForwardedStart &start, int timeoutMs = 5000)
{
    bool taken = false;
    QThread *thread = QThread::create([&] { taken = SingleInstance::forward(path, start, timeoutMs); });
    thread->start();
    [[maybe_unused]] const bool ended = QTest::qWaitFor([&] { return thread->isFinished(); }, timeoutMs + 5000);
    thread->wait();
    delete thread;
    return taken;
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { qRegisterMetaType<ForwardedStart>(); }

    void oneHolderAtATime()
    {
        Instance first;
        QVERIFY(first.start());
        SingleInstance second(first.dir.filePath(u"rovudova.lock"_s), first.dir.filePath(u"instance.sock"_s));
        QVERIFY(!second.acquire());
    }

    void forwardedStartsArriveWhole_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<std::optional<QString>>("input");
        QTest::newRow("a link") << QStringList{u"rovudova://save?value=a%20b"_s} << std::optional<QString>();
        QTest::newRow("no arguments") << QStringList() << std::optional<QString>();
        QTest::newRow("a text from standard input")
            << QStringList{u"--quick-save"_s, u"--stdin"_s} << std::optional<QString>(u"sk-line1\nline 2 \"é\""_s);
        QTest::newRow("an empty text") << QStringList{u"--quick-save"_s, u"--stdin"_s} << std::optional<QString>(u""_s);
    }

    void forwardedStartsArriveWhole()
    {
        QFETCH(QStringList, arguments);
        QFETCH(std::optional<QString>, input);
        Instance f;
        QVERIFY(f.start());
        QVERIFY(forwardWhileServing(f.instance.serverPath(), ForwardedStart{arguments, input}));
        QCOMPARE(f.spy.size(), 1);
        QCOMPARE(f.received(), (ForwardedStart{arguments, input}));
    }

    void linesOfEarlierVersionsAndNonsense_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("taken");
        QTest::newRow("bare array") << QByteArray("[\"rovudova://safety\"]\n") << true;
        QTest::newRow("object") << QByteArray("{\"arguments\":[\"--open-safety\"]}\n") << true;
        QTest::newRow("not JSON") << QByteArray("hello\n") << false;
        QTest::newRow("numbers") << QByteArray("[1,2]\n") << false;
        QTest::newRow("input not a text") << QByteArray("{\"arguments\":[],\"input\":5}\n") << false;
        QTest::newRow("no arguments field") << QByteArray("{\"input\":\"x\"}\n") << false;
    }

    void linesOfEarlierVersionsAndNonsense()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, taken);
        QCOMPARE(ForwardedStart::fromLine(line).has_value(), taken);
    }

    // Nobody holds the socket: the start says so once its time is up instead of waiting.
    void forwardToNobodyFails()
    {
        QTemporaryDir dir;
        QVERIFY(!SingleInstance::forward(dir.filePath(u"instance.sock"_s), {}, 300));
    }

    // An instance that took the lock opens its socket a moment later: the start waits for it.
    void forwardWaitsForAStartingInstance()
    {
        Instance f;
        QVERIFY(f.instance.acquire());
        QTimer::singleShot(300, &f.instance, [&f] { f.instance.listen(); });
        QVERIFY(forwardWhileServing(f.instance.serverPath(), ForwardedStart{{u"--open-safety"_s}, {}}));
        QCOMPARE(f.spy.size(), 1);
    }

    // A client that sends nothing, or a line past the bound, is dropped; the instance goes on
    // taking the next start meanwhile.
    void stallingClientsAreDropped()
    {
        Instance f;
        QVERIFY(f.start({.maxLineBytes = 4096, .deadlineMs = 500, .maxClients = 4}));
        QLocalSocket silent;
        silent.connectToServer(f.instance.serverPath());
        QVERIFY(silent.waitForConnected(2000));
        QLocalSocket endless;
        endless.connectToServer(f.instance.serverPath());
        QVERIFY(endless.waitForConnected(2000));
        endless.write(QByteArray(8192, 'x'));

        QVERIFY(forwardWhileServing(f.instance.serverPath(), ForwardedStart{{u"rovudova://agent"_s}, {}}));
        QCOMPARE(f.spy.size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(endless.state(), QLocalSocket::UnconnectedState, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(silent.state(), QLocalSocket::UnconnectedState, 5000);
        QCOMPARE(f.spy.size(), 1);
    }

    // More clients than the bound at once: the surplus waits its turn instead of being
    // dropped, and is served as soon as a slot frees.
    void surplusClientsWaitTheirTurn()
    {
        Instance f;
        QVERIFY(f.start({.maxLineBytes = 4096, .deadlineMs = 500, .maxClients = 2}));
        std::vector<std::unique_ptr<QLocalSocket>> idle;
        for (int i = 0; i < 2; ++i) {
            idle.push_back(std::make_unique<QLocalSocket>());
            idle.back()->connectToServer(f.instance.serverPath());
            QVERIFY(idle.back()->waitForConnected(2000));
        }
        // Both slots are held by clients that send nothing; the start waits for one of them
        // to be dropped at its deadline, then arrives.
        QVERIFY(forwardWhileServing(f.instance.serverPath(), ForwardedStart{{u"rovudova://agent"_s}, {}}));
        QCOMPARE(f.spy.size(), 1);
        QCOMPARE(f.received().arguments, QStringList{u"rovudova://agent"_s});
    }

    // A burst of clicked links fills the socket's queue many times over: every one of them
    // arrives, none is taken for a listener of another user, none is lost. Each client runs
    // the launcher's own steps (connect without waiting for a listener, then hand over).
    void aThousandSimultaneousLinksAllArrive()
    {
        Instance f;
        QVERIFY(f.start());
        constexpr int count = 1000;
        std::atomic<int> handedOver{0};
        std::atomic<int> anotherUser{0};
        // The links start together; until then their threads sleep (a thousand threads that
        // spun on a flag would take the processor from the instance they wait for).
        std::latch go(1);
        // Each link says on the event loop when it is done; the test waits for that event and
        // not for a time to pass.
        QEventLoop loop;
        int done = 0;
        std::vector<std::unique_ptr<QThread>> threads;
        const QString path = f.instance.serverPath();
        for (int i = 0; i < count; ++i) {
            threads.emplace_back(QThread::create([&, i] {
                go.wait();
                const QDeadlineTimer deadline(20000);
                InstanceConnection connection = InstanceConnection::open(path, deadline, false);
                if (connection.state() == InstanceConnection::State::anotherUser)
                    ++anotherUser;
                const ForwardedStart start{{u"rovudova://safety?n=%1"_s.arg(i)}, {}};
                if (connection.state() == InstanceConnection::State::connected && connection.handOver(start, deadline))
                    ++handedOver;
                QMetaObject::invokeMethod(&loop, [&] {
                    if (++done == count)
                        loop.quit();
                }, Qt::QueuedConnection);
            }));
            threads.back()->setStackSize(256 * 1024);
            threads.back()->start();
        }
        go.count_down();
        QTimer bound;
        bound.setSingleShot(true);
        connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
        bound.start(60000);
        loop.exec();
        QVERIFY2(done == count, qPrintable(u"after 60 s, %1 of %2 links were done, %3 handed over, %4 arrived"_s
                                               .arg(done).arg(count).arg(handedOver.load()).arg(f.spy.size())));
        for (const auto &thread : threads)
            thread->wait();
        QCOMPARE(anotherUser.load(), 0);
        QCOMPARE(handedOver.load(), count);
        QCOMPARE(f.spy.size(), count);
        QSet<QString> links;
        for (int i = 0; i < count; ++i)
            links.insert(f.received(i).arguments.value(0));
        QCOMPARE(links.size(), count);
    }

    void anotherUserIsRefusedBeforeAnythingIsRead()
    {
        ThrowawayUser user;
        if (!user.make())
            QSKIP("acting as another user needs root (useradd or setuid)");
        // A folder the other user can reach: the test's own temporary folders are private.
        char folder[] = "/tmp/rovudova-instance-XXXXXX";
        QVERIFY(::mkdtemp(folder));
        const auto removeFolder = qScopeGuard([&] { QDir(QString::fromLocal8Bit(folder)).removeRecursively(); });
        QVERIFY(::chmod(folder, 0755) == 0);
        const QString dir = QString::fromLocal8Bit(folder);
        SingleInstance instance(dir + u"/rovudova.lock"_s, dir + u"/instance.sock"_s);
        QSignalSpy spy(&instance, &SingleInstance::forwarded);
        QVERIFY(instance.acquire() && instance.listen());
        const QByteArray path = QFile::encodeName(instance.serverPath());
        const QByteArray line = ForwardedStart{{u"rovudova://safety"_s}, {}}.toLine();
        // The socket is ours alone: the kernel refuses the connection.
        QCOMPARE(connectAs(user, path, line), QByteArray("C"));
        // Even when its mode lets anyone connect, the peer check closes without taking the line.
        QVERIFY(::chmod(path.constData(), 0666) == 0);
        QCOMPARE(connectAs(user, path, line), QByteArray("R"));
        // Closed: the instance is done with that connection, and took nothing from it.
        QCOMPARE(spy.size(), 0);
        // The owner is still served, and only the owner's start comes through.
        QVERIFY(forwardWhileServing(instance.serverPath(), ForwardedStart{{u"rovudova://safety"_s}, {}}));
        QCOMPARE(spy.size(), 1);
    }

    // The other way round: a listener of another user in the socket's place (in a folder that
    // others may write) is given nothing, not even a text read from standard input.
    void nothingGoesToAListenerOfAnotherUser()
    {
        ThrowawayUser user;
        if (!user.make())
            QSKIP("acting as another user needs root (useradd or setuid)");
        char folder[] = "/tmp/rovudova-instance-XXXXXX";
        QVERIFY(::mkdtemp(folder));
        const auto removeFolder = qScopeGuard([&] { QDir(QString::fromLocal8Bit(folder)).removeRecursively(); });
        QVERIFY(::chmod(folder, 0777) == 0);
        const QString path = QString::fromLocal8Bit(folder) + u"/instance.sock"_s;
        ListenerAs listener;
        QVERIFY(listener.start(user, QFile::encodeName(path)));
        QVERIFY(!SingleInstance::forward(path, ForwardedStart{{u"--quick-save"_s, u"--stdin"_s}, u"sk-not-for-them"_s}, 2000));
        QCOMPARE(listener.received(), QByteArray());
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<LaunchRequest>("request");
        QTest::addColumn<QString>("error");
        QTest::newRow("nothing") << QStringList() << LaunchRequest{} << QString();
        QTest::newRow("a link") << QStringList{u"rovudova://save?value=abc"_s}
                                << LaunchRequest{.urls = {u"rovudova://save?value=abc"_s}} << QString();
        QTest::newRow("links of any scheme") << QStringList{u"mailto:a@b.example"_s, u"x-c++.1:z"_s}
                                             << LaunchRequest{.urls = {u"mailto:a@b.example"_s, u"x-c++.1:z"_s}} << QString();
        QTest::newRow("words that are no links") << QStringList{u"9lives:x"_s, u"a b:c"_s, u":x"_s, u"plain"_s}
                                                 << LaunchRequest{} << QString();
        QTest::newRow("launch words are the window's") << QStringList{u"-tab"_s, u"safety"_s, u"-noAutoUnlock"_s}
                                                       << LaunchRequest{} << QString();
        QTest::newRow("quick save") << QStringList{u"--quick-save"_s} << LaunchRequest{.quickSave = true} << QString();
        QTest::newRow("quick save from standard input")
            << QStringList{u"--stdin"_s, u"--quick-save"_s} << LaunchRequest{.quickSave = true, .readsInput = true} << QString();
        QTest::newRow("safety") << QStringList{u"--open-safety"_s} << LaunchRequest{.openSafety = true} << QString();
        QTest::newRow("clipboard") << QStringList{u"--quick-save-clipboard"_s}
                                   << LaunchRequest{.quickSaveFromClipboard = true} << QString();
        QTest::newRow("unknown option") << QStringList{u"--quick-safe"_s} << LaunchRequest{}
                                        << u"unknown option --quick-safe"_s;
        QTest::newRow("stdin alone") << QStringList{u"--stdin"_s} << LaunchRequest{} << u"--stdin goes with --quick-save"_s;
    }

    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(LaunchRequest, request);
        QFETCH(QString, error);
        const Result<LaunchRequest> parsed = LaunchRequest::parse(arguments);
        QCOMPARE(parsed.ok(), error.isEmpty());
        if (parsed)
            QCOMPARE(parsed.value(), request);
        else
            QCOMPARE(parsed.errorMessage(), error);
    }

    // The words kept off the command line: links wherever they stand, and words that are no
    // option and no single-dash option's value.
    void privateWords_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QList<bool>>("hidden");
        QTest::newRow("a link") << QStringList{u"rovudova://save?value=abc"_s} << QList<bool>{true};
        QTest::newRow("the window's words") << QStringList{u"-tab"_s, u"safety"_s, u"-noAutoUnlock"_s}
                                            << QList<bool>{false, false, false};
        QTest::newRow("Qt's options") << QStringList{u"-platform"_s, u"xcb"_s} << QList<bool>{false, false};
        QTest::newRow("a link after a single-dash word") << QStringList{u"-noAutoUnlock"_s, u"rovudova://save?value=x"_s}
                                                         << QList<bool>{false, true};
        QTest::newRow("a word after a long option") << QStringList{u"--quick-save"_s, u"sk-FAKE-typed-here"_s}
                                                    << QList<bool>{false, true};
        QTest::newRow("options") << QStringList{u"--quick-save"_s, u"--stdin"_s} << QList<bool>{false, false};
    }

    void privateWords()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QList<bool>, hidden);
        QCOMPARE(LaunchArguments::privateWords(arguments), hidden);
    }

    // The application reads the words the launcher handed it in memory, and the option that
    // named them is gone from what the window's code sees.
    void handedOverArguments()
    {
        const QStringList arguments{u"-tab"_s, u"safety"_s, u"rovudova://save?value=abc"_s};
        const int fd = LaunchArguments::memoryFile(ForwardedStart{arguments, std::nullopt}.toLine(), false);
        QVERIFY(fd >= 0);
        QByteArray descriptor = QByteArray::number(fd);
        char program[] = "rovudova-app", option[] = "--arguments-fd", tab[] = "-tab", safety[] = "safety";
        char *argv[] = {program, option, descriptor.data(), tab, safety, nullptr};
        int argc = 5;
        QCOMPARE(LaunchArguments::takeHandedOver(argc, argv), std::optional<QStringList>(arguments));
        QCOMPARE(argc, 3);
        QCOMPARE(LaunchArguments::words(argc, argv), (QStringList{u"-tab"_s, u"safety"_s}));
        QCOMPARE(argv[3], nullptr);
        // Read once and closed.
        QCOMPARE(::fcntl(fd, F_GETFD), -1);

        char *plain[] = {program, tab, safety, nullptr};
        int plainCount = 3;
        QCOMPARE(LaunchArguments::takeHandedOver(plainCount, plain), std::nullopt);
        QCOMPARE(plainCount, 3);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)

#include "tst_singleinstance.moc"
