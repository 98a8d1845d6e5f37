// The user's files come back as they were: connecting and disconnecting on realistic files,
// another program saving a file while we write it, read-only files, links, and the modes of
// the files we create.
#include "Agent/AgentGlobal.h"
#include "Agent/AgentInstructions.h"
#include "Agent/AgentProjects.h"
#include "Support/Clock.h"
#include "Support/FolderBookmark.h"
#include "Support/UserDefaults.h"

#include "../AnotherUser.h"
#include "ExternalParser.h"
#include "FileTree.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Handed to every AgentGlobal that make() builds, and compared with the command a parser reads
// back out of the connected file.
const QString command = QStringLiteral("/usr/libexec/rovudova/cy-mcp");
const QStringList names{QStringLiteral("OPENAI_API_KEY"), QStringLiteral("GITHUB_TOKEN")};
// ROVUDOVA_TEST_DATA has to be a string literal from the build, because it is joined to the path
// at compile time.
const QString fixtures = QStringLiteral(ROVUDOVA_TEST_DATA "/agent/roundtrip");

using FileTree::readFile;
using FileTree::writeFile;

// Selects the parser, the name of the servers table and the text of otherSave. Instructions has no
// parser: the tests branch on it before they call parsed().
enum class Kind { Instructions, Toml, Json };

// Reads a whole configuration file through ExternalParser, a reader separate from the code under
// test. Blank input and input that does not parse both give an empty object, so a caller must also
// check for something that has to be there. The tests do so by comparing our command: on an empty
// object that lookup gives an empty string and fails.
QJsonObject parsed(Kind kind, const QByteArray &bytes)
{
    // A file we may start from: nothing at all.
    if (bytes.trimmed().isEmpty())
        return {};
    // Takes out every U+FEFF, not just one at the start. Both sides of a comparison come through
    // here, so this cannot make them differ.
    const QString text = QString::fromUtf8(bytes).remove(QChar(0xFEFF));
    const auto result = kind == Kind::Toml ? ExternalParser::toml(text) : ExternalParser::json(text);
    if (!result.value) {
        qWarning().noquote() << "does not parse:" << result.error;
        return {};
    }
    // The parser wraps the document in an object under "value", so the user's top level is one
    // step down.
    return result.value->object()[QStringLiteral("value")].toObject();
}

// The parsed document without our server, and without a servers table `before` did not have.
QJsonObject withoutOurs(Kind kind, QJsonObject document, const QJsonObject &before)
{
    // The two formats name the same table differently. With the wrong key the function would
    // return the document unchanged, our server still in it.
    const QString key = kind == Kind::Toml ? QStringLiteral("mcp_servers") : QStringLiteral("mcpServers");
    if (!document.contains(key))
        return document;
    // This is a copy, so removing our entry changes nothing in the document until the table is
    // inserted again below.
    QJsonObject servers = document.value(key).toObject();
    servers.remove(QStringLiteral("rovudova"));
    // An empty table goes only if the user had none. From {"theme"} connected to {"theme",
    // "mcpServers": {ours}} the key is dropped again, but a file that began with "mcpServers": {}
    // keeps its empty table and still equals `before`.
    if (servers.isEmpty() && !before.contains(key))
        document.remove(key);
    else
        document.insert(key, servers);
    return document;
}

// Builds 3000 project tables with one foreign server table in the middle, so that the place for
// our entry is neither at the start nor at the end of the servers' surroundings.
QByteArray largeToml()
{
    QByteArray text = "# many projects, trusted one by one\nmodel = \"o3\"\n\n";
    for (int i = 0; i < 3000; ++i) {
        text += "[projects.\"/home/lan/src/dự-án-" + QByteArray::number(i) + "\"]\ntrust_level = \"trusted\"\n";
        // Falls after the 1501st project. The next project opens its own table header, so nothing
        // that follows slips into the github table.
        if (i == 1500)
            text += "\n[mcp_servers.github]\ncommand = \"gh-mcp\"\nargs = [\"--read-only\"]\n\n";
    }
    return text;
}

