/*
 * Runs the download watcher on real files in temporary folders. Some tests call the static folder
 * walk directly and look at which files it picks and remembers. The others go the whole way: a
 * file is written, a scan or a started watcher picks it up, the key in it becomes a suggestion in
 * the vault store, and a callback records what was handed on. That path needs the lock open and
 * the vault loaded. Watching works through the event loop, so those tests wait for a state or a
 * signal instead of checking at once.
 */
#include "FakeAuthenticator.h"
#include "FakeKeys.h"
#include "Model/Fingerprint.h"
#include "Support/UserDefaults.h"
#include "Vault/AppLock.h"
#include "VaultStoreFixture.h"
#include "Watchers/DownloadWatcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Waits on the event loop for `condition`, at most `timeout`: never a blind sleep.
constexpr int waitLimit = 10000;

// Must give the same key for the same alphabet: several tests call it once to write the file and
// again to compare. A different alphabet stands for a different key.
QString openAIKey(const QString &alphabet = FakeKeys::filler(33))
{
    return u"sk-proj-"_s + FakeKeys::filler(48, alphabet);
}
// The PORT line is an ordinary setting beside the key, and must not become a suggestion of its
// own.
QByteArray dotenv(const QString &key) { return "PORT=3000\nOPENAI_API_KEY=" + key.toUtf8() + "\n"; }

// Makes missing parent folders, so a nested name such as a/b/key.env works, and replaces what the
// file held.
bool write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Moves the file's modification time by `seconds`, as a later download over it would.
bool touch(const QString &path, int seconds)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    // utimensat sets both times, so the access time is passed back as it was. The nanoseconds are
    // kept too, which makes the shift exactly `seconds`; a test compares the difference with 5.
    const timespec times[2] = {info.st_atim, {info.st_mtim.tv_sec + seconds, info.st_mtim.tv_nsec}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// The hash has no fixed order, so the names are sorted before they are compared.
QStringList names(const QHash<QString, double> &seen, const QString &folder)
{
    QStringList out;
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        out.append(QDir(folder).relativeFilePath(it.key()));
    out.sort();
    return out;
}

// Not sorted, on purpose of comparison: the result also shows the order in which the walk found
// the files.
QStringList foundNames(const DownloadWatcher::Walk &walk, const QString &folder)
{
    QStringList out;
    for (const DownloadWatcher::Found &found : walk.found)
        out.append(QDir(folder).relativeFilePath(found.path));
    return out;
}

// A Downloads folder in the temporary home, a vault store with the lock open and the vault
// loaded, and a watcher on them that records what it hands on.
struct DownloadsFixture {
    // The order of the members matters: the lock is built from the vault's settings and clock and
    // from the authenticator, so both come before it.
    VaultStoreFixture vault;
    FakeAuthenticator authenticator;
    AppLock lock{*vault.defaults, vault.clock, authenticator};
    // Lies in the home folder so that a trashed file lands in the home trash, where
    // trashMovesForgetsAndDrops looks for it. On another file system the trash could be a
    // different folder.
    QTemporaryDir home{QDir::homePath() + u"/downloads-XXXXXX"_s};
    QString folder = home.filePath(u"Downloads"_s);
    // Declared after the vault and the lock it refers to, so it is destroyed before them.
    std::unique_ptr<DownloadWatcher> watcher;
    // One inner list for each callback, so its size counts reports, not suggestions.
    QList<QList<SecretSuggestion>> found;

    DownloadsFixture()
    {
        QDir().mkpath(folder);
        // The store is tied to the lock here; lockedScanWaitsForTheUnlock relies on this when
        // locking leaves the store unloaded.
        lock.bindVaultStore(*vault.store);
        lock.setLocked(false);
        vault.load();
        make();
    }

    // Replaces the watcher over the same settings and store, which acts as a restart of the
    // program. The callback belongs to one watcher and has to be set again.
    void make(bool underTestRunner = false)
    {
        watcher = std::make_unique<DownloadWatcher>(DownloadWatcher::Services{*vault.defaults, *vault.store, lock},
                                                    folder, underTestRunner);
        watcher->setOnFound([this](const QList<SecretSuggestion> &list) { found.append(list); });
    }

    QString path(const QString &name) const { return folder + u'/' + name; }
    // Runs an event loop until the scan's coroutine has ended, so its results can be checked on
    // the next line. The watcher need not be started.
    void scan() { QCoro::waitFor(watcher->scan(false)); }
    bool startWatching()
    {
        watcher->start();
        // start returns while the folder is still being checked, so the watching state is only
        // reached once the event loop has run.
        return QTest::qWaitFor([&] { return watcher->state() == DownloadWatcher::State::watching; }, waitLimit);
    }
    QList<SecretSuggestion> suggestionsOf(const QString &path) const
    {
        QList<SecretSuggestion> out;
        for (const SecretSuggestion &s : vault.store->queries().suggestions()) {
            // Suggestions from another origin, such as the clipboard, give a null pointer here and
            // are passed over.
            const auto *file = std::get_if<SecretSuggestion::DownloadedFile>(&s.origin);
            if (file && file->path == path)
                out.append(s);
        }
        return out;
    }
};

} // namespace

