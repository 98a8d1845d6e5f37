#include "Agent/Redaction.h"

#include "Support/Text.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

namespace Redaction {

namespace {

const QChar openQuote(0x00AB);
const QChar closeQuote(0x00BB);

constexpr char upperDigits[] = "0123456789ABCDEF";
constexpr char lowerDigits[] = "0123456789abcdef";
constexpr char standardAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

bool isAsciiAlphanumeric(uint c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Letters, digits and the marks that no encoding below ever changes: a value made only of
// these has no percent, JSON or shell form of its own.
bool isPlain(const QString &value)
{
    return std::all_of(value.begin(), value.end(), [](QChar c) {
        return isAsciiAlphanumeric(c.unicode()) || c == u'-' || c == u'_' || c == u'.';
    });
}

// The forms of many values written one after another into one buffer: a thousand values
// have some twenty thousand forms, too many to allocate one by one for every reply.
class FormWriter {
public:
    struct Span {
        qsizetype start;
        qsizetype length;
    };

    std::u16string text;
    std::vector<Span> spans;

    // Starts the forms of one value; a form equal to an earlier one of the same value is
    // dropped.
    void beginValue() { m_valueFirst = spans.size(); }
    qsizetype mark() const { return qsizetype(text.size()); }
    // Keeps what was written since `start` as a form when it is long enough and new.
    void finish(qsizetype start, qsizetype shortest = shortestForm)
    {
        if (!add(start, qsizetype(text.size()) - start, shortest))
            text.resize(size_t(start));
    }
    // Keeps `length` units from `start` as a form when they are long enough and new: forms
    // that begin alike share their text.
    bool add(qsizetype start, qsizetype length, qsizetype shortest = shortestForm)
    {
        if (length < shortest)
            return false;
        for (size_t i = m_valueFirst; i < spans.size(); ++i) {
            if (spans[i].length == length
                && std::memcmp(text.data() + spans[i].start, text.data() + start, size_t(length) * sizeof(char16_t)) == 0)
                return false;
        }
        spans.push_back(Span{start, length});
        return true;
    }
    std::u16string_view view(const Span &span) const { return std::u16string_view(text).substr(size_t(span.start), size_t(span.length)); }

    void put(char16_t c) { text.push_back(c); }
    void putLatin1(char c) { text.push_back(char16_t(uchar(c))); }
    void putLatin1(const char *marks)
    {
        while (*marks)
            putLatin1(*marks++);
    }
    void put(QStringView piece) { text.append(reinterpret_cast<const char16_t *>(piece.utf16()), size_t(piece.size())); }

private:
    size_t m_valueFirst = 0;
};

// `kept` holds the marks left as they are besides ASCII letters and digits.
void writePercent(FormWriter &out, const QByteArray &utf8, const char *kept, const char *digits, bool plusForSpace)
{
    const qsizetype start = out.mark();
    for (const char byte : utf8) {
        const uchar c = uchar(byte);
        if (isAsciiAlphanumeric(c) || (c < 0x80 && c != 0 && std::strchr(kept, c))) {
            out.putLatin1(byte);
        } else if (c == ' ' && plusForSpace) {
            out.put(u'+');
        } else {
            out.put(u'%');
            out.putLatin1(digits[c >> 4]);
            out.putLatin1(digits[c & 15]);
        }
    }
    out.finish(start);
}

// `digits` null: characters past ASCII stay as they are (JSON.stringify, ensure_ascii off).
void writeJson(FormWriter &out, const QString &value, bool escapeSlash, const char *digits)
{
    const qsizetype start = out.mark();
    const auto escapeUnit = [&](char16_t unit, const char *hex) {
        out.putLatin1("\\u");
        for (int shift = 12; shift >= 0; shift -= 4)
            out.putLatin1(hex[(unit >> shift) & 15]);
    };
    for (const QChar c : value) {
        const char16_t unit = c.unicode();
        switch (unit) {
        case u'"': out.putLatin1("\\\""); break;
        case u'\\': out.putLatin1("\\\\"); break;
        case u'/': out.putLatin1(escapeSlash ? "\\/" : "/"); break;
        case u'\b': out.putLatin1("\\b"); break;
        case u'\f': out.putLatin1("\\f"); break;
        case u'\n': out.putLatin1("\\n"); break;
        case u'\r': out.putLatin1("\\r"); break;
        case u'\t': out.putLatin1("\\t"); break;
        default:
            if (unit < 0x20)
                escapeUnit(unit, digits ? digits : lowerDigits);
            else if (unit >= 0x7F && digits)
                escapeUnit(unit, digits);
            else
                out.put(unit);
        }
    }
    out.finish(start);
}

// Every character of `marks` (and every control character) behind a backslash.
void writeBackslashed(FormWriter &out, const QString &value, QLatin1StringView marks)
{
    const qsizetype start = out.mark();
    for (const QChar c : value) {
        if (c < u' ' || marks.contains(c))
            out.put(u'\\');
        out.put(c.unicode());
    }
    out.finish(start);
}

// Inside single quotes, where a quote is written as `quote`.
void writeSingleQuoted(FormWriter &out, const QString &value, const char *quote)
{
    const qsizetype start = out.mark();
    for (const QChar c : value) {
        if (c == u'\'')
            out.putLatin1(quote);
        else
            out.put(c.unicode());
    }
    out.finish(start);
}

// Hexadecimal and Base64 forms never equal one another or a value's other forms, but in the
// cases checked here: they are kept without comparing.
void writeHex(FormWriter &out, const QByteArray &utf8)
{
    const qsizetype start = out.mark();
    out.text.resize(size_t(start + 4 * utf8.size()));
    char16_t *lower = out.text.data() + start;
    char16_t *upper = lower + 2 * utf8.size();
    bool letters = false;
    for (const char byte : utf8) {
        for (const uint digit : {uint(uchar(byte) >> 4), uint(uchar(byte) & 15)}) {
            letters = letters || digit >= 10;
            *lower++ = char16_t(lowerDigits[digit]);
            *upper++ = char16_t(upperDigits[digit]);
        }
    }
    if (2 * utf8.size() < shortestForm) {
        out.text.resize(size_t(start));
        return;
    }
    out.spans.push_back({start, 2 * utf8.size()});
    if (letters)
        out.spans.push_back({start + 2 * utf8.size(), 2 * utf8.size()});
    else
        out.text.resize(size_t(start + 2 * utf8.size()));
}

// The forms of `utf8` inside a Base64 text where it starts `alignment` bytes after a group of
// three, in either alphabet: the letters that only its bits decide, then the same followed by
// the encoding's end, with and without "=" fill.
void writeBase64(FormWriter &out, const QByteArray &utf8, int alignment)
{
    const qsizetype total = alignment + utf8.size();
    const qsizetype first = (8 * alignment + 5) / 6;
    const qsizetype decided = 8 * total / 6;
    const qsizetype ending = (8 * total + 5) / 6;
    const qsizetype padded = (total + 2) / 3 * 4;
    const qsizetype length = padded - first;
    const qsizetype start = out.mark();
    out.text.resize(size_t(start + length));
    char16_t *standard = out.text.data() + start;
    const auto byteAt = [&](qsizetype i) { return i < alignment || i >= total ? 0u : uint(uchar(utf8[i - alignment])); };
    bool marks = false;
    for (qsizetype group = 0; group * 3 < total; ++group) {
        const uint bits = byteAt(group * 3) << 16 | byteAt(group * 3 + 1) << 8 | byteAt(group * 3 + 2);
        for (qsizetype i = 0; i < 4; ++i) {
            const qsizetype at = group * 4 + i;
            if (at < first)
                continue;
            const char c = at < ending ? standardAlphabet[(bits >> (18 - 6 * i)) & 63] : '=';
            marks = marks || c == '+' || c == '/';
            standard[at - first] = char16_t(c);
        }
    }
    const auto keep = [&](qsizetype from) {
        qsizetype previous = first;
        for (const qsizetype end : {decided, ending, padded}) {
            if (end != previous && end - first >= shortestForm)
                out.spans.push_back({from, end - first});
            previous = end;
        }
    };
    keep(start);
    if (!marks)
        return;
    out.text.resize(size_t(start + 2 * length));
    char16_t *urlSafe = out.text.data() + start + length;
    standard = out.text.data() + start;
    for (qsizetype i = 0; i < length; ++i)
        urlSafe[i] = standard[i] == u'+' ? u'-' : standard[i] == u'/' ? u'_' : standard[i];
    keep(start + length);
}

// A JSON writer that escapes "/" (as PHP's and the platform's serialisers do) shows a
// Base64 or percent form that way when it echoes one: each form from span `first` on that
// holds a "/" is added again with "\/".
void writeSlashesEscaped(FormWriter &out, size_t first)
{
    const size_t last = out.spans.size();
    for (size_t i = first; i < last; ++i) {
        const FormWriter::Span span = out.spans[i];
        if (out.view(span).find(u'/') == std::u16string_view::npos)
            continue;
        const qsizetype start = out.mark();
        for (qsizetype at = span.start; at < span.start + span.length; ++at) {
            const char16_t c = out.text[size_t(at)];
            if (c == u'/')
                out.put(u'\\');
            out.put(c);
        }
        out.finish(start);
    }
}

void writeForms(FormWriter &out, const QString &value)
{
    const size_t valueFirst = out.spans.size();
    out.beginValue();
    qsizetype start = out.mark();
    out.put(value);
    out.finish(start, 0);
    const QByteArray utf8 = value.toUtf8();

    for (int alignment = 0; alignment < 3; ++alignment)
        writeBase64(out, utf8, alignment);
    writeSlashesEscaped(out, valueFirst + 1);
    writeHex(out, utf8);
    if (isPlain(value))
        return;

    // Encoders differ in the marks they keep, in the case of the hex digits and in how they
    // write a space; these are the ones programs print.
    struct PercentStyle {
        const char *kept;
        bool lowerCaseToo;
        bool plusForSpaceToo;
    };
    static constexpr PercentStyle styles[] = {
        {"-._~", true, true}, // RFC 3986: curl, Python's quote_plus and urlencode, Go
        {"-._~/", false, false}, // Python's quote
        {"-._~!'()*", false, false}, // encodeURIComponent
        {"-._*", false, true}, // HTML forms, URLSearchParams
        {"-._~!$&'()*+,/:;=?@[]", false, false}, // QUrl, as the http tool sends an address
        {"-._~!$&()*+,/:;=?@[]\\^`{|}", false, false}, // the WHATWG URL query (Node, browsers)
        {"-._~!$&'()*+,/:;=?@#", false, false}, // encodeURI
    };
    const bool space = value.contains(u' ');
    const bool lettersInHex = std::any_of(utf8.begin(), utf8.end(), [](char c) {
        return !isAsciiAlphanumeric(uchar(c)) && ((uchar(c) >> 4) >= 10 || (uchar(c) & 15) >= 10);
    });
    const size_t percentForms = out.spans.size();
    for (const PercentStyle &style : styles) {
        for (const char *digits : {upperDigits, lowerDigits}) {
            if (digits == lowerDigits && !(style.lowerCaseToo && lettersInHex))
                continue;
            writePercent(out, utf8, style.kept, digits, false);
            if (space && style.plusForSpaceToo)
                writePercent(out, utf8, style.kept, digits, true);
        }
    }
    writeSlashesEscaped(out, percentForms);
    const bool nonAscii = std::any_of(value.begin(), value.end(), [](QChar c) { return c.unicode() >= 0x7F; });
    for (const bool slash : {false, true}) {
        if (slash && !value.contains(u'/'))
            continue;
        writeJson(out, value, slash, nullptr);
        if (nonAscii) {
            writeJson(out, value, slash, lowerDigits);
            writeJson(out, value, slash, upperDigits);
        }
    }
    // Inside single quotes (typeset -p, shlex.quote), inside double quotes, and as printf %q
    // writes a word.
    if (value.contains(u'\'')) {
        writeSingleQuoted(out, value, "'\\''");
        writeSingleQuoted(out, value, "'\"'\"'");
    }
    writeBackslashed(out, value, QLatin1StringView("\\\"$`"));
    writeBackslashed(out, value, QLatin1StringView(" !\"#$&'()*;<>?[\\]^`{|}~"));
}

// Every form to look for, and what replaces it.
struct Searches {
    struct Entry {
        // Into `text`.
        qsizetype start;
        qsizetype length;
        // Into `replacements`.
        qsizetype replacement;
        qsizetype characters;
        // The value has characters past ASCII, so its forms may hold those of a replacement.
        bool wide;
    };

    std::u16string text;
    // In the order they are applied: longest first, stable among equals.
    std::vector<Entry> entries;
    std::vector<QString> replacements;

    std::u16string_view search(const Entry &entry) const
    {
        return std::u16string_view(text).substr(size_t(entry.start), size_t(entry.length));
    }
    std::u16string_view search(qsizetype index) const { return search(entries[size_t(index)]); }
};

QString marker(const QString &name)
{
    return openQuote + name + closeQuote;
}

QStringView view(std::u16string_view text)
{
    return QStringView(text.data(), qsizetype(text.size()));
}

// `asBytes`: search texts and replacements are the UTF-8 bytes of the forms and markers, one
// Latin-1 character per byte.
Searches searchesFor(const QList<EnvPair> &pairs, bool asBytes = false)
{
    FormWriter forms;
    Searches searches;
    qsizetype units = 0;
    for (const EnvPair &pair : pairs)
        units += pair.value.size();
    // Room for the longest forms at once: pages never written cost nothing, a regrowth copies.
    forms.text.reserve(size_t(units) * 48);
    searches.entries.reserve(size_t(pairs.size()) * 24);
    forms.spans.reserve(size_t(pairs.size()) * 24);
    for (const EnvPair &pair : pairs) {
        // A value shorter than shortestValue code units cannot have that many characters.
        if (pair.value.size() < shortestValue)
            continue;
        const qsizetype characters = Text::characterCount(pair.value);
        if (characters < shortestValue)
            continue;
        const qsizetype first = qsizetype(forms.spans.size());
        writeForms(forms, pair.value);
        const qsizetype replacement = qsizetype(searches.replacements.size());
        const bool wide = std::any_of(pair.value.begin(), pair.value.end(), [](QChar c) { return c.unicode() >= 0x80; });
        searches.replacements.push_back(asBytes ? QString::fromLatin1(marker(pair.name).toUtf8()) : marker(pair.name));
        for (qsizetype i = first; i < qsizetype(forms.spans.size()); ++i) {
            const FormWriter::Span &span = forms.spans[size_t(i)];
            // Encoded forms are measured in code units: they are ASCII but for the letters
            // that JSON and the shell leave as they are.
            searches.entries.push_back({span.start, span.length, replacement, i == first ? characters : span.length, wide});
        }
    }
    if (asBytes) {
        std::u16string bytes;
        bytes.reserve(forms.text.size());
        for (Searches::Entry &entry : searches.entries) {
            const QByteArray utf8 = view(forms.view({entry.start, entry.length})).toUtf8();
            entry.start = qsizetype(bytes.size());
            entry.length = utf8.size();
            for (const char byte : utf8)
                bytes.push_back(char16_t(uchar(byte)));
        }
        searches.text = std::move(bytes);
    } else {
        searches.text = std::move(forms.text);
    }
    // Longest first, stable: a counting sort, as the lengths are few and the entries many.
    qsizetype longest = 0;
    for (const Searches::Entry &entry : searches.entries)
        longest = std::max(longest, entry.characters);
    std::vector<qsizetype> slots(size_t(longest) + 2, 0);
    for (const Searches::Entry &entry : searches.entries)
        ++slots[size_t(longest - entry.characters + 1)];
    std::partial_sum(slots.begin(), slots.end(), slots.begin());
    std::vector<Searches::Entry> sorted(searches.entries.size());
    for (const Searches::Entry &entry : searches.entries)
        sorted[size_t(slots[size_t(longest - entry.characters)]++)] = entry;
    searches.entries = std::move(sorted);
    return searches;
}

// The plain reading of the rule: each entry replaces every occurrence in the text that the
// entries before it left. One pass over the text per entry.
QString redactInTurn(QString text, const Searches &searches, const std::vector<bool> &used)
{
    for (size_t i = 0; i < searches.entries.size(); ++i) {
        const QStringView search = view(searches.search(qsizetype(i)));
        if (used[i] && text.contains(search))
            text.replace(search.toString(), searches.replacements[size_t(searches.entries[i].replacement)]);
    }
    return text;
}

// Finds the occurrences of many search texts in one pass. Every search text has at least
// `window` code units; a rolling hash of the first `window` units at each position of the
// text is tested against a bit set of the search texts' prefixes, sized to stay sparse, and
// only a hit is looked up and compared in full.
class MultiSearch {
public:
    static constexpr qsizetype window = shortestValue;

    struct Hit {
        qsizetype position;
        qsizetype entry;
    };

    explicit MultiSearch(const Searches &searches)
        : m_searches(searches)
    {
        m_topPower = 1;
        for (qsizetype i = 1; i < window; ++i)
            m_topPower *= base;
        const size_t count = searches.entries.size();
        while (m_bitsetBits < 22 && (size_t(1) << m_bitsetBits) < count * 32)
            ++m_bitsetBits;
        m_bits.assign((size_t(1) << m_bitsetBits) / 64, 0);
        // Chains of the entries whose prefixes share a bucket: built in one pass, searched
        // only on a hit in the bit set.
        while (m_bucketBits < 30 && (size_t(1) << m_bucketBits) < count * 2)
            ++m_bucketBits;
        m_heads.assign(size_t(1) << m_bucketBits, -1);
        m_next.resize(count);
        m_hashes.resize(count);
        for (size_t i = count; i-- > 0;) {
            const quint64 hash = prefixHash(searches.search(qsizetype(i)).data());
            m_hashes[i] = hash;
            const size_t bucket = bucketIndex(hash);
            m_next[i] = m_heads[bucket];
            m_heads[bucket] = qint32(i);
            setBit(hash);
        }
    }

    // Every occurrence of every entry, overlapping ones included, by position.
    std::vector<Hit> find(QStringView text) const
    {
        std::vector<Hit> hits;
        const char16_t *data = text.utf16();
        const qsizetype size = text.size();
        if (size < window)
            return hits;
        quint64 hash = prefixHash(data);
        for (qsizetype at = 0;; ++at) {
            if (testBit(hash))
                collect(data, size, at, hash, hits);
            if (at + window >= size)
                break;
            hash = (hash - data[at] * m_topPower) * base + data[at + window];
        }
        return hits;
    }

private:
    static constexpr quint64 base = 0x100000001b3ULL;

    static quint64 prefixHash(const char16_t *data)
    {
        quint64 hash = 0;
        for (qsizetype i = 0; i < window; ++i)
            hash = hash * base + data[i];
        return hash;
    }

    size_t bitIndex(quint64 hash) const { return size_t((hash * 0x9e3779b97f4a7c15ULL) >> (64 - m_bitsetBits)); }
    void setBit(quint64 hash) { m_bits[bitIndex(hash) / 64] |= quint64(1) << (bitIndex(hash) % 64); }
    bool testBit(quint64 hash) const { return m_bits[bitIndex(hash) / 64] & (quint64(1) << (bitIndex(hash) % 64)); }

    size_t bucketIndex(quint64 hash) const { return size_t((hash * 0xc2b2ae3d27d4eb4fULL) >> (64 - m_bucketBits)); }

    void collect(const char16_t *data, qsizetype size, qsizetype at, quint64 hash, std::vector<Hit> &hits) const
    {
        for (qint32 i = m_heads[bucketIndex(hash)]; i >= 0; i = m_next[size_t(i)]) {
            if (m_hashes[size_t(i)] != hash)
                continue;
            const std::u16string_view search = m_searches.search(i);
            if (qsizetype(search.size()) <= size - at && std::equal(search.begin(), search.end(), data + at))
                hits.push_back(Hit{at, i});
        }
    }

    const Searches &m_searches;
    quint64 m_topPower;
    int m_bitsetBits = 12;
    int m_bucketBits = 4;
    std::vector<quint64> m_bits;
    std::vector<qint32> m_heads;
    std::vector<qint32> m_next;
    std::vector<quint64> m_hashes;
};

QString redactWith(const QString &text, const Searches &searches)
{
    const std::vector<Searches::Entry> &entries = searches.entries;
    if (entries.empty() || text.size() < shortestValue)
        return text;
    const MultiSearch search(searches);

    // Applying the entries one after another lets a later one match inside a replacement
    // written by an earlier one, or across its ends (which no ASCII form can). When that can
    // happen at all, the plain rule runs, with only the entries that can match at some step;
    // otherwise the result is the same as choosing, entry by entry, the occurrences in the
    // original text that no earlier choice overlaps.
    std::vector<bool> mayMatch(entries.size(), false);
    bool inTurn = false;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].wide)
            continue;
        const QString &replacement = searches.replacements[size_t(entries[i].replacement)];
        const std::u16string_view form = searches.search(qsizetype(i));
        if (form.find(replacement.front().unicode()) != form.npos || form.find(replacement.back().unicode()) != form.npos)
            inTurn = mayMatch[i] = true;
    }
    QString replacements;
    for (const QString &replacement : searches.replacements)
        replacements += replacement;
    for (const MultiSearch::Hit &hit : search.find(replacements))
        inTurn = mayMatch[size_t(hit.entry)] = true;

