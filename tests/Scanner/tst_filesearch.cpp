// The history files' collection and search on small trees in a temporary home: which files are
// read and from where, what is found in them, and the two searches giving the same output.

#include "Scanner/EngineCache.h"
#include "Scanner/FileSearch.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>

#include <atomic>
#include <semaphore>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace LeakScan;

Q_DECLARE_METATYPE(LeakScan::SearchKind)

namespace {

constexpr qint64 MiB = 1024 * 1024;

// A home folder with files written relative to it.
struct Home {
    QTemporaryDir dir;

    QString path() const { return dir.path(); }
    QString file(const QString &relative) const { return dir.filePath(relative); }

    void write(const QString &relative, const QByteArray &bytes) const
    {
        const QString target = file(relative);
        QVERIFY(QDir().mkpath(QFileInfo(target).path()));
        QFile out(target);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(out.write(bytes), bytes.size());
    }
    void append(const QString &relative, const QByteArray &bytes) const
    {
        QFile out(file(relative));
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Append));
        QCOMPARE(out.write(bytes), bytes.size());
    }
    // A file of `size` bytes that takes no room: a hole.
    void sparse(const QString &relative, qint64 size) const
    {
        write(relative, {});
        QVERIFY(::truncate(QFile::encodeName(file(relative)).constData(), size) == 0);
    }
    FileCursor cursorOf(const QString &relative) const
    {
        struct stat status;
        if (::stat(QFile::encodeName(file(relative)).constData(), &status) != 0)
            return {};
        return {status.st_size, double(status.st_mtim.tv_sec) + double(status.st_mtim.tv_nsec) / 1e9};
    }
};

ScanSource source(const QStringList &paths, const QString &id = QStringLiteral("test"))
{
    return {id, QStringLiteral("Source ") + id, paths, QStringLiteral("terminal")};
}

// Random letters and digits: what the providers' patterns take after their prefixes.
QByteArray randomAlnum(QRandomGenerator &random, int length)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray out(length, Qt::Uninitialized);
    for (char &c : out)
        c = alphabet[random.bounded(62)];
    return out;
}

QByteArray anthropicKey(QRandomGenerator &random) { return "sk-ant-api03-" + randomAlnum(random, 40); }

// Ordinary text without any prefix in it.
QByteArray filler(qint64 size)
{
    static const QByteArray line = "The quick brown fox jumps over the lazy dog; nothing to see in this line.\n";
    QByteArray out;
    out.reserve(size);
    while (out.size() < size)
        out.append(line);
    out.truncate(size);
    return out;
}

Needle needle(const QString &value, int id = 1)
{
    return {QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-%1").arg(id, 12, 10, QLatin1Char('0'))),
            QStringLiteral("fp%1").arg(id), value};
}

ScanOutput scan(const Home &home, const QList<ScanSource> &sources, const QList<Needle> &needles = {},
                const Cursors &cursors = {}, SearchKind kind = SearchKind::engine)
{
    StopFlag stop;
    return scanFiles(home.path(), sources, *NeedleSearch::make(needles, kind), cursors, {}, stop);
}

// An engine cache in memory that keeps one database, as the sealed one does, counts its calls
// and can damage what it hands back.
struct MemoryCache final : EngineCache {
    mutable QByteArray source;
    mutable QByteArray database;
    mutable int keeps = 0;
    std::function<QByteArray(const QByteArray &)> damage;

    std::optional<QByteArray> find(QByteArrayView asked) const override
    {
        if (database.isEmpty() || asked != source)
            return std::nullopt;
        return damage ? damage(database) : database;
    }
    void keep(QByteArrayView kept, const QByteArray &bytes) const override
    {
        ++keeps;
        source = kept.toByteArray();
        database = bytes;
    }
};

QStringList unknownValues(const ScanOutput &output)
{
    QStringList values;
    for (const Unknown &unknown : output.unknown)
        values.append(unknown.value);
    return values;
}

QStringList fileNames(const SourceFiles &files, const Home &home)
{
    QStringList names;
    for (const FileEntry &entry : files.files)
        names.append(QDir(home.path()).relativeFilePath(entry.path));
    return names;
}

} // namespace

