#include "Detection/KeyHeuristics.h"

#include "Model/Secret.h"

#include <QHash>
#include <QSet>

#include <array>
#include <cstring>
#include <cmath>

namespace KeyText {

bool hasMoreCharacters(const QString &text, qsizetype n)
{
    // A character has at least one code unit, so a short text needs no walk at all.
    if (text.size() <= n)
        return false;
    return Text::prefix(text, n).size() < text.size();
}

bool containsWhitespace(const QString &text)
{
    // White space lies in the BMP: one code unit each. ASCII is answered here, as
    // Text::isWhitespace would, without a call per unit of a text that can be a megabyte:
    // four units at a time are passed over while each is a printable ASCII character.
    auto isSpace = [](char16_t u) {
        return u < 0x80 ? u == u' ' || (u >= 0x09 && u <= 0x0D) : Text::isWhitespace(char32_t(u));
    };
    const char16_t *units = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype n = text.size();
    qsizetype i = 0;
    for (; i + 4 <= n; i += 4) {
        quint64 block;
        std::memcpy(&block, units + i, sizeof block);
        // No unit of 0x80 or more and none below 0x21: once the first holds, subtracting
        // 0x21 from each sets a unit's top bit when it is below 0x21 (a borrow into the next
        // unit can only send the block to the closer look).
        if ((block & 0xFF80FF80FF80FF80ULL) == 0 && ((block - 0x0021002100210021ULL) & 0x8000800080008000ULL) == 0)
            continue;
        for (qsizetype k = i; k < i + 4; ++k)
            if (isSpace(units[k]))
                return true;
    }
    for (; i < n; ++i)
        if (isSpace(units[i]))
            return true;
    return false;
}

bool isLineBreak(char32_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

QStringList lines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || isLineBreak(char32_t(text.at(i).unicode()))) {
            if (i > start)
                lines.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    return lines;
}

QString trimmedSpacesAndTabs(const QString &text)
{
    auto strip = [](QChar c) {
        const char32_t u = c.unicode();
        return Text::isWhitespace(u) && !isLineBreak(u);
    };
    qsizetype begin = 0, end = text.size();
    while (begin < end && strip(text.at(begin)))
        ++begin;
    while (end > begin && strip(text.at(end - 1)))
        --end;
    return (begin == 0 && end == text.size()) ? text : text.mid(begin, end - begin);
}

} // namespace KeyText

namespace {

using Text::firstCodePoint;

bool isHexUnit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool isUpperLetter(QStringView character)
{
    const char32_t c = firstCodePoint(character);
    return Text::isLetter(c) && Text::isUppercase(c);
}

bool isLowerLetter(QStringView character)
{
    const char32_t c = firstCodePoint(character);
    return Text::isLetter(c) && Text::isLowercase(c);
}

bool isNumber(QStringView character) { return Text::isNumber(firstCodePoint(character)); }
bool isLetter(QStringView character) { return Text::isLetter(firstCodePoint(character)); }

bool containsNumber(const QString &text)
{
    bool found = false;
    KeyText::forEachCharacter(text, [&found](QStringView c) { found = found || isNumber(c); });
    return found;
}

} // namespace

double shannonEntropy(const QString &text)
{
    if (text.isEmpty())
        return 0.0;
    // H = log2(n) - (1/n) * sum(c * log2(c)), with c * log2(c) from a table for the short
    // values that the extraction judges by the thousand.
    static const std::array<double, 256> cLog2c = [] {
        std::array<double, 256> table{};
        for (size_t c = 1; c < table.size(); ++c)
            table[c] = double(c) * std::log2(double(c));
        return table;
    }();
    qsizetype total = 0;
    auto entropy = [&total](const auto &counts) {
        double sum = 0.0;
        for (const auto count : counts)
            sum += count < qsizetype(cLog2c.size()) ? cLog2c[count] : double(count) * std::log2(double(count));
        return std::max(0.0, std::log2(double(total)) - sum / double(total));
    };
    if (Text::isAscii(text)) {
        std::array<qsizetype, 129> counts{}; // 128 stands for CR LF
        KeyText::forEachCharacter(text, [&](QStringView c) {
            ++counts[c.size() == 2 ? 128 : c.at(0).unicode()];
            ++total;
        });
        return entropy(counts);
    }
    QHash<QStringView, qsizetype> counts;
    // The views point into the list, which lives until the sum is made.
    const QStringList characters = Text::characters(Text::nfc(text));
    for (const QString &c : characters) {
        ++counts[QStringView(c)];
        ++total;
    }
    return entropy(counts);
}