QByteArray largeJson()
{
    // The writer's own layout, so that a disconnect gives back these very bytes.
    QJsonObject projects;
    // QJsonObject keeps its keys sorted, so project 10 comes before project 2 in the text whatever
    // the order of insertion. The costs run from 0.25 to 3999.25, which a double holds exactly, so
    // they cannot change by rounding when the file is parsed and compared.
    for (int i = 0; i < 4000; ++i) {
        projects.insert(QStringLiteral("/home/lan/src/dự-án-%1").arg(i),
                        QJsonObject{{QStringLiteral("allowedTools"), QJsonArray{QStringLiteral("Bash(git status)")}},
                                    {QStringLiteral("lastCost"), 0.25 + i},
                                    {QStringLiteral("history"), QJsonArray{QJsonObject{{QStringLiteral("display"), QStringLiteral("sửa lỗi %1 🐛").arg(i)}}}}});
    }
    const QJsonObject root{{QStringLiteral("projects"), projects},
                           {QStringLiteral("mcpServers"), QJsonObject{{QStringLiteral("github"), QJsonObject{{QStringLiteral("command"), QStringLiteral("npx")}}}}},
                           {QStringLiteral("numStartups"), 148}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// What the other program writes on its save number n, with 0 as the file's first state. The number
// shows which save survived, and the "other" server shows whether our entry was added to their
// table or took its place.
QByteArray otherSave(Kind kind, int n)
{
    switch (kind) {
    case Kind::Instructions:
        return "# Notes\nsave " + QByteArray::number(n) + "\n";
    case Kind::Toml:
        // `save` has to stand before the table header. After it, TOML would read it as a key of
        // mcp_servers.other and the lookup at the top level would find nothing.
        return "save = " + QByteArray::number(n) + "\n\n[mcp_servers.other]\ncommand = \"x\"\n";
    case Kind::Json:
        return "{\"mcpServers\": {\"other\": {\"command\": \"x\"}}, \"save\": " + QByteArray::number(n) + "}\n";
    }
    return {};
}

// The file a descriptor of ours writes: our temporary file beside the real one.
QString pathOf(int fd)
{
    // On Linux the entries of /proc/self/fd are links to the open files, which gives the write
    // hook a name when all it receives is a descriptor.
    return QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(fd));
}

} // namespace

// Lets a QTest data column hold a Kind. The macro specialises a Qt template, so it has to stand
// outside the anonymous namespace.
Q_DECLARE_METATYPE(Kind)

class TestAgentFileEdits : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void roundTrip_data();
    void roundTrip();
    void userChangesStayWhenWeLeave_data();
    void userChangesStayWhenWeLeave();
    void changedWhileWeWrite_data();
    void changedWhileWeWrite();
    void disconnectReportsWhatItCannotUndo();
    void linksAreFollowedNeverReplaced();
    void readOnlyFilesAreLeftAlone();
    void createdProjectFilesFollowTheUmask_data();
    void createdProjectFilesFollowTheUmask();

private:
    // Stores the home bookmark in the settings before the object is built. Each call gives a fresh
    // AgentGlobal over the same settings and home, so a second call within one test stands for a
    // later run of the application.
    std::unique_ptr<AgentGlobal> make()
    {
        m_defaults->setValue(QString(AgentGlobal::homeBookmarkKey), m_home.toUtf8());
        return std::make_unique<AgentGlobal>(m_home, m_home + QStringLiteral("/.config"), command, *m_defaults, m_clock);
    }
    QString home(const QString &relative) const { return m_home + QLatin1Char('/') + relative; }

    // Destroying a QTemporaryDir deletes its folder, so the files of one test are gone when init()
    // puts in the next. The settings are declared after it and are therefore destroyed while the
    // folder still exists.
    std::unique_ptr<QTemporaryDir> m_dir;
    // A folder inside the temporary one. The settings file lies beside it, not in it, so changes
    // to the settings do not show when the inodes of the home are compared.
    QString m_home;
    std::unique_ptr<UserDefaults> m_defaults;
    ManualClock m_clock;
};

// QTest runs none of the tests if this one fails. Without a working TOML parser they would fail
// one by one with messages that point at the edits instead of the missing Python module.
void TestAgentFileEdits::initTestCase()
{
    QVERIFY2(ExternalParser::toml(QStringLiteral("a = 1\n")).value, "python3 with tomllib is needed to check TOML");
}

// Runs before each test and each data row, so every row starts with an empty home, new settings
// and the same time on the clock.
void TestAgentFileEdits::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_home = m_dir->filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(m_home));
    m_defaults = std::make_unique<UserDefaults>(m_dir->filePath(QStringLiteral("settings.json")));
    m_clock.setNow(QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC));
}

