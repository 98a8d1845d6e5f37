/*
 * Checks how agents' settings files, JSON and TOML, get the rovudova server entry added, replaced
 * and taken out again through MCPTarget. The edits are compared character by character with a
 * written-out text, so order, indentation, line ends and comments around the entry count as
 * results too. The edited texts then go through ExternalParser, which reads them independently of
 * the code under test. Adding is run a second time on its own output and must change nothing;
 * removing must give back what stood there before. The rows share one command path, and python3
 * with tomllib has to be present before the TOML checks mean anything.
 */
#include "Agent/MCPTarget.h"

#include "ExternalParser.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

namespace {

// The expected texts spell this path out again, in the `entry` lambda of upsertJSON_data() and in
// `inlineEntry` of tomlRemoveAndUpsert_data(), so a change here must be made there as well.
const QString command = QStringLiteral("/opt/rovudova/bin/cy-mcp");

} // namespace

// Qt Test finds the private slots by name and runs them in this order, calling a slot ending in
// _data first to fill the rows of its namesake. A renamed test therefore needs its _data slot
// renamed with it, or QFETCH finds no columns.
class TestMCPTarget : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this name once before the other slots, and a failure here keeps them from
    // running. A machine without a usable python3 thus gives one clear message, not a parser error
    // for row after row.
    void initTestCase();
    void table();
    void upsertJSON_data();
    void upsertJSON();
    void upsertJSONFailures_data();
    void upsertJSONFailures();
    void removeJSON_data();
    void removeJSON();
    void removeJSONFailures();
    void tomlRemoveAndUpsert_data();
    void tomlRemoveAndUpsert();
    void tomlFailures_data();
    void tomlFailures();
    void tomlCommandEscaping_data();
    void tomlCommandEscaping();
};

void TestMCPTarget::initTestCase()
{
    QVERIFY2(!ExternalParser::python().isEmpty(), "python3 (scripts/packages.txt) is needed to check TOML");
    // Parsing one small document shows that tomllib can really be used, which finding an
    // interpreter alone does not.
    QVERIFY2(ExternalParser::toml(QStringLiteral("a = 1\n")).value, "python3 with tomllib is needed to check TOML");
}

// Pins the list of targets, order included: the two lists are compared in sequence, and the
// lookups at index 0 and 1 rely on it.
void TestMCPTarget::table()
{
    const auto &all = MCPTarget::all();
    QStringList ids, files;
    for (const MCPTarget &t : all) {
        ids.append(t.id);
        files.append(t.file);
        // The file lies in the folder whose presence means "installed", except Claude Code's.
        if (t.id != QLatin1String("mcp-claude-code"))
            QVERIFY2(t.file.startsWith(t.folder + QLatin1Char('/')), qPrintable(t.id));
        // Comparing two booleans checks both directions: the named target has the property and the
        // others do not. A new target with its own type field, TOML file or config base needs
        // these three lines changed.
        QCOMPARE(t.typeField, t.id == QLatin1String("mcp-claude-code"));
        QCOMPARE(t.format == MCPTarget::Format::Toml, t.id == QLatin1String("mcp-codex"));
        QCOMPARE(t.base == MCPTarget::Base::Config, t.id == QLatin1String("mcp-claude-desktop"));
    }
    QCOMPARE(ids, (QStringList{QStringLiteral("mcp-claude-code"), QStringLiteral("mcp-claude-desktop"), QStringLiteral("mcp-codex"),
                               QStringLiteral("mcp-gemini"), QStringLiteral("mcp-cursor"), QStringLiteral("mcp-windsurf")}));
    QCOMPARE(files, (QStringList{QStringLiteral(".claude.json"), QStringLiteral("Claude/claude_desktop_config.json"),
                                 QStringLiteral(".codex/config.toml"), QStringLiteral(".gemini/settings.json"),
                                 QStringLiteral(".cursor/mcp.json"), QStringLiteral(".codeium/windsurf/mcp_config.json")}));
    // The loop skips this target's folder, because ".claude.json" lies beside ".claude" and not
    // below it, so the folder is pinned here.
    QCOMPARE(all.at(0).folder, QStringLiteral(".claude"));
    QCOMPARE(all.at(1).name, QStringLiteral("Claude Desktop"));
}

