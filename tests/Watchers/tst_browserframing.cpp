// The browser bridge's listener and framing over real sockets: the well-formed requests through
// curl, byte for byte; the malformed ones from a raw client, each with its reply or its silent
// close; a bounded fuzz loop of mutated requests; another user's connection; the fixed port.

#include "../ThrowawayUser.h"
#include "BrowserBridgeFixture.h"
#include "SocketOwner.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTimer>

#include <cerrno>

using namespace std::chrono_literals;

namespace {

const QByteArray origin = "chrome-extension://abcdefghijklmnop";

QByteArray corsLines(const QByteArray &origin)
{
    return "Access-Control-Allow-Origin: " + origin
        + "\r\nAccess-Control-Allow-Headers: content-type, authorization\r\n"
          "Access-Control-Allow-Methods: POST, OPTIONS\r\nVary: Origin\r\n";
}

// A reply as the extension must see it, written out by hand.
QByteArray expected(const QByteArray &statusLine, const QByteArray &body, const QByteArray &corsOrigin)
{
    return "HTTP/1.1 " + statusLine + "\r\nContent-Type: application/json\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\nConnection: close\r\nCache-Control: no-store\r\n"
        + (corsOrigin.isNull() ? QByteArray() : corsLines(corsOrigin)) + "\r\n" + body;
}

struct CurlResult {
    int exitCode = -1;
    QByteArray output;
};

// curl -si with the given arguments, the event loop turning while it runs.
CurlResult curl(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("curl"), QStringList{QStringLiteral("-si"), QStringLiteral("--max-time"),
                                                      QStringLiteral("20")} + arguments);
    if (!process.waitForStarted())
        return {};
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 30000))
        return {};
    return {process.exitCode(), process.readAllStandardOutput()};
}

int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::System | QDir::Files).size());
}

} // namespace

