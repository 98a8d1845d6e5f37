#include "Support/Text.h"

#include <cstring>

#include <QHash>
#include <QStringView>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <memory>

namespace Text {

icu::UnicodeString toIcu(const QString &text)
{
    return icu::UnicodeString(reinterpret_cast<const char16_t *>(text.utf16()), int32_t(text.size()));
}

icu::UnicodeString icuAlias(const QString &text)
{
    return icu::UnicodeString(false, reinterpret_cast<const char16_t *>(text.utf16()), int32_t(text.size()));
}

QString fromIcu(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

namespace {

// A character break iterator per thread: cloning the root one is cheap, creating one is not.
icu::BreakIterator *characterIterator()
{
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status))
            it.reset();
        return it;
    }();
    return iterator.get();
}

// Calls visit(start, end) for each character; stops when visit returns false.
// ASCII needs no break iterator: every ASCII character stands alone except CR LF, as long as
// the unit after it is ASCII too (a combining mark may follow a letter). The iterator takes
// over at the first character that needs it, so long texts are never copied or walked twice.
template <typename Visit>
void forEachCharacter(const QString &text, Visit visit)
{
    const qsizetype n = text.size();
    const char16_t *units = reinterpret_cast<const char16_t *>(text.utf16());
    qsizetype i = 0;
    while (i < n && units[i] < 0x80) {
        qsizetype next = i + 1;
        if (units[i] == u'\r' && next < n && units[next] == u'\n')
            ++next;
        if (next < n && units[next] >= 0x80)
            break;
        if (!visit(i, next))
            return;
        i = next;
    }
    if (i >= n)
        return;
    icu::BreakIterator *it = characterIterator();
    if (!it) {
        // No ICU data: fall back to code points, never to code units.
        while (i < n) {
            qsizetype next = i + ((QChar::isHighSurrogate(units[i]) && i + 1 < n) ? 2 : 1);
            if (!visit(i, next))
                return;
            i = next;
        }
        return;
    }
    const icu::UnicodeString ustr = icuAlias(text);
    it->setText(ustr);
    int32_t start = int32_t(i);
    for (int32_t end = it->following(start); end != icu::BreakIterator::DONE; start = end, end = it->next()) {
        if (!visit(qsizetype(start), qsizetype(end)))
            break;
    }
    // Don't keep a pointer to the caller's text alive in the shared iterator.
    static const icu::UnicodeString empty;
    it->setText(empty);
}

// Offset (in code units) after the first n characters; text.size() if there are fewer.
qsizetype offsetAfter(const QString &text, qsizetype n)
{
    if (n <= 0)
        return 0;
    qsizetype count = 0, offset = text.size();
    forEachCharacter(text, [&](qsizetype, qsizetype end) {
        if (++count == n) {
            offset = end;
            return false;
        }
        return true;
    });
    return offset;
}

// Offset at which the last n characters begin; 0 if there are fewer. Walks back from the end,
// so the cost depends on n, not on the length of the text.
qsizetype offsetOfLast(const QString &text, qsizetype n)
{
    if (n <= 0)
        return text.size();
    icu::BreakIterator *it = characterIterator();
    if (!it) {
        QList<qsizetype> starts;
        forEachCharacter(text, [&](qsizetype start, qsizetype) {
            starts.append(start);
            return true;
        });
        return n >= starts.size() ? 0 : starts.at(starts.size() - n);
    }
    const icu::UnicodeString ustr = icuAlias(text);
    it->setText(ustr);
    int32_t offset = it->last();
    for (qsizetype count = 0; count < n && offset > 0; ++count)
        offset = it->previous();
    static const icu::UnicodeString empty;
    it->setText(empty);
    return offset == icu::BreakIterator::DONE ? 0 : qsizetype(offset);
}

} // namespace

bool isAscii(QStringView text)
{
    // Four units at a time: texts of a megabyte are asked, several times over.
    const char16_t *units = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = 0;
    for (; i + 4 <= n; i += 4) {
        quint64 block;
        std::memcpy(&block, units + i, sizeof block);
        if (block & 0xFF80FF80FF80FF80ULL)
            return false;
    }
    for (; i < n; ++i)
        if (units[i] >= 0x80)
            return false;
    return true;
}

qsizetype characterCount(const QString &text)
{
    qsizetype count = 0;
    forEachCharacter(text, [&](qsizetype, qsizetype) {
        ++count;
        return true;
    });
    return count;
}

QStringList characters(const QString &text)
{
    QStringList out;
    forEachCharacter(text, [&](qsizetype start, qsizetype end) {
        out.append(text.mid(start, end - start));
        return true;
    });
    return out;
}

QString prefix(const QString &text, qsizetype n) { return text.left(offsetAfter(text, n)); }
QString suffix(const QString &text, qsizetype n) { return text.mid(offsetOfLast(text, n)); }
QString dropPrefix(const QString &text, qsizetype n) { return text.mid(offsetAfter(text, n)); }
QString dropSuffix(const QString &text, qsizetype n) { return text.left(offsetOfLast(text, n)); }

