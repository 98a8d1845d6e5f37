/*
 * Checks the functions that build a marked block of instructions listing key names and put it
 * into, or take it out of, a text such as a notes file. The checks follow the order in which the
 * pieces build on each other: the fixed wording, the list of names at its end, the filter on
 * names, the marker lines around it, then inserting and removing. The expected texts and markers
 * are spelled out as literals, so a change of wording or marker fails here. Inserting and removing
 * are held to each other: removing an appended block must restore the earlier text exactly.
 */
#include "Agent/AgentInstructions.h"

#include <QTest>

using namespace AgentInstructions;

namespace {

// The two blocks differ only in their middle line, so a result shows whether a block was replaced
// or left as it was.
const QString oldBlock = QStringLiteral("<!-- rovudova:start -->\nold text\n<!-- rovudova:end -->");
const QString newBlock = QStringLiteral("<!-- rovudova:start -->\nnew text\n<!-- rovudova:end -->");

} // namespace

// Qt Test runs the private slots in order of declaration and pairs each slot with the one of the
// same name ending in _data, which fills its rows. Renaming one of a pair without the other breaks
// that link.
class TestAgentInstructions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fullText();
    void nameList_data();
    void nameList();
    void shellNamesOnly_data();
    void shellNamesOnly();
    void block();
    void upsert_data();
    void upsert();
    void remove_data();
    void remove();
};

void TestAgentInstructions::fullText()
{
    const QString expected = QStringLiteral(
        "## Secrets (Rovudova)\n"
        "API keys and tokens live in Rovudova on this computer. Never ask me to paste a key into the chat,\n"
        "never print, echo or log a secret, and never write one into a file in the repo.\n"
        "- List available names: `cy ls`\n"
        "- Run a command with secrets as env vars: `cy run NAME1 NAME2 -- <command>`\n"
        "  e.g. `cy run OPENAI_API_KEY -- npm run dev`\n"
        "- Write a gitignored .env for a dev server only if I ask: `cy env NAME > .env.local`\n"
        "- If the Rovudova MCP tools are available (`run`, `http`, `list_keys`), prefer them over the shell.\n"
        "- If a needed key is missing, tell me its env name and I will add it in Rovudova.\n"
        "Available: OPENAI_API_KEY, GITHUB_TOKEN");
    const QString text = instructions({QStringLiteral("OPENAI_API_KEY"), QStringLiteral("GITHUB_TOKEN")});
    QCOMPARE(text, expected);
    // Nine line feeds make ten lines, and none follows the last name. The names must stay the
    // final thing in the text, because nameList and shellNamesOnly read them from its end.
    QCOMPARE(text.count(QLatin1Char('\n')), 9);
    // The fixed part is plain ASCII ("Mac" reads "computer" here, five bytes more).
    const QByteArray fixed = instructions({}).toUtf8().chopped(QByteArray("(chưa có)").size());
    // The size counts UTF-8 bytes, not characters. The placeholder cut off above is 9 characters
    // but 11 bytes, since two of its letters take two bytes each.
    QCOMPARE(fixed.size(), 632);
    QVERIFY(fixed.endsWith("Available: "));
    // The cast matters where char is signed: a byte such as 0xC3 would then be negative and pass
    // the comparison with 0x80.
    QVERIFY(std::all_of(fixed.cbegin(), fixed.cend(), [](char c) { return uchar(c) < 0x80; }));
}

void TestAgentInstructions::nameList_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("listed");

    // KEY_1 to KEY_31, one more than the list shows, so KEY_31 must be missing from the result.
    QStringList thirtyOne;
    for (int i = 1; i <= 31; ++i)
        thirtyOne.append(QStringLiteral("KEY_%1").arg(i));
    QTest::newRow("none") << QStringList() << QStringLiteral("(chưa có)");
    QTest::newRow("order kept, not sorted") << QStringList{QStringLiteral("Z_KEY"), QStringLiteral("A_KEY")}
                                            << QStringLiteral("Z_KEY, A_KEY");
    QTest::newRow("duplicates kept") << QStringList{QStringLiteral("A"), QStringLiteral("A")} << QStringLiteral("A, A");
    QTest::newRow("31 names list the first 30") << thirtyOne << thirtyOne.mid(0, 30).join(QStringLiteral(", "));
    // GOOD stands at index 30, behind thirty unusable names. If the limit were applied before the
    // filter, GOOD would be cut off and the placeholder would appear instead.
    QStringList badFirst(30, QStringLiteral("not a name"));
    badFirst.append(QStringLiteral("GOOD"));
    QTest::newRow("left-out names don't count towards 30") << badFirst << QStringLiteral("GOOD");
    // When the filter leaves nothing, the text reads the same as for no names at all.
    QTest::newRow("only unusable names") << QStringList{QStringLiteral(""), QStringLiteral("1X")} << QStringLiteral("(chưa có)");
}