class TestFileSearch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Where reading starts, from the file's size and its cursor.
    void sizesAndCursors_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("cursorSize");   // -1: no cursor
        QTest::addColumn<bool>("sameTime");       // the cursor's mtime is the file's
        QTest::addColumn<qint64>("start");        // -1: not read
        QTest::newRow("empty") << qint64(0) << qint64(-1) << false << qint64(-1);
        QTest::newRow("one byte") << qint64(1) << qint64(-1) << false << qint64(0);
        QTest::newRow("largest") << qint64(314'572'800) << qint64(-1) << false << qint64(0);
        QTest::newRow("too large") << qint64(314'572'801) << qint64(-1) << false << qint64(-1);
        QTest::newRow("unchanged") << qint64(5000) << qint64(5000) << true << qint64(-1);
        QTest::newRow("same size, other time") << qint64(5000) << qint64(5000) << false << qint64(0);
        QTest::newRow("grown") << qint64(6000) << qint64(5000) << true << qint64(3976);
        QTest::newRow("grown from 800") << qint64(6000) << qint64(800) << true << qint64(0);
        QTest::newRow("grown from 1024") << qint64(6000) << qint64(1024) << true << qint64(0);
        QTest::newRow("grown from 1025") << qint64(6000) << qint64(1025) << true << qint64(1);
        QTest::newRow("shrunk") << qint64(5000) << qint64(6000) << true << qint64(0);
    }
    void sizesAndCursors()
    {
        QFETCH(qint64, size);
        QFETCH(qint64, cursorSize);
        QFETCH(bool, sameTime);
        QFETCH(qint64, start);
        Home home;
        home.sparse(QStringLiteral(".zsh_history"), size);
        const QString path = home.file(QStringLiteral(".zsh_history"));
        Cursors cursors;
        if (cursorSize >= 0)
            cursors.insert(path, {cursorSize, home.cursorOf(QStringLiteral(".zsh_history")).mtime + (sameTime ? 0 : 0.5)});

        const SourceFiles files = collectFiles(home.path(), source({QStringLiteral(".zsh_history")}), cursors);
        QVERIFY(files.exists);
        if (start < 0) {
            QVERIFY(files.files.isEmpty());
            QCOMPARE(files.bytes, 0);
        } else {
            QCOMPARE(files.files.size(), 1);
            QCOMPARE(files.files[0], (FileEntry{path, size, home.cursorOf(QStringLiteral(".zsh_history")).mtime, start}));
            QCOMPARE(files.bytes, size - start);
        }

        // Read from there to the end, and the cursor then holds the size and time collected.
        if (size > 100'000)
            return;
        const ScanOutput output = scan(home, {source({QStringLiteral(".zsh_history")})}, {}, cursors);
        QCOMPARE(output.bytes, start < 0 ? 0 : size - start);
        QCOMPARE(output.files, start < 0 ? 0 : 1);
        QCOMPARE(output.cursors.value(path), start < 0 ? cursors.value(path) : home.cursorOf(QStringLiteral(".zsh_history")));
    }

    void largestFileIsReadWhole()
    {
        Home home;
        home.sparse(QStringLiteral("h/largest"), 314'572'800);
        home.sparse(QStringLiteral("h/larger"), 314'572'801);
        const ScanOutput output = scan(home, {source({QStringLiteral("h")})});
        QCOMPARE(output.bytes, 314'572'800);
        QCOMPARE(output.files, 1);
        QCOMPARE(output.cursors.keys(), QStringList{home.file(QStringLiteral("h/largest"))});
    }

    // A rewrite that keeps the size within the same second is still a change.
    void modificationTimeKeepsItsFraction()
    {
        Home home;
        home.write(QStringLiteral(".bash_history"), "echo one\n");
        const QString path = home.file(QStringLiteral(".bash_history"));
        const QByteArray native = QFile::encodeName(path);
        const timespec first[2] = {{0, UTIME_OMIT}, {1'800'000'000, 100'000'000}};
        QVERIFY(utimensat(AT_FDCWD, native.constData(), first, 0) == 0);
        const ScanOutput before = scan(home, {source({QStringLiteral(".bash_history")})});
        QCOMPARE(before.cursors.value(path).mtime, 1'800'000'000.1);

        home.write(QStringLiteral(".bash_history"), "echo two\n");
        const timespec second[2] = {{0, UTIME_OMIT}, {1'800'000'000, 600'000'000}};
        QVERIFY(utimensat(AT_FDCWD, native.constData(), second, 0) == 0);
        const SourceFiles files = collectFiles(home.path(), source({QStringLiteral(".bash_history")}), before.cursors);
        QCOMPARE(files.files.size(), 1);
        QCOMPARE(files.files[0].start, 0);
    }

    void walkFilters()
    {
        Home home;
        const QByteArray text = "some history\n";
        for (const char *name : {"s/a.jsonl", "s/.hidden/b.jsonl", "s/deep/er/c.txt", "s/node_modules/d.js", "s/x/.git/config",
                                 "s/Cache/e", "s/cache/f", "s/shot.PNG", "s/clip.Mp4", "s/folder.zip/g", "s/.png", "s/noext.",
                                 "single.png", "outside/h.jsonl", "outside/i.jsonl"})
            home.write(QString::fromLatin1(name), text);
        QVERIFY(QFile::link(home.file(QStringLiteral("outside")), home.file(QStringLiteral("s/link-to-folder"))));
        QVERIFY(QFile::link(home.file(QStringLiteral("outside/h.jsonl")), home.file(QStringLiteral("s/link-to-file"))));
        QVERIFY(QFile::link(home.file(QStringLiteral("outside")), home.file(QStringLiteral("linked-source"))));
        QVERIFY(::mkfifo(QFile::encodeName(home.file(QStringLiteral("s/fifo"))).constData(), 0600) == 0);

        // Folders not entered, extensions in any case, links and other non-files left out;
        // hidden entries read; the order of the walk is by name, depth first.
        const SourceFiles folder = collectFiles(home.path(), source({QStringLiteral("s")}), {});
        QCOMPARE(fileNames(folder, home),
                 (QStringList{"s/.hidden/b.jsonl", "s/.png", "s/a.jsonl", "s/cache/f", "s/deep/er/c.txt", "s/folder.zip/g", "s/noext."}));
        QCOMPARE(folder.bytes, qint64(7 * text.size()));

        // A source path that is a file is read as it is; one that is a link is followed.
        const SourceFiles single = collectFiles(home.path(), source({QStringLiteral("single.png"), QStringLiteral("linked-source")}), {});
        QCOMPARE(fileNames(single, home), (QStringList{"single.png", "linked-source/h.jsonl", "linked-source/i.jsonl"}));

        // Paths that do not exist are passed over; one that exists makes the source present,
        // even when it holds nothing to read.
        QVERIFY(QDir().mkpath(home.file(QStringLiteral("empty"))));
        QVERIFY(!collectFiles(home.path(), source({QStringLiteral("missing"), QStringLiteral("missing/too")}), {}).exists);
        const SourceFiles empty = collectFiles(home.path(), source({QStringLiteral("missing"), QStringLiteral("empty")}), {});
        QVERIFY(empty.exists);
        QVERIFY(empty.files.isEmpty());

        const Collection collection = collectSourcesNow(
            home.path() + u'/',
            {source({QStringLiteral("s")}, QStringLiteral("one")), source({QStringLiteral("missing")}, QStringLiteral("two")),
             source({QStringLiteral("empty")}, QStringLiteral("three"))},
            {});
        QCOMPARE(collection, (Collection{qint64(7 * text.size()), {QStringLiteral("one"), QStringLiteral("three")}}));
        const ScanOutput output = scan(home, {source({QStringLiteral("s")}, QStringLiteral("one")),
                                             source({QStringLiteral("missing")}, QStringLiteral("two"))});
        QCOMPARE(output.foundSources, QSet<QString>{QStringLiteral("one")});
        QCOMPARE(output.files, 7);
    }

    void variants_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QList<QByteArray>>("variants");
        QTest::newRow("plain") << QStringLiteral("abcdefghij12") << QList<QByteArray>{"abcdefghij12"};
        QTest::newRow("slash") << QStringLiteral("ab/cd/efgh") << QList<QByteArray>{"ab/cd/efgh", "ab\\/cd\\/efgh"};
        QTest::newRow("quote") << QStringLiteral("pa\"ss\"word") << QList<QByteArray>{"pa\"ss\"word", "pa\\\"ss\\\"word"};
        QTest::newRow("backslash") << QStringLiteral("C:\\keys\\x") << QList<QByteArray>{"C:\\keys\\x", "C:\\\\keys\\\\x"};
        QTest::newRow("line feed") << QStringLiteral("line1\nline2") << QList<QByteArray>{"line1\nline2", "line1\\nline2"};
        // A line feed beside another escaped character: the JSON form and the line-feed form differ.
        QTest::newRow("line feed and slash")
            << QStringLiteral("a/b\nc") << QList<QByteArray>{"a/b\nc", "a\\/b\\nc", "a/b\\nc"};
        // The backslash of an escaped line feed is not doubled again.
        QTest::newRow("backslash and line feed")
            << QStringLiteral("a\\b\nc") << QList<QByteArray>{"a\\b\nc", "a\\\\b\\nc", "a\\b\\nc"};
        QTest::newRow("not ASCII") << QStringLiteral("mật/khẩu") << QList<QByteArray>{"m\xe1\xba\xadt/kh\xe1\xba\xa9u", "m\xe1\xba\xadt\\/kh\xe1\xba\xa9u"};
    }
    void variants()
    {
        QFETCH(QString, value);
        QFETCH(QList<QByteArray>, variants);
        QCOMPARE(needleVariants(needle(value)), variants);
    }

    // One hit per secret per file, in whichever form it stands, and one in each other file.
    void needleHits_data()
    {
        QTest::addColumn<SearchKind>("kind");
        QTest::newRow("reference") << SearchKind::reference;
        QTest::newRow("engine") << SearchKind::engine;
        QTest::newRow("engine, prefixes apart") << SearchKind::engineSplit;
    }
    void needleHits()
    {
        QFETCH(SearchKind, kind);
        Home home;
        const QString pem = QStringLiteral("-----BEGIN PRIVATE KEY-----\nMIIEvQIBADANBgkqhkiG9w0BAQEFAASC/+ab\n-----END PRIVATE KEY-----");
        home.write(QStringLiteral("h/1.jsonl"), R"({"content":"-----BEGIN PRIVATE KEY-----\nMIIEvQIBADANBgkqhkiG9w0BAQEFAASC\/+ab\n-----END PRIVATE KEY-----"})"
                                                "\npass: hunter2hunter2 hunter2hunter2\n");
        home.write(QStringLiteral("h/2.md"), "-----BEGIN PRIVATE KEY-----\\nMIIEvQIBADANBgkqhkiG9w0BAQEFAASC/+ab\\n-----END PRIVATE KEY-----\n");
        home.write(QStringLiteral("h/3.txt"), "-----BEGIN PRIVATE KEY-----\nMIIEvQIBADANBgkqhkiG9w0BAQEFAASC/+ab\n-----END PRIVATE KEY-----\n"
                                              "pw\\\"\\/\\\\rd-0123 and pw\"/\\rd-0123");
        home.write(QStringLiteral("h/4.txt"), "nothing here\n");
        // Two needles of one secret (a value and a field) give one hit per file.
        QList<Needle> needles{needle(pem, 1), needle(QStringLiteral("hunter2hunter2"), 2),
                              needle(QStringLiteral("pw\"/\\rd-0123"), 3), needle(QStringLiteral("MIIEvQIBADANBgkq"), 1)};

        const ScanOutput output = scan(home, {source({QStringLiteral("h")})}, needles, {}, kind);
        const auto hit = [&](int id, const char *file) {
            return Hit{needle({}, id).id, QStringLiteral("fp%1").arg(id), QStringLiteral("Source test"),
                       QStringLiteral("~/h/") + QLatin1String(file)};
        };
        QCOMPARE(output.hits, (QList<Hit>{hit(1, "1.jsonl"), hit(2, "1.jsonl"), hit(1, "2.md"), hit(1, "3.txt"), hit(3, "3.txt")}));
        QCOMPARE(output.files, 4);
        QVERIFY(output.unknown.isEmpty());
    }

    // A needle that straddles two reads is found in the second; its prefix is examined once,
    // in the read whose window holds the whole key.
    void acrossReads_data() { needleHits_data(); }
    void acrossReads()
    {
        QFETCH(SearchKind, kind);
        Home home;
        QRandomGenerator random(7);
        // The key starts 45 bytes before the end of the first read: cut there, the first read
        // alone would give a shorter key.
        const QByteArray key = anthropicKey(random);
        QByteArray first = filler(readSize - 45) + key.left(45);
        home.write(QStringLiteral("h/key"), first + key.mid(45) + "\n" + filler(1000));
        // The secret straddles the end of the first read.
        const QByteArray secret = "s3cr3t-" + randomAlnum(random, 30);
        home.write(QStringLiteral("h/secret"), filler(readSize - 10) + secret + "\n");

        const ScanOutput output = scan(home, {source({QStringLiteral("h")})}, {needle(QString::fromLatin1(secret))}, {}, kind);
        QCOMPARE(unknownValues(output), QStringList{QString::fromLatin1(key)});
        QCOMPARE(output.hits.size(), 1);
        QCOMPARE(output.hits[0].location, QStringLiteral("~/h/secret"));
        QCOMPARE(output.files, 2);
        QCOMPARE(output.bytes, qint64(readSize + key.size() - 45 + 1 + 1000 + readSize - 10 + secret.size() + 1));
    }

    // A file that ends with a full read: the places in the bytes that read passed on are still
    // examined before the file is finished.
    void keyInTheLastBytesOfAFullRead_data() { needleHits_data(); }
    void keyInTheLastBytesOfAFullRead()
    {
        QFETCH(SearchKind, kind);
        Home home;
        QRandomGenerator random(8);
        const QByteArray key = anthropicKey(random);
        QByteArray bytes = filler(readSize - 100) + key + "\n";
        bytes.append(filler(readSize - bytes.size()));
        home.write(QStringLiteral("h/exact"), bytes);
        const ScanOutput output = scan(home, {source({QStringLiteral("h")})}, {}, {}, kind);
        QCOMPARE(unknownValues(output), QStringList{QString::fromLatin1(key)});
        QCOMPARE(output.files, 1);
        QVERIFY(output.cursors.contains(home.file(QStringLiteral("h/exact"))));
    }

    void prefixPlacesPerBuffer()
    {
        // 1,000 places of one prefix: the first 400 are examined.
        QRandomGenerator random(9);
        QByteArray text;
        QStringList keys;
        for (int i = 0; i < 1000; ++i) {
            const QByteArray key = "ghp_" + randomAlnum(random, 36);
            keys.append(QString::fromLatin1(key));
            text += key + " ";
        }
        const std::vector<PrefixMatch> found = multiFind(text.toStdString(), prefixIndex(), prefixNeedles());
        QCOMPARE(found.size(), size_t(prefixMatchLimit));
        QCOMPARE(found.back().offset, 399 * 41);

        Home home;
        home.write(QStringLiteral("h/many"), text);
        for (const SearchKind kind : {SearchKind::reference, SearchKind::engine, SearchKind::engineSplit})
            QCOMPARE(unknownValues(scan(home, {source({QStringLiteral("h")})}, {}, {}, kind)), keys.mid(0, 400));

        // Overlapping places of two prefixes at one offset: both, by prefix number.
        const std::vector<PrefixMatch> openai = multiFind("x sk-proj-", prefixIndex(), prefixNeedles());
        QCOMPARE(openai.size(), size_t(2));
        QCOMPARE(openai[0].offset, 2);
        QCOMPARE(openai[1].offset, 2);
        QCOMPARE(prefixNeedles().at(openai[0].prefix).bytes, QByteArray("sk-proj-"));
        QCOMPARE(prefixNeedles().at(openai[1].prefix).bytes, QByteArray("sk-"));
    }

    void unknownKeys()
    {
        Home home;
        QRandomGenerator random(10);
        const QByteArray stored = anthropicKey(random);
        const QByteArray key = anthropicKey(random);
        const QByteArray other = "AKIA" + randomAlnum(random, 16).toUpper();
        // The window of 160 bytes ends inside "ậ": it is read as Latin-1, the key still matches.
        QByteArray multiByte = "ghp_" + randomAlnum(random, 36);
        const QString multiByteKey = QString::fromLatin1(multiByte);
        multiByte += " " + QByteArray(158 - multiByte.size(), 'a') + "\xe1\xba\xad tail";
        QVERIFY(QByteArray(multiByte.left(160)).endsWith("\xe1"));
        home.write(QStringLiteral("one/a"), stored + "\n" + key + "\nsk-ant-api03-EXAMPLEKEYabcdefghijklmnopqrstuvwxyz0123\n"
                                                     "sk-ant-aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n" + multiByte + "\n");
        home.write(QStringLiteral("one/b"), key + " " + other + "\n");
        home.write(QStringLiteral("two/c"), key + "\n");

        const ScanOutput output = scan(home, {source({QStringLiteral("one")}, QStringLiteral("1"))}, {needle(QString::fromLatin1(stored))});
        // Stored, placeholder and one-letter keys dropped; a key once, where it was first met.
        QCOMPARE(output.unknown, (QList<Unknown>{{QString::fromLatin1(key), QStringLiteral("Source 1"), QStringLiteral("~/one/a")},
                                                 {multiByteKey, QStringLiteral("Source 1"), QStringLiteral("~/one/a")},
                                                 {QString::fromLatin1(other), QStringLiteral("Source 1"), QStringLiteral("~/one/b")}}));
        QCOMPARE(output.hits.size(), 1);
        // Each source is searched on its own: there the key is new again.
        QCOMPARE(scan(home, {source({QStringLiteral("two")}, QStringLiteral("2"))}).unknown,
                 (QList<Unknown>{{QString::fromLatin1(key), QStringLiteral("Source 2"), QStringLiteral("~/two/c")}}));
    }

    void placeholders_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("placeholder");
        QTest::newRow("random") << QStringLiteral("sk-ant-Zq8vK2mW9xLpR4tY7nB3cF6hJ") << false;
        QTest::newRow("example in capitals") << QStringLiteral("sk-ant-EXAMPLE8vK2mW9xLpR4tY7nB") << true;
        QTest::newRow("your") << QStringLiteral("ghp_YourTokenZq8vK2mW9xLpR4tY7n") << true;
        QTest::newRow("xxxx") << QStringLiteral("AKIAXXXXZq8vK2mW9xLp") << true;
        QTest::newRow("demo") << QStringLiteral("hf_DemoZq8vK2mW9xLpR4tY7nB3cF6h") << true;
        QTest::newRow("test1234") << QStringLiteral("sk_test_test1234Zq8vK2mW9xLp") << true;
        QTest::newRow("one character") << QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaa") << true;
        QTest::newRow("seven characters") << QStringLiteral("abcdefgabcdefgabcdefg") << true;
        QTest::newRow("low entropy") << QStringLiteral("abcdefghaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa") << true;
    }
    void placeholders()
    {
        QFETCH(QString, value);
        QFETCH(bool, placeholder);
        QCOMPARE(isPlaceholder(value), placeholder);
    }

    // Raised from another thread while a long file is read: that file ends after its current
    // read, counted but keeping its old cursor; the source's other files stay unopened.
    void stopDuringALongFile()
    {
        Home home;
        home.write(QStringLiteral("h/a-long"), filler(3 * readSize));
        home.write(QStringLiteral("h/b-other"), "more\n");
        const QString path = home.file(QStringLiteral("h/a-long"));
        const Cursors old{{path, {10, 1.0}}};

        StopFlag stop;
        std::binary_semaphore reported(0), raised(0);
        std::thread stopper([&] {
            reported.acquire();
            stop.set(true);
            raised.release();
        });
        std::atomic<int> reports = 0;
        const ProgressHandler progress = [&](const QString &location, qint64 file, qint64 bytes) {
            if (reports++ == 0) {
                QCOMPARE(location, QStringLiteral("~/h/a-long"));
                QCOMPARE(file, 1);
                QCOMPARE(bytes, readSize);
                reported.release();
                raised.acquire();
            }
        };
        const ScanOutput output = scanFiles(home.path(), {source({QStringLiteral("h")}), source({QStringLiteral("h")}, QStringLiteral("next"))},
                                            *NeedleSearch::make({}), old, progress, stop);
        stopper.join();
        QCOMPARE(output.bytes, readSize);
        QCOMPARE(output.files, 1);
        QCOMPARE(output.cursors, old);
        QCOMPARE(reports.load(), 1);
        // The other sources are still collected, not read.
        QCOMPARE(output.foundSources, (QSet<QString>{QStringLiteral("test"), QStringLiteral("next")}));
    }

    // Every search gives the same finds for the same buffer: planted needles in their forms,
    // prefixes overlapping each other, next to multi-byte text and at the buffer's ends.
    void searchesAgreeOnBuffers()
    {
        for (quint32 seed = 1; seed <= 300; ++seed) {
            QRandomGenerator random(seed);
            QList<Needle> needles;
            for (int i = 0; i < 1 + int(random.bounded(12)); ++i) {
                QString value = QString::fromLatin1(randomAlnum(random, 10 + random.bounded(30)));
                if (random.bounded(3) == 0)
                    value.insert(random.bounded(value.size()), QStringLiteral("/\"\\\n").at(random.bounded(4)));
                // Now and then two needles of one secret, or a needle that is a prefix.
                needles.append(needle(random.bounded(8) == 0 ? QStringLiteral("sk-ant-api03-0123456789") : value,
                                      int(random.bounded(needles.size() + 1)) + 1));
            }
            const QList<QByteArray> pieces{"sk-", "sk-ant-", "sk-proj-", "ghp_", "AKIA", "re_", "SG.", "hf_", "npm_", "xoxb-",
                                           "\xe1\xba\xad", "\xc3", " ", "\n", "\\n", "\\/", "s", "sk", "github_pat_"};
            QByteArray buffer;
            const int size = int(random.bounded(4000));
            while (buffer.size() < size) {
                switch (random.bounded(4)) {
                case 0: buffer += pieces.at(random.bounded(pieces.size())); break;
                case 1: buffer += randomAlnum(random, 1 + random.bounded(40)); break;
                case 2: {
                    const QList<QByteArray> forms = needleVariants(needles.at(random.bounded(needles.size())));
                    buffer += forms.at(random.bounded(forms.size()));
                    break;
                }
                default: buffer += QByteArray(int(random.bounded(1, 5)), pieces.at(random.bounded(pieces.size())).at(0)); break;
                }
            }
            // Many places of one prefix now and then, beyond the limit.
            if (seed % 10 == 0)
                buffer += QByteArray("re_").repeated(450) + QByteArray("sk-").repeated(401);

            const auto reference = NeedleSearch::make(needles, SearchKind::reference);
            const auto engine = NeedleSearch::make(needles, SearchKind::engine);
            const auto split = NeedleSearch::make(needles, SearchKind::engineSplit);
            // The split engine once more, loaded from the database the first one kept.
            const auto cache = std::make_shared<MemoryCache>();
            NeedleSearch::make(needles, SearchKind::engineSplit, cache)->engineStats();
            const auto loaded = NeedleSearch::make(needles, SearchKind::engineSplit, cache);
            NeedleSearch::FileHits hits(size_t(reference->groupCount()));
            for (char &seen : hits)
                seen = random.bounded(3) == 0;
            const auto run = [&](const NeedleSearch &search) {
                NeedleSearch::FileHits state = hits;
                NeedleSearch::Finds finds;
                search.search(std::string_view(buffer.constData(), size_t(buffer.size())), state, finds);
                return std::tuple(state, finds.needles, finds.prefixes);
            };
            const auto expected = run(*reference);
            QCOMPARE(std::get<2>(expected), multiFind(buffer.toStdString(), prefixIndex(), prefixNeedles()));
            QVERIFY2(run(*engine) == expected, qPrintable(QStringLiteral("seed %1").arg(seed)));
            QVERIFY2(run(*split) == expected, qPrintable(QStringLiteral("seed %1").arg(seed)));
            QVERIFY2(run(*loaded) == expected, qPrintable(QStringLiteral("seed %1").arg(seed)));
            QVERIFY(engine->engineStats() && !engine->engineStats()->fellBack);
            QVERIFY(loaded->engineStats()->fromCache);
        }
    }

    // A needle is searched for through one piece of it, its anchor, and confirmed by its
    // variants around the anchor's place: values that share their ends, anchors standing
    // without their values, and variants that shift the anchor. Every search finds exactly
    // the needles whose variants stand in the buffer.
    void anchoredNeedles_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QByteArray>("buffer");
        QTest::addColumn<QList<int>>("found");
        const QString tail = QStringLiteral("Qx7Lm2Np9Rs4Tv8W");
        QTest::newRow("same ends, JSON form") << QStringList{QStringLiteral("first-") + tail, QStringLiteral("second/") + tail}
                                              << QByteArray("{\"k\":\"second\\/" + tail.toLatin1() + "\"}") << QList<int>{1};
        QTest::newRow("same ends, both") << QStringList{QStringLiteral("first-") + tail, QStringLiteral("second/") + tail}
                                         << QByteArray("second/" + tail.toLatin1() + " first-" + tail.toLatin1()) << QList<int>{0, 1};
        QTest::newRow("anchor without its value") << QStringList{QStringLiteral("pass/") + tail}
                                                  << QByteArray("xx " + tail.toLatin1() + " pass\\/" + tail.left(15).toLatin1())
                                                  << QList<int>{};
        QTest::newRow("anchor often, value last") << QStringList{QStringLiteral("a\"b\n") + tail + QStringLiteral("/z")}
                                                  << QByteArray(tail.toLatin1() + " ").repeated(300) + "a\\\"b\\n" + tail.toLatin1() + "\\/z"
                                                  << QList<int>{0};
        QTest::newRow("one value twice") << QStringList{tail + tail, tail + tail}
                                         << QByteArray("<" + tail.toLatin1() + tail.toLatin1() + ">") << QList<int>{0, 1};
        QTest::newRow("no anchor") << QStringList{QStringLiteral("ab/cd\"ef\\gh/ij")}
                                   << QByteArray("ab\\/cd\\\"ef\\\\gh\\/ij") << QList<int>{0};
    }
    void anchoredNeedles()
    {
        QFETCH(QStringList, values);
        QFETCH(QByteArray, buffer);
        QFETCH(QList<int>, found);
        QList<Needle> needles;
        for (int i = 0; i < values.size(); ++i)
            needles.append(needle(values.at(i), i + 1));
        for (const SearchKind kind : {SearchKind::reference, SearchKind::engine, SearchKind::engineSplit}) {
            const auto search = NeedleSearch::make(needles, kind);
            NeedleSearch::FileHits hits(size_t(search->groupCount()), 0);
            NeedleSearch::Finds finds;
            search->search(std::string_view(buffer.constData(), size_t(buffer.size())), hits, finds);
            QCOMPARE(QList<int>(finds.needles.cbegin(), finds.needles.cend()), found);
        }
    }

    // The engine takes its database from the cache only when it was compiled from the same
    // literals, and only when it loads; otherwise it compiles and keeps the new one. Either
    // way it finds what the plain search finds.
    void engineCache_data()
    {
        QTest::addColumn<QStringList>("second");   // the values of the second search
        QTest::addColumn<bool>("cutShort");        // the cache hands back half the bytes
        QTest::addColumn<bool>("fromCache");
        const QStringList first{QStringLiteral("alpha-Qx7Lm2Np9Rs4Tv8W"), QStringLiteral("beta/Zr5Kd8Wm3Hq6Ty1P\n")};
        QTest::newRow("same values") << first << false << true;
        QTest::newRow("same values, damaged") << first << true << false;
        QTest::newRow("one value changed") << QStringList{first.at(0), QStringLiteral("beta/Zr5Kd8Wm3Hq6Ty1Q\n")} << false << false;
        QTest::newRow("one value more") << (first + QStringList{QStringLiteral("gamma-Jc4Vb7Xn2Lp9Sd3F")}) << false << false;
        QTest::newRow("in another order") << QStringList{first.at(1), first.at(0)} << false << false;
    }
    void engineCache()
    {
        QFETCH(QStringList, second);
        QFETCH(bool, cutShort);
        QFETCH(bool, fromCache);
        const auto needlesOf = [](const QStringList &values) {
            QList<Needle> needles;
            for (int i = 0; i < values.size(); ++i)
                needles.append(needle(values.at(i), i + 1));
            return needles;
        };
        const auto cache = std::make_shared<MemoryCache>();
        if (cutShort)
            cache->damage = [](const QByteArray &bytes) { return bytes.first(bytes.size() / 2); };
        const auto first = NeedleSearch::make(needlesOf({QStringLiteral("alpha-Qx7Lm2Np9Rs4Tv8W"), QStringLiteral("beta/Zr5Kd8Wm3Hq6Ty1P\n")}),
                                              SearchKind::engineSplit, cache);
        QVERIFY(!first->engineStats()->fromCache);
        QCOMPARE(cache->keeps, 1);

        const QList<Needle> needles = needlesOf(second);
        const auto search = NeedleSearch::make(needles, SearchKind::engineSplit, cache);
        QCOMPARE(search->engineStats()->fromCache, fromCache);
        QVERIFY(!search->engineStats()->fellBack);
        QCOMPARE(cache->keeps, fromCache ? 1 : 2);
        // Each value in each of its forms, and the earlier set's values.
        QByteArray buffer = "alpha-Qx7Lm2Np9Rs4Tv8W beta/Zr5Kd8Wm3Hq6Ty1P\\n ";
        for (const Needle &one : needles)
            buffer += needleVariants(one).join(' ') + ' ';
        const auto finds = [&](const NeedleSearch &searching) {
            NeedleSearch::FileHits hits(size_t(searching.groupCount()), 0);
            NeedleSearch::Finds found;
            searching.search(std::string_view(buffer.constData(), size_t(buffer.size())), hits, found);
            return found.needles;
        };
        QCOMPARE(finds(*search), finds(*NeedleSearch::make(needles, SearchKind::reference)));
        QCOMPARE(int(finds(*search).size()), needles.size());
    }

    // The sealed cache gives its database back only for the same source under the same keys,
    // from a file that is whole; the file holds neither the source nor the database in clear.
    void sealedEngineCache_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QByteArray>("nameKey");
        QTest::addColumn<QByteArray>("sealKey");
        QTest::addColumn<int>("damage");   // 0 none, 1 cut short, 2 a byte changed, 3 removed
        QTest::addColumn<bool>("found");
        const QByteArray source = "literal Qx7Lm2Np9Rs4Tv8W";
        const QByteArray name(32, 'n'), seal(32, 's');
        QTest::newRow("same") << source << name << seal << 0 << true;
        QTest::newRow("other source") << QByteArray("literal Qx7Lm2Np9Rs4Tv8X") << name << seal << 0 << false;
        QTest::newRow("other name key") << source << QByteArray(32, 'm') << seal << 0 << false;
        QTest::newRow("other seal key") << source << name << QByteArray(32, 't') << 0 << false;
        QTest::newRow("cut short") << source << name << seal << 1 << false;
        QTest::newRow("a byte changed") << source << name << seal << 2 << false;
        QTest::newRow("no file") << source << name << seal << 3 << false;
    }
    void sealedEngineCache()
    {
        QFETCH(QByteArray, source);
        QFETCH(QByteArray, nameKey);
        QFETCH(QByteArray, sealKey);
        QFETCH(int, damage);
        QFETCH(bool, found);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("engine.sealed"));
        const QByteArray database = "database holding Qx7Lm2Np9Rs4Tv8W";
        SealedEngineCache(path, QByteArray(32, 'n'), *VaultKey::fromBytes(QByteArray(32, 's')))
            .keep("literal Qx7Lm2Np9Rs4Tv8W", database);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        QVERIFY(!bytes.contains("Qx7Lm2Np"));
        QCOMPARE(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
        if (damage == 1)
            bytes.chop(1);
        if (damage == 2)
            bytes[bytes.size() / 2] = char(bytes.at(bytes.size() / 2) ^ 1);
        QVERIFY(file.resize(0) && file.write(bytes) == bytes.size());
        file.close();
        if (damage == 3)
            QVERIFY(file.remove());

        const std::optional<QByteArray> back = SealedEngineCache(path, nameKey, *VaultKey::fromBytes(sealKey)).find(source);
        QCOMPARE(back.has_value(), found);
        if (found)
            QCOMPARE(*back, database);
    }

    // A long buffer where some prefixes have all their places early and others come late, with
    // places across every 64 KiB and 4 KiB boundary: the engines' pieces change nothing.
    void searchesAgreeOnLongBuffers()
    {
        for (quint32 seed = 1; seed <= 6; ++seed) {
            QRandomGenerator random(seed);
            QByteArray buffer = QByteArray("store_ are_ ").repeated(int(random.bounded(150, 450)));
            buffer += filler(600'000);
            const QList<QByteArray> prefixes{"re_", "sk-", "ghp_", "github_pat_", "sk-proj-", "SG.", "AKIA", "hf_"};
            for (qsizetype boundary = 4096; boundary < buffer.size() - 64; boundary += 4096) {
                const QByteArray &prefix = prefixes.at(random.bounded(prefixes.size()));
                const qsizetype at = boundary - random.bounded(int(prefix.size()) + 1);
                buffer.replace(at, prefix.size() + 20, prefix + randomAlnum(random, 20));
            }
            // One prefix fills up in the middle, others never do.
            buffer.replace(200'000, 401 * 4, QByteArray("sk- ").repeated(401));
            const QList<Needle> needles{needle(QString::fromLatin1(buffer.mid(300'000, 16))), needle(QStringLiteral("absent-value-1"), 2)};
            const auto run = [&](SearchKind kind) {
                NeedleSearch::FileHits hits(2, 0);
                NeedleSearch::Finds finds;
                NeedleSearch::make(needles, kind)->search(std::string_view(buffer.constData(), size_t(buffer.size())), hits, finds);
                return std::tuple(hits, finds.needles, finds.prefixes);
            };
            const auto expected = run(SearchKind::reference);
            QVERIFY(std::get<2>(expected).size() > 800);
            QVERIFY2(run(SearchKind::engine) == expected, qPrintable(QStringLiteral("seed %1").arg(seed)));
            QVERIFY2(run(SearchKind::engineSplit) == expected, qPrintable(QStringLiteral("seed %1").arg(seed)));
        }
    }

    // The same over whole files: needles and keys planted across the carry, across reads, in
    // the last 4 KiB of a read and at a file's end; the outputs are identical.
    void searchesAgreeOnFiles()
    {
        for (quint32 seed = 1; seed <= 3; ++seed) {
            QRandomGenerator random(seed * 7919);
            Home home;
            QList<Needle> needles;
            QList<QByteArray> planted;
            for (int i = 0; i < 20; ++i) {
                QByteArray value = randomAlnum(random, 12 + random.bounded(60));
                if (i % 3 == 0)
                    value.insert(random.bounded(value.size()), i % 2 ? "/" : "\n");
                needles.append(needle(QString::fromLatin1(value), i + 1));
                const QList<QByteArray> forms = needleVariants(needles.last());
                planted.append(forms.at(random.bounded(forms.size())));
            }
            for (int i = 0; i < 40; ++i) {
                const char *prefixes[] = {"sk-ant-api03-", "ghp_", "AKIA", "re_", "SG.", "sk-proj-", "xoxb-", "hf_"};
                planted.append(QByteArray(prefixes[random.bounded(8)]) + randomAlnum(random, 20 + random.bounded(60)));
            }
            for (int f = 0; f < 3; ++f) {
                const qint64 size = (f + 1) * readSize + qint64(random.bounded(3)) * 2048 - 2048;
                QByteArray bytes = filler(size);
                // Around each read's end and the carry's start, and anywhere.
                for (int i = 0; i < 60; ++i) {
                    const QByteArray &piece = planted.at(random.bounded(planted.size()));
                    const qint64 edge = readSize * (1 + random.bounded(f + 1)) - (random.bounded(2) ? carrySize : 0);
                    qint64 at = i % 3 == 0 ? qint64(random.bounded(size)) : edge - piece.size() + random.bounded(2 * piece.size());
                    at = std::clamp<qint64>(at, 0, size - piece.size());
                    bytes.replace(at, piece.size(), piece);
                    if (i % 7 == 0 && at + piece.size() + 2 < size)
                        bytes.replace(at + piece.size(), 2, "\xc3\xa9");
                }
                home.write(QStringLiteral("h/%1").arg(f), bytes);
            }
            const ScanOutput reference = scan(home, {source({QStringLiteral("h")})}, needles, {}, SearchKind::reference);
            QVERIFY(!reference.hits.isEmpty());
            QVERIFY(!reference.unknown.isEmpty());
            QCOMPARE(scan(home, {source({QStringLiteral("h")})}, needles, {}, SearchKind::engine), reference);
            QCOMPARE(scan(home, {source({QStringLiteral("h")})}, needles, {}, SearchKind::engineSplit), reference);
        }
    }

    // Grown files: only what grew is read again, with the step back.
    void secondScanReadsWhatGrew()
    {
        Home home;
        home.write(QStringLiteral("h/a"), filler(5000));
        home.write(QStringLiteral("h/b"), filler(800));
        home.write(QStringLiteral("h/c"), filler(300));
        const QList<ScanSource> sources{source({QStringLiteral("h")})};
        const ScanOutput first = scan(home, sources);
        QCOMPARE(first.files, 3);

        home.append(QStringLiteral("h/a"), filler(1000));
        home.append(QStringLiteral("h/b"), filler(5200));
        const ScanOutput second = scan(home, sources, {}, first.cursors);
        QCOMPARE(second.files, 2);
        QCOMPARE(second.bytes, (1000 + 1024) + 6000);
        QCOMPARE(second.cursors.value(home.file(QStringLiteral("h/c"))), first.cursors.value(home.file(QStringLiteral("h/c"))));
        QCOMPARE(second.cursors.value(home.file(QStringLiteral("h/a"))).size, 6000);
        QCOMPARE(scan(home, sources, {}, second.cursors).files, 0);
    }

    // The asynchronous entry points run with copies on the search pool's thread, which gives
    // way to the user's work, and come back here.
    void asynchronousEntryPoints()
    {
        Home home;
        QRandomGenerator random(11);
        const QByteArray key = anthropicKey(random);
        home.write(QStringLiteral(".zsh_history"), "export K=" + key + "\n");
        const ScanSource shell = source({QStringLiteral(".zsh_history")}, QStringLiteral("shell"));

        const Collection collection = QCoro::waitFor(collectSources(home.path(), {shell}, {}));
        QCOMPARE(collection, (Collection{qint64(key.size() + 10), {QStringLiteral("shell")}}));
        const int mainNice = ::getpriority(PRIO_PROCESS, id_t(::gettid()));
        std::atomic<int> nice = -100;
        std::atomic<bool> onMainThread = true;
        const ProgressHandler progress = [&](const QString &, qint64, qint64) {
            nice = ::getpriority(PRIO_PROCESS, id_t(::gettid()));
            onMainThread = QThread::currentThread() == qApp->thread();
        };
        const ScanOutput output = QCoro::waitFor(
            scanSource(home.path(), shell, NeedleSearch::make({}), {}, std::make_shared<StopFlag>(), progress));
        QCOMPARE(nice.load(), std::max(mainNice, backgroundNice));
        QVERIFY(!onMainThread);
        QCOMPARE(::getpriority(PRIO_PROCESS, id_t(::gettid())), mainNice);
        QCOMPARE(unknownValues(output), QStringList{QString::fromLatin1(key)});
        QCOMPARE(output.foundSources, QSet<QString>{QStringLiteral("shell")});
    }
};

QTEST_GUILESS_MAIN(TestFileSearch)
#include "tst_filesearch.moc"