// Each row is a file as a user might have it, byte for byte, with the place it belongs and the key
// under which written() must list it. Bare literals in a row are stored as QString, which suits
// `id`; contents have to be given as QByteArray explicitly.
void TestAgentFileEdits::roundTrip_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("file"); // relative to home
    QTest::addColumn<QString>("id");
    QTest::addColumn<Kind>("kind");

    // Runs while the table is built, before any home is filled, and reads straight from the test
    // data folder.
    auto fixture = [](const char *name) { return readFile(fixtures + QLatin1Char('/') + QLatin1String(name)); };
    const QString toml = QStringLiteral(".codex/config.toml");
    QTest::newRow("TOML: comments, sub-tables, multi-line strings, arrays of tables, Unicode")
        << fixture("config.toml") << toml << "mcp-codex" << Kind::Toml;
    QTest::newRow("TOML: byte order mark and CRLF") << fixture("config-crlf-bom.toml") << toml << "mcp-codex" << Kind::Toml;
    QTest::newRow("TOML: servers in an inline table") << fixture("config-inline.toml") << toml << "mcp-codex" << Kind::Toml;
    QTest::newRow("TOML: dotted server keys, no final line feed")
        << fixture("config-dotted-no-final-newline.toml") << toml << "mcp-codex" << Kind::Toml;
    QTest::newRow("TOML: large") << largeToml() << toml << "mcp-codex" << Kind::Toml;
    QTest::newRow("CLAUDE.md: fenced code with blank lines, trailing blanks, blank lines at the end")
        << fixture("CLAUDE.md") << QStringLiteral(".claude/CLAUDE.md") << "claude" << Kind::Instructions;
    QTest::newRow("AGENTS.md: byte order mark, CRLF, no final line feed")
        << fixture("AGENTS-crlf-bom.md") << QStringLiteral(".codex/AGENTS.md") << "codex" << Kind::Instructions;
    QTest::newRow("GEMINI.md: a comment of the user's, blank lines at the end")
        << fixture("GEMINI.md") << QStringLiteral(".gemini/GEMINI.md") << "gemini" << Kind::Instructions;
    QTest::newRow("JSON in the writer's layout, Unicode, null")
        << fixture(".claude.json") << QStringLiteral(".claude.json") << "mcp-claude-code" << Kind::Json;
    QTest::newRow("JSON: large") << largeJson() << QStringLiteral(".claude.json") << "mcp-claude-code" << Kind::Json;
    QTest::newRow("JSON: Gemini's two blanks and arrays")
        << fixture("settings-two-spaces.json") << QStringLiteral(".gemini/settings.json") << "mcp-gemini" << Kind::Json;

    // Each application's own formatting: the entry is put into the user's text and taken out
    // leaving exactly the bytes that were there, also where the server table or the whole
    // file had to be made.
    const QString cursor = QStringLiteral(".cursor/mcp.json");
    // Has no mcpServers at all, so connecting must make the table and disconnecting must take it
    // away again, comma included.
    const QByteArray gemini = "{\n  \"theme\": \"GitHub\",\n  \"selectedAuthType\": \"oauth-personal\",\n"
                              "  \"excludeTools\": [\"run_shell_command\"]\n}\n";
    QTest::newRow("two blanks, no server table: Gemini CLI") << gemini << QStringLiteral(".gemini/settings.json") << "mcp-gemini" << Kind::Json;
    // The opposite case: the table is empty but the user's, so it has to stay when our entry
    // leaves it empty again.
    QTest::newRow("two blanks, empty server table: Claude Desktop")
        << QByteArray("{\n  \"mcpServers\": {},\n  \"globalShortcut\": \"\"\n}")
        << QStringLiteral(".config/Claude/claude_desktop_config.json") << "mcp-claude-desktop" << Kind::Json;
    QTest::newRow("four blanks, servers: Cursor")
        << QByteArray("{\n    \"mcpServers\": {\n        \"context7\": {\n            \"url\": \"https://mcp.context7.com/mcp\"\n        }\n    }\n}\n")
        << cursor << "mcp-cursor" << Kind::Json;
    // The array broken over two lines would be laid out anew by a writer that formats the whole
    // document, and the byte comparison would show it.
    QTest::newRow("tabs") << QByteArray("{\n\t\"mcpServers\": {\n\t\t\"a\": {\"command\": \"a\"}\n\t},\n\t\"b\": [1,\n\t\t2]\n}\n")
                          << cursor << "mcp-cursor" << Kind::Json;
    QTest::newRow("CRLF, no final line end: Windsurf")
        << QByteArray("{\r\n  \"mcpServers\": {\r\n    \"a\": {\r\n      \"command\": \"a\"\r\n    }\r\n  }\r\n}")
        << QStringLiteral(".codeium/windsurf/mcp_config.json") << "mcp-windsurf" << Kind::Json;
    QTest::newRow("one line") << QByteArray("{\"a\":1,\"b\":{\"c\":[]}}") << cursor << "mcp-cursor" << Kind::Json;
    QTest::newRow("byte order mark, spaces before the colons")
        << QByteArray("\xEF\xBB\xBF{ \"mcpServers\" : { } , \"x\" : null }\n") << cursor << "mcp-cursor" << Kind::Json;
    QTest::newRow("empty object") << QByteArray("{}") << cursor << "mcp-cursor" << Kind::Json;
    // Neither this row nor the next is valid JSON to begin with. A whole object has to be made for
    // our entry, and afterwards the file must be back at zero bytes, or at the three bytes of
    // blank, CR and LF.
    QTest::newRow("empty file") << QByteArray() << cursor << "mcp-cursor" << Kind::Json;
    QTest::newRow("blank file") << QByteArray(" \r\n") << cursor << "mcp-cursor" << Kind::Json;
}

