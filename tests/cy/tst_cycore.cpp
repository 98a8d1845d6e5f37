// The cy tool's rules: the lines it writes for `cy env` and its reading of variable lists.

#include "CyClient.h"
#include "EnvFile.h"

#include <QTest>

class TestCyCore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void envLines_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("line"); // empty: no form fits
        QTest::newRow("plain") << QByteArray("abc") << QByteArray("K='abc'");
        QTest::newRow("empty") << QByteArray("") << QByteArray("K=''");
        QTest::newRow("dollar, quotes, new line") << QByteArray("$x \"y\"\nz") << QByteArray("K='$x \"y\"\nz'");
        QTest::newRow("single backslashes") << QByteArray("a\\b") << QByteArray("K='a\\b'");
        QTest::newRow("apostrophe") << QByteArray("it's") << QByteArray("K=\"it's\"");
        QTest::newRow("apostrophe and dollar") << QByteArray("it's $5") << QByteArray();
        QTest::newRow("apostrophe and backslash") << QByteArray("it\\'s") << QByteArray();
        QTest::newRow("two backslashes") << QByteArray("a\\\\b") << QByteArray();
        QTest::newRow("backslash at the end") << QByteArray("a\\") << QByteArray();
        QTest::newRow("carriage return") << QByteArray("a\rb") << QByteArray();
        QTest::newRow("NUL") << QByteArray("a\0b", 3) << QByteArray();
    }
    void envLines()
    {
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, line);
        const std::optional<std::string> written = EnvFile::line("K", value.toStdString());
        QCOMPARE(written.has_value(), !line.isEmpty());
        if (written)
            QCOMPARE(QByteArray::fromStdString(*written), line);
    }

    void variables()
    {
        const auto list = CyClient::parseVariables("A=" + QByteArray("x=1").toBase64().toStdString() + "\n_B2=");
        QVERIFY(list);
        QCOMPARE(list->size(), size_t(2));
        QCOMPARE(list->at(0).second, std::string("x=1"));
        QCOMPARE(list->at(1).first, std::string("_B2"));
        QVERIFY(CyClient::parseVariables("")->empty());
        for (const char *bad : {"A", "2A=eA==", "A-B=eA==", "A=e", "A=eA==\n=eA=="})
            QVERIFY2(!CyClient::parseVariables(bad), bad);
    }
};

QTEST_APPLESS_MAIN(TestCyCore)
#include "tst_cycore.moc"
