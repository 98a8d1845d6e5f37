/*
 * Checks the Text helpers and the IcuRegex wrapper, both built on ICU, against the Unicode rules
 * they have to keep. Text counts and cuts by user-perceived characters, while QString sizes and
 * regex offsets are in UTF-16 units, and many rows exist to keep the two apart. Most tests compare
 * with tables; the ASCII and random-text tests take ICU's direct answer as the reference instead.
 * The regex tests also cover the rewriting of open-ended repeats, the handling of broken patterns
 * and the sharing of one expression between threads.
 */
#include "Support/IcuRegex.h"
#include "Support/Text.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <unicode/locid.h>
#include <unicode/uchar.h>

class TestText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void characterCount_data();
    void characterCount();
    void prefixAndSuffix();
    void trimmedByProperty();
    void properties_data();
    void properties();
    void asciiPropertiesAreIcus();
    void caseMapping_data();
    void caseMapping();
    void canonicalEquivalence_data();
    void canonicalEquivalence();
    void caselessEquality_data();
    void caselessEquality();
    void icuConversionKeepsSurrogates();
    void regexOffsetsAroundSurrogates();
    void regexInvalidPattern();
    void regexOpenIntervals_data();
    void regexOpenIntervals();
    void regexOpenIntervalsMatchAlike();
    void regexFromManyThreads();
};

// Each row gives the characters a reader would count and the UTF-16 units behind them. The unit
// count guards the literal itself: an editor that normalized the source would change it and fail
// the row.
void TestText::characterCount_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("characters");
    QTest::addColumn<int>("codeUnits");

    QTest::newRow("empty") << QString() << 0 << 0;
    QTest::newRow("ascii") << QStringLiteral("abc") << 3 << 3;
    QTest::newRow("vietnamese composed") << QStringLiteral("Việt") << 4 << 4;
    // e + combining circumflex + combining dot below: one character, three code points.
    QTest::newRow("vietnamese decomposed") << QStringLiteral("Vi\u0065\u0302\u0323t") << 4 << 6;
    QTest::newRow("combining marks") << QStringLiteral("a\u0301\u0302b") << 2 << 4;
    // Thumb and skin tone are two code points of two units each, so 4 units make one character.
    QTest::newRow("emoji with skin tone") << QStringLiteral("👍🏽") << 1 << 4;
    // Three emoji of two units each plus two joiners of one unit: 3 * 2 + 2 = 8.
    QTest::newRow("family emoji (ZWJ)") << QStringLiteral("👨‍👩‍👧") << 1 << 8;
    // Two regional indicator letters, each a surrogate pair, form one flag.
    QTest::newRow("flag") << QStringLiteral("🇻🇳") << 1 << 4;
    QTest::newRow("CRLF is one character") << QStringLiteral("a\r\nb") << 3 << 4;
    QTest::newRow("astral letter") << QStringLiteral("𝐀b") << 2 << 3;
    // ASCII is walked without the break iterator until a unit needs it.
    QTest::newRow("ascii then mark") << QStringLiteral("key=e\u0301") << 5 << 6;
    // Characters: 2 + 1 + 1 + 1 + 1 = 6, with CR LF as one. Units: 2 + 4 + 1 + 2 + 1 = 10.
    QTest::newRow("ascii then emoji then ascii") << QStringLiteral("ab👍🏽c\r\nd") << 6 << 10;
    // A mark doesn't attach to a line break, so it stands as a character of its own after "a" and
    // CR LF.
    QTest::newRow("CR LF then mark") << QStringLiteral("a\r\n\u0301") << 3 << 4;
}

void TestText::characterCount()
{
    QFETCH(QString, text);
    QFETCH(int, characters);
    QFETCH(int, codeUnits);
    QCOMPARE(text.size(), codeUnits);
    QCOMPARE(Text::characterCount(text), characters);
    // The pieces must agree with the count and join back into the same text, so splitting loses
    // and adds nothing.
    const QStringList split = Text::characters(text);
    QCOMPARE(split.size(), characters);
    QCOMPARE(split.join(QString()), text);
}