// Takes one file through connect, a second connect and disconnect. Connected, it is judged by
// meaning, through a parser; after the disconnect it is judged by its bytes.
void TestAgentFileEdits::roundTrip()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, file);
    QFETCH(QString, id);
    QFETCH(Kind, kind);
    const QString path = home(file);
    // Makes the folder the file goes in, for example ".config/Claude". The path of ".claude.json"
    // is just ".", the home itself, so for that file the .claude folder is made instead.
    QVERIFY(QDir().mkpath(home(file.startsWith(QStringLiteral(".claude.json")) ? QStringLiteral(".claude") : QFileInfo(file).path())));
    QVERIFY(writeFile(path, contents));
    auto global = make();

    // Choosing the home also connects, so the user's file has to be in place before this call.
    QVERIFY(global->chooseHome(names));
    QVERIFY2(global->lastError().isEmpty(), qPrintable(global->lastError()));
    QVERIFY(global->written().contains(id));
    const QByteArray connected = readFile(path);
    if (kind == Kind::Instructions) {
        QVERIFY(connected.contains(AgentInstructions::startMarker.data()));
        // The first line is cut at the LF, so in a CRLF file it includes the CR, and a byte order
        // mark counts too. Both must still stand in front of whatever we add.
        QVERIFY(connected.startsWith(contents.left(contents.indexOf('\n'))));
    } else {
        // What the agent's own parser reads: our server, and everything else as it was.
        const QJsonObject after = parsed(kind, connected);
        const QString key = kind == Kind::Toml ? QStringLiteral("mcp_servers") : QStringLiteral("mcpServers");
        QCOMPARE(after[key][QStringLiteral("rovudova")][QStringLiteral("command")].toString(), command);
        const QJsonObject before = parsed(kind, contents);
        // Compares parsed objects, so a change of layout alone passes here; the byte comparison at
        // the end is what catches it.
        QCOMPARE(withoutOurs(kind, after, before), before);
    }
    // A second connect writes nothing.
    const auto inodes = FileTree::inodes(m_home);
    global->connectAll(m_home, names);
    QCOMPARE(FileTree::inodes(m_home), inodes);

    global->disconnectAll();
    QVERIFY2(global->lastError().isEmpty(), qPrintable(global->lastError()));
    QVERIFY(global->written().isEmpty());
    QCOMPARE(readFile(path), contents);
}

// Each row is a replacement made in the connected text. The `from` pieces quote our entry as it is
// laid out in that file, so a change in how we write it has to be carried over here.
void TestAgentFileEdits::userChangesStayWhenWeLeave_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("from");   // a piece of the connected file the user rewrites
    QTest::addColumn<QByteArray>("to");     // as what
    QTest::addColumn<QByteArray>("expected"); // the file after the disconnect

    const QByteArray servers = "{\n  \"theme\": \"GitHub\",\n  \"mcpServers\": {\n    \"fs\": {\n      \"command\": \"npx\"\n    }\n  }\n}\n";
    // The end of our entry at the depth of a server in a file with two-blank steps. Followed by
    // the closing braces it also pins our entry as the last in the table.
    const QByteArray ourEnd = "\"args\": []\n    }";
    // The comma after "fs" has to survive: we put it there for our entry, but once ours is gone it
    // separates "fs" from "mine".
    QTest::newRow("a server added after ours, a setting changed")
        << servers << ourEnd + "\n  }\n}" << ourEnd + ",\n    \"mine\": {\"command\": \"x\"}\n  }\n}"
        << QByteArray("{\n  \"theme\": \"GitHub\",\n  \"mcpServers\": {\n    \"fs\": {\n      \"command\": \"npx\"\n    },\n"
                      "    \"mine\": {\"command\": \"x\"}\n  }\n}\n");
    const QByteArray plain = "{\n  \"theme\": \"GitHub\"\n}\n";
    // That we made the table is no longer reason enough to remove it, since by now it holds a
    // server of the user's.
    QTest::newRow("a server added to the table we made: the table stays")
        << plain << ourEnd + "\n  }\n}" << ourEnd + ",\n    \"mine\": {}\n  }\n}"
        << QByteArray("{\n  \"theme\": \"GitHub\",\n  \"mcpServers\": {\n    \"mine\": {}\n  }\n}\n");
    // Here the table is still ours alone and goes as a whole, leaving exactly one comma between
    // "theme" and "vimMode".
    QTest::newRow("a setting added after the table we made")
        << plain << QByteArray("  }\n}\n") << QByteArray("  },\n  \"vimMode\": true\n}\n")
        << QByteArray("{\n  \"theme\": \"GitHub\",\n  \"vimMode\": true\n}\n");
    QTest::newRow("a setting changed before ours")
        << plain << QByteArray("\"GitHub\"") << QByteArray("\"Dracula\"") << QByteArray("{\n  \"theme\": \"Dracula\"\n}\n");
}

