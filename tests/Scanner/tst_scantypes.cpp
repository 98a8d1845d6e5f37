// The scanner's vocabulary: the source table on this system, the location rule, and the JSON
// forms of the history and cursor files.

#include "Scanner/ScanSource.h"
#include "Scanner/ScanTypes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using LeakScan::FileCursor;
using LeakScan::SavedCursors;

namespace {

// Gives the tests a record with its fields set to telling values. A caller that needs a different
// shape changes its own copy, since the record is returned by value.
ScanRecord sampleRecord()
{
    ScanRecord record;
    // The 123 ms matter: the encoded date is in seconds, so this one must come out as
    // 1765000000.123, and a codec that dropped the fraction would fail the round trip.
    record.date = QDateTime::fromMSecsSinceEpoch(1'765'000'000'123, Qt::UTC);
    record.duration = 3.25;
    record.manual = true;
    record.files = 12;
    // Larger than a 32-bit integer can hold (4,294,967,295 at most), so narrowing the byte count
    // anywhere in the codec would show up as a mismatch.
    record.bytes = 9'000'000'000;
    record.newFindings = 2;
    record.stopped = true;
    record.sources = {{QStringLiteral("claude-code"), QStringLiteral("Claude Code"), QStringLiteral("found"), 2},
                      {QStringLiteral("shell"), QStringLiteral("Shell"), QStringLiteral("clean"), 0}};
    ScanRecord::Finding exposed;
    exposed.title = QStringLiteral("OpenAI production");
    exposed.masked = QStringLiteral("sk-…9f2c");
    exposed.source = QStringLiteral("Claude Code");
    exposed.location = QStringLiteral("~/.claude/projects/a.jsonl");
    ScanRecord::Finding unsaved = exposed;
    // The copy above took the first finding's id along, so this one needs its own to stay
    // distinct.
    unsaved.id = QUuid::createUuid();
    unsaved.kind = ScanRecord::Finding::Kind::unsaved;
    unsaved.title = QStringLiteral("GitHub");
    record.findings = {exposed, unsaved};
    return record;
}

// Encodes a history of one record and takes that element back out. The broken rows start from what
// the encoder really writes, so they follow the format when it changes.
QJsonObject recordJson(const ScanRecord &record)
{
    return QJsonDocument::fromJson(ScanCodec::encodeHistory({record})).array().first().toObject();
}

// Puts the record back into the top-level array the decoder expects, so a refusal comes from the
// record itself and not from its wrapping.
QByteArray historyWith(const QJsonObject &record) { return QJsonDocument(QJsonArray{record}).toJson(); }

} // namespace

