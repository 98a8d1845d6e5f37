// Redaction and truncation of what the MCP tools hand back to an agent.

#include "Agent/Redaction.h"

#include <QRandomGenerator>
#include <QTextBoundaryFinder>
#include <QTest>

using Redaction::redactSecrets;
using Redaction::truncateOutput;

namespace {

// The rule read literally: every form of every value, longest first (stable), each replacing
// every occurrence in the text the earlier ones left. The one-pass search must agree with it.
QList<std::pair<QString, QString>> entriesOneByOne(const QList<EnvPair> &pairs)
{
    const auto characters = [](const QString &text) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        int count = 0;
        while (finder.toNextBoundary() >= 0)
            ++count;
        return count;
    };
    struct Entry {
        QString search;
        QString name;
        int length;
    };
    QList<Entry> entries;
    for (const EnvPair &pair : pairs) {
        if (characters(pair.value) <= 5)
            continue;
        // The value by its characters, its encoded forms by their code units.
        const QStringList forms = Redaction::valueForms(pair.value);
        for (const QString &form : forms)
            entries.append({form, pair.name, int(&form == &forms.first() ? characters(form) : form.size())});
    }
    std::stable_sort(entries.begin(), entries.end(), [&](const auto &a, const auto &b) { return a.length > b.length; });
    QList<std::pair<QString, QString>> ordered; // (search, name)
    for (const Entry &entry : entries)
        ordered.append({entry.search, entry.name});
    return ordered;
}