void TestText::prefixAndSuffix()
{
    // Four characters in eight units: x, the thumb with its skin tone, e with its accent, and z. A
    // cut by units would split the emoji or strip the accent.
    const QString text = QStringLiteral("x👍🏽e\u0301z");
    QCOMPARE(Text::prefix(text, 0), QString());
    QCOMPARE(Text::prefix(text, 2), QStringLiteral("x👍🏽"));
    QCOMPARE(Text::prefix(text, 3), QStringLiteral("x👍🏽e\u0301"));
    // A count beyond the end gives the whole text and is no error.
    QCOMPARE(Text::prefix(text, 99), text);
    QCOMPARE(Text::suffix(text, 2), QStringLiteral("e\u0301z"));
    QCOMPARE(Text::suffix(text, 99), text);
    QCOMPARE(Text::suffix(text, 0), QString());
    QCOMPARE(Text::dropPrefix(text, 2), QStringLiteral("e\u0301z"));
    QCOMPARE(Text::dropSuffix(text, 1), QStringLiteral("x👍🏽e\u0301"));
}

void TestText::trimmedByProperty()
{
    // The ends hold ideographic, no-break and line separator spaces besides the ASCII ones, and
    // all of them go; the space between "a" and "b" stays.
    QCOMPARE(Text::trimmed(QStringLiteral("\u3000\t a b\u00A0\u2028\r\n")), QStringLiteral("a b"));
    QCOMPARE(Text::trimmed(QStringLiteral(" 😀 x 😀\u0085")), QStringLiteral("😀 x 😀"));
    // Text made of whitespace alone trims to empty.
    QCOMPARE(Text::trimmed(QStringLiteral(" \n\u000B ")), QString());
    const QString clean = QStringLiteral("abc");
    QCOMPARE(Text::trimmed(clean), clean);
}

void TestText::properties_data()
{
    QTest::addColumn<QString>("character");
    QTest::addColumn<bool>("letter");
    QTest::addColumn<bool>("upper");
    QTest::addColumn<bool>("lower");
    QTest::addColumn<bool>("number");
    QTest::addColumn<bool>("space");

    QTest::newRow("A") << QStringLiteral("A") << true << true << false << false << false;
    QTest::newRow("đ") << QStringLiteral("đ") << true << false << true << false << false;
    QTest::newRow("Ằ") << QStringLiteral("Ằ") << true << true << false << false << false;
    // Three code points passed as one character: the marks must not keep the "e" from being a
    // lowercase letter.
    QTest::newRow("decomposed ế") << QStringLiteral("e\u0302\u0301") << true << false << true << false << false;
    QTest::newRow("7") << QStringLiteral("7") << false << false << false << true << false;
    QTest::newRow("arabic-indic 3") << QStringLiteral("٣") << false << false << false << true << false;
    // The properties are not exclusive: Unicode gives this numeral the alphabetic and uppercase
    // properties although its category is a letter number.
    QTest::newRow("roman numeral") << QStringLiteral("Ⅻ") << true << true << false << true << false;
    QTest::newRow("no-break space") << QStringLiteral("\u00A0") << false << false << false << false << true;
    QTest::newRow("ideographic space") << QStringLiteral("\u3000") << false << false << false << false << true;
    QTest::newRow("astral bold A") << QStringLiteral("𝐀") << true << true << false << false << false;
    QTest::newRow("emoji") << QStringLiteral("😀") << false << false << false << false << false;
    QTest::newRow("dash") << QStringLiteral("-") << false << false << false << false << false;
}

void TestText::properties()
{
    QFETCH(QString, character);
    QFETCH(bool, letter);
    QFETCH(bool, upper);
    QFETCH(bool, lower);
    QFETCH(bool, number);
    QFETCH(bool, space);
    QCOMPARE(Text::isLetter(character), letter);
    QCOMPARE(Text::isUppercase(character), upper);
    QCOMPARE(Text::isLowercase(character), lower);
    QCOMPARE(Text::isNumber(character), number);
    QCOMPARE(Text::isWhitespace(character), space);
}

