// LeakScanner's state, files, timer, Home grant, skip and stop over a temporary data folder,
// a clock and a timer that stand still and a folder dialog that answers in code; every run
// asked for is recorded. The run itself is tst_scanrun's.

#include "ScannerFixture.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <thread>

using namespace std::chrono_literals;
using SourceState = LeakScanner::SourceState;

namespace {

// The file is closed and written when this returns, as the QFile goes out of scope. The folder
// must exist already. A failed QVERIFY marks the test failed but returns only from this helper.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Gives an empty array both for a missing file and for an empty one, so a caller that needs to
// tell them apart has to compare with real contents.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The same record for the same count.
ScanRecord record(qint64 files)
{
    ScanRecord record;
    // The count fills the last group of the id, padded to twelve digits: record(7) ends in
    // 000000000007. Equal counts give equal records, so one read back can be compared with a new
    // one. The date is the same for every count, so a test that needs an order sets its own.
    record.id = QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-%1").arg(files, 12, 10, QLatin1Char('0')));
    record.date = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    record.files = files;
    return record;
}

// A run going on a source, as the run sets it.
void running(ScannerFixture &f, const QString &source)
{
    // Only the scanner's state is set; no search runs behind it. Nothing ends this run, then, so a
    // test can check what the other calls do while isScanning() holds.
    f.scanner->setIsScanning(true);
    f.scanner->setCurrentSourceID(source);
}

} // namespace