// The class has no fields: each test builds its own folder or fixture, so no test depends on what
// another left behind.
class TestDownloadWatcher : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstStartProposesWhatIsThere();
    void aDownloadedFileIsFoundSoon();
    void aBurstGivesOneScan();
    void onlyChangedFilesAreParsedAgain();
    void candidateNames_data();
    void candidateNames();
    void twoLevelsDeep();
    void atMostThreeThousandFiles_data();
    void atMostThreeThousandFiles();
    void linksAreNeverFollowed();
    void storedDismissedAndRepeatedValues();
    void atTheStoresCapNothingIsReported();
    void switchedOff();
    void missingFolderIsNotWatched();
    void underTheTestRunnerNothingStarts();
    void trashMovesForgetsAndDrops();
    void trashOfAMissingPathChangesNothing();
    void lockedScanWaitsForTheUnlock();
    void rememberedFiles_data();
    void rememberedFiles();
};

void TestDownloadWatcher::firstStartProposesWhatIsThere()
{
    DownloadsFixture f;
    const QString key = openAIKey();
    // Written before the watcher starts, so no change in the folder will announce it. Only the
    // scan that follows a start can find it.
    QVERIFY(write(f.path(u".env"_s), dotenv(key)));
    QVERIFY(f.startWatching());
    QTRY_COMPARE_WITH_TIMEOUT(f.found.size(), 1, waitLimit);
    QCOMPARE(f.found.at(0).size(), 1);
    const SecretSuggestion &suggestion = f.found.at(0).at(0);
    QCOMPARE(suggestion.detection.value, key);
    QCOMPARE(suggestion.origin, SecretSuggestion::Origin(SecretSuggestion::DownloadedFile{f.path(u".env"_s)}));
    QCOMPARE(f.watcher->lastFound(), f.found.at(0));
    QCOMPARE(f.vault.store->queries().suggestions().constFirst(), suggestion);
    // Remembered in the settings, for the next start.
    const QVariantMap stored = f.vault.defaults->value(QLatin1String(DownloadWatcher::seenKey)).toMap();
    QCOMPARE(stored.keys(), QStringList{f.path(u".env"_s)});
}

