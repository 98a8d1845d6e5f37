// Redaction and truncation of what the MCP tools hand back to an agent.

#include "Redaction.h"

#include <QRandomGenerator>
#include <QTextBoundaryFinder>
#include <QTest>

using Redaction::redactSecrets;
using Redaction::truncateOutput;

namespace {

// The rule read literally: longest search text first (stable), each replacing every
// occurrence in the text the earlier ones left. The one-pass search must agree with it.
QString redactOneByOne(QString text, const QList<EnvPair> &pairs)
{
    QList<std::pair<QString, QString>> entries; // (search, name)
    for (const EnvPair &pair : pairs) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, pair.value);
        int characters = 0;
        while (finder.toNextBoundary() >= 0)
            ++characters;
        if (characters <= 5)
            continue;
        entries.append({pair.value, pair.name});
        entries.append({QString::fromLatin1(pair.value.toUtf8().toBase64()), pair.name});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) {
        QTextBoundaryFinder fa(QTextBoundaryFinder::Grapheme, a.first), fb(QTextBoundaryFinder::Grapheme, b.first);
        int ca = 0, cb = 0;
        while (fa.toNextBoundary() >= 0)
            ++ca;
        while (fb.toNextBoundary() >= 0)
            ++cb;
        return ca > cb;
    });
    for (const auto &[search, name] : entries)
        text.replace(search, u'\u00ab' + name + u'\u00bb');
    return text;
}

} // namespace

