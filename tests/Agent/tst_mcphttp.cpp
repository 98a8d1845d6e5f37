// The http tool against servers the test starts itself on the loopback address: plain HTTP,
// and HTTPS with a certificate from a throwaway authority that only this test trusts.

#include "MCPServerFixture.h"
#include "TestCertificates.h"
#include "TestHttpServer.h"

#include <QJsonArray>
#include <QTest>

namespace {

// Two tests hard-code lengths that come from these values: openAIValue has 20 characters and
// awsIDValue has 15. binaryEchoIsRedacted expects 22 (1 + 20 + 1) and
// lockedDuringTheRequestStillRedacts expects 36 (20 + 1 + 15), so a change of length here must be
// carried over there.
const QString openAIValue = QStringLiteral("sk-openai-0123456789");
const QString awsIDValue = QStringLiteral("AKIAEXAMPLE0001");
const QString awsSecretValue = QStringLiteral("wJqalGJkpUBID/N3");

// The address is inserted last, so it replaces any "url" already in more. The result can be passed
// to withHeaders as its second argument, which is how most calls here are built.
QJsonObject request(const QString &url, const QJsonObject &more = {})
{
    QJsonObject arguments = more;
    arguments.insert(QStringLiteral("url"), url);
    return arguments;
}

// Works on a copy of more and sets only "headers", so method, body and url pass through; a
// "headers" member already in more would be replaced as a whole.
QJsonObject withHeaders(const QJsonObject &headers, const QJsonObject &more = {})
{
    QJsonObject arguments = more;
    arguments.insert(QStringLiteral("headers"), headers);
    return arguments;
}

// The body stays empty, which is why a redirect handed back to the agent is expected with
// "content-length: 0".
CannedResponse redirectTo(const QByteArray &location, int status = 302)
{
    return CannedResponse{status, {{"Location", location}}, {}};
}

} // namespace

// Each test builds a JSON argument object, sends it through http() and then compares two sides:
// the reply text the agent gets, and the requests the two servers recorded. The approvals and the
// access log in the fixture tell whether the user was asked.
class TestMCPHttp : public QObject {
    Q_OBJECT

private:
    // Made once in initTestCase and only read afterwards, so every test and data row shares the
    // same authority and server key.
    TestCertificates m_certificates;
    std::unique_ptr<MCPServerFixture> f;
    std::unique_ptr<TestHttpServer> m_plain;
    std::unique_ptr<TestHttpServer> m_secure;

    // The path is filled in last on purpose: chained arg() calls search the text again each time,
    // so a percent sign followed by a digit in the path is left alone. The port is read from the
    // running server, so this works only after init().
    QString plainURL(const QString &host, const QString &path) const
    {
        return QStringLiteral("http://%1:%2%3").arg(host).arg(m_plain->port()).arg(path);
    }
    // The host given here is also the name TLS checks the certificate against, so it decides
    // whether a test can connect at all.
    QString secureURL(const QString &host, const QString &path) const
    {
        return QStringLiteral("https://%1:%2%3").arg(host).arg(m_secure->port()).arg(path);
    }
    // The tests look at the servers' recorded requests straight after this returns, so the whole
    // exchange has to be over by then.
    QJsonObject http(const QJsonObject &arguments) { return f->callTool(9, "http", arguments); }
    // Adds up both servers, so that a zero proves a refused call reached neither of them,
    // whichever scheme its URL had.
    int requestCount() const { return int(m_plain->requests.size() + m_secure->requests.size()); }

    // The client as the tests use it: trusting the test authority besides the system's.
    void trustTestAuthority()
    {
        // This is a copy of the default configuration. The authority is added to the copy only, so
        // the process-wide default still does not trust it, and transportFailures relies on that
        // to get an untrusted server.
        QSslConfiguration client = QSslConfiguration::defaultConfiguration();
        client.addCaCertificate(m_certificates.authority);
        f->server->httpClient().setSslConfiguration(client);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_certificates = TestCertificates::make();
        // A failed check here makes Qt Test give up the whole class, so no test runs with a
        // missing certificate or key.
        QVERIFY(!m_certificates.authority.isNull());
        QVERIFY(!m_certificates.serverKey.isNull());
    }