bool isHexDigest(const QString &text)
{
    // A hexadecimal digit is one code unit, so the count of units is the count of characters.
    const qsizetype n = text.size();
    if (n != 32 && n != 40 && n != 64 && n != 128)
        return false;
    return std::all_of(text.cbegin(), text.cend(), isHexUnit);
}

bool isUUID(const QString &text)
{
    if (text.size() != 36)
        return false;
    for (qsizetype i = 0; i < 36; ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text.at(i) != u'-' : !isHexUnit(text.at(i)))
            return false;
    }
    return true;
}

bool looksLikeIdentifier(const QString &text)
{
    if (!KeyText::hasMoreCharacters(text, 7))
        return false;
    bool other = false, upper = false, lower = false;
    qsizetype digits = 0, parts = 0, partLength = 0, longestPart = 0;
    if (Text::isAscii(text)) {
        // The same count unit by unit (CR LF, one character, is "other" either way), ending
        // as soon as the answer is no: whole texts of a megabyte are asked.
        // Each ASCII unit's kind, from a table.
        enum Kind : quint8 { Other, Separator, Digit, Upper, Lower };
        static const std::array<quint8, 128> kinds = [] {
            std::array<quint8, 128> table{};
            for (int c = 0; c < 128; ++c)
                table[size_t(c)] = (c == '_' || c == '.') ? Separator
                    : (c >= '0' && c <= '9')             ? Digit
                    : (c >= 'A' && c <= 'Z')             ? Upper
                    : (c >= 'a' && c <= 'z')             ? Lower
                                                         : Other;
            return table;
        }();
        for (const QChar unit : text) {
            const quint8 kind = kinds[unit.unicode()];
            if (kind == Separator) {
                partLength = 0;
                continue;
            }
            if (kind == Other || (kind == Digit && ++digits > 3))
                return false;
            upper = upper || kind == Upper;
            lower = lower || kind == Lower;
            parts += partLength == 0 ? 1 : 0;
            longestPart = std::max(longestPart, ++partLength);
        }
        if (parts >= 3 && longestPart <= 20)
            return true;
        return digits == 0 && upper && lower;
    }
    KeyText::forEachCharacter(text, [&](QStringView c) {
        if (c == u"_" || c == u".") {
            partLength = 0;
            return;
        }
        const bool number = isNumber(c);
        other = other || (!number && !isLetter(c));
        digits += number ? 1 : 0;
        upper = upper || isUpperLetter(c);
        lower = lower || isLowerLetter(c);
        parts += partLength == 0 ? 1 : 0;
        longestPart = std::max(longestPart, ++partLength);
    });
    if (other || digits > 3)
        return false;
    if (parts >= 3 && longestPart <= 20)
        return true;
    return digits == 0 && upper && lower;
}

bool looksLikePassword(const QString &text)
{
    if (!KeyText::hasMoreCharacters(text, 7) || KeyText::hasMoreCharacters(text, 64))
        return false;
    if (KeyText::containsWhitespace(text))
        return false;
    if (text.contains(u'(') && text.contains(u')'))
        return false;
    if (text.endsWith(u';') || text.startsWith(u"--") || text.startsWith(u"http"))
        return false;
    if (text.contains(u"://"))
        return false;
    auto containsAny = [&text](QStringView set) {
        return std::any_of(set.cbegin(), set.cend(), [&text](QChar c) { return text.contains(c); });
    };
    if (text.contains(u'@') && text.contains(u'.') && !containsAny(u"!#$%^&*"))
        return false;
    bool upper = false, lower = false, number = false;
    KeyText::forEachCharacter(text, [&](QStringView c) {
        upper = upper || isUpperLetter(c);
        lower = lower || isLowerLetter(c);
        number = number || isNumber(c);
    });
    if (!upper || !lower || !number)
        return false;
    // Hyphen, underscore, full stop, colon and slash are left out: identifiers and paths have them.
    if (!containsAny(u"!@#$%^&*()+=[]{}|;'\",<>?~`\\"))
        return false;
    return shannonEntropy(text) > 2.8;
}

