// The disk card and the cleanup sheet end to end: the application's window in the UI test
// host on a throwaway Home that holds old Claude Code transcripts (dated with touch -d) and an
// editor cache, with the leak scanner's read grant in the settings. A single file moved asks
// for write access first and lands in the freedesktop Trash of the host's XDG_DATA_HOME; a
// whole group goes through the confirmation. Screenshots of each step into
// build/tests/uishots/.

#include "UiHost.h"

#include "Support/FolderBookmark.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Takes the cleanup sheet through its list, the move of one file and the move of a whole group,
// checking the reported state and then the disk. make() lays out the files, and the two lookup
// helpers pick the sheet or one group out of a state answer, mostly inside the waits. The test
// moves files away, so init() rebuilds the home before each row, and each row has a temporary data
// folder whose Trash starts empty. The steps build on each other: the write access given for the
// single file is what lets the group move go ahead without another dialog.
bool make(const QString &path, qint64 bytes, const QString &date = {})
{
    QFile file(path);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !file.open(QIODevice::WriteOnly)
        || file.write(QByteArray(bytes, 'x')) != bytes)
        return false;
    // Closed before touch runs, because buffered bytes written out afterwards would set the
    // modification time back to now.
    file.close();
    // Without a date the file keeps its fresh modification time. A touch that cannot start,
    // crashes or exits with an error gives a non-zero result and so false.
    return date.isEmpty() || QProcess::execute(QStringLiteral("touch"), {QStringLiteral("-m"), QStringLiteral("-d"), date, path}) == 0;
}

QJsonObject cleanupOf(const QJsonObject &state)
{
    return state.value(QLatin1String("safety")).toObject().value(QLatin1String("cleanup")).toObject();
}

// No match gives an empty object, so a group that has left the list can be recognised with
// isEmpty(), and its fileCount reads as 0.
QJsonObject itemOf(const QJsonObject &state, const QString &id)
{
    for (const QJsonValue &item : cleanupOf(state).value(QLatin1String("items")).toArray()) {
        if (item.toObject().value(QLatin1String("id")).toString() == id)
            return item.toObject();
    }
    return {};
}

} // namespace