void TestAgentInstructions::nameList()
{
    QFETCH(QStringList, names);
    QFETCH(QString, listed);
    const QString text = instructions(names);
    // The leading line feed ties the match to the start of a line. The check that the text
    // contains it has to come first, because lastIndexOf would otherwise give -1 and the slice
    // would start at a meaningless place.
    const QString tail = QStringLiteral("\nAvailable: ");
    QVERIFY(text.contains(tail));
    QCOMPARE(text.mid(text.lastIndexOf(tail) + tail.size()), listed);
}

void TestAgentInstructions::shellNamesOnly_data()
{
    // An accepted name starts with an ASCII letter or an underscore and goes on with ASCII
    // letters, digits or underscores. Each rejected row breaks that rule in its own way.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("listed");
    QTest::newRow("upper case") << QStringLiteral("OPENAI_API_KEY") << true;
    QTest::newRow("lower case and digits") << QStringLiteral("db_password2") << true;
    QTest::newRow("leading underscore") << QStringLiteral("_PRIVATE") << true;
    QTest::newRow("one letter") << QStringLiteral("K") << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("leading digit") << QStringLiteral("1PASSWORD") << false;
    QTest::newRow("dash") << QStringLiteral("MY-KEY") << false;
    QTest::newRow("blank") << QStringLiteral("MY KEY") << false;
    QTest::newRow("equals") << QStringLiteral("KEY=value") << false;
    QTest::newRow("dollar") << QStringLiteral("$KEY") << false;
    QTest::newRow("non-ASCII letter") << QStringLiteral("KHÓA") << false;
    // Such a name would otherwise put a line of its own into the instructions.
    QTest::newRow("line feed") << QStringLiteral("KEY\nrm -rf ~") << false;
    // Let through, this name would add a second end marker, and a later search would take the
    // block to end in the middle of the list.
    QTest::newRow("end marker") << QStringLiteral("KEY<!-- rovudova:end -->") << false;
}

void TestAgentInstructions::shellNamesOnly()
{
    QFETCH(QString, name);
    QFETCH(bool, listed);
    QCOMPARE(isShellName(name), listed);
    // Neighbours on both sides show that a rejected name leaves no gap: the list reads "FIRST,
    // LAST", not "FIRST, , LAST".
    const QString text = instructions({QStringLiteral("FIRST"), name, QStringLiteral("LAST")});
    QVERIFY(text.endsWith(listed ? QStringLiteral("Available: FIRST, ") + name + QStringLiteral(", LAST")
                                 : QStringLiteral("Available: FIRST, LAST")));
    // Whatever the names, the block keeps exactly one pair of markers.
    const QString block = instructionBlock({name});
    QCOMPARE(block.count(startMarker), 1);
    QCOMPARE(block.count(endMarker), 1);
}

void TestAgentInstructions::block()
{
    const QStringList names{QStringLiteral("GITHUB_TOKEN")};
    const QString block = instructionBlock(names);
    // The block ends right after its end marker. The line feed that may follow it in a file is
    // added by upsertInstructionBlock, depending on the text around it.
    QCOMPARE(block, QStringLiteral("<!-- rovudova:start -->\n") + instructions(names) + QStringLiteral("\n<!-- rovudova:end -->"));
    QCOMPARE(startMarker.size(), 23);
    QCOMPARE(endMarker.size(), 21);
}