namespace {

// Whether the text in lower case contains one of the placeholder words. Lower-casing brings
// into ASCII only the ASCII capitals, U+0130 (to "i" and a combining dot) and the Kelvin sign
// (to "k"); no word has a "k" or ends in "i", so comparing ASCII units alone, without making
// the lower-case copy of a text that can be a megabyte, gives the same answer.
bool containsPlaceholderWord(const QString &text)
{
    static const char *const words[] = {"your", "xxxx", "example", "placeholder", "changeme",
                                        "redacted", "null", "undefined", "process.env", "os.environ"};
    const char16_t *units = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype n = text.size();
    auto lowerAt = [units](qsizetype i) -> char16_t {
        const char16_t c = units[i];
        return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
    };
    // The letters that begin a word, as a set of bits.
    constexpr quint32 firsts = (1u << ('y' - 'a')) | (1u << ('x' - 'a')) | (1u << ('e' - 'a')) | (1u << ('p' - 'a'))
        | (1u << ('c' - 'a')) | (1u << ('r' - 'a')) | (1u << ('n' - 'a')) | (1u << ('u' - 'a')) | (1u << ('o' - 'a'));
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t first = lowerAt(i);
        if (first < u'a' || first > u'z' || !((firsts >> (first - u'a')) & 1))
            continue;
        for (const char *word : words) {
            if (char16_t(word[0]) != first)
                continue;
            qsizetype k = 1;
            while (word[k] && i + k < n && lowerAt(i + k) == char16_t(word[k]))
                ++k;
            if (!word[k])
                return true;
        }
    }
    return false;
}

} // namespace

bool isPlaceholder(const QString &text)
{
    for (const QStringView sigil : {u"$", u"<", u"{{", u"%"})
        if (text.startsWith(sigil))
            return true;

    // A long random-looking value with a digit is a key even when a word happens to be in it,
    // so how random it looks only matters when a word is there.
    if (containsPlaceholderWord(text)) {
        const bool looksRandom = KeyText::hasMoreCharacters(text, 23) && shannonEntropy(text) > 3.8 && containsNumber(text);
        if (!looksRandom)
            return true;
    }

    // Each mask is looked for only where its first character stands.
    const QStringView view(text);
    for (const QStringView mask : {u"****", u"\u2022\u2022\u2022\u2022", u"...", u"\u2026"})
        for (qsizetype i = view.indexOf(mask.front()); i >= 0; i = view.indexOf(mask.front(), i + 1))
            if (view.mid(i).startsWith(mask))
                return true;

    if (Text::isAscii(text)) {
        // The same count unit by unit (CR LF is one character), over only as much of the text
        // as decides it.
        bool allUpper = true;
        std::array<char16_t, 5> distinct{};
        qsizetype count = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            char16_t c = text.at(i).unicode();
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
                c = 0x80; // stands for CR LF
                ++i;
            }
            allUpper = allUpper && (c == u'_' || (c >= u'A' && c <= u'Z'));
            if (count < 5 && std::find(distinct.begin(), distinct.begin() + count, c) == distinct.begin() + count)
                distinct[size_t(count++)] = c;
            if (!allUpper && count >= 5)
                return false;
        }
        return allUpper || count < 5;
    }
    bool allUpper = true;
    QSet<QString> distinct;
    KeyText::forEachCharacter(text, [&](QStringView c) {
        allUpper = allUpper && (c == u"_" || isUpperLetter(c));
        if (distinct.size() < 5)
            distinct.insert(c.toString());
    });
    return allUpper || distinct.size() < 5;
}

QString normalizedEnvName(const QString &text)
{
    // The same rule that names a secret after its display name.
    return Secret::derivedEnvName(text);
}
