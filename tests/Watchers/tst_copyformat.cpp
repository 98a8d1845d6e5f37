/*
 * Checks the text that CopyFormats::text makes from a secret in two ways. A data table compares it
 * with literal strings, and two round trips write generated lines to a temporary file, let
 * python-dotenv or a shell read them, and compare the JSON that comes back with the pairs that
 * went in. Both trips draw on the same list of awkward values, from which the dotenv trip drops
 * one. They need python3 on the path, with its dotenv module for the first trip, and sh for the
 * second.
 */
#include "Model/CopyFormat.h"
#include "Model/Secret.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Lets CopyFormat be the type of a column in the data table, which stores its cells by meta type.
Q_DECLARE_METATYPE(CopyFormat)

namespace {

// A secret without extra fields. An empty `envName` makes the formats derive the variable name
// from `name`, which the rows on derived names rely on.
Secret secret(const QString &name, const QString &envName, const QString &value)
{
    Secret s;
    s.id = QUuid::createUuid();
    s.name = name;
    s.envName = envName;
    s.value = value;
    return s;
}

SecretField field(const QString &label, const QString &envName, const QString &value)
{
    SecretField f;
    f.id = QUuid::createUuid();
    f.label = label;
    f.envName = envName;
    f.value = value;
    return f;
}

// Values that a reader of `.env` files or a shell must get back exactly.
QList<EnvPair> awkwardPairs()
{
    // NEWLINE and LITERAL_BACKSLASH_N belong together: a writer that turned line feeds into \n but
    // did not double typed backslashes would give both back as line feeds. $HOME in BARE has to
    // come back as typed, not expanded. Names must stay unique, since they become the keys of one
    // JSON object.
    return {
        {u"BARE"_s, u"abc\\def'g$HOME"_s},
        {u"BLANK"_s, u"two words"_s},
        {u"TAB"_s, u"a\tb"_s},
        {u"HASH"_s, u"pass#word"_s},
        {u"DQUOTE"_s, u"say \"hi\""_s},
        {u"NEWLINE"_s, u"line one\nline two"_s},
        {u"NBSP"_s, u"a\u00a0b"_s},
        {u"SQUOTE"_s, u"it's"_s},
        {u"WINDOWS_PATH"_s, u"C:\\Program Files\\x y"_s},
        {u"ENDS_IN_BACKSLASH"_s, u"C:\\Program Files\\"_s},
        {u"LITERAL_BACKSLASH_N"_s, u"keep \\n as typed"_s},
        {u"EMPTY"_s, u""_s},
        {u"UNICODE"_s, u"khoá bí mật 🔑"_s},
    };
}

QJsonObject expectedObject(const QList<EnvPair> &pairs)
{
    QJsonObject expected;
    for (const EnvPair &pair : pairs)
        expected.insert(pair.name, pair.value);
    return expected;
}

// Runs `program` and reads one JSON object from its standard output.
QJsonObject runJson(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A program that can't be started, takes longer than 30 seconds or exits with an error gives
    // an empty object, as does output that is not a JSON object. The callers expect a filled
    // object, so their comparison then fails.
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        qWarning().noquote() << program << "failed:" << process.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

} // namespace

// Qt Test runs the private slots as tests, except `texts_data`, which fills the table that `texts`
// goes through once per row.
class TestCopyFormat : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void labels();
    void texts_data();
    void texts();
    void dotenvLinesReadBackByDotenv();
    void exportLinesReadBackByTheShell();
};

void TestCopyFormat::labels()
{
    QStringList labels;
    for (const CopyFormat format : CopyFormats::all())
        labels.append(CopyFormats::label(format));
    // Pins the order and number of the formats as well as the wording, so a format added to
    // CopyFormats::all() has to be added here.
    QCOMPARE(labels, (QStringList{u"Chỉ giá trị"_s, u"Dòng .env"_s, u"Lệnh export"_s, u"Lệnh an toàn cy run (không lộ key)"_s}));
}

