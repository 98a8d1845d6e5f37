/*
 * Checks the list of project folders whose CLAUDE.md and AGENTS.md carry the instruction block,
 * using real files in a temporary folder. Adding a folder writes the block into its files, records
 * path, bookmark, time and written files, and stores the list in the settings; rewriting brings
 * the block up to date with new names, and removing only forgets the entry. The tests look at
 * three places that must agree after each call: the files on disk, the items in memory and the
 * stored value. Time comes from a manual clock, so a changed or unchanged timestamp can be
 * compared exactly.
 */
#include "Agent/AgentInstructions.h"
#include "Agent/AgentProjects.h"
#include "Support/Clock.h"
#include "Support/UserDefaults.h"

#include "FileTree.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <unistd.h>

namespace {

// Not in alphabetical order, so a list that got sorted on its way into the files would differ from
// the expected text.
const QStringList names{QStringLiteral("OPENAI_API_KEY"), QStringLiteral("DATABASE_URL"), QStringLiteral("STRIPE_SECRET_KEY")};
// ROVUDOVA_TEST_DATA must expand to a string literal, since it is joined with the rest of the path
// at compile time.
const QString fixtures = QStringLiteral(ROVUDOVA_TEST_DATA "/agent/project");

using FileTree::readFile;
using FileTree::writeFile;

// 978307200 is the Unix time of 1 January 2001, 00:00 UTC. For 10.5 seconds the result is
// 978307210500 milliseconds; the multiplication comes before the cast so that the fraction
// survives.
QDateTime since2001(double seconds) { return QDateTime::fromMSecsSinceEpoch(qint64((978307200 + seconds) * 1000), Qt::UTC); }

} // namespace

// Each test, and each data row, starts with its own temporary folder and settings file from
// init(), so nothing stored or written by one can reach the next.
class TestAgentProjects : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void storedListCountsFrom2001();
    void undecodableStoredList_data();
    void undecodableStoredList();
    void goldenProjectFolder();
    void whichFilesAreWritten_data();
    void whichFilesAreWritten();
    void fileThatIsNotUtf8IsLeftAlone();
    void addProject();
    void addingTheSameFolderReplacesInPlace();
    void addProjectFailures();
    void rewriteUnchangedNamesWritesNothing();
    void rewriteListsOnlyChangedFiles();
    void rewriteOfAFolderThatIsGone();
    void failingWriteKeepsEarlierFilesAndState();
    void rewriteOfAnUnknownProject();
    void removeForgetsButKeepsTheBlock();

private:
    QString folder(const QString &name);
    // Declared before m_defaults so that it is destroyed after it: the folder holding
    // settings.json outlives the settings object.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<UserDefaults> m_defaults;
    ManualClock m_clock{since2001(800'000'000)};
};

void TestAgentProjects::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_defaults = std::make_unique<UserDefaults>(m_dir->filePath(QStringLiteral("settings.json")));
    // The clock is one object for the whole run and some tests move it forward, so it has to be
    // set back here.
    m_clock.setNow(since2001(800'000'000));
}

QString TestAgentProjects::folder(const QString &name)
{
    const QString path = m_dir->filePath(name);
    QDir().mkpath(path);
    return path;
}