void TestText::asciiPropertiesAreIcus()
{
    // ASCII is answered without ICU; the answers must be ICU's, and so must case mapping.
    QString all;
    // Covers all 128 ASCII code points, control characters included, and collects them in one
    // string for the case mapping check after the loop.
    for (char32_t c = 0; c < 0x80; ++c) {
        const auto u = UChar32(c);
        const int8_t type = u_charType(u);
        QCOMPARE(Text::isLetter(c), bool(u_hasBinaryProperty(u, UCHAR_ALPHABETIC)));
        QCOMPARE(Text::isUppercase(c), bool(u_hasBinaryProperty(u, UCHAR_UPPERCASE)));
        QCOMPARE(Text::isLowercase(c), bool(u_hasBinaryProperty(u, UCHAR_LOWERCASE)));
        // A number is any of three general categories, while a digit in the next check is the
        // decimal one alone.
        QCOMPARE(Text::isNumber(c), type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER);
        QCOMPARE(Text::isDigit(c), type == U_DECIMAL_DIGIT_NUMBER);
        QCOMPARE(Text::isWhitespace(c), bool(u_hasBinaryProperty(u, UCHAR_WHITE_SPACE)));
        all.append(QChar(char16_t(c)));
    }
    // ICU's toUpper and toLower change the string in place, so each direction needs its own copy.
    icu::UnicodeString upper = Text::toIcu(all), lower = Text::toIcu(all);
    QCOMPARE(Text::upper(all), Text::fromIcu(upper.toUpper(icu::Locale::getRoot())));
    QCOMPARE(Text::lower(all), Text::fromIcu(lower.toLower(icu::Locale::getRoot())));
}

void TestText::caseMapping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("upper");
    QTest::addColumn<QString>("lower");

    QTest::newRow("vietnamese") << QStringLiteral("Đường Phố") << QStringLiteral("ĐƯỜNG PHỐ") << QStringLiteral("đường phố");
    // Upper-casing can lengthen a text: 6 letters become 7, so a result can't be assumed to fit
    // the input's size.
    QTest::newRow("sharp s") << QStringLiteral("straße") << QStringLiteral("STRASSE") << QStringLiteral("straße");
    // The root locale, not Turkish: I lower-cases to i, i upper-cases to I.
    QTest::newRow("dotless rules") << QStringLiteral("Ii") << QStringLiteral("II") << QStringLiteral("ii");
    // The last sigma takes its word-final form, so lower-casing depends on the neighbours and
    // can't be done one letter at a time.
    QTest::newRow("greek final sigma") << QStringLiteral("ΟΔΟΣ") << QStringLiteral("ΟΔΟΣ") << QStringLiteral("οδος");
    QTest::newRow("env name") << QStringLiteral("openai_api_key") << QStringLiteral("OPENAI_API_KEY") << QStringLiteral("openai_api_key");
}

void TestText::caseMapping()
{
    QFETCH(QString, text);
    QFETCH(QString, upper);
    QFETCH(QString, lower);
    QCOMPARE(Text::upper(text), upper);
    QCOMPARE(Text::lower(text), lower);
}

void TestText::canonicalEquivalence_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("equal");

    QTest::newRow("composed vs decomposed") << QStringLiteral("Việt") << QStringLiteral("Vi\u0065\u0302\u0323t") << true;
    // The dot below and the circumflex have different combining classes, so normalization puts
    // them in one fixed order and the typed order doesn't count.
    QTest::newRow("mark order") << QStringLiteral("e\u0323\u0302") << QStringLiteral("e\u0302\u0323") << true;
    QTest::newRow("angstrom sign") << QStringLiteral("\u212B") << QStringLiteral("\u00C5") << true;
    // The ligature has only a compatibility decomposition, which canonical equivalence leaves
    // alone; caseless comparison below does join the two.
    QTest::newRow("compatibility is not canonical") << QStringLiteral("ﬁ") << QStringLiteral("fi") << false;
    QTest::newRow("case differs") << QStringLiteral("Key") << QStringLiteral("key") << false;
    QTest::newRow("identical") << QStringLiteral("abc") << QStringLiteral("abc") << true;
}

void TestText::canonicalEquivalence()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, equal);
    QCOMPARE(Text::canonicallyEqual(a, b), equal);
    // Equal texts must hash alike under the same second argument, or a hash table would miss them.
    // Unequal texts may collide, so nothing is checked for them.
    if (equal)
        QCOMPARE(Text::canonicalHash(a, 7), Text::canonicalHash(b, 7));
}