// Each row gives a file text, whether the entry carries a "type" member, and the whole text
// expected after the edit.
void TestMCPTarget::upsertJSON_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("typeField");
    QTest::addColumn<QString>("expected");

    // Our entry at an indentation, one level being `unit`, with the file's line end.
    const auto entry = [](const QString &indent, const QString &unit, bool typeField, const QString &eol = QStringLiteral("\n")) {
        // The first line has no indentation of its own, since the text put before it already ends
        // with it. With indent four and unit two, the members stand at six blanks and the closing
        // brace at four.
        return QStringLiteral("\"rovudova\": {") + eol + (typeField ? indent + unit + QStringLiteral("\"type\": \"stdio\",") + eol : QString())
            + indent + unit + QStringLiteral("\"command\": \"/opt/rovudova/bin/cy-mcp\",") + eol + indent + unit
            + QStringLiteral("\"args\": []") + eol + indent + QStringLiteral("}");
    };
    const QString two = QStringLiteral("  ");
    // The complete file as made from nothing. Rows whose outcome is a file with just our entry
    // reuse it.
    const QString servers = QStringLiteral("{\n  \"mcpServers\": {\n    ") + entry(QStringLiteral("    "), two, false)
        + QStringLiteral("\n  }\n}\n");
    QTest::newRow("empty file: two blanks, as the agents write") << QString() << false << servers;
    // The blanks of the old text are dropped, but its one line break decides that the new lines
    // end in CRLF.
    QTest::newRow("blank file with CRLF")
        << QStringLiteral(" \r\n") << false << QString(servers).replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    QTest::newRow("empty object") << QStringLiteral("{}\n") << false << servers;
    QTest::newRow("Claude Code's entry says stdio first")
        << QString() << true
        << QStringLiteral("{\n  \"mcpServers\": {\n    ") + entry(QStringLiteral("    "), two, true) + QStringLiteral("\n  }\n}\n");
    // The keys are not in alphabetical order on purpose: writing the file back through QJsonObject
    // would sort them, so this row holds only if the text itself is edited.
    QTest::newRow("two blanks, no servers yet: the table goes last, keys and arrays as they were")
        << QStringLiteral("{\n  \"theme\": \"Default\",\n  \"selectedAuthType\": \"oauth-personal\",\n  \"excludeTools\": [\"run_shell_command\"]\n}\n")
        << false
        << QStringLiteral("{\n  \"theme\": \"Default\",\n  \"selectedAuthType\": \"oauth-personal\",\n  \"excludeTools\": [\"run_shell_command\"],\n"
                          "  \"mcpServers\": {\n    ") + entry(QStringLiteral("    "), two, false) + QStringLiteral("\n  }\n}\n");
    // The step of four is taken from the file: our entry opens at eight blanks and its members
    // stand at twelve. The server before it gains just a comma, and 0.75 keeps its spelling.
    QTest::newRow("four blanks, other servers: ours last among them")
        << QStringLiteral("{\n    \"mcpServers\": {\n        \"zeta\": {\n            \"url\": \"https://mcp.example.com/sse\"\n        }\n    },\n"
                          "    \"ratio\": 0.75\n}\n")
        << false
        << QStringLiteral("{\n    \"mcpServers\": {\n        \"zeta\": {\n            \"url\": \"https://mcp.example.com/sse\"\n        },\n        ")
            + entry(QStringLiteral("        "), QStringLiteral("    "), false) + QStringLiteral("\n    },\n    \"ratio\": 0.75\n}\n");
    // An empty {} is opened up over several lines in the style of the file around it, and no line
    // end is added after the last brace.
    QTest::newRow("tabs, CRLF, no final line end")
        << QStringLiteral("{\r\n\t\"mcpServers\": {}\r\n}") << false
        << QStringLiteral("{\r\n\t\"mcpServers\": {\r\n\t\t") + entry(QStringLiteral("\t\t"), QStringLiteral("\t"), false, QStringLiteral("\r\n"))
            + QStringLiteral("\r\n\t}\r\n}");
    // With no line break in the file there is none in the entry, and no blank after colons or
    // commas either.
    QTest::newRow("one line stays one line")
        << QStringLiteral("{\"a\":1,\"mcpServers\":{\"x\":{}}}") << false
        << QStringLiteral("{\"a\":1,\"mcpServers\":{\"x\":{},\"rovudova\":{\"command\":\"/opt/rovudova/bin/cy-mcp\",\"args\":[]}}}");
    // "{}" has no line end here, so the expected text drops the last one from `servers`; the mark
    // stays the first character.
    QTest::newRow("byte order mark kept") << QStringLiteral("\uFEFF{}") << false << QStringLiteral("\uFEFF") + servers.chopped(1);
    // A value that is no object cannot hold servers, so it is overwritten and its contents are
    // lost. Only mcpServers is treated this way; a top-level array is refused, see
    // upsertJSONFailures_data().
    QTest::newRow("mcpServers is an array: replaced")
        << QStringLiteral("{\n  \"mcpServers\": [1, 2]\n}\n") << false << servers;
    QTest::newRow("mcpServers is null: replaced") << QStringLiteral("{\n  \"mcpServers\": null\n}\n") << false << servers;
    // Nothing of the old entry survives, neither its path nor "-v", and it is laid out anew over
    // several lines. Its place before "b" is kept.
    QTest::newRow("our entry with extra members is replaced where it stands")
        << QStringLiteral("{\n  \"mcpServers\": {\n    \"rovudova\": {\"command\": \"/old/cy-mcp\", \"args\": [\"-v\"]},\n    \"b\": {}\n  }\n}\n")
        << false
        << QStringLiteral("{\n  \"mcpServers\": {\n    ") + entry(QStringLiteral("    "), two, false) + QStringLiteral(",\n    \"b\": {}\n  }\n}\n");
    QTest::newRow("escaped names name the same members")
        << QStringLiteral("{\"mcp\\u0053ervers\": {\"rovud\\u006fva\": {\"command\": \"/old\"}}}") << false
        << QStringLiteral("{\"mcp\\u0053ervers\": {\"rovud\\u006fva\": {\"command\": \"/opt/rovudova/bin/cy-mcp\", \"args\": []}}}");
}