    // Runs before every test and also before every data row, so grants, log entries and recorded
    // requests never carry over from one row to the next.
    void init()
    {
        f = std::make_unique<MCPServerFixture>();
        f->add(QStringLiteral("OpenAI"), QStringLiteral("OPENAI_API_KEY"), openAIValue);
        // One secret with two values: the second sits in an extra field with its own environment
        // name. A placeholder for AWS_SECRET_ACCESS_KEY therefore counts as a use of the secret
        // AWS_ACCESS_KEY_ID in approvals.
        f->add(QStringLiteral("AWS"), QStringLiteral("AWS_ACCESS_KEY_ID"), awsIDValue,
               {field(QStringLiteral("Secret"), QStringLiteral("AWS_SECRET_ACCESS_KEY"), awsSecretValue)});
        // Has to come after the fixture is made, since it changes the client of that fixture's
        // server, and has to be repeated for each new fixture.
        trustTestAuthority();
        m_plain = std::make_unique<TestHttpServer>();
        m_secure = std::make_unique<TestHttpServer>(serverTls(m_certificates.server, m_certificates.serverKey));
        // The URL helpers take their ports from these servers, so a server that failed to start
        // must stop the test here and not show up later as a failed request.
        QVERIFY(m_plain->isListening() && m_secure->isListening());
    }

    void cleanup()
    {
        // The fixture with its HTTP client goes first, while the servers it was connected to still
        // exist.
        f.reset();
        m_plain.reset();
        m_secure.reset();
    }

    void placeholdersAreFilledAndEchoesRedacted_data()
    {
        QTest::addColumn<bool>("secure");
        QTest::addColumn<QString>("host");
        QTest::newRow("http to 127.0.0.1") << false << QStringLiteral("127.0.0.1");
        QTest::newRow("https to localhost") << true << QStringLiteral("localhost");
    }

    void placeholdersAreFilledAndEchoesRedacted()
    {
        QFETCH(bool, secure);
        QFETCH(QString, host);
        // Both spellings, with and without spaces inside the braces, must be filled, in the path
        // as well as in the query.
        const QString path = QStringLiteral("/v1/{{OPENAI_API_KEY}}?q={{ OPENAI_API_KEY }}");
        const QString url = secure ? secureURL(host, path) : plainURL(host, path);
        QJsonObject arguments = withHeaders({{"Authorization", "Bearer {{OPENAI_API_KEY}}"}, {"X-Aws", "{{AWS_SECRET_ACCESS_KEY}}"}},
                                            request(url));
        // Given in lower case to show that the method is sent in upper case: the server must see
        // POST.
        arguments.insert(QStringLiteral("method"), QStringLiteral("post"));
        arguments.insert(QStringLiteral("body"), QStringLiteral("{\"id\":\"{{AWS_ACCESS_KEY_ID}}\"}"));
        const QJsonObject reply = http(arguments);

        const TestHttpServer &server = secure ? *m_secure : *m_plain;
        QCOMPARE(server.requests.size(), 1);
        const ReceivedRequest &sent = server.requests.first();
        QCOMPARE(sent.method, QByteArray("POST"));
        // The value holds only letters, digits and hyphens, so it appears in the request target
        // without percent-encoding and can be compared as it is.
        QCOMPARE(sent.target, "/v1/" + openAIValue.toUtf8() + "?q=" + openAIValue.toUtf8());
        QCOMPARE(sent.header("Authorization"), "Bearer " + openAIValue.toUtf8());
        QCOMPARE(sent.header("X-Aws"), awsSecretValue.toUtf8());
        QCOMPARE(sent.body, "{\"id\":\"" + awsIDValue.toUtf8() + "\"}");
        // The call sets no User-Agent, so this is the client's own; agentHeadersWin covers the
        // case where the agent sends one.
        QCOMPARE(sent.header("User-Agent"), QByteArray("Rovudova-MCP/1.0"));
        // The Host header keeps the name from the URL together with the port, because neither
        // server listens on the default port of its scheme.
        QCOMPARE(sent.header("Host"), QStringLiteral("%1:%2").arg(host).arg(server.port()).toUtf8());

        const QString text = toolText(reply);
        QCOMPARE(isError(reply), false);
        // The reply is a status line, then header lines, an empty line and the body. The check
        // stops before the length, which depends on the size of the echoed request and so on the
        // port.
        QVERIFY2(text.startsWith(QStringLiteral("HTTP 200\ncontent-length: ")), qPrintable(text.left(80)));
        // With no handler set, the server answers with the request it received as plain text. Each
        // filled value thus comes back at a known place, where its name in «» must stand instead.
        QVERIFY(text.contains(QStringLiteral("\ncontent-type: text/plain\n\nPOST /v1/«OPENAI_API_KEY»?q=«OPENAI_API_KEY»\n")));
        QVERIFY(text.contains(QStringLiteral("Authorization: Bearer «OPENAI_API_KEY»\n")));
        QVERIFY(text.contains(QStringLiteral("X-Aws: «AWS_SECRET_ACCESS_KEY»\n")));
        QVERIFY(text.endsWith(QStringLiteral("\n\n{\"id\":\"«AWS_ACCESS_KEY_ID»\"}")));
        // The checks above look at single places; this one makes sure that no value is left
        // anywhere in the text.
        for (const QString &value : {openAIValue, awsIDValue, awsSecretValue})
            QVERIFY(!text.contains(value));

        // One approval for the host, naming each secret once.
        QCOMPARE(f->authenticator.reasons(),
                 QStringList{QStringLiteral("claude muốn dùng OPENAI_API_KEY, AWS_ACCESS_KEY_ID để gọi %1").arg(host)});
        // It says the method and the host.
        QCOMPARE(f->authenticator.requests().first().details,
                 (QList<AuthRequest::Detail>{{QStringLiteral("Yêu cầu"), QStringLiteral("POST ") + host, true, {}}}));
        // Three names were used but there are two entries, one for each secret:
        // AWS_SECRET_ACCESS_KEY is covered by the entry of the secret it belongs to.
        QCOMPARE(f->bridge->log().size(), 2);
        QCOMPARE(f->bridge->log().first().reason, QStringLiteral("Đã cấp · ") + host);
    }