void TestText::caselessEquality_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("equal");

    QTest::newRow("ascii case") << QStringLiteral("OPENAI_API_KEY") << QStringLiteral("openai_api_key") << true;
    QTest::newRow("ascii differs") << QStringLiteral("OPENAI_KEY") << QStringLiteral("OPENAI_KEYS") << false;
    // Folding turns the sharp s into "ss", so texts of 7 and 6 letters are equal and a length
    // check can't rule a match out.
    QTest::newRow("full folding") << QStringLiteral("STRASSE") << QStringLiteral("straße") << true;
    QTest::newRow("case and composition") << QStringLiteral("VIỆT") << QStringLiteral("vi\u0065\u0302\u0323t") << true;
    QTest::newRow("accent still counts") << QStringLiteral("Viet") << QStringLiteral("Việt") << false;
    QTest::newRow("ligature folds to its letters") << QStringLiteral("ﬁ") << QStringLiteral("FI") << true;
    QTest::newRow("empty") << QString() << QString() << true;
}

void TestText::caselessEquality()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, equal);
    QCOMPARE(Text::caselessEqual(a, b), equal);
    // Swapping the arguments must not change the answer.
    QCOMPARE(Text::caselessEqual(b, a), equal);
}

void TestText::icuConversionKeepsSurrogates()
{
    const QString text = QStringLiteral("a😀b\U0001F1FB");
    const icu::UnicodeString u = Text::toIcu(text);
    QCOMPARE(u.length(), int32_t(text.size()));
    // Four code points in six units: a, a pair, b, and another pair.
    QCOMPARE(u.countChar32(), 4);
    QCOMPARE(Text::fromIcu(u), text);
    // Half a pair survives the round trip unchanged too.
    const QString lone = QString(QChar(0xD83D)) + QLatin1Char('x');
    QCOMPARE(Text::fromIcu(Text::toIcu(lone)), lone);
}

void TestText::regexOffsetsAroundSurrogates()
{
    static const IcuRegex key(QStringLiteral("sk-[A-Za-z0-9]{4,}"));
    const QString text = QStringLiteral("😀😀 token=sk-abcd1234 🇻🇳 sk-zz");
    const auto match = key.firstMatch(text);
    QVERIFY(match);
    QCOMPARE(match->captured(), QStringLiteral("sk-abcd1234"));
    // Cutting the QString with the match's own offsets proves they are UTF-16 units: two emoji
    // take 4, the space 1 and "token=" 6, so the match starts at 11. Counting code points would
    // give 9.
    QCOMPARE(text.mid(match->start, match->length()), QStringLiteral("sk-abcd1234"));
    // "sk-zz" has two characters after the dash where the pattern wants at least four.
    QCOMPARE(key.allMatches(text).size(), 1);

    static const IcuRegex letters(QStringLiteral("\\p{L}+"));
    const auto all = letters.allMatches(QStringLiteral("ab 𝐀𝐁 đ"));
    QCOMPARE(all.size(), 3);
    QCOMPARE(all.at(1).captured(), QStringLiteral("𝐀𝐁"));
    // matchesWhole and wholeMatch need the entire text to match, while matchesStart is content
    // with a match at the beginning.
    QVERIFY(letters.matchesWhole(QStringLiteral("Việt")));
    QVERIFY(!letters.matchesWhole(QStringLiteral("Việt nam")));
    QVERIFY(letters.matchesStart(QStringLiteral("Việt nam")));
    QCOMPARE(letters.wholeMatch(QStringLiteral("Việt"))->captured(), QStringLiteral("Việt"));
    QVERIFY(!letters.wholeMatch(QStringLiteral("Việt nam")));

    static const IcuRegex groups(QStringLiteral("(a)|(b)"));
    const auto g = groups.firstMatch(QStringLiteral("xb"));
    QVERIFY(g);
    // A group that took no part gives a null string, which isNull tells apart from a group that
    // matched empty text.
    QVERIFY(g->captured(1).isNull());
    QCOMPARE(g->captured(2), QStringLiteral("b"));
}

