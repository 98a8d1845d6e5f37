/*
 * Checks the reading and writing of whole files through `AtomicFile`, comparing the raw bytes on
 * disk after each step. A write either replaces the complete content or fails, leaving the old
 * file as it was and nothing else in the folder. Further tests cover permission bits, text that is
 * not UTF-8, links, and snapshots that guard against changes made since a read. They work in a
 * temporary folder made anew for each run.
 */
#include "Support/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

class TestAtomicFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and each data row. Replacing `m_dir` also
    // removes the previous folder, so leftovers of one row cannot reach the next.
    void init();
    void writesAndReplaces();
    void failingWriteLeavesOldFileWhole_data();
    void failingWriteLeavesOldFileWhole();
    void keepsPermissionBits();
    void newFileMode();
    void refusesToOverwriteNonUtf8();
    void readText();
    void refusesNonRegularTarget();
    void writesThroughSymlink();
    void danglingLinkIsNeitherReadNorReplaced();
    void replacesOnlyTheFileRead();
    void byteOrderMarkIsKept();

private:
    QString path(const QString &name = QStringLiteral("file.txt")) const { return m_dir->filePath(name); }
    QByteArray contents(const QString &p) const
    {
        QFile f(p);
        // The marker keeps a file that cannot be opened apart from an empty one, which would
        // otherwise compare equal to empty content.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Hidden files are listed too, so a temporary file with a leading dot would also be found.
    QStringList leftovers() const { return QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestAtomicFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestAtomicFile::writesAndReplaces()
{
    QVERIFY(AtomicFile::write(path(), "first").ok());
    QCOMPARE(contents(path()), QByteArray("first"));
    QVERIFY(AtomicFile::write(path(), "second, longer").ok());
    QCOMPARE(contents(path()), QByteArray("second, longer"));
    // Empty data is a valid write: it leaves an empty file, not a missing one.
    QVERIFY(AtomicFile::write(path(), QByteArray()).ok());
    QCOMPARE(contents(path()), QByteArray());
    QCOMPARE(leftovers(), QStringList{QStringLiteral("file.txt")});
}

void TestAtomicFile::failingWriteLeavesOldFileWhole_data()
{
    QTest::addColumn<int>("failOnCall");
    QTest::addColumn<int>("error");
    QTest::newRow("disk full on first write") << 1 << ENOSPC;
    // With 1024 bytes a call, the third call fails after 2048 of the 50000 new bytes have been
    // written.
    QTest::newRow("disk full half way") << 3 << ENOSPC;
    QTest::newRow("I/O error half way") << 2 << EIO;
    // An error of 0 stands for a call that returns 0 and sets no `errno`.
    QTest::newRow("device writes nothing") << 2 << 0;
}

void TestAtomicFile::failingWriteLeavesOldFileWhole()
{
    QFETCH(int, failOnCall);
    QFETCH(int, error);
    // Old and new content differ in letter and length, so any mixture of the two would show.
    const QByteArray old(10000, 'o');
    QVERIFY(AtomicFile::write(path(), old).ok());

    int calls = 0;
    AtomicFile::Options options;
    // Writes 1 KiB at a time and fails on the Nth call.
    options.writeChunk = [&](int fd, const char *data, size_t size) -> ssize_t {
        if (++calls == failOnCall) {
            // Only the Nth call fails, so a writer that simply tried again after a 0 would
            // succeed. The test demands that it gives up.
            if (error == 0)
                return 0;
            errno = error;
            return -1;
        }
        // A short write is no failure; the writer has to go on with the rest. The 50000 bytes
        // would take 49 calls, so each row's failing call is reached.
        return ::write(fd, data, std::min<size_t>(size, 1024));
    };
    const auto result = AtomicFile::write(path(), QByteArray(50000, 'n'), options);
    QVERIFY(!result.ok());
    QVERIFY(result.errorMessage().contains(QStringLiteral("Cannot write")));
    QCOMPARE(contents(path()), old);
    QCOMPARE(leftovers(), QStringList{QStringLiteral("file.txt")});
}

void TestAtomicFile::keepsPermissionBits()
{
    QVERIFY(AtomicFile::write(path(), "x").ok());
    QVERIFY(::chmod(QFile::encodeName(path()).constData(), 0640) == 0);
    // `newFileMode` counts only for a file that does not exist yet: the 0640 set above must win
    // over the 0600 asked for here.
    QVERIFY(AtomicFile::write(path(), "y", {.newFileMode = 0600}).ok());
    struct stat st {};
    QVERIFY(::stat(QFile::encodeName(path()).constData(), &st) == 0);
    // The mask drops the file type, which `st_mode` holds along with the permission bits.
    QCOMPARE(int(st.st_mode & 07777), 0640);
}

void TestAtomicFile::newFileMode()
{
    QVERIFY(AtomicFile::write(path(), "x", {.newFileMode = 0644}).ok());
    struct stat st {};
    QVERIFY(::stat(QFile::encodeName(path()).constData(), &st) == 0);
    QCOMPARE(int(st.st_mode & 07777), 0644);
    // Without the option a new file can be read and written by its owner alone.
    QVERIFY(AtomicFile::write(path(QStringLiteral("secret")), "x").ok());
    QVERIFY(::stat(QFile::encodeName(path(QStringLiteral("secret"))).constData(), &st) == 0);
    QCOMPARE(int(st.st_mode & 07777), 0600);
}

void TestAtomicFile::refusesToOverwriteNonUtf8()
{
    // In UTF-8 the byte e9 opens a three-byte sequence, but a space follows, so the text is
    // invalid.
    const QByteArray latin1 = "caf\xe9 au lait\n";
    {
        QFile f(path());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(latin1);
    }
    // Must come before the call that logs. It also makes the warning a requirement: the test fails
    // if it never arrives.
    QTest::ignoreMessage(QtWarningMsg, "not overwriting a file that is not UTF-8: \"" + path().toUtf8() + "\"");
    const auto result = AtomicFile::writeText(path(), QStringLiteral("new"));
    QVERIFY(!result.ok());
    QVERIFY(result.errorMessage().contains(QStringLiteral("not UTF-8")));
    QCOMPARE(contents(path()), latin1);

    // UTF-8 files and missing files are fine.
    QVERIFY(AtomicFile::writeText(path(QStringLiteral("new.md")), QStringLiteral("Việt 😀")).ok());
    QCOMPARE(contents(path(QStringLiteral("new.md"))), QStringLiteral("Việt 😀").toUtf8());
    // The second write finds the file's own earlier UTF-8 text and may replace it.
    QVERIFY(AtomicFile::writeText(path(QStringLiteral("new.md")), QStringLiteral("again")).ok());
}

// A missing file reads as empty text by default and is an error when `false` is passed. The bytes
// ff and fe never occur in UTF-8, so they must give an error and not replacement characters.
void TestAtomicFile::readText()
{
    QCOMPARE(AtomicFile::readText(path(QStringLiteral("absent"))).value(), QString());
    QVERIFY(!AtomicFile::readText(path(QStringLiteral("absent")), false).ok());
    QVERIFY(AtomicFile::write(path(), "\xff\xfe").ok());
    QVERIFY(!AtomicFile::readText(path()).ok());
    QVERIFY(AtomicFile::write(path(), "đ").ok());
    QCOMPARE(AtomicFile::readText(path()).value(), QStringLiteral("đ"));
}

void TestAtomicFile::refusesNonRegularTarget()
{
    QVERIFY(QDir().mkpath(path(QStringLiteral("folder"))));
    QVERIFY(!AtomicFile::write(path(QStringLiteral("folder")), "x").ok());
    QVERIFY(QFileInfo(path(QStringLiteral("folder"))).isDir());
}

// The content goes to the link's target, and the link itself stays a link.
void TestAtomicFile::writesThroughSymlink()
{
    QVERIFY(AtomicFile::write(path(QStringLiteral("real.md")), "old").ok());
    QVERIFY(QFile::link(path(QStringLiteral("real.md")), path(QStringLiteral("link.md"))));
    QVERIFY(AtomicFile::writeText(path(QStringLiteral("link.md")), QStringLiteral("new")).ok());
    QVERIFY(QFileInfo(path(QStringLiteral("link.md"))).isSymLink());
    QCOMPARE(contents(path(QStringLiteral("real.md"))), QByteArray("new"));
}

// A link to nothing is not treated like a missing file: reading reports it instead of giving empty
// text, and writing neither creates the target nor puts a file in the link's place.
void TestAtomicFile::danglingLinkIsNeitherReadNorReplaced()
{
    QVERIFY(QFile::link(path(QStringLiteral("nowhere.md")), path(QStringLiteral("link.md"))));
    const auto read = AtomicFile::read(path(QStringLiteral("link.md")));
    QVERIFY(!read.ok());
    QCOMPARE(read.error().code, int(AtomicFile::danglingLink));
    const auto written = AtomicFile::writeText(path(QStringLiteral("link.md")), QStringLiteral("new"));
    QVERIFY(!written.ok());
    QCOMPARE(written.error().code, int(AtomicFile::danglingLink));
    QVERIFY(QFileInfo(path(QStringLiteral("link.md"))).isSymLink());
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("nowhere.md"))));
}

