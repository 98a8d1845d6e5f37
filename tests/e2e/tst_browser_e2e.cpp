// The browser bridge of the test host through the real relay, as the browser starts it for the
// extension (native messaging: a 32-bit length, then JSON, on standard input and output, and
// the extension's origin as the first argument): it pairs, looks up, fills and saves; the
// host's options answer the cards, and its standard input locks and unlocks it. The relay
// tells the extension plainly when nothing, or something that is not the user's, listens.

#include "TestHost.h"
#include "../ThrowawayUser.h"

#include <QDir>
#include <QJsonObject>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>

namespace {

const QString origin = QStringLiteral("chrome-extension://abcdefghijklmnopabcdefghijklmnop");

struct Reply {
    int status = 0;
    QJsonObject body;
    QString error;
};

// One message through the relay, which finds the socket in "Rovudova" under `dataHome`; the
// event loop turns meanwhile.
Reply post(const QString &dataHome, const QString &path, QJsonObject body, const QString &token = {},
           const QString &argument = origin + QLatin1Char('/'))
{
    body.insert(QStringLiteral("path"), path);
    if (!token.isEmpty())
        body.insert(QStringLiteral("token"), token);
    const QByteArray message = QJsonDocument(body).toJson(QJsonDocument::Compact);
    const auto length = quint32(message.size());
    QByteArray framed(reinterpret_cast<const char *>(&length), sizeof length);
    framed += message;

    QProcess relay;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    relay.setProcessEnvironment(environment);
    relay.start(QStringLiteral(RELAY_PATH), {argument});
    if (!relay.waitForStarted())
        return {};
    relay.write(framed);
    if (!QTest::qWaitFor([&] { return relay.state() == QProcess::NotRunning; }, 30000))
        return {};
    const QByteArray output = relay.readAllStandardOutput();
    quint32 replyLength = 0;
    if (output.size() < qsizetype(sizeof replyLength))
        return {};
    std::memcpy(&replyLength, output.constData(), sizeof replyLength);
    if (output.size() != qsizetype(sizeof replyLength + replyLength))
        return {};
    const QJsonObject reply = QJsonDocument::fromJson(output.mid(sizeof replyLength)).object();
    return Reply{reply.value(QLatin1String("status")).toInt(-1), reply.value(QLatin1String("body")).toObject(),
                 reply.value(QLatin1String("error")).toString()};
}

QJsonArray seed()
{
    return QJsonArray{
        QJsonObject{{QStringLiteral("name"), QStringLiteral("Example")},
                    {QStringLiteral("value"), QStringLiteral("example-password-1")},
                    {QStringLiteral("kind"), QStringLiteral("password")},
                    {QStringLiteral("website"), QStringLiteral("example.com")},
                    {QStringLiteral("account"), QStringLiteral("ana")}},
        QJsonObject{{QStringLiteral("name"), QStringLiteral("Example API")},
                    {QStringLiteral("value"), QStringLiteral("sk-example-api-key")},
                    {QStringLiteral("kind"), QStringLiteral("apiKey")},
                    {QStringLiteral("website"), QStringLiteral("example.com")}},
    };
}

} // namespace

class TestBrowserE2E : public QObject {
    Q_OBJECT

private:
    // The data home whose "Rovudova" folder holds the host's browser socket.
    static QString dataHome(const TestHost &host) { return host.dir.filePath(QStringLiteral("share")); }

    // Starts the host with its browser bridge in dataHome(host).
    static bool startHost(TestHost &host, const QStringList &options)
    {
        const QString folder = dataHome(host) + QStringLiteral("/Rovudova");
        if (!QDir().mkpath(folder))
            return false;
        return host.start(QStringLiteral("allow"), seed(), {},
                          QStringList{QStringLiteral("--browser-bridge"), folder + QStringLiteral("/browser.sock")} + options);
    }

private Q_SLOTS:
    void pairLookUpFillAndSave()
    {
        TestHost host;
        QVERIFY(startHost(host, {QStringLiteral("--pair"), QStringLiteral("allow"), QStringLiteral("--cards"),
                                 QStringLiteral("accept")}));
        const QString home = dataHome(host);
        const Reply paired = post(home, QStringLiteral("/pair"), {{QStringLiteral("browser"), QStringLiteral("Chromium")}});
        QCOMPARE(paired.status, 200);
        const QString token = paired.body.value(QLatin1String("token")).toString();
        QCOMPARE(token.size(), 44);
        QTRY_VERIFY(host.readOutput().contains("toast: Đã kết nối Chromium\n"));
        QVERIFY(host.readOutput().contains("card: pairing\n"));
        // The origin is the one the browser named.
        QVERIFY(host.readOutput().contains("request: POST /pair " + origin.toUtf8() + "\n"));

        const Reply found = post(home, QStringLiteral("/lookup"), {{QStringLiteral("host"), QStringLiteral("www.example.com")}},
                                 token);
        QCOMPARE(found.status, 200);
        const QJsonArray items = found.body.value(QLatin1String("items")).toArray();
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().toObject().value(QLatin1String("account")).toString(), QStringLiteral("ana"));

        const Reply filled = post(home, QStringLiteral("/fill"),
                                  {{QStringLiteral("host"), QStringLiteral("example.com")},
                                   {QStringLiteral("id"), items.first().toObject().value(QLatin1String("id"))}},
                                  token);
        QCOMPARE(filled.status, 200);
        QCOMPARE(filled.body.value(QLatin1String("password")).toString(), QStringLiteral("example-password-1"));

