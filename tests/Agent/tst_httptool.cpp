// The rules of the http tool that need no network: which addresses may carry keys, the
// placeholders, what a request may hold and the text of the reply.

#include "Agent/HttpTool.h"

#include <QTest>

using HttpTool::HeaderList;

class TestHttpTool : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void checkURL_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("refusal");
        const QString noHost = QStringLiteral("URL không có host");
        const QString httpsOnly = QStringLiteral("Chỉ gửi key qua HTTPS (hoặc http://localhost)");
        const QString onlyHttps = QStringLiteral("Chỉ hỗ trợ https");
        const QString rawIP = QStringLiteral("Không gửi key tới địa chỉ IP thô");
        const QString userInfo = QStringLiteral("Không chấp nhận user:pass trong URL");

        QTest::newRow("https name") << "https://api.openai.com/v1/models" << QString();
        QTest::newRow("scheme and host in capitals") << "HTTPS://API.Example.COM/" << QString();
        QTest::newRow("no host") << "https:///v1" << noHost;
        QTest::newRow("relative") << "v1/models" << noHost;
        QTest::newRow("file") << "file:///etc/passwd" << noHost;
        QTest::newRow("plain http, remote") << "http://api.example.com/" << httpsOnly;
        QTest::newRow("http to 127.0.0.1") << "http://127.0.0.1:8080/x" << QString();
        QTest::newRow("http to localhost") << "http://localhost:3000/" << QString();
        QTest::newRow("http to ::1") << "http://[::1]:3000/" << QString();
        QTest::newRow("http to a name under localhost") << "http://api.localhost/" << QString();
        QTest::newRow("http to a name that only looks local") << "http://localhost.example.com/" << httpsOnly;
        QTest::newRow("https to localhost") << "https://localhost:8443/" << QString();
        QTest::newRow("raw IPv4") << "https://93.184.216.34/" << rawIP;
        QTest::newRow("IPv4 as one number") << "https://1572395042/" << rawIP;
        QTest::newRow("IPv6 of digits") << "https://[2001:4860::8888]/" << rawIP;
        // Hexadecimal letters do not make an address a name.
        QTest::newRow("IPv6 with letters") << "https://[2001:db8::abcd]/" << rawIP;
        QTest::newRow("another loopback address") << "https://127.0.0.2/" << rawIP;
        QTest::newRow("user and password") << "https://user:pass@api.example.com/" << userInfo;
        QTest::newRow("user only") << "https://user@api.example.com/" << userInfo;
        QTest::newRow("password only") << "https://:pass@api.example.com/" << userInfo;
        QTest::newRow("user on localhost") << "http://user@localhost:3000/" << userInfo;
        QTest::newRow("ftp") << "ftp://files.example.com/" << onlyHttps;
        QTest::newRow("websocket") << "wss://api.example.com/" << onlyHttps;
        // Only http and https are ever sent, to loopback hosts too.
        QTest::newRow("ftp to localhost") << "ftp://localhost/" << httpsOnly;
        QTest::newRow("gopher to 127.0.0.1") << "gopher://127.0.0.1:70/" << httpsOnly;
    }

    void checkURL()
    {
        QFETCH(QString, url);
        QFETCH(QString, refusal);
        const QUrl address(url);
        QVERIFY(address.isValid());
        QCOMPARE(HttpTool::checkURL(address).value_or(QString()), refusal);
    }

    void placeholderNames_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("none") << QStringList{"https://api.example.com/", "Bearer x", ""} << QStringList();
        QTest::newRow("in order of first use, once each")
            << QStringList{"https://h/{{B}}?k={{A}}", "Bearer {{A}}", "X-B", "{\"b\":\"{{B}}\",\"c\":\"{{C}}\"}"}
            << QStringList{"B", "A", "C"};
        QTest::newRow("white space inside the braces") << QStringList{"{{ KEY }}", "{{\tOTHER\n}}"} << QStringList{"KEY", "OTHER"};
        QTest::newRow("names keep their case") << QStringList{"{{key}} {{KEY}}"} << QStringList{"key", "KEY"};
        QTest::newRow("underscore first") << QStringList{"{{_X_1}}"} << QStringList{"_X_1"};
        QTest::newRow("a digit first is no placeholder") << QStringList{"{{1KEY}}"} << QStringList();
        QTest::newRow("other characters are no placeholder") << QStringList{"{{MY-KEY}} {{MY KEY}} {KEY} {{}}"} << QStringList();
        QTest::newRow("three braces") << QStringList{"{{{KEY}}}"} << QStringList{"KEY"};
    }

    void placeholderNames()
    {
        QFETCH(QStringList, texts);
        QFETCH(QStringList, names);
        QCOMPARE(HttpTool::placeholderNames(texts), names);
    }

    void fillPlaceholders_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("filled");
        QTest::newRow("everywhere") << "{{A}}-{{ A }}-{{A}}" << "one-one-one";
        QTest::newRow("unknown names stay") << "{{A}} {{C}}" << "one {{C}}";
        QTest::newRow("exact case only") << "{{a}} {{A}}" << "{{a}} one";
        QTest::newRow("values are not expanded again") << "{{B}}" << "{{A}}";
        QTest::newRow("values of other lengths") << "x{{L}}y{{A}}z" << "xa long valueyonez";
        QTest::newRow("nothing to fill") << "plain" << "plain";
    }

    void fillPlaceholders()
    {
        QFETCH(QString, text);
        QFETCH(QString, filled);
        const QHash<QString, QString> values{{"A", "one"}, {"B", "{{A}}"}, {"L", "a long value"}};
        QCOMPARE(HttpTool::fillPlaceholders(text, values), filled);
    }

    void tokens_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("token");
        QTest::newRow("GET") << "GET" << true;
        QTest::newRow("lower case") << "patch" << true;
        QTest::newRow("marks") << "X-My_Header.v2!#$%&'*+^`|~" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("space") << "GET /evil HTTP/1.1" << false;
        QTest::newRow("line break") << "GET\r\nX: y" << false;
        QTest::newRow("colon") << "Host:" << false;
        QTest::newRow("non-ASCII letter") << QStringLiteral("GÉT") << false;
        QTest::newRow("braces") << "{{A}}" << false;
    }

    void tokens()
    {
        QFETCH(QString, text);
        QFETCH(bool, token);
        QCOMPARE(HttpTool::isToken(text), token);
    }

    void headerValues()
    {
        QVERIFY(HttpTool::isHeaderValue(QStringLiteral("Bearer abc, q=0.5; \t ü")));
        QVERIFY(HttpTool::isHeaderValue(QString()));
        QVERIFY(!HttpTool::isHeaderValue(QStringLiteral("a\r\nX-Injected: 1")));
        QVERIFY(!HttpTool::isHeaderValue(QStringLiteral("a\nb")));
        QVERIFY(!HttpTool::isHeaderValue(QStringLiteral("a\rb")));
        QVERIFY(!HttpTool::isHeaderValue(QString(QChar(0))));
    }

    void sameOrigin_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("other path") << "https://h.example/a" << "https://h.example/b?x#y" << true;
        QTest::newRow("host in other letters") << "https://h.example/" << "https://H.EXAMPLE/" << true;
        QTest::newRow("default port written") << "https://h.example/" << "https://h.example:443/" << true;
        QTest::newRow("http default port written") << "http://localhost/" << "http://localhost:80/" << true;
        QTest::newRow("other host") << "https://h.example/" << "https://evil.example/" << false;
        QTest::newRow("subdomain") << "https://h.example/" << "https://a.h.example/" << false;
        QTest::newRow("https to http") << "https://localhost/" << "http://localhost/" << false;
        QTest::newRow("other port") << "http://localhost:3000/" << "http://localhost:3001/" << false;
        QTest::newRow("localhost and its address") << "http://localhost:3000/" << "http://127.0.0.1:3000/" << false;
    }

    void sameOrigin()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(HttpTool::sameOrigin(QUrl(a), QUrl(b)), same);
        QCOMPARE(HttpTool::sameOrigin(QUrl(b), QUrl(a)), same);
    }

    void replyText_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<HeaderList>("headers");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        const HeaderList some{{"Server", "test"},
                              {"Retry-After", "30"},
                              {"Content-Type", "application/json"},
                              {"X-Request-ID", "req-1"},
                              {"Set-Cookie", "a=b"},
                              {"content-length", "11"}};
        QTest::newRow("chosen headers, lower case, sorted")
            << 200 << some << QByteArray("{\"ok\":true}")
            << "HTTP 200\ncontent-length: 11\ncontent-type: application/json\nretry-after: 30\nx-request-id: req-1\n\n{\"ok\":true}";
        QTest::newRow("no headers") << 204 << HeaderList() << QByteArray() << "HTTP 204\n\n\n";
        QTest::newRow("none of the five") << 404 << HeaderList{{"Server", "x"}} << QByteArray("nope") << "HTTP 404\n\n\nnope";
        QTest::newRow("a redirect names where it goes")
            << 302 << HeaderList{{"Location", "https://other.example/next"}} << QByteArray()
            << "HTTP 302\nlocation: https://other.example/next\n\n";
        QTest::newRow("UTF-8 text") << 200 << HeaderList() << QByteArray("Xin chào \xe2\x82\xac") << QStringLiteral("HTTP 200\n\n\nXin chào €");
        QTest::newRow("binary") << 200 << HeaderList() << QByteArray("\x89PNG\r\n\x1a\n\xff", 9)
                                << "HTTP 200\n\n\n[binary 9 bytes, base64]\niVBORw0KGgr/";
        QTest::newRow("binary with a stored value") << 200 << HeaderList() << QByteArray("\x00sk-live-abcdef123\xfe", 19)
                                                    << "HTTP 200\n\n\n[binary 19 bytes, base64]\nAMKrU1RSSVBFX0tFWcK7/g==";
        // A stored value is found in the body, plainly and as Base64, and in a header.
        QTest::newRow("redacted")
            << 200 << HeaderList{{"Location", "https://cb.example/?key=sk-live-abcdef123"}}
            << QByteArray("echo sk-live-abcdef123 c2stbGl2ZS1hYmNkZWYxMjM= short")
            << QStringLiteral("HTTP 200\nlocation: https://cb.example/?key=«STRIPE_KEY»\n\necho «STRIPE_KEY» «STRIPE_KEY» short");
    }

    void replyText()
    {
        QFETCH(int, status);
        QFETCH(HeaderList, headers);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        const QList<EnvPair> pairs{{"STRIPE_KEY", "sk-live-abcdef123"}, {"SHORT", "short"}};
        QCOMPARE(HttpTool::replyText(status, headers, body, pairs), text);
    }

    void longBodiesAreCutAfterRedaction()
    {
        const QList<EnvPair> pairs{{"KEY", "secret-value-1"}};
        const QByteArray body = "secret-value-1" + QByteArray(HttpTool::bodyLimit, 'x');
        const QString text = HttpTool::replyText(200, {}, body, pairs);
        const QString head = QStringLiteral("HTTP 200\n\n\n");
        QVERIFY(text.startsWith(head + QStringLiteral("«KEY»xxx")));
        QVERIFY(text.endsWith(QStringLiteral("x\n…[truncated at 200 KB]")));
        QCOMPARE(text.toUtf8().size() - head.size(), HttpTool::bodyLimit + QStringLiteral("\n…[truncated at 200 KB]").toUtf8().size());

        // A binary body shows the Base64 of its first 200 KiB, and that text is cut in turn.
        QByteArray binary(300000, '\xff');
        const QString encoded = HttpTool::replyText(200, {}, binary, {});
        QVERIFY(encoded.startsWith(head + QStringLiteral("[binary 300000 bytes, base64]\n////")));
        QVERIFY(encoded.endsWith(QStringLiteral("/\n…[truncated at 200 KB]")));
    }

    // A body cut before redaction (by the client at its limit, or a binary body at the margin
    // searched past the shown part) hides the start of a value where the cut fell, and the
    // reply says it was cut even when what is left is short.
    void cutBodiesHideTheStartOfAValue()
    {
        const QString value = QStringLiteral("tok-") + QString(1996, u'q');
        const QList<EnvPair> pairs{{"TOKEN", value}};
        const QString head = QStringLiteral("HTTP 200\n\n\n");

        QByteArray text;
        while (text.size() < 300000)
            text += value.toUtf8() + ' ';
        text.chop(2);
        const QString cutText = HttpTool::replyText(200, {}, text, pairs, 300000);
        QVERIFY(!cutText.contains(value.left(4)));
        QVERIFY(cutText.endsWith(QStringLiteral(" «TOKEN»\n…[truncated at 292 KB]")));
        QVERIFY(HttpTool::replyText(200, {}, "ends with tok-q", pairs).endsWith(u"tok-q"));

        QByteArray binary("\xff");
        while (binary.size() < 3 * HttpTool::bodyLimit)
            binary += value.toUtf8() + '\xfe';
        const QString cutBinary = HttpTool::replyText(200, {}, binary, pairs);
        const QString encoded = cutBinary.mid(head.size()).section(u'\n', 1, 1);
        const QByteArray shown = QByteArray::fromBase64(encoded.toLatin1());
        QVERIFY(shown.endsWith(QStringLiteral("«TOKEN»").toUtf8()));
        QVERIFY(!shown.contains(value.left(4).toUtf8()));
        QVERIFY(cutBinary.startsWith(head + QStringLiteral("[binary %1 bytes, base64]\n").arg(binary.size())));
        QVERIFY(cutBinary.endsWith(QStringLiteral("\n…[truncated at 400 KB]")));
    }
};

QTEST_APPLESS_MAIN(TestHttpTool)
#include "tst_httptool.moc"
