// Known answers for the helper's own base64, JSON and UTF-8 handling.

#include "Base64.h"
#include "Json.h"
#include "Utf8.h"

#include <QtTest>

namespace {

// Checks the helper's codecs against fixed tables of inputs and expected bytes. Each `_data` slot
// fills rows that the slot of the same name fetches by column name, running once per row; the two
// slots without a table hold their case inline. The tables use QByteArray and the codecs
// std::string, so inputs pass through `toStdString()` and results come back through `bytes()`.
// Both directions carry an explicit length, which keeps embedded NUL bytes in the comparison. No
// state passes from one test to another.
QByteArray bytes(const std::string &s) { return QByteArray(s.data(), qsizetype(s.size())); }
// Copies the viewed bytes, so the result outlives the storage behind the view.
QByteArray bytes(std::string_view s) { return QByteArray(s.data(), qsizetype(s.size())); }

} // namespace

class TestCyMcpCodec : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test does not run a slot ending in `_data` as a test but calls it to fill the table of
    // its namesake, so both names must change together.
    void base64KnownAnswers_data();
    void base64KnownAnswers();
    void base64Rejects_data();
    void base64Rejects();
    void jsonReads();
    void jsonRejects_data();
    void jsonRejects();
    void jsonIntegral_data();
    void jsonIntegral();
    void jsonWritesStrings();
    void utf8Repair_data();
    void utf8Repair();
    void trimmedBlanks_data();
    void trimmedBlanks();
};

void TestCyMcpCodec::base64KnownAnswers_data()
{
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("encoded");
    // RFC 4648's vectors, plus bytes that use "+" and "/".
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("f") << QByteArray("f") << QByteArray("Zg==");
    QTest::newRow("fo") << QByteArray("fo") << QByteArray("Zm8=");
    QTest::newRow("foo") << QByteArray("foo") << QByteArray("Zm9v");
    QTest::newRow("foob") << QByteArray("foob") << QByteArray("Zm9vYg==");
    QTest::newRow("fooba") << QByteArray("fooba") << QByteArray("Zm9vYmE=");
    QTest::newRow("foobar") << QByteArray("foobar") << QByteArray("Zm9vYmFy");
    // The length is given because the last byte is NUL. FB FF BF splits into the six-bit values
    // 62, 63, 62, 63, hence "+/+/"; the lone 00 becomes "AA" and two padding characters.
    QTest::newRow("high bytes") << QByteArray("\xFB\xFF\xBF\x00", 4) << QByteArray("+/+/AA==");
}

void TestCyMcpCodec::base64KnownAnswers()
{
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, encoded);
    QCOMPARE(bytes(Base64::encode(plain.toStdString())), encoded);
    const auto decoded = Base64::decode(encoded.toStdString());
    // Only tells failure from success: the empty row must decode to a present value with no bytes.
    QVERIFY(decoded);
    QCOMPARE(bytes(*decoded), plain);
}

void TestCyMcpCodec::base64Rejects_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("unpadded") << QByteArray("Zm8");
    QTest::newRow("line break") << QByteArray("Zm9v\nYmFy");
    QTest::newRow("trailing line break") << QByteArray("Zm9v\n");
    // Four characters long, like "+/+/", so only the alphabet can be the reason to refuse it.
    QTest::newRow("URL alphabet") << QByteArray("-_-_");
    // "Zg==" and "Zm9v" are each valid alone; padding may only close the whole text.
    QTest::newRow("padding inside") << QByteArray("Zg==Zm9v");
    // One character carries six bits, too few for a byte.
    QTest::newRow("three padding characters") << QByteArray("Z===");
    QTest::newRow("only padding") << QByteArray("====");
    QTest::newRow("blank") << QByteArray("Zm9 ");
}

void TestCyMcpCodec::base64Rejects()
{
    QFETCH(QByteArray, text);
    QVERIFY(!Base64::decode(text.toStdString()));
}