// Runs the edit, repeats it on its own output, then reads the result with the outside parser to
// see that it means what it looks like.
void TestMCPTarget::upsertJSON()
{
    QFETCH(QString, text);
    QFETCH(bool, typeField);
    QFETCH(QString, expected);
    const auto result = MCPTarget::upsertJSON(text, command, typeField);
    QVERIFY2(result.ok(), qPrintable(result.errorMessage()));
    QCOMPARE(result->text, expected);
    // A second connect changes nothing.
    const auto again = MCPTarget::upsertJSON(result->text, command, typeField);
    QCOMPARE(again->text, result->text);
    // `made` tells what the edit had to create, for removeJSON() to undo later. A repeat creates
    // nothing, so it must be false here.
    QVERIFY(!again->made);

    // The byte order mark is not part of JSON's grammar, so it is taken off before parsing.
    // remove() changes its string in place, hence the copy.
    const auto parsed = ExternalParser::json(QString(result->text).remove(QChar(0xFEFF)));
    QVERIFY2(parsed.value, qPrintable(parsed.error));
    // The parser wraps the document in a member called "value". Indexing a missing member gives an
    // undefined value and not a crash, so a wrong structure shows up in the comparisons below.
    const QJsonObject entry = parsed.value->object()[QStringLiteral("value")][QStringLiteral("mcpServers")][QStringLiteral("rovudova")].toObject();
    QCOMPARE(entry.value(QStringLiteral("command")).toString(), command);
    QCOMPARE(entry.value(QStringLiteral("args")).toArray(), QJsonArray());
    QCOMPARE(entry.contains(QStringLiteral("type")), typeField);
}

void TestMCPTarget::upsertJSONFailures_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("domain");
    // A code of -1 means the number is not compared; upsertJSONFailures() then checks the start of
    // the message instead.
    QTest::addColumn<int>("code");
    // An array is well-formed JSON with no place for a member, which is an error of its own kind.
    // An "mcpServers" deeper inside does not help.
    QTest::newRow("top-level array") << QStringLiteral("[{\"mcpServers\": {}}]") << QStringLiteral("cy") << 1;
    QTest::newRow("empty array") << QStringLiteral("[]\n") << QStringLiteral("cy") << 1;
    QTest::newRow("cut short") << QStringLiteral("{\"mcpServers\": {") << QStringLiteral("QJsonParseError") << -1;
    QTest::newRow("comments are not JSON") << QStringLiteral("// settings\n{}") << QStringLiteral("QJsonParseError") << -1;
    QTest::newRow("trailing comma") << QStringLiteral("{\"a\": 1,}") << QStringLiteral("QJsonParseError") << -1;
    // Unlike an array, a number at the top level is reported as a parse error and not as "not an
    // object".
    QTest::newRow("a bare number") << QStringLiteral("42") << QStringLiteral("QJsonParseError") << -1;
    QTest::newRow("text after the object") << QStringLiteral("{} {}") << QStringLiteral("QJsonParseError") << -1;
}