class TestCleanupE2E : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { m_home = startDisplayInThrowawayHome(m_x); }

    void init()
    {
        QVERIFY(emptyFolder(m_home));
        // Two finished sessions of 40 and 50 days ago, one of today (kept), and a cache.
        QVERIFY(make(m_home + QStringLiteral("/.claude/projects/-home-dev-shop/old-a.jsonl"), 300 * 1024, QStringLiteral("40 days ago")));
        // Smaller but older than old-a, so the two orders differ: by size old-a comes first, by
        // age this one would.
        QVERIFY(make(m_home + QStringLiteral("/.claude/projects/-home-dev-shop/old-b.jsonl"), 120 * 1024, QStringLiteral("50 days ago")));
        // No date is passed, so this transcript counts as today's and must stay out of the old
        // group.
        QVERIFY(make(m_home + QStringLiteral("/.claude/projects/-home-dev-shop/today.jsonl"), 80 * 1024));
        QVERIFY(make(m_home + QStringLiteral("/.config/Code/Cache/Cache_Data/f_000001"), 200 * 1024));
        QVERIFY(make(m_home + QStringLiteral("/.config/Code/Cache/Cache_Data/f_000002"), 40 * 1024));
    }

    void cleanUp_data() { addThemeAndLanguageRows(); }

    void cleanUp()
    {
        QFETCH(QString, theme);
        QFETCH(QString, language);
        // Declared before the host, so it is destroyed after it and the Trash folder exists for as
        // long as the host does.
        QTemporaryDir data;
        QVERIFY(data.isValid());
        UiHost::Options options;
        options.settings = {{QStringLiteral("theme"), theme},
                            {QStringLiteral("app.language"), language},
                            {QStringLiteral("quickGuideSeen"), true},
                            {QStringLiteral("homeBookmark"), *FolderBookmark::make(m_home)}};
        options.arguments = {QStringLiteral("-tab"), QStringLiteral("safety")};
        // The freedesktop Trash lies in the folder "Trash" below XDG_DATA_HOME, so this keeps
        // moved files out of the home and lets the test look at them.
        options.environment.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
        UiHost host(m_x, options);
        QVERIFY(host.waitForReady());
        // The disk entry may come later than readiness, so its presence is waited for before its
        // fields are read.
        QVERIFY(host.waitFor([](const QJsonObject &state) {
            return state.value(QLatin1String("safety")).toObject().contains(QLatin1String("disk"));
        }));
        const QJsonObject disk = host.ask(QStringLiteral("state")).value(QLatin1String("safety")).toObject().value(QLatin1String("disk")).toObject();
        QVERIFY(!disk.value(QLatin1String("title")).toString().isEmpty());
        // A missing fraction reads as 0 and fails too.
        QVERIFY(disk.value(QLatin1String("fraction")).toDouble() > 0);
        takeShot(host, QStringLiteral("cleanup-card"), theme, language);

        // The scanner's read grant measures at once: the list.
        QVERIFY(host.ask(QStringLiteral("click safety.cleanupButton")).value(QLatin1String("ok")).toBool());
        QVERIFY(host.waitFor([](const QJsonObject &state) { return cleanupOf(state).value(QLatin1String("content")) == QLatin1String("list"); }));
        QJsonObject state = host.ask(QStringLiteral("state"));
        // Three transcripts exist, but only old-a and old-b are old enough: 2, not 3.
        QCOMPARE(itemOf(state, QStringLiteral("claude-old")).value(QLatin1String("fileCount")).toInt(), 2);
        QCOMPARE(itemOf(state, QStringLiteral("editor-cache")).value(QLatin1String("fileCount")).toInt(), 2);
        // Kept to show that the "cleaned" part of the subtitle is absent before anything has
        // moved; the same words are required after the first move.
        const QString before = cleanupOf(state).value(QLatin1String("subtitle")).toString();
        QVERIFY(!before.contains(QStringLiteral(" · đã dọn ")) && !before.contains(QStringLiteral(" · cleaned ")));
        takeShot(host, QStringLiteral("cleanup-list"), theme, language);

        // One file alone: write access is asked for first, then the file goes to the Trash.
        QVERIFY(host.ask(QStringLiteral("click safety.cleanupItem.claude-old.details")).value(QLatin1String("ok")).toBool());
        // The buttons of single files are addressed through the opened group, so the test waits
        // until it is expanded.
        QVERIFY(host.waitFor([](const QJsonObject &state) {
            return itemOf(state, QStringLiteral("claude-old")).value(QLatin1String("expanded")).toBool();
        }));
        takeShot(host, QStringLiteral("cleanup-open"), theme, language);
        // The answer must be in place before the click on the file's trash button, which is what
        // asks for the folder.
        QVERIFY(host.ask(QStringLiteral("dialog-answer folder ") + m_home).value(QLatin1String("ok")).toBool());
        // The larger, 40 days old, is listed first.
        const QString moved = m_home + QStringLiteral("/.claude/projects/-home-dev-shop/old-a.jsonl");
        QVERIFY(host.ask(QStringLiteral("click safety.cleanupItem.claude-old.file.0.trash")).value(QLatin1String("ok")).toBool());
        // The group goes from 2 files to 1 only after the move, so the disk is not looked at too
        // early.
        QVERIFY(host.waitFor([](const QJsonObject &state) {
            return itemOf(state, QStringLiteral("claude-old")).value(QLatin1String("fileCount")).toInt() == 1;
        }));
        QVERIFY(!QFile::exists(moved));
        // Gone from the old place and present here: together these show a move, not a deletion.
        QVERIFY(QFile::exists(data.filePath(QStringLiteral("Trash/files/old-a.jsonl"))));
        QFile info(data.filePath(QStringLiteral("Trash/info/old-a.jsonl.trashinfo")));
        QVERIFY(info.open(QIODevice::ReadOnly));
        // The Trash specification stores the original path percent-encoded, so the text is decoded
        // before it is compared.
        QVERIFY(QUrl::fromPercentEncoding(info.readAll()).contains(QStringLiteral("Path=") + moved));
        // Asked again because the earlier answer dates from before the move.
        state = host.ask(QStringLiteral("state"));
        const QString toast = state.value(QLatin1String("toast")).toObject().value(QLatin1String("text")).toString();
        // Only the beginning is compared; the rest of the message is left open.
        QVERIFY2(toast.startsWith(language == QLatin1String("vi") ? QStringLiteral("Đã chuyển ") : QStringLiteral("Moved ")), qPrintable(toast));
        const QString after = cleanupOf(state).value(QLatin1String("subtitle")).toString();
        QVERIFY2(after.contains(language == QLatin1String("vi") ? QStringLiteral(" · đã dọn ") : QStringLiteral(" · cleaned ")), qPrintable(after));
        takeShot(host, QStringLiteral("cleanup-file-moved"), theme, language);

        // A whole group through the confirmation; the settings now hold the write grant, so
        // nothing is asked again.
        QVERIFY(host.ask(QStringLiteral("click safety.cleanupItem.editor-cache.trash")).value(QLatin1String("ok")).toBool());
        // The first click only names the group to be confirmed. The files move after the click on
        // the confirm button below.
        QVERIFY(host.waitFor([](const QJsonObject &state) {
            return cleanupOf(state).value(QLatin1String("confirmItem")).toString() == QLatin1String("editor-cache");
        }));
        takeShot(host, QStringLiteral("cleanup-confirm"), theme, language);
        QVERIFY(host.ask(QStringLiteral("click safety.confirmButton")).value(QLatin1String("ok")).toBool());
        // An empty group alone is not enough, since itemOf() also returns empty when there are no
        // items at all. Requiring the "list" content as well makes sure the sheet is showing its
        // list again without the group.
        QVERIFY(host.waitFor([](const QJsonObject &state) {
            return itemOf(state, QStringLiteral("editor-cache")).isEmpty() && cleanupOf(state).value(QLatin1String("content")) == QLatin1String("list");
        }));
        // One cache file is checked at its old place and the other in the Trash, so both files of
        // the group are covered.
        QVERIFY(!QFile::exists(m_home + QStringLiteral("/.config/Code/Cache/Cache_Data/f_000001")));
        QVERIFY(QFile::exists(data.filePath(QStringLiteral("Trash/files/f_000002"))));
        // Neither the single move nor the group move may touch today's transcript.
        QVERIFY(QFile::exists(m_home + QStringLiteral("/.claude/projects/-home-dev-shop/today.jsonl")));
        takeShot(host, QStringLiteral("cleanup-group-moved"), theme, language);
        // The host must also end with exit code 0, or the row fails after all its steps have
        // passed.
        QCOMPARE(host.quit(), 0);
    }

private:
    XvfbServer m_x;
    QString m_home;
};

QTEST_GUILESS_MAIN(TestCleanupE2E)

#include "tst_cleanup_e2e.moc"