void TestDownloadWatcher::aDownloadedFileIsFoundSoon()
{
    DownloadsFixture f;
    // The spy comes before the start so that the first scan cannot be missed.
    QSignalSpy scans(f.watcher.get(), &DownloadWatcher::scanned);
    QVERIFY(f.startWatching());
    QTRY_COMPARE_WITH_TIMEOUT(scans.count(), 1, waitLimit);
    // A scan that finds nothing still signals its end, but hands nothing on.
    QVERIFY(f.found.isEmpty());

    // As a browser downloads: the partial file, then its final name.
    const QString fixture = QStringLiteral(ROVUDOVA_TEST_DATA "/credential-files/accessKeys.csv");
    QVERIFY(QFile::copy(fixture, f.path(u"accessKeys.csv.crdownload"_s)));
    QVERIFY(QFile::rename(f.path(u"accessKeys.csv.crdownload"_s), f.path(u"accessKeys.csv"_s)));
    // A tighter limit than waitLimit: this is where "soon" is checked. The partial name is no
    // candidate, so the report must carry the final one.
    QTRY_COMPARE_WITH_TIMEOUT(f.found.size(), 1, 4000);
    QCOMPARE(f.found.at(0).at(0).origin,
             SecretSuggestion::Origin(SecretSuggestion::DownloadedFile{f.path(u"accessKeys.csv"_s)}));
}

void TestDownloadWatcher::aBurstGivesOneScan()
{
    DownloadsFixture f;
    QSignalSpy scans(f.watcher.get(), &DownloadWatcher::scanned);
    QVERIFY(f.startWatching());
    // The first scan has to be over before the files are written. Otherwise it could pick up some
    // of them, and the count of 2 below would prove nothing.
    QTRY_COMPARE_WITH_TIMEOUT(scans.count(), 1, waitLimit);

    // Every file gets a different key, because a value repeated across files gives only one
    // suggestion.
    for (int i = 0; i < 10; ++i)
        QVERIFY(write(f.path(u"key%1.env"_s.arg(i)), dotenv(openAIKey(u"Burst%1Key"_s.arg(i)))));
    QTRY_COMPARE_WITH_TIMEOUT(scans.count(), 2, waitLimit);
    // No other scan is on its way.
    QVERIFY(!f.watcher->isScanPending());
    QCOMPARE(f.found.size(), 1);
    QCOMPARE(f.found.at(0).size(), 10);
}

// A file is parsed again only when its modification time moved; a renamed one is new, and a
// file that went is forgotten.
void TestDownloadWatcher::onlyChangedFilesAreParsedAgain()
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    QVERIFY(write(folder + u"/.env"_s, dotenv(openAIKey())));
    QVERIFY(write(folder + u"/keep.env"_s, dotenv(openAIKey(u"Keep9Me"_s))));

    const DownloadWatcher::Walk first = DownloadWatcher::collectCandidates(folder, {});
    QCOMPARE(foundNames(first, folder), (QStringList{u".env"_s, u"keep.env"_s}));
    // Given the times from the first walk, the second has nothing new to parse.
    QCOMPARE(DownloadWatcher::collectCandidates(folder, first.seen).found.size(), 0);

    // Only the time moves and the content stays, so the time alone makes the file count as
    // changed.
    QVERIFY(touch(folder + u"/.env"_s, 5));
    // A rename keeps the modification time, so it is the unknown path that makes kept.env new.
    QVERIFY(QFile::rename(folder + u"/keep.env"_s, folder + u"/kept.env"_s));
    const DownloadWatcher::Walk second = DownloadWatcher::collectCandidates(folder, first.seen);
    QCOMPARE(foundNames(second, folder), (QStringList{u".env"_s, u"kept.env"_s}));
    // keep.env is gone from the map: a walk returns what it saw this time and does not add to the
    // old entries.
    QCOMPARE(names(second.seen, folder), (QStringList{u".env"_s, u"kept.env"_s}));
    // The values are modification times in seconds.
    QCOMPARE(second.seen.value(folder + u"/.env"_s), first.seen.value(folder + u"/.env"_s) + 5);
}