// In ASCII each property is the plain range below (tst_text checks them against ICU): the
// heuristics ask these per character of texts that can be megabytes long.
bool isLetter(char32_t c)
{
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    return u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC);
}
bool isUppercase(char32_t c) { return c < 0x80 ? c >= u'A' && c <= u'Z' : u_hasBinaryProperty(UChar32(c), UCHAR_UPPERCASE); }
bool isLowercase(char32_t c) { return c < 0x80 ? c >= u'a' && c <= u'z' : u_hasBinaryProperty(UChar32(c), UCHAR_LOWERCASE); }
bool isNumber(char32_t c)
{
    if (c < 0x80)
        return c >= u'0' && c <= u'9';
    const int8_t type = u_charType(UChar32(c));
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}
bool isDigit(char32_t c) { return c < 0x80 ? c >= u'0' && c <= u'9' : u_charType(UChar32(c)) == U_DECIMAL_DIGIT_NUMBER; }
bool isWhitespace(char32_t c)
{
    if (c < 0x80)
        return c == u' ' || (c >= 0x09 && c <= 0x0D);
    return u_hasBinaryProperty(UChar32(c), UCHAR_WHITE_SPACE);
}

char32_t firstCodePoint(QStringView character)
{
    if (character.isEmpty())
        return 0;
    const QChar first = character.at(0);
    if (first.isHighSurrogate() && character.size() > 1 && character.at(1).isLowSurrogate())
        return QChar::surrogateToUcs4(first, character.at(1));
    return first.unicode();
}

bool isLetter(const QString &character) { return !character.isEmpty() && isLetter(firstCodePoint(character)); }
bool isUppercase(const QString &character) { return !character.isEmpty() && isUppercase(firstCodePoint(character)); }
bool isLowercase(const QString &character) { return !character.isEmpty() && isLowercase(firstCodePoint(character)); }
bool isNumber(const QString &character) { return !character.isEmpty() && isNumber(firstCodePoint(character)); }
bool isWhitespace(const QString &character) { return !character.isEmpty() && isWhitespace(firstCodePoint(character)); }

QString trimmed(const QString &text)
{
    // Every white-space character is in the BMP, so surrogates always stop the trim and the
    // text is never converted as a whole.
    // ASCII is answered here, without a call per unit of a run of blanks that can be long.
    auto blank = [](char16_t c) { return c < 0x80 ? c == u' ' || (c >= 0x09 && c <= 0x0D) : isWhitespace(char32_t(c)); };
    const qsizetype n = text.size();
    qsizetype begin = 0, end = n;
    while (begin < end && blank(text.at(begin).unicode())) {
        ++begin;
        while (begin + 4 <= end && std::memcmp(text.constData() + begin, u"    ", 8) == 0)
            begin += 4;
    }
    while (end > begin && blank(text.at(end - 1).unicode()))
        --end;
    if (begin == 0 && end == n)
        return text;
    return text.mid(begin, end - begin);
}

// ASCII text changes case within ASCII, character by character, in every locale but
// Turkish and Azeri (dotted and dotless i); the root locale is not one of them.
QString upper(const QString &text)
{
    if (isAscii(text)) {
        QString out = text;
        for (QChar &c : out)
            if (c >= u'a' && c <= u'z')
                c = QChar(c.unicode() - 32);
        return out;
    }
    icu::UnicodeString u = toIcu(text);
    u.toUpper(icu::Locale::getRoot());
    return fromIcu(u);
}

QString lower(const QString &text)
{
    if (isAscii(text)) {
        QString out = text;
        for (QChar &c : out)
            if (c >= u'A' && c <= u'Z')
                c = QChar(c.unicode() + 32);
        return out;
    }
    icu::UnicodeString u = toIcu(text);
    u.toLower(icu::Locale::getRoot());
    return fromIcu(u);
}

QString nfc(const QString &text)
{
    // Below U+0300 nothing decomposes, composes with what precedes it or reorders: such a
    // text is its own NFC, and most texts compared (fingerprints, names) are of it.
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x300; }))
        return text;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2 *normalizer = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return text.normalized(QString::NormalizationForm_C);
    const icu::UnicodeString source = toIcu(text);
    if (normalizer->isNormalized(source, status) && U_SUCCESS(status))
        return text;
    status = U_ZERO_ERROR;
    const icu::UnicodeString result = normalizer->normalize(source, status);
    if (U_FAILURE(status))
        return text.normalized(QString::NormalizationForm_C);
    return fromIcu(result);
}

bool canonicallyEqual(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    return nfc(a) == nfc(b);
}

size_t canonicalHash(const QString &text, size_t seed)
{
    return qHash(nfc(text), seed);
}

namespace {

// Canonical caseless form: NFD, full case folding, NFD again (folding can undo an order).
icu::UnicodeString caseFolded(const QString &text)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2 *nfd = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status))
        return toIcu(text).foldCase(U_FOLD_CASE_DEFAULT);
    icu::UnicodeString folded = nfd->normalize(toIcu(text), status).foldCase(U_FOLD_CASE_DEFAULT);
    status = U_ZERO_ERROR;
    icu::UnicodeString result = nfd->normalize(folded, status);
    return U_SUCCESS(status) ? result : folded;
}

} // namespace

bool caselessEqual(const QString &a, const QString &b)
{
    // Names are nearly always ASCII, where simple folding is the whole story.
    if (isAscii(a) && isAscii(b))
        return a.compare(b, Qt::CaseInsensitive) == 0;
    return caseFolded(a) == caseFolded(b);
}

} // namespace Text