    // Grants are remembered per host: the same host again asks nothing, another host asks.
    void grantsArePerHost()
    {
        const QJsonObject headers{{"Authorization", "Bearer {{OPENAI_API_KEY}}"}};
        // The paths /a and /b differ on purpose: the grant from the first call must cover the host
        // and not just one address on it.
        http(withHeaders(headers, request(plainURL(QStringLiteral("localhost"), QStringLiteral("/a")))));
        http(withHeaders(headers, request(plainURL(QStringLiteral("localhost"), QStringLiteral("/b")))));
        QCOMPARE(f->authenticator.reasons().size(), 1);
        // This is the same server on the same port, yet the user is asked again: the grant goes by
        // the host as written in the URL, not by the machine it leads to.
        http(withHeaders(headers, request(plainURL(QStringLiteral("127.0.0.1"), QStringLiteral("/c")))));
        QCOMPARE(f->authenticator.reasons().size(), 2);
        // All three requests arrived, so the remembered grant really let the second call through
        // and did not merely silence the question.
        QCOMPARE(m_plain->requests.size(), 3);
    }

    void withoutPlaceholdersNobodyIsAsked()
    {
        const QJsonObject reply = http(request(plainURL(QStringLiteral("localhost"), QStringLiteral("/status"))));
        QCOMPARE(isError(reply), false);
        QCOMPARE(m_plain->requests.size(), 1);
        // No method was given, so the request goes out as GET.
        QCOMPARE(m_plain->requests.first().method, QByteArray("GET"));
        // Without a placeholder no key is used, so there is nothing to approve and nothing to
        // write to the access log.
        QVERIFY(f->authenticator.reasons().isEmpty());
        QVERIFY(f->bridge->log().isEmpty());
    }

    void refusalSendsNothing()
    {
        // Must be set before the call, as the question is asked while the call runs.
        f->authenticator.setAnswer(false);
        const QJsonObject reply = http(withHeaders({{"Authorization", "Bearer {{OPENAI_API_KEY}}"}, {"X-Id", "{{AWS_ACCESS_KEY_ID}}"}},
                                                   request(secureURL(QStringLiteral("localhost"), QStringLiteral("/")))));
        // One refusal covers the whole call: both secrets are named in a single answer, and the
        // request is not sent with only some of its placeholders filled.
        QCOMPARE(toolText(reply), QStringLiteral("The user declined to use OPENAI_API_KEY, AWS_ACCESS_KEY_ID for localhost."));
        QCOMPARE(isError(reply), true);
        QCOMPARE(requestCount(), 0);
        QCOMPARE(f->bridge->log().first().reason, QStringLiteral("Bạn đã từ chối · localhost"));
    }

    // A name that matches a key only ignoring case, or only its display name, is approved
    // but not filled in: the request carries it as written.
    void onlyExactNamesAreFilled()
    {
        http(withHeaders({{"X-A", "{{openai_api_key}}"}, {"X-B", "{{OpenAI}}"}},
                         request(plainURL(QStringLiteral("localhost"), QStringLiteral("/")))));
        // Both placeholders lead to the same secret, one by its environment name in other letters
        // and one by its display name, so the question names OPENAI_API_KEY once.
        QCOMPARE(f->authenticator.reasons(), QStringList{QStringLiteral("claude muốn dùng OPENAI_API_KEY để gọi localhost")});
        QCOMPARE(m_plain->requests.size(), 1);
        QCOMPARE(m_plain->requests.first().header("X-A"), QByteArray("{{openai_api_key}}"));
        QCOMPARE(m_plain->requests.first().header("X-B"), QByteArray("{{OpenAI}}"));
    }