void TestDownloadWatcher::candidateNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("candidate");
    QTest::newRow(".env") << u".env"_s << qint64(40) << true;
    QTest::newRow(".env.local") << u".env.local"_s << qint64(40) << true;
    QTest::newRow("prod.env") << u"prod.env"_s << qint64(40) << true;
    QTest::newRow("credentials") << u"credentials"_s << qint64(40) << true;
    QTest::newRow("upper-case extension") << u"KEYS.JSON"_s << qint64(40) << true;
    // The ending decides: "env" in the middle of a name does not help when the file ends in
    // "part", as an unfinished download does.
    QTest::newRow("notes.env.part") << u"notes.env.part"_s << qint64(40) << false;
    QTest::newRow("keys.json.crdownload") << u"keys.json.crdownload"_s << qint64(40) << false;
    QTest::newRow("picture") << u"cat.png"_s << qint64(40) << false;
    QTest::newRow("empty") << u"empty.env"_s << qint64(0) << false;
    // 262144 is 256 * 1024; the limit itself is still accepted, and one byte more is not.
    QTest::newRow("256 KiB") << u"big.env"_s << qint64(262144) << true;
    QTest::newRow("256 KiB and a byte") << u"bigger.env"_s << qint64(262145) << false;
}

void TestDownloadWatcher::candidateNames()
{
    QFETCH(QString, name);
    QFETCH(qint64, size);
    QFETCH(bool, candidate);
    QTemporaryDir dir;
    // The content is only '#' characters and holds no key, so the outcome rests on the name and
    // the size.
    QVERIFY(write(dir.filePath(name), QByteArray(size, '#')));
    const DownloadWatcher::Walk walk = DownloadWatcher::collectCandidates(dir.path(), {});
    // The map of seen files is checked because a candidate is remembered there even when it holds
    // no secret.
    QCOMPARE(walk.seen.contains(dir.filePath(name)), candidate);
}

void TestDownloadWatcher::twoLevelsDeep()
{
    QTemporaryDir dir;
    const QByteArray key = dotenv(openAIKey());
    QVERIFY(write(dir.filePath(u"a/key.env"_s), key));
    // A different key, so that its absence can't be put down to a repeated value. The file is in
    // the third level, counting the folder itself as the first, and the walk stops after the
    // second.
    QVERIFY(write(dir.filePath(u"a/b/key.env"_s), dotenv(openAIKey(u"Deeper3"_s))));
    const DownloadWatcher::Walk walk = DownloadWatcher::collectCandidates(dir.path(), {});
    QCOMPARE(foundNames(walk, dir.path()), QStringList{u"a/key.env"_s});
    QCOMPARE(names(walk.seen, dir.path()), QStringList{u"a/key.env"_s});
}

void TestDownloadWatcher::atMostThreeThousandFiles_data()
{
    QTest::addColumn<int>("fillers");
    QTest::addColumn<bool>("lastExamined");
    // "0.env" and "z.env" add two files to the fillers: 2998 + 2 = 3000 fits the limit, 2999 + 2 =
    // 3001 leaves the last file out.
    QTest::newRow("the last is the 3,000th") << 2998 << true;
    QTest::newRow("the last is the 3,001st") << 2999 << false;
}

// Files in name order: "0.env", then the fillers (no candidates), then "z.env".
void TestDownloadWatcher::atMostThreeThousandFiles()
{
    QFETCH(int, fillers);
    QFETCH(bool, lastExamined);
    QTemporaryDir dir;
    QVERIFY(write(dir.filePath(u"0.env"_s), dotenv(openAIKey())));
    // The fillers are no candidates, yet they use up the limit: it counts the files looked at, not
    // the files accepted.
    for (int i = 0; i < fillers; ++i)
        QVERIFY(write(dir.filePath(u"f%1.bin"_s.arg(i, 4, 10, QLatin1Char('0'))), "x"));
    QVERIFY(write(dir.filePath(u"z.env"_s), dotenv(openAIKey(u"Last7"_s))));
    const DownloadWatcher::Walk walk = DownloadWatcher::collectCandidates(dir.path(), {});
    QCOMPARE(names(walk.seen, dir.path()), lastExamined ? (QStringList{u"0.env"_s, u"z.env"_s}) : QStringList{u"0.env"_s});
}

