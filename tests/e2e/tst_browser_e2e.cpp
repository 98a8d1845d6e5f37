// The browser bridge of the test host on the application's own port 47811, as the browser
// extension's tests use it: curl pairs, looks up, fills and saves; the host's options answer
// the cards, and its standard input locks and unlocks it.

#include "TestHost.h"

#include <QJsonObject>

namespace {

const QString origin = QStringLiteral("chrome-extension://e2eextensionid");

struct Reply {
    int status = 0;
    QJsonObject body;
};

// One POST through curl, the event loop turning meanwhile.
Reply post(const QString &path, const QJsonObject &body, const QString &token = {})
{
    QStringList arguments{QStringLiteral("-s"), QStringLiteral("--max-time"), QStringLiteral("20"),
                          QStringLiteral("-w"), QStringLiteral("\n%{http_code}"), QStringLiteral("-H"),
                          QStringLiteral("Origin: ") + origin, QStringLiteral("-H"),
                          QStringLiteral("Content-Type: application/json"), QStringLiteral("-d"),
                          QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact))};
    if (!token.isEmpty())
        arguments << QStringLiteral("-H") << QStringLiteral("Authorization: Bearer ") + token;
    arguments << QStringLiteral("http://127.0.0.1:47811") + path;
    QProcess curl;
    curl.start(QStringLiteral("curl"), arguments);
    if (!curl.waitForStarted() || !QTest::qWaitFor([&] { return curl.state() == QProcess::NotRunning; }, 30000))
        return {};
    const QByteArray output = curl.readAllStandardOutput();
    const qsizetype split = output.lastIndexOf('\n');
    return Reply{output.mid(split + 1).toInt(), QJsonDocument::fromJson(output.left(split)).object()};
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
    // Starts the host with its browser bridge on 47811; skips when another program holds it.
    bool startHost(TestHost &host, const QStringList &options)
    {
        if (host.start(QStringLiteral("allow"), seed(), {}, QStringList{QStringLiteral("--browser-bridge")} + options))
            return true;
        const QByteArray errors = host.process.readAllStandardError();
        if (errors.contains("the browser bridge cannot listen"))
            QTest::qSkip(errors.constData(), __FILE__, __LINE__);
        else
            QTest::qFail(errors.constData(), __FILE__, __LINE__);
        return false;
    }

private Q_SLOTS:
    void pairLookUpFillAndSave()
    {
        TestHost host;
        if (!startHost(host, {QStringLiteral("--pair"), QStringLiteral("allow"), QStringLiteral("--cards"),
                              QStringLiteral("accept")}))
            return;
        const Reply paired = post(QStringLiteral("/pair"), {{QStringLiteral("browser"), QStringLiteral("Chromium")}});
        QCOMPARE(paired.status, 200);
        const QString token = paired.body.value(QLatin1String("token")).toString();
        QCOMPARE(token.size(), 44);
        QTRY_VERIFY(host.readOutput().contains("toast: Đã kết nối Chromium\n"));
        QVERIFY(host.readOutput().contains("card: pairing\n"));
        QVERIFY(host.readOutput().contains("request: POST /pair " + origin.toUtf8() + " 127.0.0.1:47811\n"));

        const Reply found = post(QStringLiteral("/lookup"), {{QStringLiteral("host"), QStringLiteral("www.example.com")}},
                                 token);
        QCOMPARE(found.status, 200);
        const QJsonArray items = found.body.value(QLatin1String("items")).toArray();
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().toObject().value(QLatin1String("account")).toString(), QStringLiteral("ana"));

        const Reply filled = post(QStringLiteral("/fill"),
                                  {{QStringLiteral("host"), QStringLiteral("example.com")},
                                   {QStringLiteral("id"), items.first().toObject().value(QLatin1String("id"))}},
                                  token);
        QCOMPARE(filled.status, 200);
        QCOMPARE(filled.body.value(QLatin1String("password")).toString(), QStringLiteral("example-password-1"));

        const Reply saved = post(QStringLiteral("/save"),
                                 {{QStringLiteral("host"), QStringLiteral("example.com")},
                                  {QStringLiteral("account"), QStringLiteral("bob")},
                                  {QStringLiteral("password"), QStringLiteral("bobs-new-password")}},
                                 token);
        QCOMPARE(saved.body.value(QLatin1String("result")).toString(), QStringLiteral("prompted"));
        QTRY_VERIFY(host.readOutput().contains("toast: Đã lưu mật khẩu example.com\n"));
        QCOMPARE(post(QStringLiteral("/lookup"), {{QStringLiteral("host"), QStringLiteral("example.com")}}, token)
                     .body.value(QLatin1String("items")).toArray().size(),
                 2);

        // Locked, then unlocked, from standard input.
        host.process.write("lock\n");
        QTRY_COMPARE(post(QStringLiteral("/status"), {}, token).status, 423);
        host.process.write("unlock\n");
        QTRY_COMPARE(post(QStringLiteral("/status"), {}, token).status, 200);
        QCOMPARE(post(QStringLiteral("/status"), {}, token).body.value(QLatin1String("count")).toInt(), 3);
        // The host did not print a value.
        QVERIFY(!host.readOutput().contains("example-password-1"));
        QVERIFY(!host.readOutput().contains("bobs-new-password"));
    }

    void startsLockedAndDeniesPairings()
    {
        TestHost host;
        if (!startHost(host, {QStringLiteral("--locked"), QStringLiteral("--pair"), QStringLiteral("deny")}))
            return;
        const Reply denied = post(QStringLiteral("/pair"), {});
        QCOMPARE(denied.status, 403);
        QCOMPARE(denied.body.value(QLatin1String("error")).toString(), QStringLiteral("denied"));
        QCOMPARE(post(QStringLiteral("/status"), {}, QStringLiteral("not-a-token")).status, 401);
    }
};

QTEST_GUILESS_MAIN(TestBrowserE2E)
#include "tst_browser_e2e.moc"