void TestMCPTarget::upsertJSONFailures()
{
    QFETCH(QString, text);
    QFETCH(QString, domain);
    QFETCH(int, code);
    const auto result = MCPTarget::upsertJSON(text, command, false);
    QVERIFY(!result.ok());
    QCOMPARE(result.error().domain, domain);
    if (code >= 0) {
        QCOMPARE(result.error().code, code);
        QCOMPARE(result.errorMessage(), QStringLiteral("Tệp cấu hình không phải JSON object"));
    } else {
        // The position that follows differs from row to row, so only the fixed start of the
        // message is compared.
        QVERIFY2(result.errorMessage().startsWith(QStringLiteral("JSON không hợp lệ ở vị trí ")), qPrintable(result.errorMessage()));
    }
}

void TestMCPTarget::removeJSON_data()
{
    QTest::addColumn<QString>("text");
    // What an earlier upsert noted, as JSON text. "container" says it created mcpServers,
    // "emptyInside" holds what stood between the braces of an empty table, and "blankFile" holds
    // the text of a file that had no object yet.
    QTest::addColumn<QString>("made");
    QTest::addColumn<QString>("expected");
    // Uneven spacing and a missing final line end would show any reformatting of a file that needs
    // no edit.
    const QString noEntry = QStringLiteral("{ \"mcpServers\": {\"other\": {}},\n  \"x\": 1 }");
    QTest::newRow("no entry: unchanged byte for byte") << noEntry << QString() << noEntry;
    QTest::newRow("no mcpServers: unchanged") << QStringLiteral("{\"a\":1}") << QString() << QStringLiteral("{\"a\":1}");
    // The name as a string in an array is not an entry, so it must not be taken out.
    QTest::newRow("mcpServers not an object: unchanged") << QStringLiteral("{\"mcpServers\":[\"rovudova\"]}") << QString()
                                                        << QStringLiteral("{\"mcpServers\":[\"rovudova\"]}");
    // upsertJSON() fails on such a text, but removing has nothing to do here and succeeds.
    QTest::newRow("top-level array: unchanged") << QStringLiteral("[1]") << QString() << QStringLiteral("[1]");
    // Without a note that we created the table, the empty {} must stay, since it may have been
    // there before us.
    QTest::newRow("the last server of a table we did not make leaves it empty")
        << QStringLiteral("{\"mcpServers\":{\"rovudova\":{\"command\":\"x\",\"args\":[]}},\"theme\":\"dark\"}") << QString()
        << QStringLiteral("{\"mcpServers\":{},\"theme\":\"dark\"}");
    // The single blank noted in `made` replaces the line breaks around our entry, giving "{ }" and
    // not "{}".
    QTest::newRow("what stood in the empty table comes back")
        << QStringLiteral("{\"mcpServers\": {\n    \"rovudova\": {}\n  }}") << QStringLiteral("{\"emptyInside\":\" \"}")
        << QStringLiteral("{\"mcpServers\": { }}");
    // The comma after "a": 1 was needed only for our table and has to go with it, or the file
    // would end in a trailing comma.
    QTest::newRow("the table we made goes once empty")
        << QStringLiteral("{\n  \"a\": 1,\n  \"mcpServers\": {\n    \"rovudova\": {}\n  }\n}\n") << QStringLiteral("{\"container\":true}")
        << QStringLiteral("{\n  \"a\": 1\n}\n");
    // The note alone is not enough to drop the table: deleting it here would take the user's
    // "mine" along.
    QTest::newRow("the table we made stays while it holds another server")
        << QStringLiteral("{\n  \"a\": 1,\n  \"mcpServers\": {\n    \"rovudova\": {},\n    \"mine\": {}\n  }\n}\n")
        << QStringLiteral("{\"container\":true}") << QStringLiteral("{\n  \"a\": 1,\n  \"mcpServers\": {\n    \"mine\": {}\n  }\n}\n");
    QTest::newRow("ours first: the next server moves up")
        << QStringLiteral("{\"mcpServers\":{\"rovudova\":{}, \"github\":{\"command\":\"gh-mcp\"}}}") << QString()
        << QStringLiteral("{\"mcpServers\":{\"github\":{\"command\":\"gh-mcp\"}}}");
    // With both notes the whole object goes and the single line feed returns; "{}" would not be
    // what the user had.
    QTest::newRow("a file we made comes back as it was")
        << QStringLiteral("{\n  \"mcpServers\": {\n    \"rovudova\": {}\n  }\n}\n") << QStringLiteral("{\"container\":true,\"blankFile\":\"\\n\"}")
        << QStringLiteral("\n");
}

void TestMCPTarget::removeJSON()
{
    QFETCH(QString, text);
    QFETCH(QString, made);
    QFETCH(QString, expected);
    // fromText() turns the row's text back into the record that removeJSON() takes. The result is
    // the plain text, with no `made` of its own.
    const auto result = MCPTarget::removeJSON(text, JsonEdit::Made::fromText(made));
    QVERIFY2(result.ok(), qPrintable(result.errorMessage()));
    QCOMPARE(*result, expected);
}