// A link in Downloads to a key elsewhere, to a folder of keys, or a pipe: none is read.
void TestDownloadWatcher::linksAreNeverFollowed()
{
    QTemporaryDir outside;
    QTemporaryDir downloads;
    QVERIFY(write(outside.filePath(u".env"_s), dotenv(openAIKey())));
    QVERIFY(QFile::link(outside.filePath(u".env"_s), downloads.filePath(u"linked.env"_s)));
    QVERIFY(QFile::link(outside.path(), downloads.filePath(u"folder"_s)));
    // A pipe with a candidate's name. Opening it for reading would normally block until something
    // opened it for writing, so a walk that tried would hang here.
    QCOMPARE(::mkfifo(QFile::encodeName(downloads.filePath(u"pipe.env"_s)).constData(), 0600), 0);
    const DownloadWatcher::Walk walk = DownloadWatcher::collectCandidates(downloads.path(), {});
    QVERIFY(walk.found.isEmpty());
    // They are not remembered either, so the walk treats them as if they were not there.
    QVERIFY(walk.seen.isEmpty());
}

// A stored or dismissed value gives no suggestion but its file is remembered; one value in
// two files gives one.
void TestDownloadWatcher::storedDismissedAndRepeatedValues()
{
    DownloadsFixture f;
    Secret stored;
    stored.id = QUuid::createUuid();
    stored.name = u"OpenAI"_s;
    stored.value = openAIKey(u"Stored1"_s);
    QVERIFY(f.vault.store->add(stored));
    // Only a suggestion can be dismissed, so the value is first suggested from the clipboard and
    // then turned down.
    f.vault.store->suggest(Detection::detect(openAIKey(u"Dismissed2"_s)), SecretSuggestion::Clipboard{});
    QVERIFY(f.vault.store->dismissSuggestion(f.vault.store->queries().suggestions().constFirst()));

    QVERIFY(write(f.path(u"stored.env"_s), dotenv(openAIKey(u"Stored1"_s))));
    QVERIFY(write(f.path(u"dismissed.env"_s), dotenv(openAIKey(u"Dismissed2"_s))));
    QVERIFY(write(f.path(u"a.env"_s), dotenv(openAIKey(u"Twice3"_s))));
    QVERIFY(write(f.path(u"b.env"_s), dotenv(openAIKey(u"Twice3"_s))));
    f.scan();
    QCOMPARE(f.found.size(), 1);
    QCOMPARE(f.found.at(0).size(), 1);
    QCOMPARE(f.found.at(0).at(0).detection.value, openAIKey(u"Twice3"_s));
    // Both files hold the same value; a.env comes first in name order and gives the suggestion its
    // origin.
    QCOMPARE(f.found.at(0).at(0).origin, SecretSuggestion::Origin(SecretSuggestion::DownloadedFile{f.path(u"a.env"_s)}));
    // All four files are remembered, including those that gave no suggestion, so the next scan
    // need not parse them again.
    QCOMPARE(names(f.watcher->seen(), f.folder),
             (QStringList{u"a.env"_s, u"b.env"_s, u"dismissed.env"_s, u"stored.env"_s}));
}

// The store keeps 20 suggestions: the new one goes in first and the oldest out, so the list
// does not grow and nothing is reported.
void TestDownloadWatcher::atTheStoresCapNothingIsReported()
{
    DownloadsFixture f;
    // The number in the alphabet makes every key different, so that each takes a place of its own
    // in the list.
    for (int i = 0; i < VaultStore::maxSuggestions; ++i)
        f.vault.store->suggest(Detection::detect(openAIKey(u"Full%1Cap"_s.arg(i))), SecretSuggestion::Clipboard{});
    QCOMPARE(f.vault.store->queries().suggestions().size(), VaultStore::maxSuggestions);
    QVERIFY(write(f.path(u".env"_s), dotenv(openAIKey())));
    f.scan();
    QVERIFY(f.found.isEmpty());
    QVERIFY(f.watcher->lastFound().isEmpty());
    QCOMPARE(f.vault.store->queries().suggestions().size(), VaultStore::maxSuggestions);
    // The new key did reach the store, at the front. Only the report is missing.
    QCOMPARE(f.vault.store->queries().suggestions().constFirst().detection.value, openAIKey());
}