void TestAgentFileEdits::userChangesStayWhenWeLeave()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QByteArray, expected);
    const QString path = home(QStringLiteral(".gemini/settings.json"));
    QVERIFY(QDir().mkpath(home(QStringLiteral(".gemini"))));
    QVERIFY(writeFile(path, before));
    auto global = make();
    QVERIFY(global->chooseHome(names));
    QVERIFY2(global->lastError().isEmpty(), qPrintable(global->lastError()));

    // The user edits the file while we are connected; only our entry goes at the disconnect.
    QByteArray edited = readFile(path);
    // replace() does nothing when the piece is absent. Without this check a change in our layout
    // would show up as a puzzling difference after the disconnect instead of here, with the text
    // printed.
    QVERIFY2(edited.contains(from), edited.constData());
    QVERIFY(writeFile(path, edited.replace(from, to)));
    QVERIFY(global->disconnectAll());
    QVERIFY2(global->lastError().isEmpty(), qPrintable(global->lastError()));
    QCOMPARE(readFile(path), expected);
}

// A save count of 1000 stands for a program that never stops. The test takes anything above 10 as
// that case and expects us to give up, while small counts must end in a successful write.
void TestAgentFileEdits::changedWhileWeWrite_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("id");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("saves");    // how many of our writes another program's save interrupts
    QTest::addColumn<bool>("inPlace"); // it rewrites the file itself instead of replacing it
    QTest::addColumn<bool>("halfWay"); // and we catch it half way through

    QTest::newRow("JSON, saved once by renaming") << ".cursor/mcp.json" << ".cursor" << "mcp-cursor" << Kind::Json << 1 << false << false;
    QTest::newRow("JSON, rewritten in place once") << ".cursor/mcp.json" << ".cursor" << "mcp-cursor" << Kind::Json << 1 << true << false;
    QTest::newRow("TOML, saved twice") << ".codex/config.toml" << ".codex" << "mcp-codex" << Kind::Toml << 2 << false << false;
    QTest::newRow("instructions, rewritten in place once") << ".gemini/GEMINI.md" << ".gemini" << "gemini" << Kind::Instructions << 1 << true << false;
    QTest::newRow("JSON, saved on every try: given up and reported")
        << ".cursor/mcp.json" << ".cursor" << "mcp-cursor" << Kind::Json << 1000 << false << false;
    QTest::newRow("JSON caught half way through a rewrite in place: reported")
        << ".cursor/mcp.json" << ".cursor" << "mcp-cursor" << Kind::Json << 1 << true << true;
}