    void refusedBeforeAnythingIsSent_data()
    {
        // The arguments are raw JSON so that a row can leave a member out or give it the wrong
        // type. PORT stands for the plain server's port, which is known only when the row runs, so
        // the word must not be used for anything else in a row.
        QTest::addColumn<QByteArray>("arguments");
        QTest::addColumn<QString>("text");
        const QString badURL = QStringLiteral("`url` is required and must be a valid URL");
        const QString badMethod = QStringLiteral("`method` must be an HTTP method such as GET or POST");
        const QString badHeaders = QStringLiteral("Header names must be HTTP tokens and header values must not contain line breaks");
        QTest::newRow("no url") << QByteArray("{\"method\":\"GET\"}") << badURL;
        QTest::newRow("url not a string") << QByteArray("{\"url\":7}") << badURL;
        QTest::newRow("empty url") << QByteArray("{\"url\":\"\"}") << badURL;
        QTest::newRow("url that does not parse") << QByteArray("{\"url\":\"http://local host:PORT/\"}") << badURL;
        // Braces are not allowed in a host, so the URL is rejected before any placeholder is
        // filled: a key can never become part of the host name.
        QTest::newRow("placeholder in the host") << QByteArray("{\"url\":\"http://{{OPENAI_API_KEY}}.localhost/\"}") << badURL;
        // The address would be valid with https. Plain HTTP is accepted only for this computer,
        // and the refusal comes before the user is asked about the key.
        QTest::newRow("plain http elsewhere") << QByteArray("{\"url\":\"http://example.com/{{OPENAI_API_KEY}}\"}")
                                              << QStringLiteral("Chỉ gửi key qua HTTPS (hoặc http://localhost)");
        // The host is localhost and the key exists, so the user part in front of the @ is the only
        // reason for this refusal.
        QTest::newRow("user in the address") << QByteArray("{\"url\":\"http://{{OPENAI_API_KEY}}@localhost:PORT/\"}")
                                             << QStringLiteral("Không chấp nhận user:pass trong URL");
        // One unknown name stops the whole call, although the placeholder in the URL could be
        // filled. The user is not asked about OPENAI_API_KEY either.
        QTest::newRow("unknown key") << QByteArray("{\"url\":\"http://localhost:PORT/{{OPENAI_API_KEY}}\",\"body\":\"{{NOPE}}\"}")
                                     << QStringLiteral("No key named NOPE in Rovudova. Ask the user to add it.");
        // A space would end the method early in the request line, and "/admin" would be read as
        // the target.
        QTest::newRow("method with a space") << QByteArray("{\"url\":\"http://localhost:PORT/\",\"method\":\"GET /admin\"}") << badMethod;
        // The doubled backslashes leave \r\n as JSON escapes, which the parser turns into a real
        // line break. Written with single backslashes, the raw control characters would make the
        // JSON itself invalid.
        QTest::newRow("method with a line break") << QByteArray("{\"url\":\"http://localhost:PORT/\",\"method\":\"GET\\r\\nX: 1\"}") << badMethod;
        // An empty method is an error, unlike a missing one, which means GET.
        QTest::newRow("empty method") << QByteArray("{\"url\":\"http://localhost:PORT/\",\"method\":\"\"}") << badMethod;
        QTest::newRow("header name with a space")
            << QByteArray("{\"url\":\"http://localhost:PORT/\",\"headers\":{\"X Key\":\"{{OPENAI_API_KEY}}\"}}") << badHeaders;
        // Sent as it stands, the text after the line break would become a header of its own,
        // X-Other.
        QTest::newRow("header value with a line break")
            << QByteArray("{\"url\":\"http://localhost:PORT/\",\"headers\":{\"X-Key\":\"{{OPENAI_API_KEY}}\\r\\nX-Other: 1\"}}") << badHeaders;
    }

    void refusedBeforeAnythingIsSent()
    {
        QFETCH(QByteArray, arguments);
        QFETCH(QString, text);
        // Rows without PORT pass through unchanged.
        arguments.replace("PORT", QByteArray::number(m_plain->port()));
        // Broken JSON would parse to an empty object here and be answered like the row "no url",
        // so the rows have to be well formed for their result to mean anything.
        const QJsonObject reply = http(QJsonDocument::fromJson(arguments).object());
        QCOMPARE(toolText(reply), text);
        QCOMPARE(isError(reply), true);
        // The order matters here: bad arguments are turned down before the user sees a question,
        // not after an approval.
        QVERIFY(f->authenticator.reasons().isEmpty());
        QCOMPARE(requestCount(), 0);
    }