void TestAgentProjects::storedListCountsFrom2001()
{
    // The fields are given by position: path, bookmark, time, files. The bookmark is simply the
    // path as bytes, which JSON cannot hold directly, hence the base64 text expected below.
    const AgentProject project{QStringLiteral("/home/lan/src/shop-api"), QByteArrayLiteral("/home/lan/src/shop-api"),
                               since2001(10.5), {QStringLiteral("CLAUDE.md")}};
    const QJsonObject json = project.toJson();
    QCOMPARE(json.value(QStringLiteral("updatedAt")).toDouble(), 10.5);
    QCOMPARE(json.value(QStringLiteral("bookmark")).toString(), QStringLiteral("L2hvbWUvbGFuL3NyYy9zaG9wLWFwaQ=="));
    QCOMPARE(json.value(QStringLiteral("path")).toString(), project.path);
    QCOMPARE(json.value(QStringLiteral("files")).toArray(), QJsonArray{QStringLiteral("CLAUDE.md")});

    // A list stored by another run is read back as it was.
    const QByteArray stored = R"([{"path":"/p","bookmark":"L3A=","updatedAt":-31.25,"files":["CLAUDE.md","AGENTS.md"]}])";
    QVERIFY(m_defaults->setValue(QString(AgentProjects::settingsKey), stored));
    AgentProjects projects(*m_defaults, m_clock);
    QCOMPARE(projects.items().size(), 1);
    const AgentProject read = projects.items().constFirst();
    // A negative number lies before 2001: 31.25 seconds before midnight is 23:59:28.750 on the
    // last day of 2000.
    QCOMPARE(read.updatedAt, QDateTime(QDate(2000, 12, 31), QTime(23, 59, 28, 750), Qt::UTC));
    QCOMPARE(read.bookmark, QByteArrayLiteral("/p"));
    // The extra parentheses keep the macro from taking the comma inside the braces as the start of
    // another argument.
    QCOMPARE(read.files, (QStringList{QStringLiteral("CLAUDE.md"), QStringLiteral("AGENTS.md")}));
    QCOMPARE(AgentProject::decodeList(AgentProject::encodeList({project, read})), (QList<AgentProject>{project, read}));
}

void TestAgentProjects::undecodableStoredList_data()
{
    // The column is a QVariant because the type of the stored value matters as well as its
    // content: the last row holds a text where the others hold bytes.
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("not JSON") << QVariant(QByteArrayLiteral("[{"));
    QTest::newRow("an object") << QVariant(QByteArrayLiteral("{}"));
    QTest::newRow("missing bookmark") << QVariant(QByteArrayLiteral(R"([{"path":"/p","updatedAt":1,"files":[]}])"));
    QTest::newRow("date as text") << QVariant(QByteArrayLiteral(R"([{"path":"/p","bookmark":"","updatedAt":"1","files":[]}])"));
    QTest::newRow("bad base64") << QVariant(QByteArrayLiteral(R"([{"path":"/p","bookmark":"*!","updatedAt":1,"files":[]}])"));
    QTest::newRow("file name not text") << QVariant(QByteArrayLiteral(R"([{"path":"/p","bookmark":"","updatedAt":1,"files":[1]}])"));
    // The first element is valid by itself. Decoding is all or nothing, so it is not kept when the
    // second one fails.
    QTest::newRow("one bad element spoils the list")
        << QVariant(QByteArrayLiteral(R"([{"path":"/p","bookmark":"","updatedAt":1,"files":[]},{}])"));
    QTest::newRow("a text, not data") << QVariant(QStringLiteral("[]"));
}

void TestAgentProjects::undecodableStoredList()
{
    QFETCH(QVariant, stored);
    QVERIFY(m_defaults->setValue(QString(AgentProjects::settingsKey), stored));
    // Data that does not decode is logged; a value of another type is simply no list.
    if (stored.typeId() == QMetaType::QByteArray)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("does not decode")));
    // The constructor reads the stored list, so the expected warning has to be announced before
    // this line. Announcing it also makes the row fail if the warning does not come.
    AgentProjects projects(*m_defaults, m_clock);
    QVERIFY(projects.items().isEmpty());
    // A list that cannot be read gives an empty one without an error message in lastError.
    QVERIFY(projects.lastError().isEmpty());
    // The stored value stays until the next save.
    QCOMPARE(m_defaults->value(QString(AgentProjects::settingsKey)), stored);
    // Saving is what finally overwrites the unreadable value, here with an empty list.
    projects.save();
    QCOMPARE(m_defaults->dataValue(QString(AgentProjects::settingsKey)), QByteArrayLiteral("[]"));
}