// Plays the other program from inside our own write function, so the clash comes at the same point
// on every run and needs no threads or timing.
void TestAgentFileEdits::changedWhileWeWrite()
{
    QFETCH(QString, file);
    QFETCH(QString, folder);
    QFETCH(QString, id);
    QFETCH(Kind, kind);
    QFETCH(int, saves);
    QFETCH(bool, inPlace);
    QFETCH(bool, halfWay);
    const QString path = home(file);
    QVERIFY(QDir().mkpath(home(folder)));
    QVERIFY(writeFile(path, otherSave(kind, 0)));
    auto global = make();

    // The other program saves while our write of this file is under way, that is after we
    // read it and before we put ours in its place.
    const QString ourTemporary = QStringLiteral(".") + QFileInfo(path).fileName() + QStringLiteral(".tmp-");
    int saved = 0;
    QByteArray lastSave = otherSave(kind, 0);
    // The other program's save comes first, then our bytes are really written, so our side carries
    // on unaware. Once `saved` reaches `saves` the hook only passes the data on and a retry can
    // succeed.
    global->setFileOptions({.writeChunk = [&](int fd, const char *data, size_t size) -> ssize_t {
        if (saved < saves && QFileInfo(pathOf(fd)).fileName().startsWith(ourTemporary)) {
            // Counted before the text is made, so the first interruption writes save 1; save 0 is
            // already in the file.
            ++saved;
            lastSave = otherSave(kind, saved);
            // JSON save 1 is 55 bytes long and is cut to 27, ending just after `"other": {"`, so
            // what we find on reading again cannot parse.
            if (halfWay)
                lastSave.truncate(lastSave.size() / 2);
            if (inPlace) {
                // Truncating and writing keeps the inode, whereas the rename below brings a new
                // one. The two ways cover a change that shows only in the file itself and one that
                // shows in its identity.
                const int other = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_TRUNC);
                [[maybe_unused]] auto n = ::write(other, lastSave.constData(), size_t(lastSave.size()));
                ::close(other);
            } else {
                // Lies beside the real file, so the rename stays within one file system and
                // replaces the file in a single step.
                const QString temporary = path + QStringLiteral(".other");
                writeFile(temporary, lastSave);
                ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData());
            }
        }
        return ::write(fd, data, size);
    }});
    // Must return true in the rows that end in an error as well: trouble with one agent's file is
    // reported through lastError() and does not make the whole connect fail.
    QVERIFY(global->chooseHome(names));

    const QByteArray after = readFile(path);
    // lastSave is the newest text the other program left, cut short or not. `saved` is not checked
    // here, because the number of tries before giving up is not this test's concern.
    if (saves > 10 || halfWay) {
        // Never theirs undone, never a file cut short by us: the file is what they left.
        QCOMPARE(after, lastSave);
        QVERIFY(!global->written().contains(id));
        // The messages keep the two cases apart: the first says the JSON is not valid, the second
        // that other programs keep changing the file.
        const QString expected = halfWay ? QStringLiteral("Cursor: JSON không hợp lệ") : QStringLiteral("Cursor: ~/.cursor/mcp.json liên tục bị chương trình khác thay đổi");
        QVERIFY2(global->lastError().startsWith(expected), qPrintable(global->lastError()));
        return;
    }
    // Proves that the clash took place. Had the hook never recognised our temporary file, the
    // checks below could pass on an undisturbed write.
    QCOMPARE(saved, saves);
    QVERIFY2(global->lastError().isEmpty(), qPrintable(global->lastError()));
    QVERIFY(global->written().contains(id));
    // Their save survives, with ours added to it.
    if (kind == Kind::Instructions) {
        QVERIFY(after.startsWith(lastSave));
        QVERIFY(after.contains(AgentInstructions::startMarker.data()));
    } else {
        const QJsonObject document = parsed(kind, after);
        // The number has to be that of the last save. A lower one would mean we had merged into an
        // older reading and undone what they wrote since.
        QCOMPARE(document[QStringLiteral("save")].toInt(), saves);
        const QString key = kind == Kind::Toml ? QStringLiteral("mcp_servers") : QStringLiteral("mcpServers");
        QCOMPARE(document[key][QStringLiteral("rovudova")][QStringLiteral("command")].toString(), command);
        QVERIFY(document[key].toObject().contains(QStringLiteral("other")));
    }
    // Abandoned tries must clean up after themselves. The names begin with a dot, so they are
    // listed only with QDir::Hidden.
    QVERIFY(!QDir(home(folder)).entryList(QDir::Hidden | QDir::Files).join(QLatin1Char(' ')).contains(QStringLiteral(".tmp-")));
}

// A disconnect that succeeds for one file and fails for another: what could not be undone stays on
// record in the settings, so that a later run can finish the job.
void TestAgentFileEdits::disconnectReportsWhatItCannotUndo()
{
    QVERIFY(QDir().mkpath(home(QStringLiteral(".codex"))));
    auto global = make();
    QVERIFY(global->chooseHome(names));
    QVERIFY(global->written().contains(QStringLiteral("mcp-codex")));

    // The user breaks the file by hand while our table is in it.
    const QString config = home(QStringLiteral(".codex/config.toml"));
    // A key without a value is not valid TOML. It is added at the end, so our table in front of it
    // is untouched and chopping the same bytes off mends the file.
    const QByteArray broken = readFile(config) + "model = \n";
    QVERIFY(writeFile(config, broken));
    global->disconnectAll();
    // We count as disconnected although one entry remains. What is left is known through written()
    // and the stored status, not through isOn().
    QVERIFY(!global->isOn());
    QCOMPARE(readFile(config), broken);
    QVERIFY2(global->lastError().startsWith(QStringLiteral("Codex: TOML không hợp lệ ở dòng ")), qPrintable(global->lastError()));
    QCOMPARE(global->written(), (QMap<QString, QString>{{QStringLiteral("mcp-codex"), QStringLiteral("~/.codex/config.toml")}}));
    QCOMPARE(m_defaults->value(QString(AgentGlobal::statusKey)).toMap().keys(), QStringList{QStringLiteral("mcp-codex")});
    // The instruction file, which could be undone, is gone (it held only our block).
    QVERIFY(!QFileInfo::exists(home(QStringLiteral(".codex/AGENTS.md"))));

    // Mended by the user, the next disconnect takes the table out; a later run still knows.
    QVERIFY(writeFile(config, broken.chopped(QByteArray("model = \n").size())));
    // Gets nothing from `global`; that it still lists the Codex entry shows the record was kept in
    // the settings.
    auto later = make();
    QCOMPARE(later->written().keys(), QStringList{QStringLiteral("mcp-codex")});
    later->disconnectAll();
    QVERIFY(later->written().isEmpty());
    // With the last entry undone the key itself goes, and no empty map is left behind.
    QVERIFY(!m_defaults->contains(QString(AgentGlobal::statusKey)));
    QVERIFY(!readFile(config).contains("rovudova"));
}

