// The browser bridge's listener and framing over its real socket: the well-formed requests
// through curl, byte for byte; the malformed ones from a raw client, each with its reply or its
// silent close; a bounded fuzz loop of mutated requests; the time-outs, the cap on connections
// and the counted refusals; another user; the socket and the browsers' host manifests as the
// bridge starts and is switched off.

#include "../ThrowawayUser.h"
#include "BrowserBridgeFixture.h"
#include "Watchers/BrowserHostManifest.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTimer>

#include <cerrno>
#include <sys/stat.h>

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

// curl -si over the unix socket `path` with the given arguments, the event loop turning while
// it runs.
CurlResult curl(const QString &path, const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("curl"), QStringList{QStringLiteral("-si"), QStringLiteral("--max-time"),
                                                      QStringLiteral("20"), QStringLiteral("--unix-socket"), path}
                                              + arguments);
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

    static QString url(const QString &path) { return QStringLiteral("http://rovudova") + path; }

    Exchange send(QList<QByteArray> pieces, bool endSending = true)
    {
        const QString path = f->socketPath();
        return serveWhile([=] { return exchange(path, pieces, endSending); });
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<BrowserBridgeFixture>();
        f->bridge->start();
        QVERIFY2(f->bridge->isRunning(), qPrintable(f->bridge->lastErrorText()));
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
    }

    void wellFormedRequestsThroughCurl()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, reply);
        // The last argument is the path.
        const QString path = arguments.takeLast();
        arguments << url(path);
        const CurlResult result = curl(f->socketPath(), arguments);
        QCOMPARE(result.output, reply);
        QCOMPARE(result.exitCode, 0);
    }

    void malformedRequests_data()
    {
        QTest::addColumn<QList<QByteArray>>("pieces");
        // Null: the connection is closed without a reply.
        QTest::addColumn<QByteArray>("reply");
        const QByteArray host = "Host: rovudova\r\n";
        const QByteArray from = "Origin: " + origin + "\r\n";
        const QByteArray preflight = "OPTIONS /x HTTP/1.1\r\n" + host + from;
        const QByteArray noContent = expected("204 ERR", "", origin);
        const QByteArray forbidden = expected("403 ERR", R"({"error":"forbidden"})", QByteArray());
        const QByteArray badRequest = expected("400 ERR", R"({"error":"bad request"})", QByteArray());
        const QByteArray method = expected("405 ERR", R"({"error":"method"})", origin);
        const QByteArray notPaired = expected("401 ERR", R"({"error":"not paired"})", origin);

        QTest::newRow("bare LF line ends")
            << QList<QByteArray>{"OPTIONS /x HTTP/1.1\nHost: rovudova\nOrigin: " + origin + "\n\n"} << QByteArray();
        // A line break inside a line would start a header of its own, in the reply too.
        QTest::newRow("a bare LF inside an origin")
            << QList<QByteArray>{"OPTIONS /x HTTP/1.1\r\nOrigin: " + origin + "\nSet-Cookie: a=b\r\n\r\n"} << badRequest;
        QTest::newRow("a bare CR inside an origin")
            << QList<QByteArray>{"OPTIONS /x HTTP/1.1\r\nOrigin: " + origin + "\rSet-Cookie: a=b\r\n\r\n"} << badRequest;
        QTest::newRow("a bare LF in another header")
            << QList<QByteArray>{preflight + "X-Name: a\nb\r\n\r\n"} << badRequest;
        QTest::newRow("a bare LF in the request line")
            << QList<QByteArray>{"OPTIONS /x\n HTTP/1.1\r\n" + from + "\r\n"} << badRequest;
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
        QTest::newRow("no Host") << QList<QByteArray>{"OPTIONS /x HTTP/1.1\r\n" + from + "\r\n"} << noContent;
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
        const QByteArray head = "OPTIONS /x HTTP/1.1\r\nHost: rovudova\r\nOrigin: " + origin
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

    // A peer that holds its connection without a whole request is closed unanswered once the
    // receive deadline has passed (shortened here); one that sent its request in time is served.
    void idleAndHalfRequestsTimeOut_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("nothing") << QByteArray() << QByteArray();
        QTest::newRow("half a request line") << QByteArray("OPTIONS /x HT") << QByteArray();
        QTest::newRow("headers without their end") << "OPTIONS /x HTTP/1.1\r\nOrigin: " + origin + "\r\n" << QByteArray();
        QTest::newRow("a body that stops short")
            << "POST /status HTTP/1.1\r\nOrigin: " + origin + "\r\nContent-Length: 10\r\n\r\n{}" << QByteArray();
        QTest::newRow("a whole request") << "OPTIONS /x HTTP/1.1\r\nOrigin: " + origin + "\r\n\r\n"
                                         << expected("204 ERR", "", origin);
    }

    void idleAndHalfRequestsTimeOut()
    {
        QFETCH(QByteArray, sent);
        QFETCH(QByteArray, reply);
        f->bridge->setReceiveDeadline(200ms);
        // The client never ends its side: only the bridge can end the connection.
        const Exchange seen = send(sent.isEmpty() ? QList<QByteArray>{} : QList<QByteArray>{sent}, false);
        QVERIFY(seen.closed);
        QCOMPARE(seen.received, reply);
    }

    // At most maxOpenConnections at once: one more is closed at once, unanswered and counted,
    // and once a place is free a new connection is served again.
    void openConnectionsAreCapped()
    {
        // Connected from another thread while this one accepts: the listen queue is short.
        const QString path = f->socketPath();
        QVector<int> held = serveWhile([path] {
            QVector<int> fds;
            for (int i = 0; i < BrowserBridge::maxOpenConnections; ++i)
                fds.append(connectTo(path));
            return fds;
        });
        QVERIFY(!held.contains(-1));
        QTRY_COMPARE(f->bridge->openConnections(), BrowserBridge::maxOpenConnections);
        const Exchange refused = send({"OPTIONS /x HTTP/1.1\r\nOrigin: " + origin + "\r\n\r\n"});
        QVERIFY(refused.closed);
        QCOMPARE(refused.received, QByteArray());
        QCOMPARE(f->bridge->refusedConnections(), 1);
        ::close(held.takeLast());
        QTRY_COMPARE(f->bridge->openConnections(), BrowserBridge::maxOpenConnections - 1);
        QCOMPARE(send({"OPTIONS /x HTTP/1.1\r\nOrigin: " + origin + "\r\n\r\n"}).received,
                 expected("204 ERR", "", origin));
        for (const int fd : held)
            ::close(fd);
    }

    // A flood of refused connections is counted, and the log gets one line for it, not one per
    // connection.
    void refusalsAreCountedAndLoggedOnce()
    {
        f->bridge->setPeerCheck([](int) { return false; });
        static QAtomicInt refusalLines;
        refusalLines = 0;
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
            if (text.contains(QLatin1String("connections refused")))
                refusalLines.fetchAndAddRelaxed(1);
        });
        const auto restore = qScopeGuard([previous] { qInstallMessageHandler(previous); });
        const QString path = f->socketPath();
        const int unanswered = serveWhile([path] {
            int count = 0;
            for (int i = 0; i < 300; ++i) {
                const Exchange seen = exchange(path, {"OPTIONS /x HTTP/1.1\r\n\r\n"});
                count += seen.connected && seen.closed && seen.received.isEmpty();
            }
            return count;
        });
        QCOMPARE(unanswered, 300);
        QTRY_COMPARE(f->bridge->refusedConnections(), 300);
        QCOMPARE(refusalLines.loadRelaxed(), 1);
        QCOMPARE(f->bridge->openConnections(), 0);
    }

    // A bridge that goes closes what it still holds, a pairing request waiting for the user
    // included.
    void aBridgeThatGoesClosesItsConnections()
    {
        const QString path = f->socketPath();
        const QByteArray pairing = "POST /pair HTTP/1.1\r\nOrigin: " + origin + "\r\nContent-Length: 2\r\n\r\n{}";
        auto waiting = std::async(std::launch::async, [=] { return exchange(path, {pairing}, false); });
        auto half = std::async(std::launch::async, [=] { return exchange(path, {"OPTIONS /x HTTP/1.1\r\n"}, false); });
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
        const QByteArray host = "Host: rovudova\r\n";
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
        const QString path = f->socketPath();
        const int unended = serveWhile(
            [&requests, path] {
                int count = 0;
                for (const QByteArray &request : requests) {
                    const Exchange seen = exchange(path, {request});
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

    // Another user cannot even connect: the socket is its owner's alone.
    void anotherUserCannotConnect()
    {
        ThrowawayUser user;
        if (!user.make())
            QSKIP("acting as another user needs root (useradd or setuid)");
        // The folder lets anyone through, so that only the socket's own mode stands in the way.
        QVERIFY(QFile::setPermissions(f->dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                         | QFileDevice::ExeGroup | QFileDevice::ExeOther));
        const RunResult theirs = runAs(user, {"curl", "-si", "--max-time", "20", "--unix-socket",
                                              QFile::encodeName(f->socketPath()), "-X", "OPTIONS", "-H",
                                              "Origin: " + origin, "http://rovudova/x"});
        QCOMPARE(theirs.output, QByteArray());
        // curl: "Couldn't connect to server".
        QCOMPARE(theirs.exitCode, 7);
        QCOMPARE(f->bridge->openConnections(), 0);
        const CurlResult ours = curl(f->socketPath(), {QStringLiteral("-X"), QStringLiteral("OPTIONS"), QStringLiteral("-H"),
                                                       QStringLiteral("Origin: ") + QString::fromLatin1(origin), url(QStringLiteral("/x"))});
        QCOMPARE(ours.output, expected("204 ERR", "", origin));
    }

    void startAndStop()
    {
        BrowserBridge &bridge = *f->bridge;
        QSignalSpy running(&bridge, &BrowserBridge::isRunningChanged);
        // The socket is born the user's alone.
        struct stat file {};
        QCOMPARE(::stat(QFile::encodeName(f->socketPath()).constData(), &file), 0);
        QVERIFY(S_ISSOCK(file.st_mode));
        QCOMPARE(file.st_mode & 0777, 0600u);
        bridge.start();
        QCOMPARE(running.size(), 0);
        bridge.stop();
        QVERIFY(!bridge.isRunning());
        QCOMPARE(running.size(), 1);
        QVERIFY(!QFileInfo::exists(f->socketPath()));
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

    // A socket that cannot be made: the failure is kept with the system's message, and the
    // next start tries again.
    void aSocketThatCannotBeMadeIsReported()
    {
        const QString folder = f->dir.filePath(QStringLiteral("later"));
        BrowserBridgeFixture other(BrowserBridge::Places{folder + QStringLiteral("/browser.sock"), {}, {}});
        QSignalSpy error(other.bridge.get(), &BrowserBridge::lastErrorChanged);
        other.bridge->start();
        QVERIFY(!other.bridge->isRunning());
        QVERIFY(other.bridge->lastErrorText().startsWith(QLatin1String("bind()")));
        QCOMPARE(error.size(), 1);
        QVERIFY(QDir().mkpath(folder));
        other.bridge->start();
        QVERIFY(other.bridge->isRunning());
        QCOMPARE(other.bridge->lastErrorText(), QString());
    }

    // The browsers' host manifests: written for the browsers whose folders exist, naming the
    // relay and the extension alone; a folder in which none can be made is shown as the
    // bridge's error while it listens all the same; switched off, they go.
    void hostManifestsFollowTheSwitch()
    {
        QTemporaryDir configHome;
        for (const char *browser : {"chromium", "BraveSoftware/Brave-Browser"})
            QVERIFY(QDir().mkpath(configHome.filePath(QLatin1String(browser))));
        const QString relay = QStringLiteral("/opt/rovudova/libexec/rovudova/rovudova-browser-relay");
        BrowserBridgeFixture app(BrowserBridge::Places{f->dir.filePath(QStringLiteral("app.sock")), relay, configHome.path()});
        app.bridge->start();
        QVERIFY(app.bridge->isRunning());
        QCOMPARE(app.bridge->lastErrorText(), QString());
        const auto manifestOf = [&](const char *browser) {
            QFile file(configHome.filePath(QLatin1String(browser)) + QStringLiteral("/NativeMessagingHosts/com.zureriziv.rovudova.json"));
            return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
        };
        for (const char *browser : {"chromium", "BraveSoftware/Brave-Browser"}) {
            const QJsonObject manifest = manifestOf(browser);
            QCOMPARE(manifest.value(QLatin1String("name")).toString(), QStringLiteral("com.zureriziv.rovudova"));
            QCOMPARE(manifest.value(QLatin1String("path")).toString(), relay);
            QCOMPARE(manifest.value(QLatin1String("type")).toString(), QStringLiteral("stdio"));
            QCOMPARE(manifest.value(QLatin1String("allowed_origins")).toArray(),
                     QJsonArray{QLatin1String(BrowserHostManifest::extensionOrigin)});
        }
        // No browser folder is made for a browser that is not there.
        QVERIFY(!QFileInfo::exists(configHome.filePath(QStringLiteral("google-chrome"))));

        app.bridge->switchOff();
        QVERIFY(!app.bridge->isRunning());
        QVERIFY(manifestOf("chromium").isEmpty());
        QVERIFY(manifestOf("BraveSoftware/Brave-Browser").isEmpty());

        // A file where the manifests' folder should be.
        QFile blocker(configHome.filePath(QStringLiteral("chromium/NativeMessagingHosts")));
        QVERIFY(QDir(configHome.filePath(QStringLiteral("chromium/NativeMessagingHosts"))).removeRecursively());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        app.bridge->start();
        QVERIFY(app.bridge->isRunning());
        QVERIFY2(app.bridge->lastErrorText().startsWith(QStringLiteral("Trình duyệt không gọi được Rovudova: ")),
                 qPrintable(app.bridge->lastErrorText()));
    }
};

QTEST_GUILESS_MAIN(TestBrowserFraming)
#include "tst_browserframing.moc"