void TestText::regexInvalidPattern()
{
    // The expected warning has to be announced before the expression is made; Qt Test also fails
    // the test if the warning doesn't come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("does not compile")));
    const IcuRegex broken(QStringLiteral("(unclosed"));
    QVERIFY(!broken.isValid());
    QVERIFY(!broken.errorText().isEmpty());
    // An invalid expression finds nothing, even in a text that holds the pattern's own words.
    QVERIFY(!broken.contains(QStringLiteral("unclosed")));
    QVERIFY(broken.allMatches(QStringLiteral("(unclosed")).isEmpty());
}

// Pairs a pattern with the form handed to ICU. An open repeat X{n,} of a single set, escape class,
// property or dot becomes X{n}X*, which matches the same text; rows further down list what must
// stay untouched.
void TestText::regexOpenIntervals_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("compiled");
    auto row = [](const char *name, const char *pattern, const char *compiled) {
        QTest::newRow(name) << QString::fromUtf8(pattern) << QString::fromUtf8(compiled);
    };
    row("set", "sk-[A-Za-z0-9_-]{32,}", "sk-[A-Za-z0-9_-]{32}[A-Za-z0-9_-]*");
    row("negated set with escapes", "=([^\\s\"'`;&|]{8,})", "=([^\\s\"'`;&|]{8}[^\\s\"'`;&|]*)");
    row("two in a row", "re_[a-z]{6,}_[a-z]{16,}", "re_[a-z]{6}[a-z]*_[a-z]{16}[a-z]*");
    row("escape class", "\\S{3,}", "\\S{3}\\S*");
    row("property", "\\p{L}{2,}x", "\\p{L}{2}\\p{L}*x");
    row("dot", ".{0,}", ".{0}.*");
    // The lazy or possessive sign moves to the star, since the fixed repeat before it has no
    // choice of length.
    row("lazy", "[a-z]{4,}?@", "[a-z]{4}[a-z]*?@");
    row("possessive", "[a-z]{4,}+@", "[a-z]{4}[a-z]*+@");
    // The inner "]" doesn't end the outer set, so the copy must take the whole nested set.
    row("nested set", "[a-z[0-9]]{2,}", "[a-z[0-9]]{2}[a-z[0-9]]*");
    row("bracket inside a set", "[\\]a]{2,}", "[\\]a]{2}[\\]a]*");
    // In the pattern these are two backslashes, an escaped one, so the bracket after them really
    // opens a set.
    row("escaped backslash before a set", "\\\\[a]{2,}", "\\\\[a]{2}[a]*");
    // Left as written.
    row("bounded", "[a-z]{2,5}", "[a-z]{2,5}");
    row("exact", "[a-z]{36}", "[a-z]{36}");
    // Writing the group twice would add a capture group and shift the numbers of those after it.
    row("group", "(ab){2,}", "(ab){2,}");
    row("literal", "a{2,}", "a{2,}");
    // An escaped brace is a literal character and starts no repeat.
    row("escaped brace", "[a]\\{2,}", "[a]\\{2,}");
    row("word boundary", "\\b{2,}", "\\b{2,}");
    row("set opening with ]", "[]a]{2,}", "[]a]{2,}");
    row("quoted", "\\Q[a]{2,}\\E", "\\Q[a]{2,}\\E");
    row("free spacing", "(?x) [a]{2,}", "(?x) [a]{2,}");
}

void TestText::regexOpenIntervals()
{
    QFETCH(QString, pattern);
    QFETCH(QString, compiled);
    QCOMPARE(IcuRegex::withLinearIntervals(pattern), compiled);
    // With the free-spacing flag the pattern must come back unchanged, just as with (?x) written
    // inside it.
    QCOMPARE(IcuRegex::withLinearIntervals(pattern, UREGEX_COMMENTS), pattern);
    // source() gives the pattern as the caller wrote it, not the rewritten form.
    QCOMPARE(IcuRegex(pattern).source(), pattern);
}