// Covers a link to an empty file, one to a file with contents and one to nothing. The links are
// relative, so "../dotfiles/claude.md" is resolved from the .claude folder that holds the link.
void TestAgentFileEdits::linksAreFollowedNeverReplaced()
{
    // Dotfiles kept in a repository, linked into place.
    for (const char *folder : {".claude", ".codex", ".gemini", "dotfiles"})
        QVERIFY(QDir().mkpath(home(QLatin1String(folder))));
    QVERIFY(writeFile(home(QStringLiteral("dotfiles/claude.md")), QByteArray()));
    const QByteArray toml = "model = \"o3\"\n";
    QVERIFY(writeFile(home(QStringLiteral("dotfiles/codex.toml")), toml));
    QVERIFY(QFile::link(QStringLiteral("../dotfiles/claude.md"), home(QStringLiteral(".claude/CLAUDE.md"))));
    QVERIFY(QFile::link(QStringLiteral("../dotfiles/codex.toml"), home(QStringLiteral(".codex/config.toml"))));
    QVERIFY(QFile::link(QStringLiteral("../dotfiles/gone.md"), home(QStringLiteral(".gemini/GEMINI.md"))));
    // Looks at the link itself and not at its target. It turns false if our file was renamed over
    // the link, which reading the contents through the path would not show.
    auto isLink = [&](const char *file) { return QFileInfo(home(QLatin1String(file))).isSymLink(); };

    auto global = make();
    QVERIFY(global->chooseHome(names));
    QVERIFY(isLink(".claude/CLAUDE.md"));
    QVERIFY(isLink(".codex/config.toml"));
    // Read by its real path, so the text must have gone through the link. The file was empty, so
    // our block stands at its very start.
    QVERIFY(readFile(home(QStringLiteral("dotfiles/claude.md"))).startsWith(AgentInstructions::startMarker.data()));
    QVERIFY(readFile(home(QStringLiteral("dotfiles/codex.toml"))).contains("[mcp_servers.rovudova]"));
    // A link to nothing is reported by its name and stays as it is.
    QVERIFY(!global->written().contains(QStringLiteral("gemini")));
    QVERIFY2(global->lastError().contains(QStringLiteral("dangling link")), qPrintable(global->lastError()));
    QVERIFY(global->lastError().contains(QStringLiteral("~/.gemini/GEMINI.md")));
    // symLinkTarget() gives an absolute path, hence the comparison with a path under the home
    // although the link was made with a relative one.
    QCOMPARE(QFile::symLinkTarget(home(QStringLiteral(".gemini/GEMINI.md"))), home(QStringLiteral("dotfiles/gone.md")));
    QVERIFY(!QFileInfo::exists(home(QStringLiteral("dotfiles/gone.md"))));

    global->disconnectAll();
    // The block alone filled the linked file: the link stays and its file is emptied.
    QVERIFY(isLink(".claude/CLAUDE.md"));
    QCOMPARE(readFile(home(QStringLiteral("dotfiles/claude.md"))), QByteArray());
    QVERIFY(isLink(".codex/config.toml"));
    QCOMPARE(readFile(home(QStringLiteral("dotfiles/codex.toml"))), toml);

    // A project's instruction file that links nowhere is reported, not replaced.
    const QString project = home(QStringLiteral("project"));
    QVERIFY(QDir().mkpath(project));
    QVERIFY(QFile::link(QStringLiteral("nowhere.md"), project + QStringLiteral("/CLAUDE.md")));
    QList<AgentProjects::Skipped> skipped;
    const auto written = AgentProjects::upsertBlock(project, names, false, &skipped);
    // A skipped file is not a failure of the whole call: the result is good, its list of written
    // files is empty and the reason is in `skipped`.
    QVERIFY2(written.ok(), qPrintable(written.errorMessage()));
    QCOMPARE(*written, QStringList());
    QCOMPARE(skipped.size(), 1);
    QVERIFY(QFileInfo(project + QStringLiteral("/CLAUDE.md")).isSymLink());
    QVERIFY(AgentFileTexts::problem(QStringLiteral("CLAUDE.md"), skipped.first().error).contains(QStringLiteral("dangling link")));
}