    // A value that holds a line break cannot go into a header: nothing is sent.
    void keyWithLineBreakInAHeader()
    {
        f->add(QStringLiteral("Deploy key"), QStringLiteral("DEPLOY_KEY"), QStringLiteral("-----BEGIN KEY-----\nabc\n-----END KEY-----"));
        // The header as the agent wrote it has no line break; the break appears only once the
        // placeholder is filled. The check must therefore look at the filled value and not just at
        // the arguments.
        const QJsonObject reply = http(withHeaders({{"X-Key", "{{DEPLOY_KEY}}"}},
                                                   request(plainURL(QStringLiteral("localhost"), QStringLiteral("/")))));
        QCOMPARE(toolText(reply), QStringLiteral("Header names must be HTTP tokens and header values must not contain line breaks"));
        QCOMPARE(isError(reply), true);
        QCOMPARE(requestCount(), 0);
        // The same key may travel in a body.
        const QJsonObject inBody = http(request(plainURL(QStringLiteral("localhost"), QStringLiteral("/")),
                                                {{"method", "PUT"}, {"body", "{{DEPLOY_KEY}}"}}));
        QCOMPARE(isError(inBody), false);
        // The one recorded request is the PUT, as the first call sent nothing.
        QCOMPARE(m_plain->requests.size(), 1);
        QCOMPARE(m_plain->requests.first().body, QByteArray("-----BEGIN KEY-----\nabc\n-----END KEY-----"));
    }

    void redirects_data()
    {
        QTest::addColumn<QByteArray>("location");
        QTest::addColumn<bool>("followed");
        QTest::newRow("same host, relative") << QByteArray("/next") << true;
        // Host names are compared without regard to case, so LOCALHOST is still the same place.
        QTest::newRow("same host in other letters") << QByteArray("https://LOCALHOST:PORT/next") << true;
        // Without a port an https address means 443, which is not where the test server listens,
        // so this counts as another place.
        QTest::newRow("same host, default port differs") << QByteArray("https://localhost/next") << false;
        QTest::newRow("another host") << QByteArray("https://evil.example/next") << false;
        // The address leads to the very same server, but only the written host counts, as it does
        // for grants.
        QTest::newRow("the same server by its address") << QByteArray("https://127.0.0.1:PORT/next") << false;
        QTest::newRow("a name under localhost") << QByteArray("https://api.localhost:PORT/next") << false;
        // The plain server does run at this address. Had the redirect been followed, the request
        // would be recorded there, and the test checks that nothing was.
        QTest::newRow("https to http") << QByteArray("http://localhost:PLAIN/next") << false;
        QTest::newRow("with a user") << QByteArray("https://user@localhost:PORT/next") << false;
    }

    // Keys follow a redirect only on the same scheme, host and port; otherwise the agent gets
    // the redirect itself.
    void redirects()
    {
        QFETCH(QByteArray, location);
        QFETCH(bool, followed);
        // The ports must be filled in before the handler is set, because the lambda takes its own
        // copy of location at that moment.
        location.replace("PORT", QByteArray::number(m_secure->port())).replace("PLAIN", QByteArray::number(m_plain->port()));
        m_secure->handler = [location](const ReceivedRequest &request) {
            return request.target == "/start" ? redirectTo(location) : CannedResponse{200, {}, "arrived at " + request.target};
        };
        const QJsonObject reply = http(withHeaders({{"Authorization", "Bearer {{OPENAI_API_KEY}}"}},
                                                   request(secureURL(QStringLiteral("localhost"), QStringLiteral("/start")))));
        // A redirect that is not followed is a normal answer for the agent and not an error, just
        // like the 200 at the end of a followed one.
        QCOMPARE(isError(reply), false);
        QCOMPARE(m_plain->requests.size(), 0);
        if (followed) {
            // The length is that of "arrived at /next": 11 characters and 5 more. Only the last
            // answer is shown; the redirect in between leaves no trace in the text.
            QCOMPARE(toolText(reply), QStringLiteral("HTTP 200\ncontent-length: 16\n\narrived at /next"));
            QCOMPARE(m_secure->requests.size(), 2);
            // The filled header goes along to the second request, which is why the target has to
            // be the same scheme, host and port.
            QCOMPARE(m_secure->requests.at(1).header("Authorization"), "Bearer " + openAIValue.toUtf8());
        } else {
            // The agent gets the location exactly as the server sent it and can decide for itself
            // whether to make a new call, which then needs its own approval for a new host.
            QCOMPARE(toolText(reply), QStringLiteral("HTTP 302\ncontent-length: 0\nlocation: %1\n\n").arg(QString::fromUtf8(location)));
            QCOMPARE(m_secure->requests.size(), 1);
        }
    }