void TestAgentProjects::goldenProjectFolder()
{
    const QString project = m_dir->filePath(QStringLiteral("shop-api"));
    // Works on a copy, because upsertBlock changes files in place and the fixture must stay as it
    // is for the next run.
    QVERIFY(FileTree::copy(fixtures + QStringLiteral("/before"), project));
    // The last argument is onlyIfChanged: files that already hold the right text are then neither
    // written nor listed in the result.
    const auto written = AgentProjects::upsertBlock(project, names, true);
    QVERIFY2(written.ok(), qPrintable(written.errorMessage()));
    QCOMPARE(*written, (QStringList{QStringLiteral("CLAUDE.md"), QStringLiteral("AGENTS.md")}));
    const QString differences = FileTree::compare(project, fixtures + QStringLiteral("/connected"));
    QVERIFY2(differences.isEmpty(), qPrintable(differences));

    // The same names again change nothing.
    const auto inodes = FileTree::inodes(project);
    QCOMPARE(AgentProjects::upsertBlock(project, names, true).value(), QStringList());
    // Equal contents would not show a needless write. A file replaced by a new one gets another
    // inode, so equal inodes mean that the files were left in place.
    QCOMPARE(FileTree::inodes(project), inodes);
}

void TestAgentProjects::whichFilesAreWritten_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QStringList>("written");
    // The result lists CLAUDE.md before AGENTS.md whatever the order in which the files came to
    // be, as the row "both" shows with its swapped input.
    const QString claude = QStringLiteral("CLAUDE.md"), agents = QStringLiteral("AGENTS.md"), gemini = QStringLiteral("GEMINI.md");
    QTest::newRow("neither: both created") << QStringList() << QStringList{claude, agents};
    // One existing file is enough: the other is created only when both are missing.
    QTest::newRow("only AGENTS.md") << QStringList{agents} << QStringList{agents};
    QTest::newRow("only CLAUDE.md") << QStringList{claude} << QStringList{claude};
    QTest::newRow("both") << QStringList{agents, claude} << QStringList{claude, agents};
    // GEMINI.md does not count as an existing file either, so both of the others are created
    // beside it.
    QTest::newRow("GEMINI.md is never a project file") << QStringList{gemini} << QStringList{claude, agents};
}

void TestAgentProjects::whichFilesAreWritten()
{
    QFETCH(QStringList, existing);
    QFETCH(QStringList, written);
    const QString project = folder(QStringLiteral("p"));
    for (const QString &name : existing)
        QVERIFY(writeFile(project + QLatin1Char('/') + name, "# " + name.toUtf8() + "\n"));
    const auto result = AgentProjects::upsertBlock(project, names, false);
    QCOMPARE(result.value(), written);
    const QByteArray block = AgentInstructions::instructionBlock(names).toUtf8();
    for (const QString &name : written) {
        // An existing "# CLAUDE.md\n" keeps its line and gets a blank line before the block; a
        // newly created file holds the block and a final line feed only.
        const QByteArray expected = existing.contains(name) ? "# " + name.toUtf8() + "\n\n" + block + "\n" : block + "\n";
        QCOMPARE(readFile(project + QLatin1Char('/') + name), expected);
    }
    // It is neither created nor removed.
    QCOMPARE(QFileInfo::exists(project + QStringLiteral("/GEMINI.md")), existing.contains(QStringLiteral("GEMINI.md")));
    // Without onlyIfChanged every file taken is written again.
    QCOMPARE(AgentProjects::upsertBlock(project, names, false).value(), written);
}