class TestScanTypes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Encodes two records, decodes them and compares the whole lists, so order and each compared
    // field must survive.
    void historyRoundTrip()
    {
        ScanRecord odd = sampleRecord();
        // A date before 1970: -86,400,500 ms is -86400.5 s, or 1969-12-30 23:59:59.500 UTC. It
        // catches a conversion that mishandles the sign or the half second.
        odd.date = QDateTime::fromMSecsSinceEpoch(-86'400'500, Qt::UTC);
        odd.sources.clear();
        odd.findings.clear();
        const QList<ScanRecord> history{sampleRecord(), odd};
        const QByteArray json = ScanCodec::encodeHistory(history);
        QCOMPARE(ScanCodec::decodeHistory(json), std::optional(history));
        // Compact, UUIDs in upper case, dates as seconds with fraction.
        QVERIFY(!json.contains('\n'));
        QVERIFY(json.contains(history.first().id.toString(QUuid::WithoutBraces).toUpper().toLatin1()));
        QCOMPARE(recordJson(history.first()).value(QStringLiteral("date")).toDouble(), 1'765'000'000.123);
        // An empty array is a valid history without records. It must decode to an empty list, not
        // to the nullopt that marks unreadable input.
        QCOMPARE(ScanCodec::decodeHistory("[]"), std::optional(QList<ScanRecord>()));
    }

    void readsWhatOthersWrite()
    {
        // Lower-case UUIDs, keys in another order, whole numbers written as such, unknown keys.
        const QByteArray json = R"([{"stopped":false,"manual":false,"id":"6f1c6d8e-3b7a-4c1e-9a4b-2f1e0d9c8b7a",
            "date":1765000000.5,"duration":1,"files":3.0,"bytes":10,"newFindings":0,"extra":{"x":1},
            "sources":[{"id":"shell","name":"Shell","state":"clean","count":3,"more":true}],
            "findings":[{"id":"0f1c6d8e-3b7a-4c1e-9a4b-2f1e0d9c8b7a","kind":"unsaved","title":"t","masked":"m",
                         "source":"Shell","location":"~/.zsh_history","seen":2}]}])";
        const auto history = ScanCodec::decodeHistory(json);
        QVERIFY(history);
        QCOMPARE(history->size(), 1);
        const ScanRecord &record = history->first();
        // QUuid compares by value, so the lower-case text in the JSON equals this upper-case one.
        QCOMPARE(record.id, QUuid(QStringLiteral("6F1C6D8E-3B7A-4C1E-9A4B-2F1E0D9C8B7A")));
        QCOMPARE(record.date, QDateTime::fromMSecsSinceEpoch(1'765'000'000'500, Qt::UTC));
        QCOMPARE(record.files, qint64(3));
        QCOMPARE(record.sources.first().count, qint64(3));
        QCOMPARE(record.findings.first().kind, ScanRecord::Finding::Kind::unsaved);
    }

    // Each row built by the helpers below starts from a valid record and spoils one thing, so a
    // refusal can be put down to that one defect.
    void brokenHistory_data()
    {
        QTest::addColumn<QByteArray>("json");
        const ScanRecord record = sampleRecord();
        const auto without = [&](const char *key) {
            QJsonObject object = recordJson(record);
            object.remove(QLatin1String(key));
            return historyWith(object);
        };
        const auto with = [&](const char *key, const QJsonValue &value) {
            QJsonObject object = recordJson(record);
            object.insert(QLatin1String(key), value);
            return historyWith(object);
        };
        // The JSON classes are values: toArray() and toObject() hand out copies. The changed
        // finding has to be put back into the array, and the array into the record, or the edit
        // would be lost.
        const auto withFinding = [&](const char *key, const QJsonValue &value) {
            QJsonObject object = recordJson(record);
            QJsonArray findings = object.value(QStringLiteral("findings")).toArray();
            QJsonObject finding = findings.first().toObject();
            finding.insert(QLatin1String(key), value);
            findings.replace(0, finding);
            object.insert(QStringLiteral("findings"), findings);
            return historyWith(object);
        };
        // The last of two records lacks "stopped".
        QJsonObject last = recordJson(record);
        // Decoding is all or nothing: the sound first record must not be returned when a later one
        // is broken.
        last.remove(QStringLiteral("stopped"));
        QTest::newRow("last record lacks stopped")
            << QJsonDocument(QJsonArray{recordJson(record), last}).toJson(QJsonDocument::Compact);
        QTest::newRow("lacks sources") << without("sources");
        QTest::newRow("files is text") << with("files", QStringLiteral("12"));
        // The test is for a whole value, not for how it is spelled: 3.0 is read as 3 in
        // readsWhatOthersWrite(), while 1.5 is refused.
        QTest::newRow("files has a fraction") << with("files", 1.5);
        QTest::newRow("manual is a number") << with("manual", 1);
        QTest::newRow("date is text") << with("date", QStringLiteral("2026-12-16"));
        QTest::newRow("id is no UUID") << with("id", QStringLiteral("not-a-uuid"));
        // QUuid itself parses the braced form, so the decoder has to be stricter than the class it
        // converts to.
        QTest::newRow("id in braces") << with("id", QStringLiteral("{6f1c6d8e-3b7a-4c1e-9a4b-2f1e0d9c8b7a}"));
        QTest::newRow("unknown kind") << withFinding("kind", QStringLiteral("leaked"));
        // A default QJsonValue is null, so the key stays in the object. This differs from a
        // missing key, which without() covers.
        QTest::newRow("finding title is null") << withFinding("title", QJsonValue());
        QTest::newRow("a record is an array") << QByteArray("[[]]");
        // The record is valid here, but it stands at the top level without the array around it.
        QTest::newRow("not an array") << QJsonDocument(recordJson(record)).toJson();
        QTest::newRow("not JSON") << QByteArray("[{\"id\":");
        QTest::newRow("empty file") << QByteArray();
    }

    void brokenHistory()
    {
        QFETCH(QByteArray, json);
        QVERIFY(!ScanCodec::decodeHistory(json));
    }

    void cursors_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("readable");
        // The extra "version" key must be ignored, and 1765000000.25 is exact in a double, so
        // cursors() can compare it for equality.
        QTest::newRow("whole") << QByteArray(R"({"cursors":{"/home/me/.zsh_history":{"size":120,"mtime":1765000000.25}},
                                               "secretsHash":"abc","version":2})")
                               << true;
        QTest::newRow("empty table") << QByteArray(R"({"cursors":{},"secretsHash":""})") << true;
        QTest::newRow("cursor without mtime") << QByteArray(R"({"cursors":{"/a":{"size":1}},"secretsHash":"x"})") << false;
        QTest::newRow("size is text") << QByteArray(R"({"cursors":{"/a":{"size":"1","mtime":0}},"secretsHash":"x"})") << false;
        QTest::newRow("no secrets hash") << QByteArray(R"({"cursors":{}})") << false;
        QTest::newRow("cursors is a list") << QByteArray(R"({"cursors":[],"secretsHash":"x"})") << false;
        QTest::newRow("not an object") << QByteArray("[]") << false;
        QTest::newRow("not JSON") << QByteArray("{") << false;
    }

    void cursors()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, readable);
        const auto saved = ScanCodec::decodeCursors(json);
        QCOMPARE(saved.has_value(), readable);
        // The rows that must be refused end here, as there is no value to dereference below.
        if (!saved)
            return;
        // Compares decoded values rather than bytes, so spacing, key order and ignored keys in the
        // input don't matter.
        QCOMPARE(ScanCodec::decodeCursors(ScanCodec::encodeCursors(*saved)), saved);
        // currentDataTag() returns a char pointer. The QByteArray makes this a comparison of text,
        // not of addresses.
        if (QTest::currentDataTag() == QByteArray("whole")) {
            QCOMPARE(saved->secretsHash, QStringLiteral("abc"));
            QCOMPARE(saved->cursors.value(QStringLiteral("/home/me/.zsh_history")), (FileCursor{120, 1765000000.25}));
        }
    }

    void location_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("location");
        QTest::newRow("once") << "/home/me/.zsh_history" << "/home/me" << "~/.zsh_history";
        // Each occurrence of the home path is replaced, not just the leading one:
        // "/home/me/backup" + "/home/me/.bash_history" becomes "~/backup" + "~/.bash_history".
        QTest::newRow("twice") << "/home/me/backup/home/me/.bash_history" << "/home/me" << "~/backup~/.bash_history";
        QTest::newRow("outside") << "/var/log/me/.zsh_history" << "/home/me" << "/var/log/me/.zsh_history";
        // With "/" as home, plain replacement would turn every slash into a tilde, giving
        // "~root~.zsh_history", so the path must stay as it is.
        QTest::newRow("root as home") << "/root/.zsh_history" << "/" << "/root/.zsh_history";
    }

    void location()
    {
        QFETCH(QString, path);
        QFETCH(QString, home);
        QFETCH(QString, location);
        QCOMPARE(LeakScan::location(path, home), location);
    }

    // The expected config folder is relative to home. A folder inside home is used without its
    // trailing slash; one outside falls back to ".config".
    void sourceTable_data()
    {
        QTest::addColumn<QString>("configHome");
        QTest::addColumn<QString>("config");
        QTest::newRow("default") << "/home/me/.config" << ".config";
        QTest::newRow("elsewhere in home") << "/home/me/dotfiles/config/" << "dotfiles/config";
        QTest::newRow("outside home") << "/etc/xdg/me" << ".config";
        // "/home/me2" begins with the text "/home/me", so a bare prefix test would accept it and
        // leave "2/.config". The match must end at a path separator.
        QTest::newRow("a sibling of home") << "/home/me2/.config" << ".config";
        QTest::newRow("unset") << "" << ".config";
    }

    void sourceTable()
    {
        QFETCH(QString, configHome);
        QFETCH(QString, config);
        const QList<ScanSource> sources = ScanSource::table(QStringLiteral("/home/me"), configHome);
        QStringList ids;
        for (const ScanSource &source : sources)
            ids.append(source.id);
        // Checked first because the lines below pick rows by index. QCOMPARE leaves the function
        // on a mismatch, so a shorter or reordered table never reaches them.
        QCOMPARE(ids, (QStringList{"claude-code", "claude-desktop", "codex", "gemini", "cursor", "windsurf", "aider",
                                   "shell"}));
        // For the "elsewhere in home" row this expects
        // "dotfiles/config/Claude/local-agent-mode-sessions" first. The order of the paths counts
        // too.
        QCOMPARE(sources[1].paths, (QStringList{config + "/Claude/local-agent-mode-sessions",
                                                config + "/Claude/claude-code-sessions"}));
        QCOMPARE(sources[4].paths,
                 (QStringList{config + "/Cursor/User/workspaceStorage", config + "/Cursor/User/globalStorage"}));
        // One source can mix both kinds: the first path is fixed under home, the second moves with
        // the config folder.
        QCOMPARE(sources[5].paths, (QStringList{".codeium", config + "/Code/User/workspaceStorage"}));
        // The dot-folder rows stay as they are.
        QCOMPARE(sources[0].paths, (QStringList{".claude/projects", ".claude/history.jsonl", ".claude/todos"}));
        QCOMPARE(sources[7].paths, (QStringList{".zsh_history", ".bash_history", ".local/share/fish/fish_history",
                                                ".python_history", ".node_repl_history"}));
        QCOMPARE(sources[3].name, QStringLiteral("Gemini CLI / Antigravity"));
        QCOMPARE(sources[2].icon, QStringLiteral("chevron.left.forwardslash.chevron.right"));
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestScanTypes)
#include "tst_scantypes.moc"