    std::vector<MultiSearch::Hit> hits = search.find(text);
    if (inTurn) {
        for (const MultiSearch::Hit &hit : hits)
            mayMatch[size_t(hit.entry)] = true;
        return redactInTurn(text, searches, mayMatch);
    }
    if (hits.empty())
        return text;
    // Entry order first (the order of application), then position.
    std::sort(hits.begin(), hits.end(), [](const auto &a, const auto &b) {
        return a.entry != b.entry ? a.entry < b.entry : a.position < b.position;
    });
    std::vector<bool> taken(size_t(text.size()), false);
    std::vector<MultiSearch::Hit> chosen;
    qsizetype entryEnd = 0;
    qsizetype lastEntry = -1;
    for (const MultiSearch::Hit &hit : hits) {
        if (hit.entry != lastEntry) {
            lastEntry = hit.entry;
            entryEnd = 0;
        }
        const qsizetype length = entries[size_t(hit.entry)].length;
        // Occurrences of one entry are replaced left to right without overlapping each other.
        if (hit.position < entryEnd)
            continue;
        const auto begin = taken.begin() + hit.position;
        if (std::find(begin, begin + length, true) != begin + length)
            continue;
        std::fill(begin, begin + length, true);
        entryEnd = hit.position + length;
        chosen.push_back(hit);
    }
    std::sort(chosen.begin(), chosen.end(), [](const auto &a, const auto &b) { return a.position < b.position; });