void TestAgentProjects::fileThatIsNotUtf8IsLeftAlone()
{
    const QString project = folder(QStringLiteral("p"));
    // The byte 0xFA is a letter in Latin-1 but cannot occur in UTF-8, so decoding must fail.
    // Writing back a lossy decoding would damage the user's text.
    const QByteArray latin1 = "# Ghi ch\xfa\n";
    QVERIFY(writeFile(project + QStringLiteral("/CLAUDE.md"), latin1));
    // The empty file makes AGENTS.md one of the files taken. With CLAUDE.md alone, AGENTS.md would
    // not be created and there would be nothing to write.
    QVERIFY(writeFile(project + QStringLiteral("/AGENTS.md"), ""));
    AgentProjects projects(*m_defaults, m_clock);
    // Covers one warning only, so it is repeated before each call that meets the unreadable file.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not UTF-8")));
    const auto added = projects.addProject(project, names);
    QVERIFY(added);
    QCOMPARE(added->files, QStringList{QStringLiteral("AGENTS.md")});
    QCOMPARE(readFile(project + QStringLiteral("/CLAUDE.md")), latin1);
    QCOMPARE(readFile(project + QStringLiteral("/AGENTS.md")), AgentInstructions::instructionBlock(names).toUtf8() + "\n");
    // Adding succeeds because one file was written, yet lastError still reports the file passed
    // over. A caller has to look at both.
    QCOMPARE(projects.lastError(), project + QStringLiteral("/CLAUDE.md không đọc được dưới dạng văn bản UTF-8 nên được giữ nguyên."));

    // A rewrite that changes nothing else is a failure, never "up to date": CLAUDE.md keeps
    // no block at all.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not UTF-8")));
    const Result<bool> leftAlone = projects.rewrite(*added, names);
    QVERIFY(!leftAlone);
    QCOMPARE(leftAlone.errorMessage(), projects.lastError());
    QCOMPARE(projects.items().constFirst(), *added);
    // With the other file changed, the rewrite did happen; the error line still names the one left.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not UTF-8")));
    const Result<bool> partly = projects.rewrite(*added, {QStringLiteral("NEW_KEY")});
    QVERIFY(partly.ok());
    // Two answers in one: ok() tells that the rewrite did not fail, the value inside tells whether
    // a file was written.
    QVERIFY(*partly);
    QCOMPARE(projects.items().constFirst().files, QStringList{QStringLiteral("AGENTS.md")});
    QVERIFY(projects.lastError().contains(QStringLiteral("UTF-8")));
}

void TestAgentProjects::addProject()
{
    const QString project = folder(QStringLiteral("shop-api"));
    AgentProjects projects(*m_defaults, m_clock);
    // Has to be set up before addProject, since the spy counts only signals sent after it was
    // connected.
    QSignalSpy itemsChanged(&projects, &AgentProjects::itemsChanged);
    const auto added = projects.addProject(project, names);
    QVERIFY(added);
    const AgentProject expected{project, project.toUtf8(), m_clock.now(), {QStringLiteral("CLAUDE.md"), QStringLiteral("AGENTS.md")}};
    QCOMPARE(*added, expected);
    QCOMPARE(projects.items(), QList<AgentProject>{expected});
    QCOMPARE(itemsChanged.count(), 1);
    QVERIFY(projects.lastError().isEmpty());

    // Remembered across runs, dates counted from 2001.
    const QJsonArray stored = QJsonDocument::fromJson(*m_defaults->dataValue(QString(AgentProjects::settingsKey))).array();
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.at(0)[QStringLiteral("updatedAt")].toDouble(), 800'000'000.0);
    // A second object on the same settings has only the stored value to go by, so equal items show
    // that no field was lost in storing.
    AgentProjects again(*m_defaults, m_clock);
    QCOMPARE(again.items(), QList<AgentProject>{expected});
}

void TestAgentProjects::addingTheSameFolderReplacesInPlace()
{
    AgentProjects projects(*m_defaults, m_clock);
    const QString a = folder(QStringLiteral("a")), b = folder(QStringLiteral("b"));
    QVERIFY(projects.addProject(a, names));
    QVERIFY(projects.addProject(b, names));
    // Moves time on so that the replaced entry can be told from the first one by its date.
    m_clock.advanceSeconds(60);
    // With AGENTS.md gone only CLAUDE.md exists, so the second add writes just that one, and the
    // entry must list it alone instead of keeping the earlier two.
    QVERIFY(QFile::remove(a + QStringLiteral("/AGENTS.md")));
    const auto again = projects.addProject(a, {QStringLiteral("ONLY_ONE")});
    QVERIFY(again);
    QCOMPARE(projects.items().size(), 2);
    // The entry keeps its place at the front; it is neither moved behind b nor added a second
    // time.
    QCOMPARE(projects.items().at(0), *again);
    QCOMPARE(projects.items().at(1).path, b);
    QCOMPARE(again->updatedAt, m_clock.now());
    QCOMPARE(again->files, QStringList{QStringLiteral("CLAUDE.md")});
}