void TestMCPTarget::removeJSONFailures()
{
    // An empty or blank text is a parse error here, while upsertJSON() takes it as a new file. A
    // caller therefore has to deal with a blank file before removing.
    for (const QString &text : {QString(), QStringLiteral("  \n"), QStringLiteral("{\"mcpServers\": {\"rovudova\": ")}) {
        const auto result = MCPTarget::removeJSON(text);
        QVERIFY(!result.ok());
        QCOMPARE(result.error().domain, QStringLiteral("QJsonParseError"));
    }
}

// Both edits start from the same `text`: `removed` is the outcome of removeTOML() and `upserted`
// that of upsertTOML().
void TestMCPTarget::tomlRemoveAndUpsert_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("removed");
    QTest::addColumn<QString>("upserted");

    // Taken from the code under test, so these rows check where the table goes; its exact wording
    // is checked in tomlCommandEscaping().
    const QString table = MCPTarget::tomlTable(command);
    const QString inlineEntry = QStringLiteral("{ command = \"/opt/rovudova/bin/cy-mcp\", args = [] }");
    // The old path differs from `command`, so an entry left untouched cannot pass for a replaced
    // one.
    const QString ours = QStringLiteral("[mcp_servers.rovudova]\ncommand = \"/old/cy-mcp\"\nargs = []\n");
    QTest::newRow("empty") << QString() << QString() << table;
    // One line feed is added before an appended table, which leaves an empty line between it and
    // the text above.
    QTest::newRow("blank") << QStringLiteral("\n \n") << QStringLiteral("\n \n") << QStringLiteral("\n \n\n") + table;
    // Two line feeds are needed here, one to end the user's line and one for the empty line.
    // Leaving ours off at the end lets a later removal restore the text exactly.
    QTest::newRow("one line without a line feed: none after our table either")
        << QStringLiteral("model = \"o3\"") << QStringLiteral("model = \"o3\"") << QStringLiteral("model = \"o3\"\n\n") + table.chopped(1);
    QTest::newRow("one line with a line feed") << QStringLiteral("model = \"o3\"\n") << QStringLiteral("model = \"o3\"\n")
                                               << QStringLiteral("model = \"o3\"\n\n") + table;
    QTest::newRow("our table last, replaced where it is")
        << QStringLiteral("model = \"o3\"\n") + ours << QStringLiteral("model = \"o3\"\n") << QStringLiteral("model = \"o3\"\n") + table;
    // Our table ends with its last key. Comments below it usually belong to what follows, and the
    // commented-out header must not count as a table.
    QTest::newRow("comments after our table are the user's")
        << QStringLiteral("# Codex\nmodel = \"o3\"\n\n") + ours + QStringLiteral("# the next one is mine\n# [mcp_servers.off]\n[mcp_servers.context7]\ncommand = \"npx\"\n")
        << QStringLiteral("# Codex\nmodel = \"o3\"\n\n# the next one is mine\n# [mcp_servers.off]\n[mcp_servers.context7]\ncommand = \"npx\"\n")
        << QStringLiteral("# Codex\nmodel = \"o3\"\n\n") + table + QStringLiteral("# the next one is mine\n# [mcp_servers.off]\n[mcp_servers.context7]\ncommand = \"npx\"\n");
    // Of the empty lines before and after our table, removal takes one, so a single one is left
    // between a and [b]. A replacement leaves both.
    QTest::newRow("header with blanks around it")
        << QStringLiteral("a = 1\n\n \t[mcp_servers.rovudova]  \ncommand = \"x\"\n\n[b]\n")
        << QStringLiteral("a = 1\n\n[b]\n") << QStringLiteral("a = 1\n\n") + table + QStringLiteral("\n[b]\n");
    QTest::newRow("header followed by a comment")
        << QStringLiteral("a = 1\n\n[mcp_servers.rovudova] # added by hand\ncommand = \"x\"\nargs = []\n\n[b]\nc = 2\n")
        << QStringLiteral("a = 1\n\n[b]\nc = 2\n") << QStringLiteral("a = 1\n\n") + table + QStringLiteral("\n[b]\nc = 2\n");
    QTest::newRow("CRLF lines: ours get CRLF too")
        << QStringLiteral("a = 1\r\n\r\n[mcp_servers.rovudova]\r\ncommand = \"x\"\r\nargs = []\r\n\r\n[b]\r\nc = 2\r\n")
        << QStringLiteral("a = 1\r\n\r\n[b]\r\nc = 2\r\n")
        << QStringLiteral("a = 1\r\n\r\n") + QString(table).replace(QStringLiteral("\n"), QStringLiteral("\r\n")) + QStringLiteral("\r\n[b]\r\nc = 2\r\n");
    // TOML allows blanks around the dots and quotes around the parts, so headers are compared by
    // their keys. The replacement uses the plain spelling.
    QTest::newRow("quoted and spaced keys name the same table")
        << QStringLiteral("[ mcp_servers . \"rovudova\" ]\ncommand = \"x\"\n[mcp_servers.'other']\ncommand = \"y\"\n")
        << QStringLiteral("[mcp_servers.'other']\ncommand = \"y\"\n") << table + QStringLiteral("[mcp_servers.'other']\ncommand = \"y\"\n");
    QTest::newRow("escaped key") << QStringLiteral("[\"mcp_servers\".\"rovud\\u006Fva\"]\ncommand = \"x\"\n") << QString() << table;
    // A header in a comment, a longer name with the same start, and the bare parent table: a
    // search for the name alone would hit the first two.
    const QString notOurs = QStringLiteral("# [mcp_servers.rovudova]\n[mcp_servers.rovudova-dev]\ncommand = \"x\"\n[mcp_servers]\n");
    QTest::newRow("other tables that look alike are not ours") << notOurs << notOurs << notOurs + QStringLiteral("\n") + table;
    // Left behind, the env sub-table would still define mcp_servers.rovudova. At the start of the
    // file no empty line stands before ours, so the one after it stays.
    QTest::newRow("our sub-tables go with our table")
        << QStringLiteral("[mcp_servers.rovudova]\ncommand = \"x\"\n\n[mcp_servers.rovudova.env]\nA = \"1\"\n\n[b]\n")
        << QStringLiteral("\n[b]\n") << table + QStringLiteral("\n[b]\n");
    // Three empty lines before and three after become five: just one goes with the table, and the
    // rest are not tidied up.
    QTest::newRow("blank lines elsewhere are the user's")
        << QStringLiteral("a = 1\n\n\n\n") + ours + QStringLiteral("\n\n\n[b]\n")
        << QStringLiteral("a = 1\n\n\n\n\n\n[b]\n") << QStringLiteral("a = 1\n\n\n\n") + table + QStringLiteral("\n\n\n[b]\n");
    // "[not a header]" lies inside our own multi-line string and goes with it, while "[x]" is part
    // of the user's. Splitting the file at lines that start with a bracket would cut through both
    // values.
    QTest::newRow("multi-line values and arrays of tables around ours")
        << QStringLiteral("[[profiles]]\nname = \"a\"\n\n[mcp_servers.rovudova]\ncommand = \"x\"\nargs = [\n  \"a\", # one\n]\n"
                          "note = \"\"\"\n[not a header]\n\n\"\"\"\n\n[[profiles]]\nname = '''\n\n[x]'''\n")
        << QStringLiteral("[[profiles]]\nname = \"a\"\n\n[[profiles]]\nname = '''\n\n[x]'''\n")
        << QStringLiteral("[[profiles]]\nname = \"a\"\n\n") + table + QStringLiteral("\n[[profiles]]\nname = '''\n\n[x]'''\n");

    // Every legal form of the entry is found and edited where it stands.
    QTest::newRow("inline table under [mcp_servers]")
        << QStringLiteral("[mcp_servers]\nother = { command = \"o\" }\nrovudova = { command = \"/old\", args = [\"-v\"] } # mine\n\n[b]\n")
        << QStringLiteral("[mcp_servers]\nother = { command = \"o\" }\n\n[b]\n")
        << QStringLiteral("[mcp_servers]\nother = { command = \"o\" }\nrovudova = ") + inlineEntry + QStringLiteral("\n\n[b]\n");
    // Several dotted lines become one inline table where the first of them stood; the remaining
    // ones must go, or the keys would be defined twice.
    QTest::newRow("dotted keys at the top")
        << QStringLiteral("mcp_servers.rovudova.command = \"/old\"\nmcp_servers.rovudova.args = []\nmodel = \"o3\"\n")
        << QStringLiteral("model = \"o3\"\n")
        << QStringLiteral("mcp_servers.rovudova = ") + inlineEntry + QStringLiteral("\nmodel = \"o3\"\n");
    // The line's indentation is kept, and the deeper env key counts as part of our entry.
    QTest::newRow("dotted keys under [mcp_servers], indented")
        << QStringLiteral("[mcp_servers]\n  rovudova.command = \"/old\"\n  rovudova.env.A = \"1\"\n")
        << QStringLiteral("[mcp_servers]\n") << QStringLiteral("[mcp_servers]\n  rovudova = ") + inlineEntry + QStringLiteral("\n");
    // As the last member, our entry takes the comma before it along; in the next row, as the
    // first, it takes the one after it.
    QTest::newRow("inside mcp_servers = {…}, ours last")
        << QStringLiteral("mcp_servers = { other = { command = \"o\" }, rovudova = { command = \"/old\", args = [] } }\n")
        << QStringLiteral("mcp_servers = { other = { command = \"o\" } }\n")
        << QStringLiteral("mcp_servers = { other = { command = \"o\" }, rovudova = ") + inlineEntry + QStringLiteral(" }\n");
    QTest::newRow("inside mcp_servers = {…}, ours first, in dotted parts")
        << QStringLiteral("mcp_servers = { rovudova.command = \"/old\", rovudova.args = [], other = {} }\n")
        << QStringLiteral("mcp_servers = { other = {} }\n")
        << QStringLiteral("mcp_servers = { rovudova = ") + inlineEntry + QStringLiteral(", other = {} }\n");
    // Only the entry is cut out, so the blanks on its two sides meet and "{  }" is left.
    QTest::newRow("already ours in another form: nothing to change")
        << QStringLiteral("mcp_servers = { rovudova = ") + inlineEntry + QStringLiteral(" }\n") << QStringLiteral("mcp_servers = {  }\n")
        << QStringLiteral("mcp_servers = { rovudova = ") + inlineEntry + QStringLiteral(" }\n");
    // Where the file keeps its servers, ours goes too.
    QTest::newRow("into mcp_servers = {…}")
        << QStringLiteral("mcp_servers = { other = { command = \"o\" } }\nmodel = \"o3\"\n")
        << QStringLiteral("mcp_servers = { other = { command = \"o\" } }\nmodel = \"o3\"\n")
        << QStringLiteral("mcp_servers = { other = { command = \"o\" }, rovudova = ") + inlineEntry + QStringLiteral(" }\nmodel = \"o3\"\n");
    // TOML closes an inline table where it is written: a [mcp_servers.rovudova] header added later
    // would make the file invalid, so the entry must go between the braces.
    QTest::newRow("into an empty mcp_servers = {}")
        << QStringLiteral("mcp_servers = {}\n") << QStringLiteral("mcp_servers = {}\n")
        << QStringLiteral("mcp_servers = {rovudova = ") + inlineEntry + QStringLiteral("}\n");
    // The new line must come before [b], since a key written below that header would belong to b.
    QTest::newRow("beside dotted mcp_servers keys")
        << QStringLiteral("mcp_servers.other.command = \"o\"\n\n[b]\n") << QStringLiteral("mcp_servers.other.command = \"o\"\n\n[b]\n")
        << QStringLiteral("mcp_servers.other.command = \"o\"\nmcp_servers.rovudova = ") + inlineEntry + QStringLiteral("\n\n[b]\n");
}