void TestAtomicFile::replacesOnlyTheFileRead()
{
    QVERIFY(AtomicFile::write(path(), "mine").ok());
    const auto snapshot = AtomicFile::read(path());
    QVERIFY(snapshot.ok());
    // Another program saves: same size, and quite possibly the same time stamp.
    QFile other(path());
    QVERIFY(other.open(QIODevice::WriteOnly));
    // "them" is as long as "mine", so the size cannot give the change away.
    other.write("them");
    other.close();
    AtomicFile::Options options;
    options.expected = *snapshot;
    const auto refused = AtomicFile::write(path(), "ours", options);
    QVERIFY(!refused.ok());
    QCOMPARE(refused.error().code, int(AtomicFile::changedSinceRead));
    QCOMPARE(contents(path()), QByteArray("them"));
    QCOMPARE(leftovers(), QStringList{QStringLiteral("file.txt")});

    // A fresh snapshot matches the file again, and the same write goes through.
    options.expected = *AtomicFile::read(path());
    QVERIFY(AtomicFile::write(path(), "ours", options).ok());
    QCOMPARE(contents(path()), QByteArray("ours"));
    // A file that did not exist when read must still not exist.
    AtomicFile::Options none;
    // Reading a missing file succeeds here, and its snapshot records the absence.
    none.expected = *AtomicFile::read(path(QStringLiteral("new.txt")));
    // Another file appearing in the same folder does not count as a change.
    QVERIFY(AtomicFile::write(path(QStringLiteral("other.txt")), "x").ok());
    QVERIFY(AtomicFile::write(path(QStringLiteral("new.txt")), "x", none).ok());
    // The write above created the file, so the same snapshot is now out of date.
    QCOMPARE(AtomicFile::write(path(QStringLiteral("new.txt")), "y", none).error().code, int(AtomicFile::changedSinceRead));
}

void TestAtomicFile::byteOrderMarkIsKept()
{
    // The literal is split because a hex escape takes every hex digit that follows, and would
    // swallow the "a".
    QVERIFY(AtomicFile::write(path(), "\xef\xbb\xbf" "a = 1\r\n").ok());
    const auto text = AtomicFile::readText(path());
    QVERIFY(text.ok());
    // The mark stays in the text as U+FEFF and the line end stays CRLF, which is why writing the
    // text back gives the same bytes.
    QCOMPARE(*text, QStringLiteral("\uFEFFa = 1\r\n"));
    QVERIFY(AtomicFile::writeText(path(), *text).ok());
    QCOMPARE(contents(path()), QByteArray("\xef\xbb\xbf" "a = 1\r\n"));
}

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"