void TestCopyFormat::texts_data()
{
    QTest::addColumn<Secret>("secret");
    QTest::addColumn<CopyFormat>("format");
    QTest::addColumn<QString>("text");

    QTest::newRow("raw value unchanged") << secret(u"A"_s, u"A"_s, u" x\n\"y\" "_s) << CopyFormat::raw << u" x\n\"y\" "_s;
    // Nothing in this value calls for quotes, so its backslash stays single. Inside a quoted value
    // it is doubled, as the rows on backslashes below show.
    QTest::newRow("bare: backslash and single quote")
        << secret(u"A"_s, u"API_KEY"_s, u"ab\\c'd"_s) << CopyFormat::dotenv << u"API_KEY=ab\\c'd"_s;
    QTest::newRow("blank quoted") << secret(u"A"_s, u"K"_s, u"a b"_s) << CopyFormat::dotenv << u"K=\"a b\""_s;
    QTest::newRow("tab quoted") << secret(u"A"_s, u"K"_s, u"a\tb"_s) << CopyFormat::dotenv << u"K=\"a\tb\""_s;
    QTest::newRow("hash quoted") << secret(u"A"_s, u"K"_s, u"a#b"_s) << CopyFormat::dotenv << u"K=\"a#b\""_s;
    QTest::newRow("double quote escaped") << secret(u"A"_s, u"K"_s, u"a\"b"_s) << CopyFormat::dotenv << u"K=\"a\\\"b\""_s;
    QTest::newRow("line feed as \\n") << secret(u"A"_s, u"K"_s, u"a\nb"_s) << CopyFormat::dotenv << u"K=\"a\\nb\""_s;
    // Of the pair \r\n only the line feed is written as an escape; the carriage return stays a raw
    // character between the quotes.
    QTest::newRow("carriage return kept") << secret(u"A"_s, u"K"_s, u"a\r\nb"_s) << CopyFormat::dotenv << u"K=\"a\r\\nb\""_s;
    QTest::newRow("no-break space quoted") << secret(u"A"_s, u"K"_s, u"a\u00a0b"_s) << CopyFormat::dotenv
                                           << u"K=\"a\u00a0b\""_s;
    // A single backslash at the end would escape the closing quote, so `a b\` is written as "a
    // b\\".
    QTest::newRow("quoted value ending in a backslash")
        << secret(u"A"_s, u"K"_s, u"a b\\"_s) << CopyFormat::dotenv << u"K=\"a b\\\\\""_s;
    QTest::newRow("quoted value holding \\n literally")
        << secret(u"A"_s, u"K"_s, u"a \\n b"_s) << CopyFormat::dotenv << u"K=\"a \\\\n b\""_s;
    // A single-quoted shell string can't contain a single quote. The string is closed, an escaped
    // quote added and a new string opened: 'it' then \' then 's'.
    QTest::newRow("export single quote") << secret(u"A"_s, u"K"_s, u"it's"_s) << CopyFormat::exportLine
                                         << u"export K='it'\\''s'"_s;
    QTest::newRow("export keeps everything else")
        << secret(u"A"_s, u"K"_s, u"$x \\n\n\""_s) << CopyFormat::exportLine << u"export K='$x \\n\n\"'"_s;

    Secret withFields = secret(u"Postgres"_s, u"PGPASSWORD"_s, u"p w"_s);
    // Note has no variable name and so gives no line: the secret's own value and three fields make
    // three lines. Quoting is decided for each line, so `p w` gets quotes in the dotenv form while
    // `o'neil` stays bare.
    withFields.fields = QList<SecretField>{field(u"Host"_s, u"PGHOST"_s, u"db.local"_s), field(u"Note"_s, u""_s, u"no env"_s),
                                           field(u"User"_s, u"PGUSER"_s, u"o'neil"_s)};
    QTest::newRow("dotenv: own line first, then named fields")
        << withFields << CopyFormat::dotenv << u"PGPASSWORD=\"p w\"\nPGHOST=db.local\nPGUSER=o'neil"_s;
    QTest::newRow("export: three lines") << withFields << CopyFormat::exportLine
                                         << u"export PGPASSWORD='p w'\nexport PGHOST='db.local'\nexport PGUSER='o'\\''neil'"_s;

    // The lower-case name is kept because it was given, not derived. The command holds the name
    // only; the value `v` appears nowhere in it.
    QTest::newRow("cy run with envName as it is")
        << secret(u"OpenAI"_s, u"openai_key"_s, u"v"_s) << CopyFormat::cyRun << u"cy run openai_key -- <lệnh cần key>"_s;
    QTest::newRow("cy run derived: words, blanks and a hyphen")
        << secret(u"my stripe-live key"_s, u""_s, u"v"_s) << CopyFormat::cyRun << u"cy run MY_STRIPE_LIVE_KEY -- <lệnh cần key>"_s;
    // The five characters between the letters, the typed underscore among them, become one
    // underscore.
    QTest::newRow("cy run derived: runs of others merge")
        << secret(u"a -- _b"_s, u""_s, u"v"_s) << CopyFormat::cyRun << u"cy run A_B -- <lệnh cần key>"_s;
    // A shell variable name can't begin with a digit, so an underscore goes in front.
    QTest::newRow("cy run derived: leading digit")
        << secret(u"1password token"_s, u""_s, u"v"_s) << CopyFormat::cyRun << u"cy run _1PASSWORD_TOKEN -- <lệnh cần key>"_s;
    QTest::newRow("cy run: empty name and display name")
        << secret(u""_s, u""_s, u"v"_s) << CopyFormat::cyRun << u"cy run  -- <lệnh cần key>"_s;
    QTest::newRow("dotenv derived name") << secret(u"github token"_s, u""_s, u"ghp_x"_s) << CopyFormat::dotenv
                                         << u"GITHUB_TOKEN=ghp_x"_s;
}