void TestMCPTarget::tomlRemoveAndUpsert()
{
    QFETCH(QString, text);
    QFETCH(QString, removed);
    QFETCH(QString, upserted);
    const auto removal = MCPTarget::removeTOML(text);
    QVERIFY2(removal.ok(), qPrintable(removal.errorMessage()));
    QCOMPARE(*removal, removed);
    const auto once = MCPTarget::upsertTOML(text, command);
    QVERIFY2(once.ok(), qPrintable(once.errorMessage()));
    QCOMPARE(*once, upserted);
    // A second connect must leave the text as it is, whichever form the entry has.
    QCOMPARE(MCPTarget::upsertTOML(*once, command).value(), *once);
    // Connecting and then disconnecting gives a text without our entry back byte for byte.
    if (removed == text)
        QCOMPARE(MCPTarget::removeTOML(*once).value(), text);

    // Exact text alone does not prove valid TOML, so both outcomes are parsed: one must hold our
    // entry and the other must not.
    for (const QString &result : {*once, removed}) {
        const auto parsed = ExternalParser::toml(result);
        QVERIFY2(parsed.value, qPrintable(parsed.error + QStringLiteral("\n") + result));
        const QJsonValue servers = parsed.value->object()[QStringLiteral("value")][QStringLiteral("mcp_servers")];
        if (result == removed) {
            // A file with no mcp_servers at all passes as well, because toObject() gives an empty
            // object for a missing value.
            QVERIFY(!servers.toObject().contains(QStringLiteral("rovudova")));
            continue;
        }
        const QJsonObject entry = servers[QStringLiteral("rovudova")].toObject();
        QCOMPARE(entry.value(QStringLiteral("command")).toString(), command);
        QCOMPARE(entry.value(QStringLiteral("args")).toArray(), QJsonArray());
        // Exactly command and args: members of the old entry, such as env or note, must not
        // survive the replacement.
        QCOMPARE(entry.size(), 2);
    }
}

