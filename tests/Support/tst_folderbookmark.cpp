/*
 * Checks that make turns a folder into bytes to store and that resolve turns them back into a path
 * with a stale flag, while existingFolder gives the path only for a folder that is still there.
 * The first two tests work on real folders in a temporary directory; the others feed tables of bad
 * paths and bad bytes, which must be refused.
 */
#include "Support/FolderBookmark.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class TestFolderBookmark : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roundTrip();
    void staleWhenTheFolderIsGone();
    void refusesWhatIsNoFolder_data();
    void refusesWhatIsNoFolder();
    void unresolvableData_data();
    void unresolvableData();
};

void TestFolderBookmark::roundTrip()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("dự án"));
    QVERIFY(QDir().mkpath(folder));
    // The slash added here must be gone from the bookmark, which holds the bare path as UTF-8; the
    // accented folder name exercises the encoding.
    const auto bookmark = FolderBookmark::make(folder + QStringLiteral("/"));
    QVERIFY(bookmark);
    QCOMPARE(*bookmark, folder.toUtf8());
    const auto resolved = FolderBookmark::resolve(*bookmark);
    QVERIFY(resolved);
    QCOMPARE(resolved->path, folder);
    QVERIFY(!resolved->stale);
    QCOMPARE(FolderBookmark::existingFolder(bookmark), folder);
    QVERIFY(!FolderBookmark::existingFolder(std::nullopt));
}

void TestFolderBookmark::staleWhenTheFolderIsGone()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("gone"));
    QVERIFY(QDir().mkpath(folder));
    const auto bookmark = FolderBookmark::make(folder);
    QVERIFY(bookmark);
    // The removal has to come after make, which refuses a missing folder.
    QVERIFY(QDir(folder).removeRecursively());
    const auto resolved = FolderBookmark::resolve(*bookmark);
    QVERIFY(resolved);
    QCOMPARE(resolved->path, folder);
    QVERIFY(resolved->stale);
    QVERIFY(!FolderBookmark::existingFolder(bookmark));
}

void TestFolderBookmark::refusesWhatIsNoFolder_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("empty") << QString();
    QTest::newRow("relative") << QStringLiteral("relative/folder");
    QTest::newRow("missing") << QStringLiteral("/nowhere/at/all");
    QTest::newRow("a file") << QStringLiteral(ROVUDOVA_SOURCE_DIR "/CMakeLists.txt");
}

void TestFolderBookmark::refusesWhatIsNoFolder()
{
    QFETCH(QString, path);
    QVERIFY(!FolderBookmark::make(path));
}

void TestFolderBookmark::unresolvableData_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("relative") << QByteArray("home/user");
    // The length is given because the NUL would otherwise end the array after 5 bytes: 5 + 1 + 5 =
    // 11.
    QTest::newRow("embedded NUL") << QByteArray("/home\0/user", 11);
    QTest::newRow("foreign bookmark data") << QByteArray("book\x01\x02\x03mark");
}

void TestFolderBookmark::unresolvableData()
{
    QFETCH(QByteArray, data);
    QVERIFY(!FolderBookmark::resolve(data));
    // An empty array is a present value without bytes, a different case from std::nullopt.
    QVERIFY(!FolderBookmark::existingFolder(data));
}

QTEST_GUILESS_MAIN(TestFolderBookmark)
#include "tst_folderbookmark.moc"