void TestCyMcpCodec::jsonReads()
{
    // The raw literals hand the backslashes to the parser untouched. The blanks around the object
    // must be accepted too.
    const auto value = Json::parse(R"( {"id":"a\"b\\c\/d\u00e9\ud83d\ude00\ud800x","n":-1.5e2,"t":true,"f":false,)"
                                   R"("z":null,"list":[1,[],{}],"o":{"k":"v"},"id2":"first","id2":"last"} )");
    QVERIFY(value);
    QCOMPARE(int(value->type), int(Json::Value::Type::Object));
    QCOMPARE(bytes(*value->stringMember("id")), QByteArray("a\"b\\c/d\xC3\xA9\xF0\x9F\x98\x80\xEF\xBF\xBDx"));
    QCOMPARE(value->member("n")->number, -150.0);
    QVERIFY(value->member("t")->boolean);
    QCOMPARE(int(value->member("f")->type), int(Json::Value::Type::Bool));
    QCOMPARE(int(value->member("z")->type), int(Json::Value::Type::Null));
    QCOMPARE(value->member("list")->items.size(), size_t(3));
    QCOMPARE(bytes(*value->member("o")->stringMember("k")), QByteArray("v"));
    // With a duplicate key the last value wins.
    QCOMPARE(bytes(*value->stringMember("id2")), QByteArray("last"));
    // A member of another type counts as no string; the number is not converted.
    QVERIFY(!value->stringMember("n"));
    QVERIFY(!value->member("missing"));
}

void TestCyMcpCodec::jsonRejects_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << QByteArray("");
    QTest::newRow("trailing text") << QByteArray("{} x");
    QTest::newRow("two values") << QByteArray("{}{}");
    QTest::newRow("trailing comma") << QByteArray(R"({"a":1,})");
    QTest::newRow("single quotes") << QByteArray("{'a':1}");
    // Not a raw literal, unlike the escape rows below: the parser gets a real tab byte inside the
    // string.
    QTest::newRow("raw control character") << QByteArray("{\"a\":\"x\ty\"}");
    QTest::newRow("bad escape") << QByteArray(R"({"a":"\x"})");
    QTest::newRow("short unicode escape") << QByteArray(R"({"a":"\u12"})");
    QTest::newRow("leading zero") << QByteArray(R"({"a":01})");
    QTest::newRow("bare fraction") << QByteArray(R"({"a":.5})");
    QTest::newRow("plus sign") << QByteArray(R"({"a":+1})");
    QTest::newRow("NaN") << QByteArray(R"({"a":NaN})");
    QTest::newRow("unterminated") << QByteArray(R"({"a":"b)");
    // The parser must return a failure here; recursion without a depth limit could exhaust the
    // stack.
    QTest::newRow("deep nesting") << QByteArray(100000, '[');
}

void TestCyMcpCodec::jsonRejects()
{
    QFETCH(QByteArray, text);
    QVERIFY(!Json::parse(text.toStdString()));
}

void TestCyMcpCodec::jsonIntegral_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("whole");
    // Compared only in rows where `whole` is true; the zeros in the others are fillers.
    QTest::addColumn<qint64>("value");
    QTest::newRow("120") << QByteArray("120") << true << qint64(120);
    QTest::newRow("120.0") << QByteArray("120.0") << true << qint64(120);
    QTest::newRow("1.2e2") << QByteArray("1.2e2") << true << qint64(120);
    QTest::newRow("-0") << QByteArray("-0") << true << qint64(0);
    QTest::newRow("-7") << QByteArray("-7") << true << qint64(-7);
    QTest::newRow("2.5") << QByteArray("2.5") << false << qint64(0);
    // Beyond the range of a double, yet it must still parse: only the conversion to an integer
    // fails.
    QTest::newRow("1e400") << QByteArray("1e400") << false << qint64(0);
    // A whole number, but above the 64-bit signed maximum of about 9.22e18.
    QTest::newRow("1e19") << QByteArray("1e19") << false << qint64(0);
    QTest::newRow("string") << QByteArray("\"120\"") << false << qint64(0);
    QTest::newRow("Boolean") << QByteArray("true") << false << qint64(0);
}