class TestRedaction : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void redacts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<EnvPair>>("pairs");
        QTest::addColumn<QString>("expected");

        QTest::newRow("five characters stay") << QStringLiteral("pin abcde here") << QList<EnvPair>{{"PIN", "abcde"}}
                                               << QStringLiteral("pin abcde here");
        QTest::newRow("six characters go") << QStringLiteral("pin abcdef here") << QList<EnvPair>{{"PIN", "abcdef"}}
                                            << QStringLiteral("pin «PIN» here");
        // Five user-perceived characters in ten code units: still too short.
        const QString decomposed = QStringLiteral("e\u0301e\u0301e\u0301e\u0301e\u0301");
        QTest::newRow("five decomposed accents stay") << decomposed << QList<EnvPair>{{"A", decomposed}} << decomposed;
        QTest::newRow("six wide characters go") << QStringLiteral("日本語テキスト!") << QList<EnvPair>{{"JP", "本語テキスト"}}
                                                << QStringLiteral("日«JP»!");
        QTest::newRow("value between multi-byte text") << QStringLiteral("ký tự🔑sk-live-123456🔑cuối")
                                                       << QList<EnvPair>{{"STRIPE", "sk-live-123456"}}
                                                       << QStringLiteral("ký tự🔑«STRIPE»🔑cuối");
        QTest::newRow("every occurrence") << QStringLiteral("tok123456 and tok123456tok123456")
                                          << QList<EnvPair>{{"T", "tok123456"}} << QStringLiteral("«T» and «T»«T»");
        QTest::newRow("longest first") << QStringLiteral("[abcdefgh1234] [abcdefgh]")
                                       << QList<EnvPair>{{"SHORT", "abcdefgh"}, {"LONG", "abcdefgh1234"}}
                                       << QStringLiteral("[«LONG»] [«SHORT»]");
        // A shorter value that starts inside a longer one never wins over it.
        QTest::newRow("overlap goes to the longer value")
            << QStringLiteral("XYZabcdefghij") << QList<EnvPair>{{"B", "XYZabc"}, {"A", "abcdefghij"}}
            << QStringLiteral("XYZ«A»");
        QTest::newRow("same value, first pair names it")
            << QStringLiteral("v=shared-value") << QList<EnvPair>{{"FIRST", "shared-value"}, {"SECOND", "shared-value"}}
            << QStringLiteral("v=«FIRST»");
        QTest::newRow("Base64 form") << QStringLiteral("auth: aHVudGVyMmh1bnRlcjI=")
                                     << QList<EnvPair>{{"PW", "hunter2hunter2"}} << QStringLiteral("auth: «PW»");
        // Base64 of "user:" + the value does not contain the value's own Base64.
        QTest::newRow("Base64 of a longer text is not found")
            << QStringLiteral("Basic dXNlcjpodW50ZXIyaHVudGVyMg==") << QList<EnvPair>{{"PW", "hunter2hunter2"}}
            << QStringLiteral("Basic dXNlcjpodW50ZXIyaHVudGVyMg==");
        QTest::newRow("extra field values too")
            << QStringLiteral("id=AKIAEXAMPLE123 secret=wJalrXUtnFEMI/K7MDENG")
            << QList<EnvPair>{{"AWS_ACCESS_KEY_ID", "AKIAEXAMPLE123"}, {"AWS_SECRET_ACCESS_KEY", "wJalrXUtnFEMI/K7MDENG"}}
            << QStringLiteral("id=«AWS_ACCESS_KEY_ID» secret=«AWS_SECRET_ACCESS_KEY»");
        QTest::newRow("no pairs") << QStringLiteral("nothing to hide") << QList<EnvPair>{}
                                  << QStringLiteral("nothing to hide");
        // A value that is part of a key's name is replaced inside the name written before it,
        // as applying the entries one after another does.
        QTest::newRow("value inside an earlier name")
            << QStringLiteral("x=hunter2hunter2") << QList<EnvPair>{{"MY_PASSWORD", "hunter2hunter2"}, {"OTHER", "PASSWORD"}}
            << QStringLiteral("x=«MY_«OTHER»»");
    }

    void redacts()
    {
        QFETCH(QString, text);
        QFETCH(QList<EnvPair>, pairs);
        QFETCH(QString, expected);
        QCOMPARE(redactSecrets(text, pairs), expected);
        QCOMPARE(redactOneByOne(text, pairs), expected);
    }

    // Texts made of overlapping pieces of the values, compared with the rule read literally.
    void agreesWithReplacingOneByOne()
    {
        QRandomGenerator random(20240611);
        const QStringList alphabet{"a", "b", "c", "ab", "abc", "_K", "é", "«", "»", "🔑", " "};
        const auto pieces = [&](int count) {
            QString text;
            for (int i = 0; i < count; ++i)
                text += alphabet.at(random.bounded(alphabet.size()));
            return text;
        };
        for (int round = 0; round < 3000; ++round) {
            QList<EnvPair> pairs;
            const int pairCount = random.bounded(1, 6);
            for (int i = 0; i < pairCount; ++i)
                pairs.append({QStringLiteral("K%1").arg(random.bounded(3)) + (random.bounded(4) == 0 ? "abcabc" : ""),
                              pieces(random.bounded(3, 9))});
            QString text;
            const int parts = random.bounded(1, 12);
            for (int i = 0; i < parts; ++i) {
                const EnvPair &pair = pairs.at(random.bounded(pairs.size()));
                switch (random.bounded(4)) {
                case 0: text += pair.value; break;
                case 1: text += QString::fromLatin1(pair.value.toUtf8().toBase64()); break;
                case 2: text += pair.value.mid(random.bounded(pair.value.size())); break;
                default: text += pieces(random.bounded(1, 4)); break;
                }
            }
            const QString expected = redactOneByOne(text, pairs);
            if (redactSecrets(text, pairs) != expected)
                QFAIL(qPrintable(QStringLiteral("round %1 differs").arg(round)));
        }
    }

    void truncates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("expected");

        const QString full(65536, u'x');
        QTest::newRow("exactly the limit") << full << 65536 << full;
        QTest::newRow("one byte more") << full + u'y' << 65536 << full + QStringLiteral("\n…[truncated at 64 KB]");
        const QString http(204801, u'b');
        QTest::newRow("http limit") << http << 204800 << http.left(204800) + QStringLiteral("\n…[truncated at 200 KB]");
        // "ệ" is three bytes; the limit falls after its first byte.
        QTest::newRow("cut inside a character") << QString(65535, u'x') + QStringLiteral("ệz") << 65536
                                                << QString(65535, u'x') + QStringLiteral("\uFFFD\n…[truncated at 64 KB]");
        QTest::newRow("cut after two of its bytes") << QString(65534, u'x') + QStringLiteral("ệz") << 65536
                                                    << QString(65534, u'x') + QStringLiteral("\uFFFD\n…[truncated at 64 KB]");
        QTest::newRow("cut after the character") << QString(65533, u'x') + QStringLiteral("ệz") << 65536
                                                 << QString(65533, u'x') + QStringLiteral("ệ\n…[truncated at 64 KB]");
        QTest::newRow("empty") << QString() << 10 << QString();
    }

    void truncates()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QString, expected);
        QCOMPARE(truncateOutput(text, limit), expected);
    }

    // Where a byte limit may cut: never inside a character, and never before the first byte.
    void wholeCharacterPrefix_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("whole");
        const QByteArray e = QStringLiteral("ệ").toUtf8(); // three bytes
        const QByteArray emoji = QStringLiteral("😀").toUtf8(); // four bytes
        QTest::newRow("empty") << QByteArray() << 0 << 0;
        QTest::newRow("ascii") << QByteArray("abc") << 2 << 2;
        QTest::newRow("limit past the end") << QByteArray("abc") << 9 << 3;
        QTest::newRow("after a character") << "a" + e << 4 << 4;
        QTest::newRow("after its first byte") << "a" + e << 2 << 1;
        QTest::newRow("after two of its bytes") << "a" + e << 3 << 1;
        QTest::newRow("inside the first character") << e << 2 << 0;
        QTest::newRow("three bytes of four") << "ab" + emoji << 5 << 2;
        QTest::newRow("whole four-byte character") << "ab" + emoji << 6 << 6;
        QTest::newRow("stray continuation bytes") << QByteArray("\x80\x80", 2) << 2 << 2;
        QTest::newRow("one stray byte") << QByteArray("\xbf", 1) << 1 << 1;
    }

    void wholeCharacterPrefix()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, limit);
        QFETCH(int, whole);
        QCOMPARE(Redaction::wholeCharacterPrefix(bytes, limit), qsizetype(whole));
    }

    // Bytes that are not text: a value's UTF-8 bytes and their Base64 are found among them.
    void redactsBytes()
    {
        const QList<EnvPair> pairs{{"LONG", "sk-long-value-9"}, {"INNER", "long-value"}, {"ACCENT", "mật-khẩu-ẩn"},
                                   {"SHORT", "abcde"}};
        const QByteArray binary = QByteArray("\x00\xff", 2) + "sk-long-value-9|long-value|"
            + QStringLiteral("mật-khẩu-ẩn").toUtf8() + '|' + QStringLiteral("mật-khẩu-ẩn").toUtf8().toBase64()
            + "|abcde\xfe";
        QCOMPARE(Redaction::redactBytes(binary, pairs),
                 QByteArray("\x00\xff", 2) + QStringLiteral("«LONG»|«INNER»|«ACCENT»|«ACCENT»|abcde").toUtf8() + '\xfe');
        QCOMPARE(Redaction::redactBytes(binary, {}), binary);
    }
};

QTEST_GUILESS_MAIN(TestRedaction)
#include "tst_redaction.moc"
