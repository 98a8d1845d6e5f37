// The disk cleaner on a temporary Home folder with fixture trees whose dates are set with
// `touch -d`, a manual clock, a vault store whose exposures name leaked files, a folder dialog
// and a file manager that answer in code, and a disk monitor on a fake storage reader. Moves
// go to the real freedesktop Trash of the test's throwaway home.

#include "Core/Toaster.h"
#include "Model/Fingerprint.h"
#include "Platform/Dialogs/FakeFolderDialog.h"
#include "Platform/FileManager/FakeFileManager.h"
#include "Platform/Sound/FakeSystemSounds.h"
#include "Platform/Timer/FakeOneShotTimer.h"
#include "Suggestions/SuggestionPanel.h"
#include "Support/Clock.h"
#include "Support/FolderBookmark.h"
#include "VaultStoreFixture.h"
#include "Watchers/DiskCleaner.h"
#include "Watchers/DiskMonitor.h"

#include <QCoroTask>
#include <QDirIterator>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QDateTime now = QDateTime::fromString(u"2026-03-10T12:00:00Z"_s, Qt::ISODate);
// A file dated exactly at this second counts as old, one dated a second later does not.
const QDateTime cutoff = now.addSecs(-CleanupCatalogue::ageSeconds);

// A file of `bytes` real (not sparse) bytes, its modification date set with touch -d.
bool make(const QString &path, qint64 bytes, const QDateTime &modified = now)
{
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(QByteArray(bytes, 'x')) != bytes)
        return false;
    // Closed before `touch` runs: buffered bytes written afterwards would set the modification
    // date anew.
    file.close();
    // The form @seconds names a moment without regard to the time zone. A `touch` that fails or
    // can't be started makes the result false.
    return QProcess::execute(u"touch"_s, {u"-m"_s, u"-d"_s, u"@"_s + QString::number(modified.toSecsSinceEpoch()), path}) == 0;
}

// The Home folder has a random name, so paths are compared relative to it.
QStringList relative(const QString &home, const QList<CleanupFile> &files)
{
    QStringList out;
    for (const CleanupFile &file : files)
        out.append(QDir(home).relativeFilePath(file.path()));
    return out;
}

// The pointer leads into the list passed in and is good only while that list lives unchanged. It
// is null if no item has the id, so tests that dereference it at once count on the item being
// there.
const CleanupItem *item(const QList<CleanupItem> &items, const QString &id)
{
    for (const CleanupItem &i : items) {
        if (i.id == id)
            return &i;
    }
    return nullptr;
}

QStringList ids(const QList<CleanupItem> &items)
{
    QStringList out;
    for (const CleanupItem &i : items)
        out.append(i.id);
    return out;
}

} // namespace

// The cleaner over its fakes; the Home folder lies in the test's throwaway home, on the
// file system of its Trash.
struct CleanerFixture {
    // Members are built in the order written and destroyed in reverse. `panel` and `monitor` are
    // handed the vault's settings and other fakes declared before them, and `cleaner`, which uses
    // nearly all of these, comes last and goes first.
    VaultStoreFixture vault;
    // The XXXXXX become random characters, so each fixture has a folder of its own and table rows
    // don't see each other's files. `home` is initialised from it and has to stay below it.
    QTemporaryDir homeDir{QDir::homePath() + u"/granted-XXXXXX"_s};
    QString home = homeDir.path();
    FakeFolderDialog dialog;
    FakeFileManager fileManager;
    Toaster toaster;
    FakeSystemSounds sounds;
    SuggestionPanel panel{{*vault.defaults, sounds}, std::make_unique<FakeOneShotTimer>()};
    FakeOneShotTimer monitorTimer;
    // Counts how often the monitor reads the disk. The reader returns the same two numbers each
    // time, so the count is what shows that a move led to a new reading.
    int storageReads = 0;
    DiskMonitor monitor{{*vault.defaults, vault.clock, monitorTimer, panel, [this] {
                             ++storageReads;
                             return std::optional<DiskSpace>(DiskSpace{90'000'000'000, 100'000'000'000});
                         }}};
    // Null until make() has run, so make() must come before measure() and trash(). Files, grants
    // and leaks can be prepared earlier.
    std::unique_ptr<DiskCleaner> cleaner;