// Each test builds a ScannerFixture of its own, so no file, grant or request passes from one test
// to the next. Calling make() again stands for a restart: it destroys the scanner made before, and
// a reference to that one must not be used afterwards.
class TestLeakScanner : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void createdFromNothing()
    {
        ScannerFixture f;
        LeakScanner &scanner = f.make();
        QVERIFY(scanner.history().isEmpty());
        QVERIFY(scanner.cursors().isEmpty());
        QCOMPARE(scanner.cursorSecretsHash(), QString());
        QVERIFY(!scanner.hasAccess());
        QVERIFY(!scanner.isScanning());
        QVERIFY(!scanner.lastScan());
        QVERIFY(!scanner.skipCurrent()->value());
        QVERIFY(!scanner.timerIsRunning());
        QVERIFY(f.requests.isEmpty());
    }

    void filesRoundTrip()
    {
        ScannerFixture f;
        LeakScanner &first = f.make();
        first.setHistory({record(3), record(1)});
        first.saveHistory();
        // The second number ends in .5, which a double holds exactly, so the round trip through
        // the file can be compared for equality and shows whether the fraction is kept.
        first.cursors().insert(QStringLiteral("/home/me/.zsh_history"), {40, 1'800'000'000.5});
        first.setCursorSecretsHash(QStringLiteral("h1"));
        first.saveCursors();
        QVERIFY(f.defaults->setValue(QLatin1String(LeakScanner::homeBookmarkKey), *FolderBookmark::make(f.home())));

        // From here on first refers to a destroyed scanner, so whatever second shows was read from
        // disk or from the settings.
        LeakScanner &second = f.make();
        QCOMPARE(second.history(), (QList<ScanRecord>{record(3), record(1)}));
        QCOMPARE(second.cursors().value(QStringLiteral("/home/me/.zsh_history")), (LeakScanner::FileCursor{40, 1'800'000'000.5}));
        QCOMPARE(second.cursorSecretsHash(), QStringLiteral("h1"));
        QVERIFY(second.hasAccess());

        // Cleared from a screen: empty in memory and on disk.
        second.clearHistory();
        QVERIFY(second.history().isEmpty());
        // No saveHistory() comes before this: clearHistory() writes the file itself, and leaves an
        // empty array rather than removing it.
        QCOMPARE(readFile(f.dataFile("scan-history.json")), QByteArray("[]"));
    }

    // After a restart the newest recorded run stands for the last scan: its end is the time
    // shown and its sources found are the ones found, as the counters shown come from it.
    void lastRunSurvivesARestart()
    {
        ScannerFixture f;
        LeakScanner &first = f.make();
        ScanRecord newest = record(1);
        // Counted in seconds: the end of the run is its date plus 2500 ms, which lastScan() gives
        // after the restart.
        newest.duration = 2.5;
        // Clean and found both mean the source is there, so shell and codex count as found
        // sources; cursor is missing and does not.
        newest.sources = {{QStringLiteral("shell"), QStringLiteral("Shell"), QStringLiteral("clean"), 1},
                          {QStringLiteral("codex"), QStringLiteral("Codex"), QStringLiteral("found"), 2},
                          {QStringLiteral("cursor"), QStringLiteral("Cursor"), QStringLiteral("missing"), 0}};
        ScanRecord older = record(7);
        older.date = newest.date.addDays(-1);
        first.setHistory({newest, older});
        first.saveHistory();

        LeakScanner &second = f.make();
        QCOMPARE(second.lastScan(), std::optional(newest.date.addMSecs(2500)));
        QCOMPARE(second.foundSources(), (QSet<QString>{QStringLiteral("shell"), QStringLiteral("codex")}));
    }

    void brokenFilesStartEmpty()
    {
        ScannerFixture f;
        // The JSON is valid, but the entry has only an id, so the decoder must turn it down
        // instead of filling in the rest.
        writeFile(f.dataFile("scan-history.json"), R"([{"id":"6F1C6D8E-3B7A-4C1E-9A4B-2F1E0D9C8B7A"}])");
        writeFile(f.dataFile("scan-cursors.json"), R"({"cursors":{"/a":{"size":1}},"secretsHash":"x"})");
        LeakScanner &scanner = f.make();
        QVERIFY(scanner.history().isEmpty());
        QVERIFY(scanner.cursors().isEmpty());
        // The hash in the file was well formed, yet it is dropped along with the bad cursor: the
        // two are taken together or not at all.
        QCOMPARE(scanner.cursorSecretsHash(), QString());
        // Left in place until the next save, which holds the records made since.
        QVERIFY(readFile(f.dataFile("scan-history.json")).contains("6F1C6D8E"));
        scanner.setHistory({record(7)});
        scanner.saveHistory();
        QCOMPARE(ScanCodec::decodeHistory(readFile(f.dataFile("scan-history.json"))), std::optional(QList{record(7)}));

        // A folder where the file should be is no file either.
        ScannerFixture g;
        // f already has a file of this name, so a second fixture is used. mkpath() puts a folder
        // at the file's path, and the history starts empty instead of failing.
        QVERIFY(QDir().mkpath(g.dataFile("scan-history.json")));
        QVERIFY(g.make().history().isEmpty());
    }

    // A source's live state becomes the word and count kept in a run's record. Only clean and
    // found carry a count.
    void sourceResult_data()
    {
        QTest::addColumn<std::optional<SourceState>>("state");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("count");
        QTest::newRow("clean") << std::optional(SourceState::clean(4)) << "clean" << qint64(4);
        QTest::newRow("clean, nothing changed") << std::optional(SourceState::clean(0)) << "clean" << qint64(0);
        QTest::newRow("found") << std::optional(SourceState::found(2)) << "found" << qint64(2);
        QTest::newRow("missing") << std::optional(SourceState::missing()) << "missing" << qint64(0);
        QTest::newRow("skipped") << std::optional(SourceState::skipped()) << "skipped" << qint64(0);
        QTest::newRow("pending") << std::optional(SourceState::pending()) << "pending" << qint64(0);
        // A record has no word for a source still being read, so scanning is written as pending.
        QTest::newRow("scanning") << std::optional(SourceState::scanning()) << "pending" << qint64(0);
        QTest::newRow("no entry") << std::optional<SourceState>() << "missing" << qint64(0);
    }

    void sourceResult()
    {
        QFETCH(std::optional<SourceState>, state);
        QFETCH(QString, name);
        QFETCH(qint64, count);
        ScannerFixture f;
        LeakScanner &scanner = f.make();
        // The expected id below is fixed as shell, so this holds only while shell is the last of
        // the known sources.
        const ScanSource &shell = ScanSource::all().last();
        scanner.setSourceState(QStringLiteral("codex"), SourceState::found(9));
        if (state)
            scanner.setSourceState(shell.id, *state);
        QCOMPARE(scanner.sourceResult(shell), (ScanRecord::SourceResult{QStringLiteral("shell"), QStringLiteral("Shell"), name, count}));
    }

    // startTimer() asks for a run at once and arms the timer, and a second call while it runs does
    // nothing; each firing asks for another run and arms the timer again. With time moved by hand,
    // 119 s add nothing to the first request, and one more second makes it two.
    void timerRunsEvery120Seconds()
    {
        ScannerFixture f;
        LeakScanner &scanner = f.make();
        scanner.startTimer();
        scanner.startTimer();
        QCOMPARE(f.timer.starts(), 1);
        QCOMPARE(f.timer.remaining(), std::chrono::milliseconds(120s));
        QCOMPARE(f.requests, QList<bool>{false});

        f.timer.advance(119s);
        QCOMPARE(f.requests.size(), 1);
        f.timer.advance(1s);
        QCOMPARE(f.requests, (QList<bool>{false, false}));
        QCOMPARE(f.timer.remaining(), std::chrono::milliseconds(120s));
        // A firing during a run starts one too; the run drops it at its guard.
        running(f, QStringLiteral("shell"));
        f.timer.advance(120s);
        QCOMPARE(f.requests.size(), 3);
    }

    // What the settings switch calls after storing the setting; the setting alone starts or
    // stops nothing.
    void timerStopAndStart()
    {
        ScannerFixture f;
        LeakScanner &scanner = f.make();
        // Started whatever the setting says: the run honours it.
        QVERIFY(f.defaults->setValue(QLatin1String(LeakScanner::scanEnabledKey), false));
        scanner.startTimer();
        QVERIFY(scanner.timerIsRunning());
        QCOMPARE(f.requests.size(), 1);

        // Stopped during a run: the timer stops, the run goes on.
        running(f, QStringLiteral("codex"));
        QVERIFY(f.defaults->setValue(QLatin1String(LeakScanner::scanEnabledKey), true));
        QCOMPARE(f.requests.size(), 1);
        // Stopping ends only the timer. The flags that would cut a run short, stopAll() and
        // skipCurrent(), stay unset, so a run under way is not disturbed.
        scanner.stopTimer();
        QVERIFY(!scanner.timerIsRunning());
        QVERIFY(!f.timer.isActive());
        QVERIFY(scanner.isScanning());
        QVERIFY(!scanner.stopAll());
        QVERIFY(!scanner.skipCurrent()->value());
        f.timer.advance(240s);
        QCOMPARE(f.requests.size(), 1);

        // The setting changed elsewhere starts nothing.
        QVERIFY(f.defaults->setValue(QLatin1String(LeakScanner::scanEnabledKey), false));
        QVERIFY(f.defaults->setValue(QLatin1String(LeakScanner::scanEnabledKey), true));
        QVERIFY(!scanner.timerIsRunning());
        QCOMPARE(f.requests.size(), 1);

        // Started again: a new timer and a run at once.
        scanner.startTimer();
        QVERIFY(scanner.timerIsRunning());
        QCOMPARE(f.requests, (QList<bool>{false, false}));
        QCOMPARE(f.timer.remaining(), std::chrono::milliseconds(120s));
    }

    // Asking for Home ends in one of three ways: the dialog is cancelled, the chosen folder cannot
    // be kept, or the grant is stored. Only the last one changes hasAccess(), writes the setting
    // and asks for a run, a manual one unlike the timer's.
    void grantingHome()
    {
        ScannerFixture f;
        LeakScanner &scanner = f.make();
        QSignalSpy access(&scanner, &LeakScanner::hasAccessChanged);
        QVERIFY(!scanner.resolveHome());

        // Cancelled: nothing changes, nothing starts.
        QCoro::waitFor(scanner.askForHome());
        QCOMPARE(f.dialog.requests.size(), 1);
        const FolderDialogRequest request = f.dialog.requests.first();
        QCOMPARE(request.message,
                 QStringLiteral("Chọn thư mục Home của bạn để Rovudova quét lịch sử AI agent ngay trên máy (chỉ đọc)."));
        QCOMPARE(request.acceptLabel, QStringLiteral("Cho phép quét"));
        QCOMPARE(request.folder, f.home());
        QVERIFY(request.showHidden);
        QVERIFY(!scanner.hasAccess());
        QVERIFY(!f.defaults->contains(QLatin1String(LeakScanner::homeBookmarkKey)));
        QVERIFY(f.requests.isEmpty());

        // A folder that cannot be kept (gone before it was stored): the same.
        f.dialog.answer = f.dataFile("gone");
        // The folder was never made, so no bookmark can be created for it, and an answer from the
        // dialog is not enough to count as a grant.
        QCoro::waitFor(scanner.askForHome());
        QVERIFY(!scanner.hasAccess());
        QVERIFY(f.requests.isEmpty());
        QCOMPARE(access.count(), 0);

        // Granted: stored, access, one manual run.
        f.dialog.answer = f.home();
        scanner.chooseHome();
        QVERIFY(scanner.hasAccess());
        QCOMPARE(access.count(), 1);
        QCOMPARE(f.defaults->dataValue(QLatin1String(LeakScanner::homeBookmarkKey)), FolderBookmark::make(f.home()));
        QCOMPARE(scanner.resolveHome(), std::optional(f.home()));
        QCOMPARE(f.requests, QList<bool>{true});
        // The run asked for may still be going and needs the event loop to finish. It has to be
        // over before the folder is removed below, or it could be reading from a folder that
        // vanishes.
        QTRY_VERIFY(!scanner.isScanning());

        // The folder removed later: nothing resolves, the grant stays.
        QVERIFY(QDir(f.home()).removeRecursively());
        // resolveHome() looks at the folder as it is now, while hasAccess() only tells that a
        // grant is stored, so the two can differ, also after a restart.
        QVERIFY(!scanner.resolveHome());
        QVERIFY(scanner.hasAccess());
        QVERIFY(f.make().hasAccess());
    }

    // A grant stored by another part (the agents' connect brings the read grant) gives access
    // at once: the card that asks for the folder goes.
    void grantFromElsewhere()
    {
        ScannerFixture f;
        LeakScanner &scanner = f.make();
        QSignalSpy access(&scanner, &LeakScanner::hasAccessChanged);
        // Only the setting is written; no method of the scanner is called. It has to notice the
        // change itself and emit hasAccessChanged once.
        QVERIFY(f.defaults->setValue(QLatin1String(LeakScanner::homeBookmarkKey), FolderBookmark::make(f.home()).value()));
        QVERIFY(scanner.hasAccess());
        QCOMPARE(access.count(), 1);
        QCOMPARE(scanner.resolveHome(), std::optional(f.home()));
        QVERIFY(f.dialog.requests.isEmpty());
    }

    void forgettingHome()
    {
        ScannerFixture f;
        f.grantHome();
        LeakScanner &scanner = f.make();
        QVERIFY(scanner.hasAccess());
        scanner.setFoundSources({QStringLiteral("shell")});
        scanner.setSourceState(QStringLiteral("shell"), SourceState::clean(2));
        scanner.setHistory({record(1)});
        running(f, QStringLiteral("shell"));

        scanner.forgetHome();
        QVERIFY(!scanner.hasAccess());
        QVERIFY(!f.defaults->contains(QLatin1String(LeakScanner::homeBookmarkKey)));
        QVERIFY(scanner.foundSources().isEmpty());
        QVERIFY(!scanner.resolveHome());
        // The run and what it showed stay.
        QVERIFY(scanner.isScanning());
        QCOMPARE(scanner.sourceStates().value(QStringLiteral("shell")), SourceState::clean(2));
        QCOMPARE(scanner.history().size(), 1);
    }

    // There are two ways to pass over a source. One still to come goes into skipped(); the one
    // being read is ended by the skipCurrent() flag and stays out of that set. stop() sets the
    // same flag together with stopAll(), while a skip leaves stopAll() unset.
    void skipAndStop()
    {
        ScannerFixture f;
        LeakScanner &scanner = f.make();
        QSignalSpy states(&scanner, &LeakScanner::sourceStatesChanged);

        // Without a run: nothing at all.
        scanner.skip(QStringLiteral("codex"));
        scanner.stop();
        QVERIFY(scanner.skipped().isEmpty());
        QVERIFY(scanner.sourceStates().isEmpty());
        QVERIFY(!scanner.stopAll());
        QVERIFY(!scanner.skipCurrent()->value());
        QCOMPARE(states.count(), 0);

        running(f, QStringLiteral("claude-code"));
        scanner.setSourceState(QStringLiteral("claude-code"), SourceState::scanning());
        scanner.setSourceState(QStringLiteral("shell"), SourceState::pending());
        states.clear();

        // A later source: passed over when its turn comes.
        scanner.skip(QStringLiteral("shell"));
        QCOMPARE(scanner.skipped(), QSet<QString>{QStringLiteral("shell")});
        QVERIFY(!scanner.skipCurrent()->value());
        QCOMPARE(scanner.sourceStates().value(QStringLiteral("shell")), SourceState::skipped());
        QCOMPARE(states.count(), 1);

        // The source being read: its reading ends.
        scanner.skip(QStringLiteral("claude-code"));
        QVERIFY(scanner.skipCurrent()->value());
        QVERIFY(!scanner.skipped().contains(QStringLiteral("claude-code")));
        QCOMPARE(scanner.sourceStates().value(QStringLiteral("claude-code")), SourceState::skipped());
        QCOMPARE(states.count(), 2);
        QVERIFY(!scanner.stopAll());

        // Cleared by hand because the skip above left it set; otherwise the last check would pass
        // even if stop() did not touch it.
        scanner.skipCurrent()->set(false);
        scanner.stop();
        QVERIFY(scanner.stopAll());
        QVERIFY(scanner.skipCurrent()->value());
    }

    void progress()
    {
        ScannerFixture f;
        LeakScanner &scanner = f.make();
        QSignalSpy progress(&scanner, &LeakScanner::progressChanged);

        // Without a total the progress stays; the rest follows.
        scanner.applyProgress(QStringLiteral("~/.zsh_history"), 3, 500);
        QCOMPARE(scanner.currentFile(), std::optional(QStringLiteral("~/.zsh_history")));
        QCOMPARE(scanner.liveFiles(), 3);
        QCOMPARE(scanner.liveBytes(), 500);
        QCOMPARE(progress.count(), 0);

        scanner.setTotalBytes(1000);
        scanner.applyProgress(QStringLiteral("~/a"), 4, 250);
        QCOMPARE(scanner.progress(), 0.25);
        scanner.applyProgress(QStringLiteral("~/a"), 4, 1000);
        // All 1000 bytes would make 1.0, but the value is capped at 0.99: reading everything does
        // not yet mean the run is over.
        QCOMPARE(scanner.progress(), 0.99);

        // Reports from a search thread are posted, counted on from the sources before, and
        // applied when this thread's events run.
        const LeakScan::ProgressHandler handler = scanner.progressHandler(10, 5000);
        // join() makes sure the report has been posted before the next check, so an unchanged
        // currentFile() means it is waiting in the event queue, not that it is late.
        std::thread([&handler] { handler(QStringLiteral("~/b"), 2, 100); }).join();
        QCOMPARE(scanner.currentFile(), std::optional(QStringLiteral("~/a")));
        QCoreApplication::processEvents();
        QCOMPARE(scanner.currentFile(), std::optional(QStringLiteral("~/b")));
        // The handler was made with 10 files and 5000 bytes already behind it, so its report of 2
        // and 100 gives 12 and 5100.
        QCOMPARE(scanner.liveFiles(), 12);
        QCOMPARE(scanner.liveBytes(), 5100);

        // A search without a handler posts nothing.
        QTemporaryDir home;
        writeFile(home.filePath(QStringLiteral(".zsh_history")), "ls\n");
        LeakScan::StopFlag stop;
        const ScanSource shell{QStringLiteral("shell"), QStringLiteral("Shell"), {QStringLiteral(".zsh_history")}, {}};
        std::thread([&] {
            // The needle list is empty, as a file only has to be read: output.files shows the
            // search did its work, so the silence afterwards is not from a search that never ran.
            // A QCOMPARE that fails in here leaves the lambda, not the test.
            const auto output = LeakScan::scanFiles(home.path(), {shell}, *LeakScan::NeedleSearch::make({}), {}, {}, stop);
            QCOMPARE(output.files, 1);
        }).join();
        QCoreApplication::processEvents();
        QCOMPARE(scanner.currentFile(), std::optional(QStringLiteral("~/b")));
        QCOMPARE(scanner.liveFiles(), 12);
    }

    // needleSearch() keeps the search it built last. Equal needles give back the same object;
    // other needles, or a forgetNeedleSearch() in between, give a new one, so the comparisons
    // below are of objects and not of contents.
    void needleSearchIsKeptForTheSameNeedles()
    {
        ScannerFixture f;
        LeakScanner &scanner = f.make();
        const QList<LeakScanner::Needle> needles{{QUuid::createUuid(), QStringLiteral("fp"), QStringLiteral("hunter2hunter2")}};
        const auto first = scanner.needleSearch(needles);
        QCOMPARE(scanner.needleSearch(needles), first);
        QCOMPARE(first->needles(), needles);
        const auto other = scanner.needleSearch({});
        QVERIFY(other != first);
        QVERIFY(other->needles().isEmpty());
        scanner.forgetNeedleSearch();
        QVERIFY(scanner.needleSearch({}) != other);
    }

    void notifiesOnlyOnChange()
    {
        ScannerFixture f;
        LeakScanner &scanner = f.make();
        // Called twice with the same values: first to bring the scanner into this state, then,
        // with the spies attached, to show that setting it again tells nobody.
        const auto setAll = [&scanner] {
            scanner.setLastScan(QDateTime::fromSecsSinceEpoch(5, Qt::UTC));
            scanner.setLastResult(LeakScanner::Result{1, 2, 3, 4});
            scanner.setProgress(0.5);
            scanner.setCurrentFile(QStringLiteral("~/.zsh_history"));
            scanner.setFoundSources({QStringLiteral("shell")});
            scanner.setSourceStates({{QStringLiteral("shell"), SourceState::found(1)}});
            scanner.setHistory({record(1)});
        };
        setAll();
        QSignalSpy lastScan(&scanner, &LeakScanner::lastScanChanged);
        QSignalSpy lastResult(&scanner, &LeakScanner::lastResultChanged);
        QSignalSpy progress(&scanner, &LeakScanner::progressChanged);
        QSignalSpy currentFile(&scanner, &LeakScanner::currentFileChanged);
        QSignalSpy found(&scanner, &LeakScanner::foundSourcesChanged);
        QSignalSpy states(&scanner, &LeakScanner::sourceStatesChanged);
        QSignalSpy history(&scanner, &LeakScanner::historyChanged);
        QSignalSpy live(&scanner, &LeakScanner::liveFoundChanged);

        setAll();
        scanner.setLiveFound(0);
        for (QSignalSpy *spy : {&lastScan, &lastResult, &progress, &currentFile, &found, &states, &history, &live})
            QCOMPARE(spy->count(), 0);

        // One entry set in place, and an addition to liveFound, always tell.
        scanner.setSourceState(QStringLiteral("shell"), SourceState::found(1));
        scanner.addLiveFound(0);
        QCOMPARE(states.count(), 1);
        QCOMPARE(live.count(), 1);

        // A real change tells once.
        scanner.setCurrentFile(std::nullopt);
        scanner.setLastResult(std::nullopt);
        scanner.setSourceStates({});
        QCOMPARE(currentFile.count(), 1);
        QCOMPARE(lastResult.count(), 1);
        QCOMPARE(states.count(), 2);
    }

    void readableFromQml()
    {
        ScannerFixture f;
        LeakScanner &scanner = f.make();
        scanner.setSourceState(QStringLiteral("shell"), SourceState::clean(3));
        scanner.setSourceState(QStringLiteral("codex"), SourceState::scanning());
        scanner.setFoundSources({QStringLiteral("shell"), QStringLiteral("claude-code")});
        // QML gets no C++ types here: the states arrive as a map by source id, each with the state
        // as a word and the count as a number.
        const QVariantMap states = scanner.property("sourceStates").toMap();
        QCOMPARE(states.value(QStringLiteral("shell")).toMap(),
                 (QVariantMap{{QStringLiteral("state"), QStringLiteral("clean")}, {QStringLiteral("count"), qint64(3)}}));
        QCOMPARE(states.value(QStringLiteral("codex")).toMap().value(QStringLiteral("state")), QStringLiteral("scanning"));
        // The sources are given as a set, which has no order, so the list for QML is sorted to
        // come out the same each time.
        QCOMPARE(scanner.property("foundSources").toStringList(),
                 (QStringList{QStringLiteral("claude-code"), QStringLiteral("shell")}));
        // Values that are absent in C++ come out as null, which QML can test for; lastScan is read
        // as a date, where absent is an invalid one.
        QVERIFY(scanner.property("currentSourceID").isNull());
        QVERIFY(scanner.property("lastResult").isNull());
        QVERIFY(!scanner.property("lastScan").toDateTime().isValid());

        ScanRecord one = record(2);
        one.sources = {{QStringLiteral("shell"), QStringLiteral("Shell"), QStringLiteral("clean"), 2}};
        scanner.setHistory({one});
        const QVariantMap first = scanner.property("history").toList().first().toMap();
        QCOMPARE(first.value(QStringLiteral("files")).toLongLong(), 2);
        QCOMPARE(first.value(QStringLiteral("date")).toDateTime(), one.date);
        QCOMPARE(first.value(QStringLiteral("sources")).toList().first().toMap().value(QStringLiteral("state")),
                 QStringLiteral("clean"));
    }
};

// A QCoreApplication is enough here: the tests need an event loop for posted reports and awaited
// runs, but no window.
QTEST_GUILESS_MAIN(TestLeakScanner)
#include "tst_leakscanner.moc"