void TestCyMcpCodec::jsonIntegral()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, whole);
    QFETCH(qint64, value);
    const auto parsed = Json::parse(text.toStdString());
    QVERIFY(parsed);
    const auto integral = parsed->integral();
    QCOMPARE(integral.has_value(), whole);
    // An empty optional must not be dereferenced.
    if (whole)
        QCOMPARE(qint64(*integral), value);
}

void TestCyMcpCodec::jsonWritesStrings()
{
    std::string out;
    Json::appendString(out, "a\"b\\c\n\r\t\b\f\x01\x1F/\xC3\xA9\x7F");
    QCOMPARE(bytes(out), QByteArray(R"("a\"b\\c\n\r\t\b\f\u0001\u001f/)" "\xC3\xA9\x7F\""));
    // What it writes reads back the same.
    const auto back = Json::parse(out);
    QVERIFY(back);
    QCOMPARE(bytes(back->string), QByteArray("a\"b\\c\n\r\t\b\f\x01\x1F/\xC3\xA9\x7F"));
}

void TestCyMcpCodec::utf8Repair_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("output");
    // U+FFFD in UTF-8. The rows expect one for each longest run that could begin a valid
    // character, and one for each byte that fits nowhere: E2 82 gives one, 80 80 gives two.
    const QByteArray r = "\xEF\xBF\xBD";
    QTest::newRow("valid") << QByteArray("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80") << QByteArray("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    QTest::newRow("character cut after two of three bytes") << QByteArray("ab\xE2\x82") << "ab" + r;
    QTest::newRow("character cut after one of four bytes") << QByteArray("ab\xF0") << "ab" + r;
    QTest::newRow("stray continuation bytes") << QByteArray("\x80\x80x") << r + r + "x";
    QTest::newRow("overlong") << QByteArray("\xC0\xAF") << r + r;
    // After ED only 80 to 9F may follow, so A0 already breaks the sequence and each of the three
    // bytes is replaced separately.
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << r + r + r;
    QTest::newRow("beyond U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << r + r + r + r;
    QTest::newRow("broken then valid") << QByteArray("\xE2\x82z\xC3\xA9") << r + "z\xC3\xA9";
    QTest::newRow("0xFF") << QByteArray("\xFF") << r;
}

void TestCyMcpCodec::utf8Repair()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, output);
    // Validity needs no column of its own: a row is valid exactly when repair leaves it unchanged.
    QCOMPARE(Utf8::isValid(input.toStdString()), input == output);
    QCOMPARE(bytes(Utf8::repaired(input.toStdString())), output);
}

void TestCyMcpCodec::trimmedBlanks_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("output");
    QTest::newRow("nothing to trim") << QByteArray("{\"a\": 1}") << QByteArray("{\"a\": 1}");
    QTest::newRow("blanks and tabs") << QByteArray(" \t x y \t ") << QByteArray("x y");
    QTest::newRow("only blanks") << QByteArray(" \t\t ") << QByteArray("");
    // U+00A0, U+1680, U+2000, U+200A, U+202F, U+205F and U+3000 in front, and U+3000 again at the
    // end.
    QTest::newRow("space separators")
        << QByteArray("\xC2\xA0\xE1\x9A\x80\xE2\x80\x80\xE2\x80\x8A\xE2\x80\xAF\xE2\x81\x9F\xE3\x80\x80x\xE3\x80\x80")
        << QByteArray("x");
    // The carriage return in front and the line feed at the end each stop the trimming at once.
    QTest::newRow("line breaks and other spaces are kept")
        << QByteArray("\r\x0B\xE2\x80\x8Bx\xE2\x80\xA8\n") << QByteArray("\r\x0B\xE2\x80\x8Bx\xE2\x80\xA8\n");
    // The character before the blank ends in the continuation byte A9, so trimming from the end
    // must keep both of its bytes.
    QTest::newRow("multi-byte last character") << QByteArray("x\xC3\xA9 ") << QByteArray("x\xC3\xA9");
}

void TestCyMcpCodec::trimmedBlanks()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, output);
    QCOMPARE(bytes(Utf8::trimmedBlanks(input.toStdString())), output);
}

// Runs on a QCoreApplication, so this test needs no display.
QTEST_GUILESS_MAIN(TestCyMcpCodec)
#include "tst_cymcp_codec.moc"