    CleanerFixture()
    {
        // The cleaner gets this same clock. Set to `now`, it makes the ages of the files follow
        // from the dates given to them and not from the day of the run.
        vault.clock.setNow(now);
        vault.load();
    }

    // Stores a folder grant straight in the settings, without the dialog. The folder must exist at
    // this moment, because the bookmark is dereferenced unchecked.
    void grant(const char *key, const QString &folder)
    {
        vault.defaults->setValue(QLatin1String(key), *FolderBookmark::make(folder));
    }

    // Builds the cleaner from the settings as they are and replaces an earlier one, which ends
    // references to it. Within this struct the name hides the file helper make().
    DiskCleaner &make()
    {
        cleaner = std::make_unique<DiskCleaner>(DiskCleaner::Services{*vault.defaults, vault.clock, vault.store->queries(), dialog,
                                                                      fileManager, toaster, monitor, home});
        return *cleaner;
    }

    // Both wrappers run an event loop until the coroutine has ended, so the next statement of a
    // test sees the final state, and signals sent on the way have been delivered.
    void measure() { QCoro::waitFor(cleaner->measure()); }
    void trash(const QList<CleanupFile> &files, const QString &key) { QCoro::waitFor(cleaner->trash(files, key)); }

    // A stored key whose value the scanner saw in `location`.
    void leak(const QString &location)
    {
        Secret secret;
        secret.id = QUuid::createUuid();
        secret.name = u"Leaked "_s + location;
        // The value is made from a hash of the location, so that leaks in different places belong
        // to different keys.
        secret.value = u"sk-test-"_s + QString::number(qHash(location)) + u"-0123456789abcdef"_s;
        const std::optional<Secret> added = vault.store->add(secret);
        // A failed QVERIFY returns from this helper only. The failure is recorded, but the calling
        // test runs on without the leak.
        QVERIFY(added);
        QVERIFY(vault.store->recordExposure(added->id, u"claude"_s, location, added->fingerprint()));
        // Makes sure that the exposure counts as active; otherwise a missing leak item could come
        // from the fixture and not from the cleaner.
        QVERIFY(!vault.store->queries().secretWithID(added->id)->activeExposures().isEmpty());
    }

    // The Trash of the throwaway home: what each .trashinfo says the original path was, for the
    // files of this fixture's folder (the Trash is the test program's).
    QStringList trashedOriginals() const
    {
        // All fixtures share this Trash, so entries are filtered by the random name of the Home
        // folder.
        const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Trash/info"_s;
        QStringList out;
        QDirIterator it(trash, {u"*.trashinfo"_s}, QDir::Files);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray &line : file.readAll().split('\n')) {
                // Cuts off the five characters of `Path=` and decodes the percent signs the path
                // is stored with. Other lines are decoded too, but the next check drops them.
                const QString original = QUrl::fromPercentEncoding(line.mid(5));
                if (line.startsWith("Path=") && original.startsWith(home + u'/'))
                    out.append(original);
            }
        }
        // Directory order is not fixed. Expected lists must therefore be in sorted order as well,
        // which puts .claude before notes.
        out.sort();
        return out;
    }
};