    void redirectMethods_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("body");
        // These are the usual rules of HTTP clients: 302 and 303 after a POST continue with a GET
        // and no body, while 307 and 308 repeat method and body unchanged.
        QTest::newRow("303 turns a POST into a GET") << 303 << QByteArray("GET") << QByteArray();
        QTest::newRow("302 turns a POST into a GET") << 302 << QByteArray("GET") << QByteArray();
        QTest::newRow("307 repeats the POST") << 307 << QByteArray("POST") << QByteArray("payload");
        QTest::newRow("308 repeats the POST") << 308 << QByteArray("POST") << QByteArray("payload");
    }

    void redirectMethods()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, body);
        m_plain->handler = [status](const ReceivedRequest &request) {
            // The relative location stays on the same host and port, so the redirect is followed
            // and only the change of method is under test. The 201 tells the final answer apart
            // from a default one.
            return request.target == "/start" ? redirectTo("/next", status) : CannedResponse{201, {}, {}};
        };
        const QJsonObject reply = http(withHeaders({{"Content-Type", "text/plain"}},
                                                   request(plainURL(QStringLiteral("localhost"), QStringLiteral("/start")),
                                                           {{"method", "POST"}, {"body", "payload"}})));
        QCOMPARE(toolText(reply), QStringLiteral("HTTP 201\ncontent-length: 0\n\n"));
        QCOMPARE(m_plain->requests.size(), 2);
        QCOMPARE(m_plain->requests.at(1).method, method);
        QCOMPARE(m_plain->requests.at(1).body, body);
        // Content-Type describes the body, so it has to go when the body does: it is expected on
        // the second request only in the rows with a payload.
        QCOMPARE(m_plain->requests.at(1).hasHeader("Content-Type"), !body.isEmpty());
    }

    void answers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("error");
        QTest::newRow("not found") << 404 << QByteArray("no such thing") << QStringLiteral("HTTP 404\ncontent-length: 13\n\nno such thing") << true;
        QTest::newRow("server error") << 503 << QByteArray() << QStringLiteral("HTTP 503\ncontent-length: 0\n\n") << true;
        QTest::newRow("unauthorized") << 401 << QByteArray("who?") << QStringLiteral("HTTP 401\ncontent-length: 4\n\nwho?") << true;
        // Together with the 401 and 404 rows this marks the border: statuses from 400 up are
        // errors for the agent, and 399 is not.
        QTest::newRow("just below errors") << 399 << QByteArray() << QStringLiteral("HTTP 399\ncontent-length: 0\n\n") << false;
        // The explicit length is needed because the data starts with a zero byte, which would
        // otherwise end it at once. The bytes are not valid UTF-8, so the reply carries them as
        // Base64.
        QTest::newRow("binary") << 200 << QByteArray("\x00\x01\xfe\xff", 4)
                                << QStringLiteral("HTTP 200\ncontent-length: 4\n\n[binary 4 bytes, base64]\nAAH+/w==") << false;
    }

    void answers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        QFETCH(bool, error);
        m_secure->handler = [status, body](const ReceivedRequest &) {
            // Neither extra header appears in the expected texts, so the reply shows a selection
            // of headers and not all of them. In the 401 row the Basic challenge must come back as
            // a plain error too.
            return CannedResponse{status, {{"WWW-Authenticate", "Basic realm=\"x\""}, {"X-Other", "1"}}, body};
        };
        const QJsonObject reply = http(request(secureURL(QStringLiteral("localhost"), QStringLiteral("/"))));
        QCOMPARE(toolText(reply), text);
        QCOMPARE(isError(reply), error);
    }

    // A stored value inside a binary body is redacted before the body is encoded: in the
    // Base64 of the whole it could no longer be found.
    void binaryEchoIsRedacted()
    {
        m_plain->handler = [](const ReceivedRequest &request) {
            // The bytes ff and fe never occur in UTF-8, so one on each side of the echoed key
            // makes the whole body binary.
            return CannedResponse{200, {}, QByteArray("\xff", 1) + request.header("X-Key") + '\xfe'};
        };
        const QJsonObject reply = http(withHeaders({{"X-Key", "{{OPENAI_API_KEY}}"}},
                                                   request(plainURL(QStringLiteral("localhost"), QStringLiteral("/")))));
        // 22 is the size the server sent: 1 + 20 + 1. Both numbers keep that size although the
        // bytes that follow are only 20, since the name in «» takes 18 bytes in place of the 20 of
        // the value.
        const QString head = QStringLiteral("HTTP 200\ncontent-length: 22\n\n[binary 22 bytes, base64]\n");
        QVERIFY(toolText(reply).startsWith(head));
        QCOMPARE(QByteArray::fromBase64(toolText(reply).mid(head.size()).toLatin1()),
                 QByteArray("\xff", 1) + QStringLiteral("«OPENAI_API_KEY»").toUtf8() + '\xfe');
    }

    void cookiesAreNotKept()
    {
        m_plain->handler = [](const ReceivedRequest &) {
            // Path=/ makes the cookie valid for /two as well, so a client that kept cookies would
            // send it with the second request.
            return CannedResponse{200, {{"Set-Cookie", "session=abc; Path=/"}}, "ok"};
        };
        http(request(plainURL(QStringLiteral("localhost"), QStringLiteral("/one"))));
        http(request(plainURL(QStringLiteral("localhost"), QStringLiteral("/two"))));
        QCOMPARE(m_plain->requests.size(), 2);
        QVERIFY(!m_plain->requests.at(1).hasHeader("Cookie"));
    }

    void agentHeadersWin()
    {
        // The name is in lower case on purpose: it must still replace the client's own User-Agent,
        // as header names do not depend on case.
        http(withHeaders({{"user-agent", "my-agent/2"}, {"Accept", "application/json"}},
                         request(plainURL(QStringLiteral("localhost"), QStringLiteral("/")))));
        QCOMPARE(m_plain->requests.first().header("User-Agent"), QByteArray("my-agent/2"));
        QCOMPARE(m_plain->requests.first().header("Accept"), QByteArray("application/json"));
    }

    // Names under localhost are this computer: no name service is asked (none here knows
    // api.localhost), and the server still sees the name, and the certificate is checked for it.
    void loopbackNamesAreNeverLookedUp_data()
    {
        QTest::addColumn<bool>("secure");
        QTest::newRow("http") << false;
        QTest::newRow("https") << true;
    }

    void loopbackNamesAreNeverLookedUp()
    {
        QFETCH(bool, secure);
        const QString url = secure ? secureURL(QStringLiteral("api.localhost"), QStringLiteral("/x"))
                                   : plainURL(QStringLiteral("api.localhost"), QStringLiteral("/x"));
        const QJsonObject reply = http(request(url));
        QCOMPARE(isError(reply), false);
        const TestHttpServer &server = secure ? *m_secure : *m_plain;
        QCOMPARE(server.requests.size(), 1);
        // A client that put the loopback address into the URL to avoid the lookup would send that
        // address here.
        QCOMPARE(server.requests.first().header("Host"), QStringLiteral("api.localhost:%1").arg(server.port()).toUtf8());
    }

    // A server that listens on the IPv6 loopback address only is found as well.
    void localhostOnIPv6Only()
    {
        TestHttpServer six(std::nullopt, QHostAddress::LocalHostIPv6);
        // Some machines have IPv6 switched off; there the test is skipped, since it could say
        // nothing about the client.
        if (!six.isListening())
            QSKIP("no IPv6 loopback address here");
        const QJsonObject reply = http(request(QStringLiteral("http://localhost:%1/six").arg(six.port())));
        QCOMPARE(isError(reply), false);
        QCOMPARE(six.requests.size(), 1);
        QCOMPARE(six.requests.first().header("Host"), QStringLiteral("localhost:%1").arg(six.port()).toUtf8());
    }

    void transportFailures_data()
    {
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<bool>("closedPort");
        QTest::newRow("nobody listens") << true << true;
        QTest::newRow("certificate not trusted") << false << false;
    }

    void transportFailures()
    {
        QFETCH(bool, trusted);
        QFETCH(bool, closedPort);
        // Puts the default configuration back in place of the one from init(), so the secure
        // server's certificate has no known authority. The next init() makes a new fixture that
        // trusts it again.
        if (!trusted)
            f->server->httpClient().setSslConfiguration(QSslConfiguration::defaultConfiguration());
        quint16 port = m_secure->port();
        if (closedPort) {
            // The system picks a free port for this server, which closes at the end of the block.
            // What remains is a port number that was just free and where nobody listens.
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            port = closed.serverPort();
        }
        const QJsonObject reply = http(withHeaders({{"Authorization", "Bearer {{OPENAI_API_KEY}}"}},
                                                   request(QStringLiteral("https://127.0.0.1:%1/").arg(port))));
        // What follows the prefix is the reason, which differs between platforms and TLS
        // libraries, so only the start is compared and the full text is printed on failure.
        QVERIFY2(toolText(reply).startsWith(QStringLiteral("Request failed: ")), qPrintable(toolText(reply)));
        QCOMPARE(isError(reply), true);
        QVERIFY(!toolText(reply).contains(openAIValue));
        // In the untrusted case the connection does reach the server, but the handshake fails
        // before the request is written, so the key in the header never leaves the client.
        QCOMPARE(m_secure->requests.size(), 0);
    }

    // The vault may lock (and empty) while the request is out: the answer is still redacted.
    void lockedDuringTheRequestStillRedacts()
    {
        m_plain->handler = [this](const ReceivedRequest &request) {
            // The handler runs after the placeholders were filled and before the answer is
            // redacted. The store is empty from here on, so the values to look for must have been
            // collected before the request went out.
            f->store->unload();
            // The call did not use the AWS key at all, yet it has to be redacted too: every stored
            // value is looked for, not just the ones filled in.
            return CannedResponse{200, {}, request.header("X-Key") + ' ' + awsIDValue.toUtf8()};
        };
        const QJsonObject reply = http(withHeaders({{"X-Key", "{{OPENAI_API_KEY}}"}},
                                                   request(plainURL(QStringLiteral("localhost"), QStringLiteral("/")))));
        QCOMPARE(toolText(reply), QStringLiteral("HTTP 200\ncontent-length: 36\n\n«OPENAI_API_KEY» «AWS_ACCESS_KEY_ID»"));
    }

    // However much a server sends, the client keeps a bounded part; the agent sees 200 KiB.
    void hugeBodiesAreCut()
    {
        // The key comes first so that it falls into the part that is kept, and the filler runs 1
        // MiB past the client's limit so that the cut is certain.
        const QByteArray huge = openAIValue.toUtf8() + QByteArray(HttpClient::maxBodyBytes + 1024 * 1024, 'z');
        // The body is captured by reference, which is fine because it lives until the call has
        // returned.
        m_plain->handler = [&huge](const ReceivedRequest &) { return CannedResponse{200, {}, huge}; };
        const QJsonObject reply = http(request(plainURL(QStringLiteral("localhost"), QStringLiteral("/big"))));
        const QString text = toolText(reply);
        QCOMPARE(isError(reply), false);
        // The length shown is the one the server announced, not the size of what was kept.
        QVERIFY(text.startsWith(QStringLiteral("HTTP 200\ncontent-length: %1\n\n«OPENAI_API_KEY»zzz").arg(huge.size())));
        QVERIFY(text.endsWith(QStringLiteral("z\n…[truncated at 200 KB]")));
    }

    // The client's cut may fall inside a value: no start of it comes back, and the reply says
    // the body was cut, though what is left after redaction is short.
    void bodyCutInsideAValue()
    {
        // The secret has no environment name of its own, so its placeholder is derived from the
        // name: "Big token" becomes BIG_TOKEN.
        const Secret big = f->add(QStringLiteral("Big token"), QString(), longValue());
        QByteArray body;
        // Whole copies, one to a line, fill the body past the limit, so the client's cut falls
        // inside the run and not at its end.
        while (body.size() < HttpClient::maxBodyBytes + 4096)
            body += big.value.toUtf8() + '\n';
        // The client keeps more than four characters of the copy it cuts.
        QVERIFY(HttpClient::maxBodyBytes % (big.value.size() + 1) > 4);
        m_plain->handler = [&body](const ReceivedRequest &) { return CannedResponse{200, {}, body}; };
        const QString text = toolText(http(request(plainURL(QStringLiteral("localhost"), QStringLiteral("/big")))));
        // A cut copy would still begin with the value's first four characters, so their absence
        // shows that no start of it was left.
        QVERIFY(!text.contains(big.value.left(4)));
        // Each long copy shrinks to one short line, so the text stays below the 200 KB limit of
        // hugeBodiesAreCut. The note therefore names the client's own limit, and the cut copy has
        // vanished between the last full one and the note.
        QVERIFY2(text.endsWith(QStringLiteral("«BIG_TOKEN»\n«BIG_TOKEN»\n…[truncated at 8192 KB]")), qPrintable(text.right(100)));
    }
};

QTEST_GUILESS_MAIN(TestMCPHttp)
#include "tst_mcphttp.moc"