    QString out;
    out.reserve(text.size());
    qsizetype copied = 0;
    for (const MultiSearch::Hit &hit : chosen) {
        const Searches::Entry &entry = entries[size_t(hit.entry)];
        out.append(QStringView(text).mid(copied, hit.position - copied));
        out.append(searches.replacements[size_t(entry.replacement)]);
        copied = hit.position + entry.length;
    }
    out.append(QStringView(text).mid(copied));
    return out;
}

// A text cut short may end with the start of a form (and, in text, a U+FFFD where the cut
// split a character): the longest such end of shortestCutPrefix characters or more goes too.
QString redactCutEnd(const QString &text, const Searches &searches, bool isText)
{
    const std::vector<Searches::Entry> &entries = searches.entries;
    if (entries.empty())
        return text;
    qsizetype end = text.size();
    if (isText && end > 0 && text.at(end - 1) == QChar::ReplacementCharacter)
        --end;
    qsizetype longest = 0;
    for (const Searches::Entry &entry : entries)
        longest = std::max(longest, entry.length);
    // By search text, so that every text starting with a given piece sits in one run.
    std::vector<qsizetype> order(entries.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return searches.search(a) < searches.search(b); });
    const std::u16string_view whole(QStringView(text).utf16(), size_t(text.size()));
    for (qsizetype at = std::max<qsizetype>(0, end - longest); end - at >= shortestCutPrefix; ++at) {
        const std::u16string_view piece = whole.substr(size_t(at), size_t(end - at));
        auto it = std::lower_bound(order.begin(), order.end(), piece,
                                   [&](qsizetype index, std::u16string_view p) { return searches.search(index) < p; });
        qsizetype best = -1;
        for (; it != order.end() && searches.search(*it).substr(0, piece.size()) == piece; ++it)
            best = best < 0 ? *it : std::min(best, *it);
        if (best < 0)
            continue;
        // Later pieces are only shorter.
        if (isText && Text::characterCount(view(piece).toString()) < shortestCutPrefix)
            break;
        return text.left(at) + searches.replacements[size_t(entries[size_t(best)].replacement)];
    }
    return text;
}

} // namespace