// Code 1 is for text that cannot be parsed, where both edits fail. Code 2 is for valid TOML that
// has no room for our entry; removal then finds nothing to take out and succeeds.
void TestMCPTarget::tomlFailures_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("removalFails");
    QTest::addColumn<int>("code");
    QTest::newRow("not TOML") << QStringLiteral("model = \n") << true << 1;
    // TOML forbids defining a table twice, so this counts as invalid text and neither of the two
    // is picked for editing.
    QTest::newRow("our table twice (the agent refuses such a file too)")
        << QStringLiteral("[mcp_servers.rovudova] # mine\ncommand = \"a\"\n\n[x]\n\n[mcp_servers.rovudova]\ncommand = \"b\"\n") << true << 1;
    QTest::newRow("mcp_servers is not a table") << QStringLiteral("mcp_servers = 3\n") << false << 2;
    QTest::newRow("mcp_servers is an array of tables") << QStringLiteral("[[mcp_servers]]\nname = \"x\"\n") << false << 2;
    // The user's string is refused and not overwritten, unlike the JSON side, which replaces an
    // mcpServers of the wrong kind.
    QTest::newRow("our name holds no table") << QStringLiteral("[mcp_servers]\nrovudova = \"x\"\n") << false << 2;
}

void TestMCPTarget::tomlFailures()
{
    QFETCH(QString, text);
    QFETCH(bool, removalFails);
    QFETCH(int, code);
    const auto upsert = MCPTarget::upsertTOML(text, command);
    QVERIFY(!upsert.ok());
    QCOMPARE(upsert.error().domain, QStringLiteral("toml"));
    QCOMPARE(upsert.error().code, code);
    if (code == 1)
        QVERIFY2(upsert.errorMessage().startsWith(QStringLiteral("TOML không hợp lệ ở dòng ")), qPrintable(upsert.errorMessage()));
    // Only success is compared, not the text, as the rows differ in whether a removal is possible
    // at all.
    QCOMPARE(MCPTarget::removeTOML(text).ok(), !removalFails);
}