void TestCopyFormat::texts()
{
    QFETCH(Secret, secret);
    QFETCH(CopyFormat, format);
    QFETCH(QString, text);
    QCOMPARE(CopyFormats::text(format, secret), text);
}

void TestCopyFormat::dotenvLinesReadBackByDotenv()
{
    // python-dotenv (0.21, Debian 12's) takes the escaped backslash before the closing quote for an
    // escaped quote, so no quoted value that ends in a backslash reaches it; the table above
    // holds that line and the shell reads it back below.
    QList<EnvPair> pairs = awkwardPairs();
    pairs.removeIf([](const EnvPair &pair) { return pair.name == u"ENDS_IN_BACKSLASH"_s; });
    QStringList lines;
    for (const EnvPair &pair : pairs)
        lines.append(CopyFormats::text(CopyFormat::dotenv, secret(pair.name, pair.name, pair.value)));
    QTemporaryDir dir;
    QFile file(dir.filePath(u".env"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(lines.join(u'\n').toUtf8() + '\n');
    // Closing flushes the buffer; python reads the file as a separate process and would otherwise
    // find it empty or cut short.
    file.close();

    // The path travels as an argument and needs no quoting inside the script. The encoding is
    // named so that the Vietnamese text and the emoji don't depend on the locale.
    const QJsonObject read = runJson(u"python3"_s, {u"-c"_s,
                                                   u"import json, sys\n"
                                                   "from dotenv import dotenv_values\n"
                                                   "print(json.dumps(dotenv_values(sys.argv[1], encoding='utf-8')))"_s,
                                                   file.fileName()});
    QCOMPARE(read, expectedObject(pairs));
}

// The script gets the file as $1 and the names after it. It sources the file in its own shell, so
// the exports stay in force, drops $1 with `shift`, and replaces itself with python, which
// inherits the variables and prints those named. A failure while sourcing ends the chain with an
// error status.
void TestCopyFormat::exportLinesReadBackByTheShell()
{
    const QList<EnvPair> pairs = awkwardPairs();
    QStringList lines;
    QStringList names;
    for (const EnvPair &pair : pairs) {
        lines.append(CopyFormats::text(CopyFormat::exportLine, secret(pair.name, pair.name, pair.value)));
        names.append(pair.name);
    }
    QTemporaryDir dir;
    QFile file(dir.filePath(u"keys.sh"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(lines.join(u'\n').toUtf8() + '\n');
    file.close();

    // The exported variables reach a program the shell starts.
    const QStringList arguments = QStringList{u"-c"_s,
                  u". \"$1\" && shift && exec python3 -c 'import json, os, sys; print(json.dumps({n: os.environ[n] for n in sys.argv[1:]}))' \"$@\""_s,
                  u"sh"_s, file.fileName()} + names;
    const QJsonObject read = runJson(u"sh"_s, arguments);
    QCOMPARE(read, expectedObject(pairs));
}

QTEST_GUILESS_MAIN(TestCopyFormat)

#include "tst_copyformat.moc"