void TestText::regexOpenIntervalsMatchAlike()
{
    // The rewritten expression finds what ICU finds with the expression as written, groups
    // included; and over a run ICU's own form overflows on, it still finds the match.
    const QStringList patterns = {
        QStringLiteral("(?i)\\b(token|basic)\\s+([A-Za-z0-9._~+/=-]{4,})"),
        QStringLiteral("re_[A-Za-z0-9]{2,}_[A-Za-z0-9]{3,}"),
        QStringLiteral("[a-z][a-z0-9+.-]*://[^:/\\s@]+:([^@/\\s]{2,}?)@"),
        QStringLiteral("x\\S{0,}y|\\p{L}{3,}+"),
    };
    // Fragments of what the patterns look for, so that random joins often produce matches and near
    // misses.
    const QStringList pieces = {QStringLiteral("a"), QStringLiteral("Z9"), QStringLiteral("_"), QStringLiteral(" "),
                                QStringLiteral("re_"), QStringLiteral("token "), QStringLiteral("://"), QStringLiteral(":"),
                                QStringLiteral("@"), QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("đ"),
                                QStringLiteral("😀"), QStringLiteral("/")};
    // A fixed seed yields the same texts on every run, so a failure can be repeated.
    QRandomGenerator random(1207);
    for (const QString &pattern : patterns) {
        const IcuRegex rewritten(pattern);
        UErrorCode status = U_ZERO_ERROR;
        UParseError parseError{};
        // Compiled by ICU directly, without the wrapper's rewriting, to serve as the reference.
        std::unique_ptr<icu::RegexPattern> plain(icu::RegexPattern::compile(Text::toIcu(pattern), 0, parseError, status));
        QVERIFY(U_SUCCESS(status) && rewritten.isValid());
        for (int t = 0; t < 300; ++t) {
            QString text;
            // bounded(30) gives 0 to 29 and the loop includes 0, so a text has 1 to 30 pieces.
            for (int i = int(random.bounded(30)); i >= 0; --i)
                text += pieces.at(random.bounded(int(pieces.size())));
            // The matcher refers to this string and doesn't copy it, so the string must be
            // declared first and outlive it.
            const icu::UnicodeString input = Text::icuAlias(text);
            std::unique_ptr<icu::RegexMatcher> matcher(plain->matcher(input, status));
            QList<IcuRegex::Match> expected;
            while (matcher->find())
                expected.append(IcuRegex::currentMatch(*matcher, text));
            const QList<IcuRegex::Match> found = rewritten.allMatches(text);
            // Equal sizes must be established first, since the loop indexes both lists by the same
            // number.
            QCOMPARE(found.size(), expected.size());
            for (qsizetype i = 0; i < found.size(); ++i) {
                QCOMPARE(found.at(i).start, expected.at(i).start);
                QCOMPARE(found.at(i).end, expected.at(i).end);
                QCOMPARE(found.at(i).groups, expected.at(i).groups);
            }
        }
    }

    // About two million letters after the prefix, enough to make a repeat that saves state for
    // each step run out of stack.
    const QString run = QStringLiteral("sk-") + QString(2 * 1024 * 1024, QLatin1Char('a'));
    QVERIFY(IcuRegex(QStringLiteral("sk-[a-z]{32,}")).matchesStart(run));
}

void TestText::regexFromManyThreads()
{
    // Compiled once on first use by whichever thread comes first, then shared.
    static const IcuRegex digits(QStringLiteral("[0-9]+"));
    // Declared before the pool, whose destructor waits for its tasks: they read the text by
    // reference, even when a failed comparison leaves the function early.
    QString text;
    for (int i = 0; i < 2000; ++i)
        text += QStringLiteral("n%1 😀 ").arg(i);
    QThreadPool pool;
    pool.setMaxThreadCount(8);
    QList<QFuture<qsizetype>> futures;
    for (int t = 0; t < 8; ++t)
        futures.append(QtConcurrent::run(&pool, [&] { return digits.allMatches(text).size() + Text::characterCount(text); }));
    // Computed after the tasks are started, so this thread competes for the first use as well. The
    // value is 2000 numbers plus 14890 characters, 16890 in all.
    const qsizetype expected = digits.allMatches(text).size() + Text::characterCount(text);
    for (auto &f : futures)
        QCOMPARE(f.result(), expected);
}

QTEST_GUILESS_MAIN(TestText)
#include "tst_text.moc"