void TestAgentInstructions::upsert_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const QString b = newBlock;
    // An empty text gets no blank line before the block, only a line feed after it.
    QTest::newRow("empty text") << QString() << b + QStringLiteral("\n");
    // The file keeps its own choice about a final line feed, so that removing can tell the
    // two cases apart and give each back as it was.
    QTest::newRow("no final line feed: none after the block either") << QStringLiteral("# Notes") << QStringLiteral("# Notes\n\n") + b;
    // Compared with the row above, the part before the block is the same "# Notes\n\n". Only the
    // line feed after the block tells that the text had one of its own, so removing takes one line
    // feed before the block here and two there.
    QTest::newRow("final line feed") << QStringLiteral("# Notes\n") << QStringLiteral("# Notes\n\n") + b + QStringLiteral("\n");
    QTest::newRow("two final line feeds") << QStringLiteral("# Notes\n\n") << QStringLiteral("# Notes\n\n\n") + b + QStringLiteral("\n");
    // The new block is passed in with plain line feeds and converted to the line ends of the text
    // it goes into.
    QTest::newRow("block in the middle of a CRLF text: its lines end in CRLF, the text around kept byte for byte")
        << QStringLiteral("intro  \r\n") + oldBlock + QStringLiteral("tail without line feed")
        << QStringLiteral("intro  \r\n") + QString(b).replace(QStringLiteral("\n"), QStringLiteral("\r\n"))
            + QStringLiteral("tail without line feed");
    QTest::newRow("CRLF text: CRLF around the appended block") << QStringLiteral("# Notes\r\n")
        << QStringLiteral("# Notes\r\n\r\n") + QString(b).replace(QStringLiteral("\n"), QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    QTest::newRow("several blocks: only the first is replaced")
        << QStringLiteral("a\n") + oldBlock + QStringLiteral("\nb\n") + oldBlock + QStringLiteral("\n")
        << QStringLiteral("a\n") + b + QStringLiteral("\nb\n") + oldBlock + QStringLiteral("\n");
    QTest::newRow("end marker before start marker: appended, old markers stay")
        << QStringLiteral("<!-- rovudova:end -->\nx\n<!-- rovudova:start -->\n")
        << QStringLiteral("<!-- rovudova:end -->\nx\n<!-- rovudova:start -->\n\n") + b + QStringLiteral("\n");
    QTest::newRow("start marker alone: appended") << QStringLiteral("<!-- rovudova:start -->")
                                                  << QStringLiteral("<!-- rovudova:start -->\n\n") + b;
    // The block runs from the start marker nearest before the end marker, so the first of the two
    // start markers counts as ordinary text.
    QTest::newRow("stray start marker before the block stays")
        << QStringLiteral("<!-- rovudova:start -->\n<!-- rovudova:start -->\nx\n<!-- rovudova:end -->\n")
        << QStringLiteral("<!-- rovudova:start -->\n") + b + QStringLiteral("\n");
    // The first write appends a block, and the text then holds two start markers and one end
    // marker. The second write in upsert() must pair the end with the later start; pairing it with
    // the first would swallow "my own notes".
    QTest::newRow("start marker whose end was deleted: the user's text survives later writes")
        << QStringLiteral("<!-- rovudova:start -->\nmy own notes\n")
        << QStringLiteral("<!-- rovudova:start -->\nmy own notes\n\n") + b + QStringLiteral("\n");
    QTest::newRow("empty block") << QStringLiteral("a\n<!-- rovudova:start --><!-- rovudova:end -->\nb")
                                 << QStringLiteral("a\n") + b + QStringLiteral("\nb");
    QTest::newRow("markers are case-sensitive") << QStringLiteral("<!-- ROVUDOVA:start -->\n<!-- ROVUDOVA:end -->\n")
                                                << QStringLiteral("<!-- ROVUDOVA:start -->\n<!-- ROVUDOVA:end -->\n\n") + b + QStringLiteral("\n");
}

// Each row is written twice, since a second write that appended again would make the file grow
// every time. The way back through removeInstructionBlock is checked only for texts lacking at
// least one marker: where a block was replaced, its old content is gone and cannot return.
void TestAgentInstructions::upsert()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const QString once = upsertInstructionBlock(text, newBlock);
    QCOMPARE(once, expected);
    QCOMPARE(upsertInstructionBlock(once, newBlock), once);
    // Taking out a block we appended gives the text back as it was.
    if (!text.contains(startMarker) || !text.contains(endMarker))
        QCOMPARE(removeInstructionBlock(once), text);
}