        const Reply saved = post(home, QStringLiteral("/save"),
                                 {{QStringLiteral("host"), QStringLiteral("example.com")},
                                  {QStringLiteral("account"), QStringLiteral("bob")},
                                  {QStringLiteral("password"), QStringLiteral("bobs-new-password")}},
                                 token);
        QCOMPARE(saved.body.value(QLatin1String("result")).toString(), QStringLiteral("prompted"));
        QTRY_VERIFY(host.readOutput().contains("toast: Đã lưu mật khẩu example.com\n"));
        QCOMPARE(post(home, QStringLiteral("/lookup"), {{QStringLiteral("host"), QStringLiteral("example.com")}}, token)
                     .body.value(QLatin1String("items")).toArray().size(),
                 2);

        // Locked, then unlocked, from standard input.
        host.process.write("lock\n");
        QTRY_COMPARE(post(home, QStringLiteral("/status"), {}, token).status, 423);
        host.process.write("unlock\n");
        QTRY_COMPARE(post(home, QStringLiteral("/status"), {}, token).status, 200);
        QCOMPARE(post(home, QStringLiteral("/status"), {}, token).body.value(QLatin1String("count")).toInt(), 3);
        // The host did not print a value.
        QVERIFY(!host.readOutput().contains("example-password-1"));
        QVERIFY(!host.readOutput().contains("bobs-new-password"));
    }

    void startsLockedAndDeniesPairings()
    {
        TestHost host;
        QVERIFY(startHost(host, {QStringLiteral("--locked"), QStringLiteral("--pair"), QStringLiteral("deny")}));
        const QString home = dataHome(host);
        const Reply denied = post(home, QStringLiteral("/pair"), {});
        QCOMPARE(denied.status, 403);
        QCOMPARE(denied.body.value(QLatin1String("error")).toString(), QStringLiteral("denied"));
        QCOMPARE(post(home, QStringLiteral("/status"), {}, QStringLiteral("not-a-token")).status, 401);
    }

    // What the relay answers without asking the application: a caller that is not an
    // extension, a message it cannot hand on, and no application.
    void relayRefusesAndTellsWhy_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("running");
        QTest::addColumn<QString>("error");
        const QString extension = origin + QLatin1Char('/');
        QTest::newRow("a web page's origin") << QStringLiteral("https://example.com/") << QStringLiteral("/status") << true
                                             << QStringLiteral("bad origin");
        QTest::newRow("an id of other letters") << QStringLiteral("chrome-extension://ABCDEFGHIJKLMNOPABCDEFGHIJKLMNOP/")
                                                << QStringLiteral("/status") << true << QStringLiteral("bad origin");
        QTest::newRow("no route") << extension << QString() << true << QStringLiteral("bad message");
        QTest::newRow("a route with a query") << extension << QStringLiteral("/status?x=1") << true
                                              << QStringLiteral("bad message");
        QTest::newRow("not running") << extension << QStringLiteral("/status") << false << QStringLiteral("not running");
    }

    void relayRefusesAndTellsWhy()
    {
        QFETCH(QString, argument);
        QFETCH(QString, path);
        QFETCH(bool, running);
        QFETCH(QString, error);
        TestHost host;
        QVERIFY(startHost(host, {}));
        const QString home = dataHome(host);
        if (!running) {
            host.process.closeWriteChannel();
            QVERIFY(host.process.waitForFinished(10000));
        }
        const Reply reply = post(home, path, {}, {}, argument);
        QCOMPARE(reply.status, 0);
        QCOMPARE(reply.error, error);
        if (running)
            QVERIFY(!host.readOutput().contains("request: "));
    }

    // A socket in the application's place that listens for another user (only root could put
    // it there, the folder being the user's alone) gets nothing: the relay sees whose it is and
    // closes it without writing a byte, and the extension hears why.
    void relayTellsNothingToAnotherUsersListener()
    {
        ThrowawayUser other;
        if (!other.make())
            QSKIP("only root can listen as another user");
        QTemporaryDir home;
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("Rovudova"))));
        const QByteArray socketPath = QFile::encodeName(home.filePath(QStringLiteral("Rovudova/browser.sock")));
        int report[2];
        QVERIFY(::pipe(report) == 0);
        const pid_t child = ::fork();
        if (child == 0) {
            // Bound by root in the folder, listening as the other user: the kernel records the
            // listener's credentials at listen().
            ::close(report[0]);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
            if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
                || ::setgroups(0, nullptr) != 0 || ::setgid(other.gid) != 0 || ::setuid(other.uid) != 0
                || ::listen(fd, 1) != 0 || ::write(report[1], "L", 1) != 1)
                ::_exit(2);
            const int connection = ::accept(fd, nullptr, nullptr);
            qint64 received = 0;
            char buffer[4096];
            for (ssize_t n; connection >= 0 && (n = ::read(connection, buffer, sizeof buffer)) > 0;)
                received += n;
            const QByteArray seen = QByteArray::number(received);
            ::_exit(::write(report[1], seen.constData(), size_t(seen.size())) == seen.size() ? 0 : 2);
        }
        ::close(report[1]);
        char listening = 0;
        QCOMPARE(::read(report[0], &listening, 1), ssize_t(1));
        const Reply reply = post(home.path(), QStringLiteral("/pair"), {{QStringLiteral("browser"), QStringLiteral("Chromium")}});
        char seen[32] = {};
        const ssize_t n = ::read(report[0], seen, sizeof seen - 1);
        ::close(report[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        QCOMPARE(reply.status, 0);
        QCOMPARE(reply.error, QStringLiteral("not rovudova"));
        QCOMPARE(QByteArray(seen, int(std::max<ssize_t>(n, 0))), QByteArray("0"));
    }
};

QTEST_GUILESS_MAIN(TestBrowserE2E)
#include "tst_browser_e2e.moc"