void TestDownloadWatcher::switchedOff()
{
    DownloadsFixture f;
    QVERIFY(f.vault.defaults->setValue(QLatin1String(DownloadWatcher::enabledKey), false));
    f.watcher->start();
    QCOMPARE(f.watcher->state(), DownloadWatcher::State::idle);

    // Switched off while the folder is being checked: nothing is watched.
    QVERIFY(f.vault.defaults->setValue(QLatin1String(DownloadWatcher::enabledKey), true));
    f.watcher->start();
    // The folder check has not finished when start returns. The setting is switched off in that
    // gap, so it has to be looked at again once the check ends.
    QCOMPARE(f.watcher->state(), DownloadWatcher::State::starting);
    QVERIFY(f.vault.defaults->setValue(QLatin1String(DownloadWatcher::enabledKey), false));
    QTRY_COMPARE_WITH_TIMEOUT(f.watcher->state(), DownloadWatcher::State::idle, waitLimit);
    QVERIFY(!f.watcher->isScanPending());

    // On again: watching, and stop ends it with the pending scan.
    QVERIFY(f.vault.defaults->setValue(QLatin1String(DownloadWatcher::enabledKey), true));
    QVERIFY(f.startWatching());
    // The state turns to watching before the first scan has run, so a scan is still pending for
    // stop to cancel.
    QVERIFY(f.watcher->isScanPending());
    f.watcher->stop();
    QCOMPARE(f.watcher->state(), DownloadWatcher::State::idle);
    QVERIFY(!f.watcher->isScanPending());
}

void TestDownloadWatcher::missingFolderIsNotWatched()
{
    DownloadsFixture f;
    QVERIFY(QDir(f.folder).removeRecursively());
    // The message has to be announced before the call that logs it, and the test fails if it never
    // comes. Error 2 is ENOENT, no such file or directory.
    QTest::ignoreMessage(QtInfoMsg, "attach fd=-1 errno=2");
    f.watcher->start();
    QTRY_COMPARE_WITH_TIMEOUT(f.watcher->state(), DownloadWatcher::State::idle, waitLimit);
    QVERIFY(!f.watcher->isScanPending());

    // The next start tries again.
    QDir().mkpath(f.folder);
    QTest::ignoreMessage(QtInfoMsg, "attach fd=0 errno=0");
    QVERIFY(f.startWatching());
}

void TestDownloadWatcher::underTheTestRunnerNothingStarts()
{
    DownloadsFixture f;
    // Replaces the watcher that the fixture's constructor made, which was not told of a test
    // runner.
    f.make(true);
    f.watcher->start();
    QCOMPARE(f.watcher->state(), DownloadWatcher::State::idle);
}

void TestDownloadWatcher::trashMovesForgetsAndDrops()
{
    DownloadsFixture f;
    const QString path = f.path(u"prod.env"_s);
    QVERIFY(write(path, dotenv(openAIKey())));
    QVERIFY(write(f.path(u"other.env"_s), dotenv(openAIKey(u"Other4"_s))));
    f.scan();
    // A new key in the same file, found by a later scan: a second suggestion of that path.
    QVERIFY(write(path, dotenv(openAIKey(u"Newer5"_s))));
    // Two writes in quick succession can leave the same modification time on a coarse clock. Five
    // seconds more make sure that the scan sees the file as changed.
    QVERIFY(touch(path, 5));
    f.scan();
    // The old key's suggestion stays although the file no longer holds it, so trash has two to
    // drop for this path.
    QCOMPARE(f.suggestionsOf(path).size(), 2);

    QVERIFY(f.watcher->trash(path));
    QVERIFY(!QFile::exists(path));
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Trash"_s;
    // The desktop trash keeps the file itself under files and a description of where it came from
    // under info, with .trashinfo added to the name.
    QVERIFY(QFile::exists(trash + u"/files/prod.env"_s));
    QFile info(trash + u"/info/prod.env.trashinfo"_s);
    QVERIFY(info.open(QIODevice::ReadOnly));
    QVERIFY(info.readAll().startsWith("[Trash Info]"));
    QVERIFY(f.suggestionsOf(path).isEmpty());
    QCOMPARE(f.suggestionsOf(f.path(u"other.env"_s)).size(), 1);
    QCOMPARE(names(f.watcher->seen(), f.folder), QStringList{u"other.env"_s});
    // The path has to leave the settings as well as the memory, or a restart would bring it back.
    QCOMPARE(f.vault.defaults->value(QLatin1String(DownloadWatcher::seenKey)).toMap().keys(),
             QStringList{f.path(u"other.env"_s)});
}