void TestAgentProjects::addProjectFailures()
{
    AgentProjects projects(*m_defaults, m_clock);
    QSignalSpy itemsChanged(&projects, &AgentProjects::itemsChanged);
    // No folder chosen (the dialog was cancelled): nothing happens.
    QVERIFY(!projects.addProject(QString(), names));
    QVERIFY(projects.lastError().isEmpty());
    // The settings key is not even created, so the early return comes before any save.
    QVERIFY(!m_defaults->contains(QString(AgentProjects::settingsKey)));

    // A folder that is not there any more.
    QVERIFY(!projects.addProject(m_dir->filePath(QStringLiteral("gone")), names));
    // The message names the last part of the path, not the whole path.
    QCOMPARE(projects.lastError(), QStringLiteral("Không mở được gone — thư mục đã chuyển hoặc bị xoá. Kết nối lại."));
    // The failed add must not create the missing folder on its way to writing the files.
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("gone"))));
    QCOMPARE(itemsChanged.count(), 0);

    // The next add clears the error.
    QVERIFY(projects.addProject(folder(QStringLiteral("ok")), names));
    QVERIFY(projects.lastError().isEmpty());
}

void TestAgentProjects::rewriteUnchangedNamesWritesNothing()
{
    AgentProjects projects(*m_defaults, m_clock);
    const QString project = folder(QStringLiteral("p"));
    const AgentProject added = *projects.addProject(project, names);
    const auto inodes = FileTree::inodes(project);
    // If the rewrite touched the entry, its date would now be an hour later and the comparison of
    // items would fail.
    m_clock.advanceSeconds(3600);
    // With the stored value gone, finding it again at the end proves that a rewrite saves the list
    // even when no file changed.
    QVERIFY(m_defaults->remove(QString(AgentProjects::settingsKey)));

    // False means that nothing had to be written, which differs from a failed result.
    QCOMPARE(projects.rewrite(added, names).value(), false);
    QCOMPARE(FileTree::inodes(project), inodes);
    QCOMPARE(projects.items(), QList<AgentProject>{added});
    // Still stored.
    QCOMPARE(AgentProject::decodeList(*m_defaults->dataValue(QString(AgentProjects::settingsKey))), QList<AgentProject>{added});
}

void TestAgentProjects::rewriteListsOnlyChangedFiles()
{
    AgentProjects projects(*m_defaults, m_clock);
    const QString project = folder(QStringLiteral("p"));
    const AgentProject added = *projects.addProject(project, names);
    const QStringList more = names + QStringList{QStringLiteral("GITHUB_TOKEN")};
    // AGENTS.md already holds the new text.
    QVERIFY(AtomicFile::writeText(project + QStringLiteral("/AGENTS.md"), AgentInstructions::instructionBlock(more) + QStringLiteral("\n")).ok());
    m_clock.advanceSeconds(90);
    QCOMPARE(projects.rewrite(added, more).value(), true);
    // The entry lists the files written by this rewrite, not all those holding a block: AGENTS.md
    // was up to date and drops out.
    QCOMPARE(projects.items().constFirst().files, QStringList{QStringLiteral("CLAUDE.md")});
    QCOMPARE(projects.items().constFirst().updatedAt, m_clock.now());
    QVERIFY(readFile(project + QStringLiteral("/CLAUDE.md")).contains("STRIPE_SECRET_KEY, GITHUB_TOKEN"));
}

void TestAgentProjects::rewriteOfAFolderThatIsGone()
{
    AgentProjects projects(*m_defaults, m_clock);
    // Letters outside ASCII must come through the bookmark bytes and the error message unharmed.
    const QString project = folder(QStringLiteral("dự-án"));
    const AgentProject added = *projects.addProject(project, names);
    QVERIFY(QDir(project).removeRecursively());
    // New names are passed so that a write would be due; with the folder gone the call has to fail
    // rather than report nothing to do.
    const Result<bool> gone = projects.rewrite(added, {QStringLiteral("NEW_KEY")});
    QVERIFY(!gone);
    QCOMPARE(gone.errorMessage(), projects.lastError());
    QCOMPARE(projects.lastError(), QStringLiteral("Không mở được dự-án — thư mục đã chuyển hoặc bị xoá. Kết nối lại."));
    // The entry stays in the list with its old date and files, and only the error tells of the
    // failure.
    QCOMPARE(projects.items(), QList<AgentProject>{added});
    QVERIFY(!QFileInfo::exists(project));

    // A bookmark that holds no folder at all reads the same.
    AgentProject foreign = added;
    // The literal starts with a null byte, which QByteArrayLiteral keeps because it takes its
    // length from the array and not from the first null. The folder name in the message still
    // comes out right, as path is unchanged.
    foreign.bookmark = QByteArrayLiteral("\x00\x01book");
    QVERIFY(!projects.rewrite(foreign, names).ok());
    QCOMPARE(projects.lastError(), QStringLiteral("Không mở được dự-án — thư mục đã chuyển hoặc bị xoá. Kết nối lại."));
}