QString redactOneByOne(QString text, const QList<EnvPair> &pairs)
{
    for (const auto &[search, name] : entriesOneByOne(pairs))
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
        // Base64 of "user:" + the value: the letters the value decides, up to the end.
        QTest::newRow("Base64 of a longer text")
            << QStringLiteral("Basic dXNlcjpodW50ZXIyaHVudGVyMg==") << QList<EnvPair>{{"PW", "hunter2hunter2"}}
            << QStringLiteral("Basic dXNlcjp«PW»");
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

    // Each form a program prints a value in, as Python's urllib, json and shlex, zsh's typeset
    // and base64 wrote them for this value (with / + " ' \\ a space and Vietnamese letters),
    // whole and inside longer texts; and texts that must stay as they are.
    void redactsEncodedForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        QTest::newRow("raw") << QStringLiteral("pw=Mật/khẩu+\"x'y\\z wÿ~>;") << QStringLiteral("pw=«PW»;");
        QTest::newRow("quote_plus") << QStringLiteral("GET /x?q=M%E1%BA%ADt%2Fkh%E1%BA%A9u%2B%22x%27y%5Cz+w%C3%BF~%3E&y=1") << QStringLiteral("GET /x?q=«PW»&y=1");
        QTest::newRow("quote keeps slash") << QStringLiteral("/p/M%E1%BA%ADt/kh%E1%BA%A9u%2B%22x%27y%5Cz%20w%C3%BF~%3E/") << QStringLiteral("/p/«PW»/");
        QTest::newRow("lower-case hex") << QStringLiteral("/p/M%e1%ba%adt%2fkh%e1%ba%a9u%2b%22x%27y%5cz%20w%c3%bf~%3e/") << QStringLiteral("/p/«PW»/");
        QTest::newRow("as the http tool sends it") << QStringLiteral("GET /p?k=M%E1%BA%ADt/kh%E1%BA%A9u+%22x'y%5Cz%20w%C3%BF~%3E HTTP/1.1")
                                                   << QStringLiteral("GET /p?k=«PW» HTTP/1.1");
        QTest::newRow("echoed in JSON with escaped slashes")
            << QStringLiteral("{\"line\":\"GET \\/p?k=M%E1%BA%ADt\\/kh%E1%BA%A9u+%22x'y%5Cz%20w%C3%BF~%3E HTTP\\/1.1\"}")
            << QStringLiteral("{\"line\":\"GET \\/p?k=«PW» HTTP\\/1.1\"}");
        QTest::newRow("Base64 echoed in JSON with escaped slashes")
            << QStringLiteral("{\"auth\":\"Basic YWJjZE3huq10L2to4bqpdSsieCd5XHogd8O\\/fj4=\"}")
            << QStringLiteral("{\"auth\":\"Basic YWJjZE«PW»\"}");
        QTest::newRow("strict percent") << QStringLiteral("v=M%E1%BA%ADt%2Fkh%E1%BA%A9u%2B%22x%27y%5Cz%20w%C3%BF~%3E") << QStringLiteral("v=«PW»");
        QTest::newRow("json.dumps") << QStringLiteral("{\"p\": \"M\\u1eadt/kh\\u1ea9u+\\\"x'y\\\\z w\\u00ff~>\"}") << QStringLiteral("{\"p\": \"«PW»\"}");
        QTest::newRow("json literal letters") << QStringLiteral("{\"p\":\"Mật/khẩu+\\\"x'y\\\\z wÿ~>\"}") << QStringLiteral("{\"p\":\"«PW»\"}");
        QTest::newRow("json escaped slash") << QStringLiteral("{\"p\":\"M\\u1eadt\\/kh\\u1ea9u+\\\"x'y\\\\z w\\u00ff~>\"}") << QStringLiteral("{\"p\":\"«PW»\"}");
        QTest::newRow("shlex.quote") << QStringLiteral("export PW='Mật/khẩu+\"x'\"'\"'y\\z wÿ~>'") << QStringLiteral("export PW='«PW»'");
        QTest::newRow("typeset -p") << QStringLiteral("typeset PW='Mật/khẩu+\"x'\\''y\\z wÿ~>'") << QStringLiteral("typeset PW='«PW»'");
        QTest::newRow("hex") << QStringLiteral("data 4de1baad742f6b68e1baa9752b227827795c7a2077c3bf7e3e end") << QStringLiteral("data «PW» end");
        QTest::newRow("HEX") << QStringLiteral("data 4DE1BAAD742F6B68E1BAA9752B227827795C7A2077C3BF7E3E end") << QStringLiteral("data «PW» end");
        QTest::newRow("Base64") << QStringLiteral("b64 TeG6rXQva2jhuql1KyJ4J3lceiB3w79+Pg==") << QStringLiteral("b64 «PW»");
        QTest::newRow("standard, 3 bytes before") << QStringLiteral("Authorization: Basic YWI6TeG6rXQva2jhuql1KyJ4J3lceiB3w79+Pg==") << QStringLiteral("Authorization: Basic YWI6«PW»");
        QTest::newRow("standard, 3 bytes before, more after") << QStringLiteral("Authorization: Basic YWI6TeG6rXQva2jhuql1KyJ4J3lceiB3w79+Pn4gYW5kIG1vcmU=") << QStringLiteral("Authorization: Basic YWI6«PW»n4gYW5kIG1vcmU=");
        QTest::newRow("standard, 4 bytes before") << QStringLiteral("Authorization: Basic YWJjZE3huq10L2to4bqpdSsieCd5XHogd8O/fj4=") << QStringLiteral("Authorization: Basic YWJjZE«PW»");
        QTest::newRow("standard, 4 bytes before, more after") << QStringLiteral("Authorization: Basic YWJjZE3huq10L2to4bqpdSsieCd5XHogd8O/fj5+IGFuZCBtb3Jl") << QStringLiteral("Authorization: Basic YWJjZE«PW»5+IGFuZCBtb3Jl");
        QTest::newRow("standard, 5 bytes before") << QStringLiteral("Authorization: Basic dXNlcjpN4bqtdC9raOG6qXUrIngneVx6IHfDv34+") << QStringLiteral("Authorization: Basic dXNlcjp«PW»");
        QTest::newRow("standard, 5 bytes before, more after") << QStringLiteral("Authorization: Basic dXNlcjpN4bqtdC9raOG6qXUrIngneVx6IHfDv34+fiBhbmQgbW9yZQ==") << QStringLiteral("Authorization: Basic dXNlcjp«PW»fiBhbmQgbW9yZQ==");
        QTest::newRow("URL-safe, 3 bytes before") << QStringLiteral("Authorization: Basic YWI6TeG6rXQva2jhuql1KyJ4J3lceiB3w79-Pg==") << QStringLiteral("Authorization: Basic YWI6«PW»");
        QTest::newRow("URL-safe, 3 bytes before, no fill") << QStringLiteral("t=YWI6TeG6rXQva2jhuql1KyJ4J3lceiB3w79-Pg") << QStringLiteral("t=YWI6«PW»");
        QTest::newRow("URL-safe, 3 bytes before, more after") << QStringLiteral("Authorization: Basic YWI6TeG6rXQva2jhuql1KyJ4J3lceiB3w79-Pn4gYW5kIG1vcmU=") << QStringLiteral("Authorization: Basic YWI6«PW»n4gYW5kIG1vcmU=");
        QTest::newRow("URL-safe, 4 bytes before") << QStringLiteral("Authorization: Basic YWJjZE3huq10L2to4bqpdSsieCd5XHogd8O_fj4=") << QStringLiteral("Authorization: Basic YWJjZE«PW»");
        QTest::newRow("URL-safe, 4 bytes before, no fill") << QStringLiteral("t=YWJjZE3huq10L2to4bqpdSsieCd5XHogd8O_fj4") << QStringLiteral("t=YWJjZE«PW»");
        QTest::newRow("URL-safe, 4 bytes before, more after") << QStringLiteral("Authorization: Basic YWJjZE3huq10L2to4bqpdSsieCd5XHogd8O_fj5-IGFuZCBtb3Jl") << QStringLiteral("Authorization: Basic YWJjZE«PW»5-IGFuZCBtb3Jl");
        QTest::newRow("URL-safe, 5 bytes before") << QStringLiteral("Authorization: Basic dXNlcjpN4bqtdC9raOG6qXUrIngneVx6IHfDv34-") << QStringLiteral("Authorization: Basic dXNlcjp«PW»");
        QTest::newRow("URL-safe, 5 bytes before, no fill") << QStringLiteral("t=dXNlcjpN4bqtdC9raOG6qXUrIngneVx6IHfDv34-") << QStringLiteral("t=dXNlcjp«PW»");
        QTest::newRow("URL-safe, 5 bytes before, more after") << QStringLiteral("Authorization: Basic dXNlcjpN4bqtdC9raOG6qXUrIngneVx6IHfDv34-fiBhbmQgbW9yZQ==") << QStringLiteral("Authorization: Basic dXNlcjp«PW»fiBhbmQgbW9yZQ==");
        // A form shorter than eight characters is not looked for: at one byte after a group of
        // three, the Base64 letters of "secret" alone are seven.
        QTest::newRow("short Base64 form stays") << QStringLiteral("x=eHNlY3JldHl6") << QStringLiteral("x=eHNlY3JldHl6");
        QTest::newRow("short value's percent form stays") << QStringLiteral("q=a%2Fb%20c") << QStringLiteral("q=a%2Fb%20c");
        QTest::newRow("unrelated hex stays") << QStringLiteral("commit 9f86d081884c7d659a2feaa0c55ad015a3bf4f1b")
                                             << QStringLiteral("commit 9f86d081884c7d659a2feaa0c55ad015a3bf4f1b");
        QTest::newRow("other percent text stays") << QStringLiteral("/p/M%E1%BA%ADt%2Fkh%E1%BA%A9u%2B%22x")
                                                  << QStringLiteral("/p/M%E1%BA%ADt%2Fkh%E1%BA%A9u%2B%22x");
    }

    void redactsEncodedForms()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const QList<EnvPair> pairs{{"PW", QStringLiteral("Mật/khẩu+\"x'y\\z wÿ~>")}, {"PIN", "a/b c"}, {"S", "secret"},
                                   {"HEX", "deadbeefcafe"}};
        QCOMPARE(redactSecrets(text, pairs), expected);
        QCOMPARE(redactOneByOne(text, pairs), expected);
    }

    // Texts made of overlapping pieces of the values, compared with the rule read literally.
    void agreesWithReplacingOneByOne()
    {
        QRandomGenerator random(20240611);
        const QStringList alphabet{"a", "b", "c", "ab", "abc", "_K", "é", "«", "»", "🔑", " ", "/", "+", "\"", "'", "\\", "%"};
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
                const QStringList forms = Redaction::valueForms(pair.value);
                const QString &form = forms.at(random.bounded(forms.size()));
                switch (random.bounded(6)) {
                case 0: text += pair.value; break;
                case 1: text += form; break;
                case 2: text += pair.value.mid(random.bounded(pair.value.size())); break;
                case 3: text += form.left(random.bounded(form.size())); break;
                case 4:
                    text += QString::fromLatin1((pieces(random.bounded(3)) + pair.value + pieces(random.bounded(3)))
                                                    .toUtf8()
                                                    .toBase64(random.bounded(2) ? QByteArray::Base64Encoding
                                                                                : QByteArray::Base64UrlEncoding));
                    break;
                default: text += pieces(random.bounded(1, 4)); break;
                }
            }
            const QString expected = redactOneByOne(text, pairs);
            if (redactSecrets(text, pairs) != expected)
                QFAIL(qPrintable(QStringLiteral("round %1 differs").arg(round)));
        }
    }

    // Whatever the bytes around it, a value of eight bytes or more inside a Base64 text is
    // found, in either alphabet.
    void findsValuesInsideAnyBase64()
    {
        QRandomGenerator random(7);
        const auto bytes = [&](int count) {
            QByteArray out;
            for (int i = 0; i < count; ++i)
                out += char(random.bounded(256));
            return out;
        };
        for (int round = 0; round < 2000; ++round) {
            const QString value = QString::fromLatin1(bytes(random.bounded(8, 24)).toBase64()).left(random.bounded(8, 20));
            const QByteArray whole = bytes(random.bounded(6)) + value.toUtf8() + bytes(random.bounded(4));
            const QString text = QString::fromLatin1(
                whole.toBase64(random.bounded(2) ? QByteArray::Base64Encoding : QByteArray::Base64UrlEncoding));
            if (!redactSecrets(text, {{"K", value}}).contains(QStringLiteral("«K»")))
                QFAIL(qPrintable(QStringLiteral("round %1: %2 not found in %3").arg(round).arg(value, text)));
        }
    }

    // A text that a limit cut before redaction also loses the start of a value at its end, in
    // any form, from four characters on.
    void redactsTheStartOfACutValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("four characters") << QStringLiteral("out: sk-l") << QStringLiteral("out: «KEY»");
        QTest::newRow("three characters stay") << QStringLiteral("out: sk-") << QStringLiteral("out: sk-");
        QTest::newRow("all but the last") << QStringLiteral("x sk-live-0123456789abcde") << QStringLiteral("x «KEY»");
        QTest::newRow("after a whole one") << QStringLiteral("sk-live-0123456789abcdef sk-live-01")
                                           << QStringLiteral("«KEY» «KEY»");
        QTest::newRow("percent form") << QStringLiteral("q=M%E1%BA%ADt%2Fk") << QStringLiteral("q=«PW»");
        QTest::newRow("JSON form") << QStringLiteral("{\"p\":\"M\\u1ea") << QStringLiteral("{\"p\":\"«PW»");
        QTest::newRow("Base64 inside a longer text") << QStringLiteral("Basic dXNlcjpN4bqtdC9ra")
                                                     << QStringLiteral("Basic dXNlcjp«PW»");
        QTest::newRow("cut inside a character") << QStringLiteral("pw=Mật/kh\uFFFD") << QStringLiteral("pw=«PW»");
        QTest::newRow("other ends stay") << QStringLiteral("done.\uFFFD") << QStringLiteral("done.\uFFFD");
        QTest::newRow("empty") << QString() << QString();
    }

    void redactsTheStartOfACutValue()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const QList<EnvPair> pairs{{"PW", QStringLiteral("Mật/khẩu+\"x'y\\z wÿ~>")}, {"KEY", "sk-live-0123456789abcdef"}};
        QCOMPARE(redactSecrets(text, pairs, Redaction::Ending::cut), expected);
        // A text that ends where its program stopped keeps what only looks like a start.
        if (!text.contains(QStringLiteral("sk-live-0123456789abcdef")))
            QCOMPARE(redactSecrets(text, pairs), text);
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

        // Encoded forms among bytes, and the start of a value where the bytes were cut (inside
        // a character, too).
        const QByteArray cut = QByteArray("\x00\xff", 2) + QByteArray("sk-long-value-9").toHex() + '|'
            + QStringLiteral("mật-khẩu-ẩn").toUtf8().left(10);
        QCOMPARE(Redaction::redactBytes(cut, pairs, Redaction::Ending::cut),
                 QByteArray("\x00\xff", 2) + QStringLiteral("«LONG»|«ACCENT»").toUtf8());
        QCOMPARE(Redaction::redactBytes(cut, pairs), QByteArray("\x00\xff", 2) + QStringLiteral("«LONG»|").toUtf8()
                                                         + QStringLiteral("mật-khẩu-ẩn").toUtf8().left(10));
    }
};

QTEST_GUILESS_MAIN(TestRedaction)
#include "tst_redaction.moc"