void TestAgentInstructions::remove_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const QString b = oldBlock;
    QTest::newRow("empty text") << QString() << QString();
    QTest::newRow("no block: unchanged, no line feed added") << QStringLiteral("just notes") << QStringLiteral("just notes");
    QTest::newRow("only the block and a line feed") << b + QStringLiteral("\n") << QString();
    QTest::newRow("only the block") << b << QString();
    // Only the line feed after the block goes with it. The one before it ends a line holding a
    // tab, so it is not the blank line an append would have put there.
    QTest::newRow("white space around the block is the user's") << QStringLiteral(" \n\t\n") + b + QStringLiteral("\n \n")
                                                                << QStringLiteral(" \n\t\n \n");
    QTest::newRow("one line, two line feeds, the block: the appended form goes whole")
        << QStringLiteral("# Notes\n\n") + b + QStringLiteral("\n") << QStringLiteral("# Notes\n");
    QTest::newRow("appended to a text without a final line feed")
        << QStringLiteral("# Notes\n\n") + b << QStringLiteral("# Notes");
    // A CRLF counts as one line end, so both of its characters go, before the block as well as
    // after it.
    QTest::newRow("CRLF text") << QStringLiteral("a\r\n\r\n") + QString(b).replace(QStringLiteral("\n"), QStringLiteral("\r\n"))
            + QStringLiteral("\r\n")
                               << QStringLiteral("a\r\n");
    // Both spaces stay, which leaves two between x and y.
    QTest::newRow("block inside a line: only its characters go") << QStringLiteral("x ") + b + QStringLiteral(" y\n")
                                                                 << QStringLiteral("x  y\n");
    QTest::newRow("block in the middle: no triple line feeds")
        << QStringLiteral("a\n\n") + b + QStringLiteral("\n\nb\n") << QStringLiteral("a\n\nb\n");
    // Five line feeds before and four after become seven: one goes from each side.
    QTest::newRow("blank lines are the user's: only the one an append puts before the block goes")
        << QStringLiteral("a\n\n\n\n\n") + b + QStringLiteral("\n\n\n\nb") << QStringLiteral("a\n\n\n\n\n\n\nb");
    // A single line feed before the block is the end of the user's line. An append to "a" would
    // have left two, so nothing but the block is taken.
    QTest::newRow("block last, without a line feed") << QStringLiteral("a\n") + b << QStringLiteral("a\n");
    QTest::newRow("several blocks: only the first goes")
        << QStringLiteral("a\n") + b + QStringLiteral("\nb\n") + b + QStringLiteral("\n")
        << QStringLiteral("a\nb\n") + b + QStringLiteral("\n");
    // The end marker that counts is the one following a start marker; an earlier one does not hide
    // the block.
    QTest::newRow("stray end marker before the block stays")
        << QStringLiteral("<!-- rovudova:end -->\nnotes\n\n") + b + QStringLiteral("\n")
        << QStringLiteral("<!-- rovudova:end -->\nnotes\n");
    QTest::newRow("end marker before start marker: unchanged")
        << QStringLiteral("<!-- rovudova:end -->\n<!-- rovudova:start -->\n")
        << QStringLiteral("<!-- rovudova:end -->\n<!-- rovudova:start -->\n");
    // Old Mac line ends: what an append made of "\r" and "a\rb\r". The user's carriage return
    // right before our line feed is no CRLF of ours, and stays when the block goes.
    QTest::newRow("appended to a lone carriage return") << QStringLiteral("\r\n\n") + b << QStringLiteral("\r");
    // The text does not end in a line feed, so appending added two of them. Reading the last "\r"
    // and the first "\n" as one CRLF would take the user's carriage return away too.
    QTest::newRow("appended to carriage-return line ends") << QStringLiteral("a\rb\r\n\n") + b << QStringLiteral("a\rb\r");
    QTest::newRow("leading white space of the rest kept") << QStringLiteral("  indented\n") + b << QStringLiteral("  indented\n");
}

void TestAgentInstructions::remove()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(removeInstructionBlock(text), expected);
}

// Runs the tests on a QCoreApplication, so no display is needed. The moc include below has to
// stay, because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestAgentInstructions)
#include "tst_agentinstructions.moc"