void TestDownloadWatcher::trashOfAMissingPathChangesNothing()
{
    DownloadsFixture f;
    const QString path = f.path(u".env"_s);
    QVERIFY(write(path, dotenv(openAIKey())));
    f.scan();
    QVERIFY(QFile::remove(path));
    // Taken after the file is removed but before trash is called, so any difference below would
    // come from the failed call.
    const QHash<QString, double> seen = f.watcher->seen();
    const QList<SecretSuggestion> suggestions = f.vault.store->queries().suggestions();

    QVERIFY(!f.watcher->trash(path));
    QCOMPARE(f.watcher->seen(), seen);
    QCOMPARE(f.vault.store->queries().suggestions(), suggestions);
}

// Behind the lock a scan that comes due waits; nothing is remembered until it is offered.
void TestDownloadWatcher::lockedScanWaitsForTheUnlock()
{
    DownloadsFixture f;
    QVERIFY(write(f.path(u".env"_s), dotenv(openAIKey())));
    f.lock.setLocked(true);
    f.scan();
    QVERIFY(f.found.isEmpty());
    // Had the file been remembered here, the scan after the unlock would pass it over as unchanged
    // and its key would never be offered.
    QVERIFY(f.watcher->seen().isEmpty());
    QVERIFY(!f.vault.store->isLoaded());

    f.lock.setLocked(false);
    // No scan is asked for here: the unlock itself has to bring the waiting one about.
    QTRY_COMPARE_WITH_TIMEOUT(f.found.size(), 1, waitLimit);
    QCOMPARE(f.found.at(0).at(0).detection.value, openAIKey());
    QCOMPARE(names(f.watcher->seen(), f.folder), QStringList{u".env"_s});
}

void TestDownloadWatcher::rememberedFiles_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QStringList>("remembered");
    // Whole numbers count as well as fractions, and 0 is a valid time.
    QTest::newRow("numbers") << QVariant(QVariantMap{{u"/d/a.env"_s, 1.5}, {u"/d/b.env"_s, qint64(0)}})
                             << QStringList{u"/d/a.env"_s, u"/d/b.env"_s};
    // One value of the wrong type discards the whole map, not just its own entry. The cost is that
    // every file is parsed again.
    QTest::newRow("one text among numbers")
        << QVariant(QVariantMap{{u"/d/a.env"_s, 1.5}, {u"/d/b.env"_s, u"12"_s}}) << QStringList{};
    QTest::newRow("a list") << QVariant(QVariantList{1.5}) << QStringList{};
    QTest::newRow("nothing") << QVariant() << QStringList{};
}

void TestDownloadWatcher::rememberedFiles()
{
    QFETCH(QVariant, stored);
    QFETCH(QStringList, remembered);
    DownloadsFixture f;
    // The invalid variant stands for a setting that was never written, so nothing is stored for
    // it.
    if (stored.isValid())
        QVERIFY(f.vault.defaults->setValue(QLatin1String(DownloadWatcher::seenKey), stored));
    // The fixture's first watcher was made before the value was stored, so a new one is needed to
    // load it.
    f.make();
    QStringList keys = f.watcher->seen().keys();
    keys.sort();
    QCOMPARE(keys, remembered);
}

// No display is needed, but the core application it creates provides the event loop that the waits
// and the coroutines run on.
QTEST_GUILESS_MAIN(TestDownloadWatcher)

#include "tst_downloadwatcher.moc"