class TestBrowserFraming : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<BrowserBridgeFixture> f;

    QString url(const char *path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(f->bridge->port()).arg(QLatin1String(path));
    }

    Exchange send(QList<QByteArray> pieces, bool endSending = true)
    {
        const quint16 port = f->bridge->port();
        return serveWhile([=] { return exchange(port, pieces, endSending); });
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<BrowserBridgeFixture>();
        f->bridge->start();
        QVERIFY2(f->bridge->isRunning(), qPrintable(f->bridge->lastErrorText()));
        QVERIFY(f->bridge->port() != 0);
    }

    void cleanup()
    {
        // Every connection ends: none is left open behind a test.
        QTRY_COMPARE(f->bridge->openConnections(), 0);
        f.reset();
    }

    void wellFormedRequestsThroughCurl_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("reply");
        QStringList extension{QStringLiteral("-H"), QStringLiteral("Origin: ") + QString::fromLatin1(origin)};
        QTest::newRow("preflight, any path")
            << (QStringList{QStringLiteral("-X"), QStringLiteral("OPTIONS")} + QStringList(extension) << QStringLiteral("/x"))
            << expected("204 ERR", "", origin);
        QTest::newRow("GET") << (QStringList(extension) << QStringLiteral("/status"))
                             << expected("405 ERR", R"({"error":"method"})", origin);
        QTest::newRow("POST without a token")
            << (QStringList{QStringLiteral("-d"), QStringLiteral("{}")} + QStringList(extension) << QStringLiteral("/status"))
            << expected("401 ERR", R"({"error":"not paired"})", origin);
        QTest::newRow("POST of an unknown path without a token")
            << (QStringList{QStringLiteral("-d"), QStringLiteral("not json")} + QStringList(extension) << QStringLiteral("/nope"))
            << expected("401 ERR", R"({"error":"not paired"})", origin);
        QTest::newRow("no Origin") << QStringList{QStringLiteral("-X"), QStringLiteral("OPTIONS"), QStringLiteral("/x")}
                                   << expected("403 ERR", R"({"error":"forbidden"})", QByteArray());
        QTest::newRow("a web page's origin")
            << QStringList{QStringLiteral("-H"), QStringLiteral("Origin: https://evil.example"), QStringLiteral("/pair")}
            << expected("403 ERR", R"({"error":"forbidden"})", QByteArray());
        QTest::newRow("Host by name")
            << (QStringList{QStringLiteral("-X"), QStringLiteral("OPTIONS"), QStringLiteral("-H"),
                            QStringLiteral("Host: localhost")}
                + QStringList(extension) << QStringLiteral("/x"))
            << expected("403 ERR", R"({"error":"bad host"})", origin);
    }

    void wellFormedRequestsThroughCurl()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, reply);
        // The last argument is the path.
        const QString path = arguments.takeLast();
        arguments << url(qPrintable(path));
        const CurlResult result = curl(arguments);
        QCOMPARE(result.output, reply);
        QCOMPARE(result.exitCode, 0);
    }

    void malformedRequests_data()
    {
        QTest::addColumn<QList<QByteArray>>("pieces");
        // Null: the connection is closed without a reply.
        QTest::addColumn<QByteArray>("reply");
        const QByteArray host = "Host: {HOST}\r\n";
        const QByteArray from = "Origin: " + origin + "\r\n";
        const QByteArray preflight = "OPTIONS /x HTTP/1.1\r\n" + host + from;
        const QByteArray noContent = expected("204 ERR", "", origin);
        const QByteArray forbidden = expected("403 ERR", R"({"error":"forbidden"})", QByteArray());
        const QByteArray badHost = expected("403 ERR", R"({"error":"bad host"})", origin);
        const QByteArray method = expected("405 ERR", R"({"error":"method"})", origin);
        const QByteArray notPaired = expected("401 ERR", R"({"error":"not paired"})", origin);

        QTest::newRow("bare LF line ends")
            << QList<QByteArray>{"OPTIONS /x HTTP/1.1\nHost: {HOST}\nOrigin: " + origin + "\n\n"} << QByteArray();
        QTest::newRow("no Origin") << QList<QByteArray>{"OPTIONS /x HTTP/1.1\r\n" + host + "\r\n"} << forbidden;
        QTest::newRow("a web origin")
            << QList<QByteArray>{"POST /pair HTTP/1.1\r\n" + host + "Origin: https://example.com\r\n\r\n"} << forbidden;
        QTest::newRow("an extension prefix in capitals")
            << QList<QByteArray>{"OPTIONS /x HTTP/1.1\r\n" + host + "Origin: CHROME-EXTENSION://abc\r\n\r\n"}
            << forbidden;
        QTest::newRow("refused before the body arrives")
            << QList<QByteArray>{"POST /pair HTTP/1.1\r\n" + host + "Content-Length: 50\r\n\r\n"} << forbidden;
        QTest::newRow("Origin in capitals counts")
            << QList<QByteArray>{"OPTIONS /x HTTP/1.1\r\n" + host + "ORIGIN: " + origin + "\r\n\r\n"} << noContent;
        QTest::newRow("Host by name")
            << QList<QByteArray>{"OPTIONS /x HTTP/1.1\r\nHost: localhost:{PORT}\r\n" + from + "\r\n"} << badHost;
        QTest::newRow("another port")
            << QList<QByteArray>{"OPTIONS /x HTTP/1.1\r\nHost: 127.0.0.1:1\r\n" + from + "\r\n"} << badHost;
        QTest::newRow("no Host") << QList<QByteArray>{"OPTIONS /x HTTP/1.1\r\n" + from + "\r\n"} << badHost;
        QTest::newRow("a lower-case method")
            << QList<QByteArray>{"post /status HTTP/1.1\r\n" + host + from + "\r\n"} << method;
        QTest::newRow("GET") << QList<QByteArray>{"GET /status HTTP/1.1\r\n" + host + from + "\r\n"} << method;
        QTest::newRow("a one-word request line")
            << QList<QByteArray>{"OPTIONS\r\n" + host + from + "\r\n"} << QByteArray();
        QTest::newRow("a header that is not UTF-8")
            << QList<QByteArray>{preflight + "X-Name: caf\xe9\r\n\r\n"} << QByteArray();
        QTest::newRow("a header line without a colon")
            << QList<QByteArray>{preflight + "no colon here\r\n\r\n"} << noContent;
        QTest::newRow("two content lengths: the later counts")
            << QList<QByteArray>{preflight + "Content-Length: 100\r\nContent-Length: 2\r\n\r\n{}"} << noContent;
        QTest::newRow("\"+5\" waits for five bytes")
            << QList<QByteArray>{preflight + "Content-Length: +5\r\n\r\n{}  "} << QByteArray();
        QTest::newRow("\"+5\" with five bytes")
            << QList<QByteArray>{preflight + "Content-Length: +5\r\n\r\n{}   "} << noContent;
        QTest::newRow("\"-3\" counts as 0")
            << QList<QByteArray>{preflight + "Content-Length: -3\r\n\r\n"} << noContent;
        QTest::newRow("\"abc\" counts as 0")
            << QList<QByteArray>{preflight + "Content-Length: abc\r\n\r\n"} << noContent;
        QTest::newRow("300,000 is never served")
            << QList<QByteArray>{preflight + "Content-Length: 300000\r\n\r\n" + QByteArray(1000, 'x')} << QByteArray();
        QTest::newRow("a body in chunks")
            << QList<QByteArray>{"POST /status HTTP/1.1\r\n" + host, from + "Content-Length: 30\r\n\r\n{\"tok",
                                 "en\": \"abc\",", "\"x\":         1}"}
            << notPaired;
        QTest::newRow("bytes after the body")
            << QList<QByteArray>{"POST /status HTTP/1.1\r\n" + host + from + "Content-Length: 2\r\n\r\n{}"
                                 + "GET / HTTP/1.1\r\n\r\n"}
            << notPaired;
        QTest::newRow("a peer that closes early") << QList<QByteArray>{"POST /status HTTP/1.1\r\nHo"} << QByteArray();
        QTest::newRow("a peer that sends nothing") << QList<QByteArray>{} << QByteArray();
    }

    void malformedRequests()
    {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(QByteArray, reply);
        for (QByteArray &piece : pieces)
            piece.replace("{HOST}", f->host()).replace("{PORT}", QByteArray::number(f->bridge->port()));
        const Exchange seen = send(pieces);
        QVERIFY(seen.connected);
        QVERIFY2(seen.closed, "the connection was not closed");
        QCOMPARE(seen.received, reply.isNull() ? QByteArray() : reply);
    }

    // The whole buffer may hold 256 KiB; one byte more closes the connection unanswered.
    void bufferLimit_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<bool>("served");
        QTest::newRow("262,144 bytes") << 262144 << true;
        QTest::newRow("262,145 bytes") << 262145 << false;
    }

    void bufferLimit()
    {
        QFETCH(int, total);
        QFETCH(bool, served);
        const QByteArray head = "OPTIONS /x HTTP/1.1\r\nHost: " + f->host() + "\r\nOrigin: " + origin
            + "\r\nContent-Length: ";
        // The length's own digits count too: 6 of them for every size here.
        const qsizetype bodySize = total - head.size() - 6 - 4;
        const QByteArray request = head + QByteArray::number(bodySize).rightJustified(6, '0') + "\r\n\r\n"
            + QByteArray(bodySize, 'b');
        QCOMPARE(request.size(), total);
        const Exchange seen = send({request});
        QVERIFY(seen.closed);
        QCOMPARE(seen.received, served ? expected("204 ERR", "", origin) : QByteArray());
    }

    // A connection that never completes its request is kept (there is no idle time-out) until
    // the peer goes.
    void anIncompleteRequestWaitsForThePeer()
    {
        const quint16 port = f->bridge->port();
        auto client = std::async(std::launch::async, [port] {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(port);
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
            ::send(fd, "OPTIONS /x HTTP/1.1\r\n", 21, MSG_NOSIGNAL);
            return fd;
        });
        QTRY_COMPARE(f->bridge->openConnections(), 1);
        QTest::qWait(200);
        QCOMPARE(f->bridge->openConnections(), 1);
        ::close(client.get());
        QTRY_COMPARE(f->bridge->openConnections(), 0);
    }

    // A bridge that goes closes what it still holds, a pairing request waiting for the user
    // included.
    void aBridgeThatGoesClosesItsConnections()
    {
        const quint16 port = f->bridge->port();
        const QByteArray pairing = "POST /pair HTTP/1.1\r\nHost: " + f->host() + "\r\nOrigin: " + origin
            + "\r\nContent-Length: 2\r\n\r\n{}";
        auto waiting = std::async(std::launch::async, [=] { return exchange(port, {pairing}, false); });
        auto half = std::async(std::launch::async, [=] { return exchange(port, {"OPTIONS /x HTTP/1.1\r\n"}, false); });
        QTRY_COMPARE(f->bridge->openConnections(), 2);
        QTRY_VERIFY(f->bridge->isPairPending());
        f->bridge.reset();
        QVERIFY(QTest::qWaitFor([&] { return waiting.wait_for(0s) == std::future_status::ready
                                             && half.wait_for(0s) == std::future_status::ready; },
                                20000));
        QVERIFY(waiting.get().closed);
        QVERIFY(half.get().closed);
        f->restartBridge();
    }

    // Seeded mutations of valid requests: each connection ends with a reply or a close, none
    // hangs, nothing crashes, and no descriptor is left open on either side.
    void fuzzedRequestsEndCleanly()
    {
        // A pairing request among them is answered at once: nobody sits at the test.
        QObject::connect(&f->panel, &SuggestionPanel::presented, f->bridge.get(),
                         [this] { QTimer::singleShot(0, f->bridge.get(), [this] { f->bridge->answerPair(false); }); });
        const QByteArray host = "Host: " + f->host() + "\r\n";
        const QByteArray from = "Origin: " + origin + "\r\n";
        const QList<QByteArray> seeds{
            "OPTIONS /x HTTP/1.1\r\n" + host + from + "\r\n",
            "POST /status HTTP/1.1\r\n" + host + from + "Content-Type: application/json\r\nContent-Length: 15\r\n\r\n"
                + R"({"token":"abc"})",
            "POST /pair HTTP/1.1\r\n" + host + from + "Content-Length: 20\r\n\r\n" + R"({"browser":"Chrome"})",
            "POST /lookup HTTP/1.1\r\n" + host + from + "Authorization: Bearer abc\r\nContent-Length: 22\r\n\r\n"
                + R"({"host":"example.com"})",
        };
        QRandomGenerator random(20261216);
        QList<QByteArray> requests;
        for (int i = 0; i < 3000; ++i) {
            QByteArray request = seeds.at(random.bounded(seeds.size()));
            const int edits = 1 + random.bounded(4);
            for (int e = 0; e < edits && !request.isEmpty(); ++e) {
                const int at = random.bounded(request.size());
                switch (random.bounded(6)) {
                case 0: request[at] = char(random.bounded(256)); break;
                case 1: request.insert(at, char(random.bounded(256))); break;
                case 2: request.remove(at, 1 + random.bounded(8)); break;
                case 3: request.truncate(at); break;
                case 4: request.insert(at, request.mid(at, random.bounded(64))); break;
                default: request.insert(at, "\r\n"); break;
                }
            }
            requests.append(request);
        }
        const int descriptorsBefore = openDescriptors();
        const quint16 port = f->bridge->port();
        const int unended = serveWhile(
            [&requests, port] {
                int count = 0;
                for (const QByteArray &request : requests) {
                    const Exchange seen = exchange(port, {request});
                    if (!seen.connected || !seen.closed)
                        ++count;
                }
                return count;
            },
            600000);
        QCOMPARE(unended, 0);
        QTRY_COMPARE(f->bridge->openConnections(), 0);
        QTRY_COMPARE(openDescriptors(), descriptorsBefore);
    }

    // Any program could claim an extension's origin: only our own user's get an answer.
    void anotherUsersConnectionIsClosedUnanswered()
    {
        ThrowawayUser user;
        if (!user.make())
            QSKIP("acting as another user needs root (useradd or setuid)");
        const QByteArray url = "http://127.0.0.1:" + QByteArray::number(f->bridge->port()) + "/x";
        const RunResult theirs = runAs(user, {"curl", "-si", "--max-time", "20", "-X", "OPTIONS", "-H",
                                              "Origin: " + origin, url});
        QCOMPARE(theirs.output, QByteArray());
        // curl: "Empty reply from server", or a reset while it still sent its request.
        QVERIFY2(theirs.exitCode == 52 || theirs.exitCode == 56, qPrintable(QString::number(theirs.exitCode)));
        const CurlResult ours = curl({QStringLiteral("-X"), QStringLiteral("OPTIONS"), QStringLiteral("-H"),
                                      QStringLiteral("Origin: ") + QString::fromLatin1(origin), QString::fromLatin1(url)});
        QCOMPARE(ours.output, expected("204 ERR", "", origin));
    }

    // The kernel's socket table names the owner of the other end of a loopback connection.
    void socketOwnerOfALoopbackPeer()
    {
        const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QCOMPARE(::bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
        QCOMPARE(::listen(listener, 1), 0);
        socklen_t length = sizeof address;
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length);
        const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        QCOMPARE(::connect(client, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
        const int accepted = ::accept(listener, nullptr, nullptr);
        QCOMPARE(tcpPeerOwner(accepted), std::optional<uid_t>(::geteuid()));
        // Not a TCP connection at all.
        QCOMPARE(tcpPeerOwner(listener), std::nullopt);
        ::close(client);
        ::close(accepted);
        ::close(listener);
    }

    void socketOwnerFromTheProcTable()
    {
        // 127.0.0.1:40000 → 127.0.0.1:47811, as the kernel writes it on this machine.
        const quint32 loopback = htonl(INADDR_LOOPBACK);
        char local[16];
        std::snprintf(local, sizeof local, "%08X", loopback);
        const QByteArray table = QByteArray(
            "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
            "   0: L:BAC3 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 1 1\n"
            "   1: L:9C40 L:BAC3 01 00000000:00000000 00:00000000 00000000  1234        0 2 1\n"
            "   2: L:9C41 L:BAC3 06 00000000:00000000 00:00000000 00000000     0        0 0 1\n")
            .replace("L", local);
        QCOMPARE(SocketOwner::fromProcNetTcp(table.constData(), loopback, htons(40000), loopback, htons(47811)),
                 std::optional<uid_t>(1234));
        // In TIME_WAIT the kernel keeps no owner: none.
        QCOMPARE(SocketOwner::fromProcNetTcp(table.constData(), loopback, htons(40001), loopback, htons(47811)),
                 std::nullopt);
        QCOMPARE(SocketOwner::fromProcNetTcp(table.constData(), loopback, htons(40002), loopback, htons(47811)),
                 std::nullopt);
    }

    // Nothing else can listen beside the bridge: the port is not shared (no SO_REUSEPORT).
    void thePortIsNotShared()
    {
        const int other = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(other, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        ::setsockopt(other, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(f->bridge->port());
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QCOMPARE(::bind(other, reinterpret_cast<const sockaddr *>(&address), sizeof address), -1);
        QCOMPARE(errno, EADDRINUSE);
        ::close(other);
    }

    void startAndStop()
    {
        BrowserBridge &bridge = *f->bridge;
        QSignalSpy running(&bridge, &BrowserBridge::isRunningChanged);
        bridge.start();
        QCOMPARE(running.size(), 0);
        bridge.stop();
        QVERIFY(!bridge.isRunning());
        QCOMPARE(running.size(), 1);
        QVERIFY(!send({"OPTIONS /x HTTP/1.1\r\n\r\n"}).connected);

        // Switched off in the settings: start does nothing.
        f->defaults->setValue(QLatin1String(BrowserBridge::bridgeOnKey), false);
        bridge.start();
        QVERIFY(!bridge.isRunning());
        QVERIFY(!send({"OPTIONS /x HTTP/1.1\r\n\r\n"}).connected);
        f->defaults->setValue(QLatin1String(BrowserBridge::bridgeOnKey), true);
        bridge.start();
        QVERIFY(bridge.isRunning());
    }

    // A port that another program holds: the failure is kept with the system's message, and
    // the next start tries again.
    void aTakenPortIsReported()
    {
        BrowserBridgeFixture other(f->bridge->port());
        QSignalSpy error(other.bridge.get(), &BrowserBridge::lastErrorChanged);
        other.bridge->start();
        QVERIFY(!other.bridge->isRunning());
        QVERIFY(!other.bridge->lastErrorText().isEmpty());
        QCOMPARE(error.size(), 1);
        f->bridge->stop();
        other.bridge->start();
        QVERIFY(other.bridge->isRunning());
        QCOMPARE(other.bridge->lastErrorText(), QString());
        other.bridge->stop();
    }

    // The application's own port. The test holds CTest's lock on it.
    void listensOn47811()
    {
        BrowserBridgeFixture app(BrowserBridge::defaultPort);
        app.bridge->start();
        if (!app.bridge->isRunning())
            QSKIP(qPrintable(QStringLiteral("port 47811 is taken by another program here: %1")
                                 .arg(app.bridge->lastErrorText())));
        QCOMPARE(app.bridge->expectedHost(), QStringLiteral("127.0.0.1:47811"));
        const CurlResult result = curl({QStringLiteral("-X"), QStringLiteral("OPTIONS"), QStringLiteral("-H"),
                                        QStringLiteral("Origin: ") + QString::fromLatin1(origin),
                                        QStringLiteral("http://127.0.0.1:47811/x")});
        QCOMPARE(result.output, expected("204 ERR", "", origin));
        app.bridge->stop();
    }
};

QTEST_GUILESS_MAIN(TestBrowserFraming)
#include "tst_browserframing.moc"