// A typical test lays out files, stores a grant, then calls make() and measure() and looks at the
// items or moves them to the Trash. Tests of the catalogue alone call CleanupCatalogue directly,
// without a fixture.
class TestDiskCleaner : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cutoffAndCatalogue_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QDateTime>("modified");
        QTest::addColumn<QString>("listedUnder"); // empty: nowhere
        const QDateTime old = now.addDays(-400);
        QTest::newRow("transcript exactly at the cutoff") << u".claude/projects/app/at-cutoff.jsonl"_s << cutoff << u"claude-old"_s;
        QTest::newRow("transcript a second after the cutoff") << u".claude/projects/app/after.jsonl"_s << cutoff.addSecs(1) << QString();
        QTest::newRow("transcript of today") << u".claude/projects/app/today.jsonl"_s << now << QString();
        // The extension is matched by case: at 400 days this file is old enough, yet .JSONL keeps
        // it off the list.
        QTest::newRow("old transcript, upper-case extension") << u".claude/projects/app/old.JSONL"_s << old << QString();
        QTest::newRow("old file of another kind") << u".claude/projects/app/notes.json"_s << old << QString();
        QTest::newRow("old transcript, deep and hidden") << u".claude/projects/.x/a/b/c/deep.jsonl"_s << old << u"claude-old"_s;
        QTest::newRow("old Codex session") << u".codex/sessions/2025/01/rollout.jsonl"_s << old << u"codex-old"_s;
        QTest::newRow("recent Codex session") << u".codex/sessions/2026/03/rollout.jsonl"_s << now << QString();
        QTest::newRow("old Antigravity conversation") << u".gemini/antigravity/conversations/c.pb"_s << old << u"ag-old"_s;
        QTest::newRow("old Antigravity memory") << u".gemini/antigravity/brain/b/task.md"_s << old << u"ag-old"_s;
        QTest::newRow("recent Antigravity memory") << u".gemini/antigravity/brain/b/now.md"_s << now << QString();
        // Recordings have no age limit, so one of today is listed like an old one. The same goes
        // for the editor caches below.
        QTest::newRow("recording of today") << u".gemini/antigravity/browser_recordings/r/1.webm"_s << now << u"ag-recordings"_s;
        QTest::newRow("old recording") << u".gemini/antigravity/browser_recordings/r/0.webm"_s << old << u"ag-recordings"_s;
        QTest::newRow("VS Code cache of today") << u".config/Code/Cache/Cache_Data/data_1"_s << now << u"editor-cache"_s;
        QTest::newRow("Cursor code cache") << u".config/Cursor/Code Cache/js/index"_s << now << u"editor-cache"_s;
        QTest::newRow("Cursor extension packages") << u".config/Cursor/CachedExtensionVSIXs/x.vsix"_s << old << u"editor-cache"_s;
        // Lies beside the cache folders of an editor that is covered, and its age alone must not
        // get it listed.
        QTest::newRow("VS Code settings") << u".config/Code/User/settings.json"_s << old << QString();
        QTest::newRow("another editor's cache") << u".config/Zed/Cache/data"_s << old << QString();
    }

    void cutoffAndCatalogue()
    {
        QFETCH(QString, path);
        QFETCH(QDateTime, modified);
        QFETCH(QString, listedUnder);
        CleanerFixture f;
        QVERIFY(make(f.home + u'/' + path, 8192, modified));
        f.grant(DiskCleaner::writeBookmarkKey, f.home);
        f.make();
        f.measure();
        // Collects each item that holds the file, so a file that turned up under a second item as
        // well would fail the comparison.
        QStringList found;
        for (const CleanupItem &i : f.cleaner->items()) {
            if (!i.files.isEmpty() && relative(f.home, i.files).contains(path))
                found.append(i.id);
        }
        QCOMPARE(found, listedUnder.isEmpty() ? QStringList() : QStringList{listedUnder});
        if (!listedUnder.isEmpty()) {
            // The Home folder holds this one file, so the first entry is the right one.
            const CleanupFile &file = item(f.cleaner->items(), listedUnder)->files.first();
            // Not an equality, because the size counts the blocks the file takes on disk, which
            // can be more than its length.
            QVERIFY(file.bytes >= 8192);
            QCOMPARE(file.modified.toSecsSinceEpoch(), modified.toSecsSinceEpoch());
        }
    }

    void linksAreNeverFollowed()
    {
        // The links lie in a cache folder that is listed whatever the age of its files, so being
        // links is what keeps them out. The file `real` shows that the folder was searched at all;
        // with links alone, an empty list would prove nothing.
        CleanerFixture f;
        QTemporaryDir outside;
        QVERIFY(make(outside.filePath(u"big.bin"_s), 1 << 20));
        QVERIFY(make(outside.filePath(u"dir/also.bin"_s), 1 << 20));
        QVERIFY(QDir().mkpath(f.home + u"/.config/Code/Cache"_s));
        QVERIFY(QFile::link(outside.filePath(u"big.bin"_s), f.home + u"/.config/Code/Cache/link"_s));
        QVERIFY(QFile::link(outside.filePath(u"dir"_s), f.home + u"/.config/Code/Cache/folder-link"_s));
        QVERIFY(make(f.home + u"/.config/Code/Cache/real"_s, 4096));
        f.grant(DiskCleaner::writeBookmarkKey, f.home);
        f.make();
        f.measure();
        QCOMPARE(ids(f.cleaner->items()), QStringList{u"editor-cache"_s});
        QCOMPARE(relative(f.home, f.cleaner->items().first().files), QStringList{u".config/Code/Cache/real"_s});
    }

    void itemsHideZeroBytesAndKeepAStableSizeOrder()
    {
        CleanerFixture f;
        // Empty files take no blocks: an item of them adds up to nothing and is not shown.
        QVERIFY(make(f.home + u"/.codex/sessions/old/empty.jsonl"_s, 0, now.addDays(-90)));
        // By file length the old transcripts add up to 16384 + 65536 + 16384 = 98304, ahead of the
        // conversation with 40960 and of the recording and the cache with 32768 each. `a` and `c`
        // are equal on purpose, to test the order among files of one size.
        QVERIFY(make(f.home + u"/.claude/projects/p/a.jsonl"_s, 16384, now.addDays(-90)));
        QVERIFY(make(f.home + u"/.claude/projects/p/b.jsonl"_s, 65536, now.addDays(-90)));
        QVERIFY(make(f.home + u"/.claude/projects/p/c.jsonl"_s, 16384, now.addDays(-90)));
        // Equal totals: catalogue order (recordings before caches), whatever the recommendation.
        QVERIFY(make(f.home + u"/.config/Cursor/GPUCache/data_0"_s, 32768));
        QVERIFY(make(f.home + u"/.gemini/antigravity/browser_recordings/1.png"_s, 32768));
        QVERIFY(make(f.home + u"/.gemini/antigravity/conversations/big.pb"_s, 40960, now.addDays(-90)));
        f.grant(DiskCleaner::writeBookmarkKey, f.home);
        f.make();
        f.measure();
        const QList<CleanupItem> &items = f.cleaner->items();
        // The Codex item is absent because its one file is empty.
        QCOMPARE(ids(items), (QStringList{u"claude-old"_s, u"ag-old"_s, u"ag-recordings"_s, u"editor-cache"_s}));
        QVERIFY(items[0].bytes > items[1].bytes && items[1].bytes > items[2].bytes);
        // The check of the catalogue order above means something only if these two totals really
        // are equal.
        QCOMPARE(items[2].bytes, items[3].bytes);
        // Largest first, equal sizes in the order found (name order).
        QCOMPARE(relative(f.home, items[0].files),
                 (QStringList{u".claude/projects/p/b.jsonl"_s, u".claude/projects/p/a.jsonl"_s, u".claude/projects/p/c.jsonl"_s}));
        qint64 sum = 0;
        for (const CleanupFile &file : items[0].files)
            sum += file.bytes;
        QCOMPARE(items[0].bytes, sum);
        QVERIFY(!f.cleaner->isMeasuring());
        // The QML view of the same.
        const QVariantList list = f.cleaner->property("items").toList();
        QCOMPARE(list.size(), 4);
        QCOMPARE(list.first().toMap().value(u"id"_s).toString(), u"claude-old"_s);
        QCOMPARE(list.first().toMap().value(u"files"_s).toList().size(), 3);
    }

    void withoutAGrantMeasureChangesNothing()
    {
        CleanerFixture f;
        // A recording that the next test finds once there is a grant, so the empty list here comes
        // from the missing grant.
        QVERIFY(make(f.home + u"/.gemini/antigravity/browser_recordings/1.png"_s, 8192));
        DiskCleaner &cleaner = f.make();
        QVERIFY(!cleaner.hasWriteAccess());
        QSignalSpy measuring(&cleaner, &DiskCleaner::isMeasuringChanged);
        QSignalSpy items(&cleaner, &DiskCleaner::itemsChanged);
        f.measure();
        QCOMPARE(measuring.size(), 0);
        QCOMPARE(items.size(), 0);
        QVERIFY(cleaner.items().isEmpty());
        // Grants whose folders are gone count as none.
        QString goneFolder;
        {
            // The folder is deleted at the end of this block, while both grants stay in the
            // settings. They have to be stored inside the block, since a bookmark is made from an
            // existing folder.
            QTemporaryDir gone;
            goneFolder = gone.path();
            f.grant(DiskCleaner::writeBookmarkKey, goneFolder);
            f.grant(DiskCleaner::readBookmarkKey, goneFolder);
        }
        f.measure();
        QCOMPARE(measuring.size(), 0);
        QCOMPARE(items.size(), 0);
        QVERIFY(!cleaner.bookmarkURL(QLatin1String(DiskCleaner::writeBookmarkKey)));
        QVERIFY(!cleaner.bookmarkURL(QLatin1String(DiskCleaner::readBookmarkKey)));
        // The lookup finds no folder, but the stored grant is not erased.
        QVERIFY(f.vault.defaults->dataValue(QLatin1String(DiskCleaner::writeBookmarkKey)).has_value());
    }

    void theScannersGrantMeasuresAndTheFirstMoveAsks()
    {
        CleanerFixture f;
        const QString recording = f.home + u"/.gemini/antigravity/browser_recordings/1.png"_s;
        QVERIFY(make(recording, 8192));
        // The read grant is enough to measure, but it does not count as write access.
        f.grant(DiskCleaner::readBookmarkKey, f.home);
        DiskCleaner &cleaner = f.make();
        QVERIFY(!cleaner.hasWriteAccess());
        f.measure();
        QCOMPARE(ids(cleaner.items()), QStringList{u"ag-recordings"_s});

        // Refused: nothing moves, nothing is marked busy, the list stays.
        QSignalSpy busy(&cleaner, &DiskCleaner::busyChanged);
        // The dialog has no answer yet, which stands for a user who cancels. The question has to
        // come before the files are marked busy, or the spy would see a change.
        f.trash(cleaner.items().first().files, u"ag-recordings"_s);
        QCOMPARE(f.dialog.requests.size(), 1);
        QCOMPARE(f.dialog.requests.first().message, DiskCleaner::homeDialogMessage());
        QCOMPARE(f.dialog.requests.first().acceptLabel, DiskCleaner::homeDialogAcceptLabel());
        // The dialog opens at the Home folder and shows hidden entries.
        QCOMPARE(f.dialog.requests.first().folder, f.home);
        QVERIFY(f.dialog.requests.first().showHidden);
        QVERIFY(QFile::exists(recording));
        QCOMPARE(busy.size(), 0);
        QCOMPARE(ids(cleaner.items()), QStringList{u"ag-recordings"_s});
        QVERIFY(!f.toaster.isShowing());

        // Granted: stored as the read-write grant, and the move goes on.
        f.dialog.answer = f.home;
        // The same move again: a refusal is not remembered, so the dialog is asked a second time,
        // and now the move runs on to its end without another call.
        f.trash(cleaner.items().first().files, u"ag-recordings"_s);
        QCOMPARE(f.dialog.requests.size(), 2);
        QVERIFY(cleaner.hasWriteAccess());
        QCOMPARE(cleaner.bookmarkURL(QLatin1String(DiskCleaner::writeBookmarkKey)), f.home);
        // The read grant stays beside the new one.
        QCOMPARE(cleaner.bookmarkURL(QLatin1String(DiskCleaner::readBookmarkKey)), f.home);
        QVERIFY(!QFile::exists(recording));
        QVERIFY(cleaner.items().isEmpty());
        // The next move asks no more.
        f.trash({}, u"nothing"_s);
        QCOMPARE(f.dialog.requests.size(), 2);
    }

    // The old transcript is also a leaked file and so is listed twice. Moving it once must take it
    // out of both items, correct both totals and count its size once.
    void aFileUnderTwoItemsLeavesBoth()
    {
        CleanerFixture f;
        const QString transcript = f.home + u"/.claude/projects/app/session.jsonl"_s;
        const QString other = f.home + u"/.claude/projects/app/other.jsonl"_s;
        const QString notes = f.home + u"/notes/keys.txt"_s;
        QVERIFY(make(transcript, 16384, now.addDays(-60)));
        QVERIFY(make(other, 8192, now.addDays(-60)));
        // Dated today and outside the transcript folder, so it is listed as a leak and nowhere
        // else.
        QVERIFY(make(notes, 4096));
        f.leak(u"~/.claude/projects/app/session.jsonl"_s);
        f.leak(u"~/notes/keys.txt"_s);
        f.grant(DiskCleaner::writeBookmarkKey, f.home);
        DiskCleaner &cleaner = f.make();
        QVERIFY(cleaner.hasWriteAccess());
        f.measure();
        // Two old transcripts make 16384 + 8192 = 24576, the two leaked files 16384 + 4096 =
        // 20480, hence this order.
        QCOMPARE(ids(cleaner.items()), (QStringList{u"claude-old"_s, u"leaks"_s}));
        QCOMPARE(relative(f.home, item(cleaner.items(), u"leaks"_s)->files),
                 (QStringList{u".claude/projects/app/session.jsonl"_s, u"notes/keys.txt"_s}));
        // A copy, because the move changes the lists while the entry is still needed for the
        // comparisons below.
        const CleanupFile moved = item(cleaner.items(), u"claude-old"_s)->files.first();
        QCOMPARE(moved.path(), transcript);

        // Records the busy keys at each change. The expected pair is the key when the move starts
        // and an empty string when it ends.
        QStringList busyWhileMoving;
        connect(&cleaner, &DiskCleaner::busyChanged, &cleaner,
                [&] { busyWhileMoving.append(cleaner.property("busy").toStringList().join(u',')); });
        // Taken just before the move, so that earlier readings don't count.
        const int readsBefore = f.storageReads;
        // The key is up to the caller and appears in `busy` while the move runs: here the path,
        // for a single file, and further down the item's id, for a whole item.
        f.trash({moved}, transcript);
        QCOMPARE(busyWhileMoving, (QStringList{transcript, QString()}));
        QCOMPARE(cleaner.freedTotal(), moved.bytes);
        QCOMPARE(relative(f.home, item(cleaner.items(), u"claude-old"_s)->files), QStringList{u".claude/projects/app/other.jsonl"_s});
        QCOMPARE(relative(f.home, item(cleaner.items(), u"leaks"_s)->files), QStringList{u"notes/keys.txt"_s});
        // With one file left in each item, the total must equal that file's size, which shows that
        // the totals were adjusted and not only the file lists.
        QCOMPARE(item(cleaner.items(), u"claude-old"_s)->bytes, item(cleaner.items(), u"claude-old"_s)->files.first().bytes);
        QCOMPARE(item(cleaner.items(), u"leaks"_s)->bytes, item(cleaner.items(), u"leaks"_s)->files.first().bytes);
        QCOMPARE(f.storageReads, readsBefore + 1);
        QCOMPARE(f.toaster.current().text, DiskCleaner::movedToast(moved.bytes));
        QCOMPARE(f.toaster.current().icon, u"trash.fill"_s);
        QVERIFY(f.toaster.current().text.contains(u"kB"_s));

        // The Trash holds it with where it came from; it can be restored.
        QVERIFY(!QFile::exists(transcript));
        QCOMPARE(f.trashedOriginals(), QStringList{transcript});

        // The item's own move: an item left without files disappears.
        f.trash(item(cleaner.items(), u"leaks"_s)->files, u"leaks"_s);
        // The leak item has lost its last file and is gone; the transcript item still holds
        // other.jsonl.
        QCOMPARE(ids(cleaner.items()), QStringList{u"claude-old"_s});
        QCOMPARE(f.trashedOriginals(), (QStringList{transcript, notes}));
        QVERIFY(cleaner.busy().isEmpty());
    }

    void movesThatAllFailStillLeaveTheList()
    {
        CleanerFixture f;
        const QString a = f.home + u"/.config/Code/Cache/a"_s;
        const QString b = f.home + u"/.config/Code/Cache/b"_s;
        QVERIFY(make(a, 8192));
        QVERIFY(make(b, 8192));
        f.grant(DiskCleaner::writeBookmarkKey, f.home);
        DiskCleaner &cleaner = f.make();
        f.measure();
        QCOMPARE(item(cleaner.items(), u"editor-cache"_s)->files.size(), 2);
        // Gone since they were measured (an editor cleared its cache): no move can succeed.
        QVERIFY(QFile::remove(a));
        QVERIFY(QFile::remove(b));
        // Both moves fail. The files leave the list all the same, and with them the item, but
        // nothing is added to the freed total and the toast reports the failure.
        f.trash(item(cleaner.items(), u"editor-cache"_s)->files, u"editor-cache"_s);
        QCOMPARE(f.toaster.current().text, DiskCleaner::failureToast());
        QCOMPARE(f.toaster.current().icon, u"exclamationmark.triangle.fill"_s);
        QCOMPARE(cleaner.freedTotal(), 0);
        QVERIFY(cleaner.items().isEmpty());
        QVERIFY(cleaner.busy().isEmpty());
    }

    void leakedLocations_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("listed"); // relative to the granted folder; empty: refused
        QTest::newRow("a file in the folder") << u"~/notes/keys.txt"_s << u"notes/keys.txt"_s;
        QTest::newRow("a transcript") << u"~/.claude/projects/app/s.jsonl"_s << u".claude/projects/app/s.jsonl"_s;
        // This leads to the file `x` that the test puts beside the folder, so it is refused for
        // where it leads and not because nothing is there.
        QTest::newRow("a file beside the folder") << u"~/../x"_s << QString();
        // Resolved, this is the accepted file of the first row. The `..` in it is enough to refuse
        // it.
        QTest::newRow("back out and in again") << u"~/notes/../notes/keys.txt"_s << QString();
        QTest::newRow("a folder") << u"~/notes"_s << QString();
        QTest::newRow("the folder itself") << u"~/"_s << QString();
        QTest::newRow("a link leading out") << u"~/notes/link-out"_s << QString();
        QTest::newRow("a file behind a linked folder that leads out") << u"~/linked/x"_s << QString();
        // A link is refused even if its target lies inside: the entry to be moved would be the
        // link and not the file with the key.
        QTest::newRow("a link to a file inside") << u"~/notes/link-in"_s << QString();
        QTest::newRow("no ~/") << u"notes/keys.txt"_s << QString();
        QTest::newRow("an absolute path") << u"/etc/hostname"_s << QString();
        QTest::newRow("nothing there") << u"~/notes/missing.txt"_s << QString();
        // The literal keeps its full length, NUL included. File calls that take C strings would
        // stop at the NUL and find keys.txt, which exists, so the location has to be refused
        // before it gets that far.
        QTest::newRow("a NUL inside") << u"~/notes/keys.txt\u0000.png"_s << QString();
    }

    void leakedLocations()
    {
        QFETCH(QString, location);
        QFETCH(QString, listed);
        // The home lies one level down, so that `x` and `out` can stand beside it as real targets
        // for the paths and links that lead out.
        QTemporaryDir root;
        const QString home = root.filePath(u"home"_s);
        QVERIFY(make(home + u"/notes/keys.txt"_s, 4096));
        QVERIFY(make(home + u"/.claude/projects/app/s.jsonl"_s, 4096));
        QVERIFY(make(root.filePath(u"x"_s), 4096));
        QVERIFY(make(root.filePath(u"out/x"_s), 4096));
        QVERIFY(QFile::link(root.filePath(u"x"_s), home + u"/notes/link-out"_s));
        QVERIFY(QFile::link(home + u"/notes/keys.txt"_s, home + u"/notes/link-in"_s));
        QVERIFY(QFile::link(root.filePath(u"out"_s), home + u"/linked"_s));
        const std::optional<QString> file = CleanupCatalogue::leakedFile(home, location);
        // A refusal is turned into an empty string, so one comparison serves both kinds of row.
        QCOMPARE(file.value_or(QString()), listed.isEmpty() ? QString() : home + u'/' + listed);

        // The same through the catalogue.
        const QList<CleanupItem> items = CleanupCatalogue::build(home, {location}, now);
        // The catalogue returns the leak item even if it has no files, which is why it can be
        // dereferenced here. Items that add up to nothing are missing only from the cleaner's
        // list.
        QCOMPARE(item(items, u"leaks"_s)->files.isEmpty(), listed.isEmpty());
    }

    void revealShowsTheFolderUnderTheMeasuredHome()
    {
        CleanerFixture f;
        f.leak(u"~/notes/keys.txt"_s);
        QVERIFY(make(f.home + u"/notes/keys.txt"_s, 4096));
        QVERIFY(make(f.home + u"/.gemini/antigravity/browser_recordings/1.png"_s, 8192));
        // The read grant is enough for showing folders.
        f.grant(DiskCleaner::readBookmarkKey, f.home);
        DiskCleaner &cleaner = f.make();
        f.measure();
        // What is shown is the item's root under the Home folder and not the place of its files:
        // the leaked file lies in notes, yet .claude/projects is revealed. revealItem() does the
        // same from an id.
        cleaner.reveal(*item(cleaner.items(), u"leaks"_s));
        cleaner.revealItem(u"ag-recordings"_s);
        QCOMPARE(f.fileManager.revealed,
                 (QStringList{f.home + u"/.claude/projects"_s, f.home + u"/.gemini/antigravity/browser_recordings"_s}));
    }

    void theItemsSpeakTheChosenLanguage()
    {
        const QList<CleanupItem> items = CleanupCatalogue::emptyItems();
        // This is the catalogue order, which decides between items of equal size in a measured
        // list.
        QCOMPARE(ids(items), (QStringList{u"ag-recordings"_s, u"claude-old"_s, u"codex-old"_s, u"ag-old"_s,
                                          u"editor-cache"_s, u"leaks"_s}));
        QCOMPARE(item(items, u"editor-cache"_s)->root, u".config"_s);
        QCOMPARE(item(items, u"editor-cache"_s)->detail, u"~/.config/{Cursor,Code}/Cache…"_s);
        QCOMPARE(item(items, u"leaks"_s)->root, u".claude/projects"_s);
        // Checks that the texts are there, not how they read, so new wording does not break the
        // test.
        for (const CleanupItem &i : items) {
            QVERIFY(!i.title.isEmpty());
            QVERIFY(!i.why.isEmpty());
            QVERIFY(i.files.isEmpty());
            QCOMPARE(i.bytes, 0);
        }
    }
};

QTEST_GUILESS_MAIN(TestDiskCleaner)
#include "tst_diskcleaner.moc"