QStringList valueForms(const QString &value)
{
    FormWriter forms;
    writeForms(forms, value);
    QStringList out;
    for (const FormWriter::Span &span : forms.spans)
        out.append(view(forms.view(span)).toString());
    return out;
}

QString redactSecrets(const QString &text, const QList<EnvPair> &pairs, Ending ending)
{
    const Searches searches = searchesFor(pairs);
    const QString redacted = redactWith(text, searches);
    return ending == Ending::cut ? redactCutEnd(redacted, searches, true) : redacted;
}

QByteArray redactBytes(const QByteArray &data, const QList<EnvPair> &pairs, Ending ending)
{
    // Bytes as Latin-1 characters, one for one, so the text search works on them as they are.
    const Searches searches = searchesFor(pairs, true);
    const QString redacted = redactWith(QString::fromLatin1(data), searches);
    return (ending == Ending::cut ? redactCutEnd(redacted, searches, false) : redacted).toLatin1();
}

qsizetype wholeCharacterPrefix(const QByteArray &utf8, qsizetype limit)
{
    limit = std::clamp<qsizetype>(limit, 0, utf8.size());
    // Back over the continuation bytes before the limit (a character has at most three) to
    // the byte that starts the last character.
    qsizetype lead = limit;
    while (lead > 0 && lead > limit - 4 && (uchar(utf8[lead - 1]) & 0xC0) == 0x80)
        --lead;
    if (lead == 0)
        return limit;
    const uchar first = uchar(utf8[lead - 1]);
    const qsizetype length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    return length > 1 && limit - (lead - 1) < length ? lead - 1 : limit;
}

QString cutMarker(qsizetype limit)
{
    return QStringLiteral("\n\u2026[truncated at ") + QString::number(limit / 1024) + QStringLiteral(" KB]");
}

QString truncateOutput(const QString &text, qsizetype limit)
{
    const QByteArray utf8 = text.toUtf8();
    if (utf8.size() <= limit)
        return text;
    // A character cut in two becomes one U+FFFD, however many of its bytes fit.
    const qsizetype keep = wholeCharacterPrefix(utf8, limit);
    QString cut = QString::fromUtf8(utf8.constData(), keep);
    if (keep < limit)
        cut += QChar::ReplacementCharacter;
    return cut + cutMarker(limit);
}

} // namespace Redaction