void TestAgentProjects::failingWriteKeepsEarlierFilesAndState()
{
    AgentProjects projects(*m_defaults, m_clock);
    const QString project = folder(QStringLiteral("p"));
    const AgentProject added = *projects.addProject(project, names);
    // The disk fills up on the second file.
    int calls = 0;
    // Stands in for the system's write call. It captures the counter by reference, so it must not
    // be called once this test has ended.
    projects.setFileOptions({.writeChunk = [&](int fd, const char *data, size_t size) -> ssize_t {
        // Each file is short enough for one call, so the first call writes CLAUDE.md and the
        // second fails for AGENTS.md.
        if (++calls == 2) {
            // Follows the convention of write(): the cause goes into errno before -1 is returned.
            errno = ENOSPC;
            return -1;
        }
        return ::write(fd, data, size);
    }});
    const QByteArray agentsBefore = readFile(project + QStringLiteral("/AGENTS.md"));
    m_clock.advanceSeconds(5);
    QVERIFY(!projects.rewrite(added, {QStringLiteral("NEW_KEY")}).ok());
    QVERIFY2(projects.lastError().contains(QStringLiteral("Cannot write")), qPrintable(projects.lastError()));
    // There is no rollback: the file written before the failure keeps the new names while the
    // entry keeps its old date, so the two differ until a later rewrite succeeds.
    QVERIFY(readFile(project + QStringLiteral("/CLAUDE.md")).contains("Available: NEW_KEY"));
    QCOMPARE(readFile(project + QStringLiteral("/AGENTS.md")), agentsBefore);
    QCOMPARE(projects.items(), QList<AgentProject>{added});

    // rewrite never clears lastError, even when it succeeds.
    projects.setFileOptions({});
    QCOMPARE(projects.rewrite(added, {QStringLiteral("NEWER_KEY")}).value(), true);
    QVERIFY(!projects.lastError().isEmpty());
}

void TestAgentProjects::rewriteOfAnUnknownProject()
{
    AgentProjects projects(*m_defaults, m_clock);
    const QString project = folder(QStringLiteral("p"));
    // Built by hand and not passed to addProject, so the list knows nothing of it.
    const AgentProject stranger{project, project.toUtf8(), m_clock.now(), {}};
    QSignalSpy itemsChanged(&projects, &AgentProjects::itemsChanged);
    // The files are written from what the argument says; being in the list is no condition. Only
    // the steps that update an entry, send the signal and save are left out.
    QCOMPARE(projects.rewrite(stranger, names).value(), true);
    QVERIFY(QFileInfo::exists(project + QStringLiteral("/CLAUDE.md")));
    QVERIFY(projects.items().isEmpty());
    QCOMPARE(itemsChanged.count(), 0);
    QVERIFY(!m_defaults->contains(QString(AgentProjects::settingsKey)));
}

void TestAgentProjects::removeForgetsButKeepsTheBlock()
{
    AgentProjects projects(*m_defaults, m_clock);
    const QString project = folder(QStringLiteral("p"));
    const AgentProject added = *projects.addProject(project, names);
    const QByteArray claude = readFile(project + QStringLiteral("/CLAUDE.md"));
    projects.remove(added);
    QVERIFY(projects.items().isEmpty());
    // Forgetting the last project stores an empty list; the key itself stays in the settings.
    QCOMPARE(m_defaults->dataValue(QString(AgentProjects::settingsKey)), QByteArrayLiteral("[]"));
    // The folder's files are not touched, so the block remains there until something else takes it
    // out.
    QCOMPARE(readFile(project + QStringLiteral("/CLAUDE.md")), claude);
}

QTEST_GUILESS_MAIN(TestAgentProjects)
#include "tst_agentprojects.moc"