// Root may write files whatever their permission bits say, so the test has to run as another user
// to mean anything. Done means that has already happened and nothing is left to do here.
void TestAgentFileEdits::readOnlyFilesAreLeftAlone()
{
    switch (delegateToAnotherUser("readOnlyFilesAreLeftAlone")) {
    case Delegation::Impossible:
        QSKIP("cannot run this test as a user other than root here");
    case Delegation::Done:
        return;
    case Delegation::No:
        break;
    }
    QVERIFY(QDir().mkpath(home(QStringLiteral(".codex"))));
    const QString agents = home(QStringLiteral(".codex/AGENTS.md"));
    const QString config = home(QStringLiteral(".codex/config.toml"));
    QVERIFY(writeFile(agents, "# Mine, read-only\n"));
    QVERIFY(QFile::setPermissions(agents, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    // Replacing a file by a rename needs write permission on the folder only, so the system would
    // not stop us from swapping out a read-only file. The inode, taken before the connect, would
    // show it.
    const auto inode = FileTree::inodes(m_home).value(QStringLiteral(".codex/AGENTS.md"));

    auto global = make();
    QVERIFY(global->chooseHome(names));
    QCOMPARE(readFile(agents), QByteArray("# Mine, read-only\n"));
    QCOMPARE(FileTree::inodes(m_home).value(QStringLiteral(".codex/AGENTS.md")), inode);
    // The two Codex files are judged separately in one connect: the instructions are refused and
    // reported while the configuration beside them is written.
    QVERIFY(!global->written().contains(QStringLiteral("codex")));
    QVERIFY(global->written().contains(QStringLiteral("mcp-codex")));
    QVERIFY2(global->lastError().contains(QStringLiteral("permission denied")), qPrintable(global->lastError()));
    QVERIFY(global->lastError().contains(QStringLiteral("~/.codex/AGENTS.md")));

    // Made read-only after we wrote it: disconnect leaves it, says so, and keeps it listed.
    const QByteArray connected = readFile(config);
    QVERIFY(connected.contains("[mcp_servers.rovudova]"));
    QVERIFY(QFile::setPermissions(config, QFileDevice::ReadOwner));
    global->disconnectAll();
    QCOMPARE(readFile(config), connected);
    QVERIFY2(global->lastError().startsWith(QStringLiteral("Codex: ")), qPrintable(global->lastError()));
    QVERIFY(global->lastError().contains(QStringLiteral("permission denied")));
    // Only the configuration is listed: it still holds our table, whereas the instruction file
    // never received our block.
    QCOMPARE(global->written().keys(), QStringList{QStringLiteral("mcp-codex")});
}

// The expected modes are 0666 without the bits of the mask: 0666 & ~022 is 0644, & ~077 is 0600
// and & ~002 is 0664. All are octal, so the leading zeros matter.
void TestAgentFileEdits::createdProjectFilesFollowTheUmask_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("created");
    QTest::newRow("umask 022") << 022 << 0644;
    QTest::newRow("umask 077") << 077 << 0600;
    QTest::newRow("umask 002") << 002 << 0664;
}

void TestAgentFileEdits::createdProjectFilesFollowTheUmask()
{
    QFETCH(int, mask);
    QFETCH(int, created);
    const mode_t old = ::umask(mode_t(mask));
    // The umask belongs to the whole process and a failing QVERIFY or QCOMPARE returns at once, so
    // a guard puts the old one back on every way out.
    auto restore = qScopeGuard([old] { ::umask(old); });
    const QString project = home(QStringLiteral("project"));
    QVERIFY(QDir().mkpath(project));
    auto modeOf = [&](const char *name) {
        struct stat st {};
        ::stat(QFile::encodeName(project + QLatin1Char('/') + QLatin1String(name)).constData(), &st);
        // Drops the file type bits and keeps the permissions. If stat fails the structure is still
        // zeroed and the mode is 0, which matches none of the expected values.
        return int(st.st_mode & 07777);
    };
    QVERIFY(AgentProjects::upsertBlock(project, names, false).ok());
    QCOMPARE(modeOf("CLAUDE.md"), created);
    QCOMPARE(modeOf("AGENTS.md"), created);
    // An existing file keeps its own mode.
    QVERIFY(QFile::setPermissions(project + QStringLiteral("/AGENTS.md"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    // Passes a different name, so the block differs from the one already in the files.
    QVERIFY(AgentProjects::upsertBlock(project, {QStringLiteral("OTHER")}, true).ok());
    QCOMPARE(modeOf("AGENTS.md"), 0640);
    QCOMPARE(modeOf("CLAUDE.md"), created);
}

// Runs with a QCoreApplication, so no display is needed. The moc output is included below because
// the class with its slots is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestAgentFileEdits)
#include "tst_agentfileedits.moc"