void TestMCPTarget::tomlCommandEscaping_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("line");
    QTest::newRow("plain") << QStringLiteral("/usr/libexec/rovudova/cy-mcp") << QStringLiteral("command = \"/usr/libexec/rovudova/cy-mcp\"");
    QTest::newRow("backslash and quote") << QStringLiteral("/opt/a\\b \"c\"/cy-mcp") << QStringLiteral("command = \"/opt/a\\\\b \\\"c\\\"/cy-mcp\"");
    QTest::newRow("non-ASCII") << QStringLiteral("/home/lan/Ứng dụng/cy-mcp") << QStringLiteral("command = \"/home/lan/Ứng dụng/cy-mcp\"");
    QTest::newRow("control characters") << QStringLiteral("/opt/x\ny\t\x01/cy-mcp") << QStringLiteral("command = \"/opt/x\\ny\\t\\u0001/cy-mcp\"");
}

void TestMCPTarget::tomlCommandEscaping()
{
    QFETCH(QString, path);
    QFETCH(QString, line);
    const QString table = MCPTarget::tomlTable(path);
    // Spells out the complete table, line ends included, which the other TOML tests take for
    // granted.
    QCOMPARE(table, QStringLiteral("[mcp_servers.rovudova]\n") + line + QStringLiteral("\nargs = []\n"));
    const auto parsed = ExternalParser::toml(QStringLiteral("# mine\n") + table);
    QVERIFY2(parsed.value, qPrintable(parsed.error));
    // Reading the path back shows that the escapes decode to the original, which the text
    // comparison cannot tell.
    QCOMPARE(parsed.value->object()[QStringLiteral("value")][QStringLiteral("mcp_servers")][QStringLiteral("rovudova")][QStringLiteral("command")].toString(), path);
    // JSON escapes as JSON requires.
    const auto json = MCPTarget::upsertJSON(QString(), path, false);
    const auto back = ExternalParser::json(json->text);
    QVERIFY2(back.value, qPrintable(back.error));
    QCOMPARE(back.value->object()[QStringLiteral("value")][QStringLiteral("mcpServers")][QStringLiteral("rovudova")][QStringLiteral("command")].toString(), path);
}

// Starts a QCoreApplication without a display. The moc file is included below because the Q_OBJECT
// class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestMCPTarget)
#include "tst_mcptarget.moc"
