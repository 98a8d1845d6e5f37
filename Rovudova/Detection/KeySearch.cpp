#include "Detection/KeySearch.h"

#include "Support/Text.h"

#include <QSet>

#include <algorithm>
#include <vector>

namespace {

// The case folding that ICU applies to the input when it matches case-insensitively, for the
// characters that fold to ASCII: the ASCII letters, the Kelvin sign, the long s, the sharp s
// and the Latin ligatures. Anything else cannot match an ASCII literal. Returns how many
// characters were written (0 to 3).
int foldToAscii(char16_t c, char out[3])
{
    if (c < 0x80) {
        out[0] = (c >= u'A' && c <= u'Z') ? char(c + 32) : char(c);
        return 1;
    }
    auto put = [out](const char *s) {
        int n = 0;
        for (; s[n]; ++n)
            out[n] = s[n];
        return n;
    };
    switch (c) {
    case 0x212A: return put("k");
    case 0x017F: return put("s");
    case 0x00DF:
    case 0x1E9E: return put("ss");
    case 0xFB00: return put("ff");
    case 0xFB01: return put("fi");
    case 0xFB02: return put("fl");
    case 0xFB03: return put("ffi");
    case 0xFB04: return put("ffl");
    case 0xFB05:
    case 0xFB06: return put("st");
    default: return 0;
    }
}

int bigramOf(char16_t a, char16_t b)
{
    return (int(a) & 0x7F) * 128 + (int(b) & 0x7F);
}

constexpr qsizetype notFound = -1;
constexpr qsizetype insideExpansion = -2; // found, but it ends inside one character's folding

qsizetype exactEnd(const char16_t *units, qsizetype n, qsizetype i, const QString &literal)
{
    if (n - i < literal.size())
        return notFound;
    for (qsizetype k = 0; k < literal.size(); ++k)
        if (units[i + k] != literal.at(k).unicode())
            return notFound;
    return i + literal.size();
}

// Where the (lower-case) literal ends when the folded input from i begins with it.
qsizetype foldedEnd(const char16_t *units, qsizetype n, qsizetype i, const QString &literal)
{
    // ASCII input folds unit by unit; anything else takes the walk below from the start.
    if (n - i >= literal.size()) {
        qsizetype k = 0;
        for (; k < literal.size(); ++k) {
            const char16_t c = units[i + k];
            if (c >= 0x80)
                break;
            if ((c >= u'A' && c <= u'Z' ? c + 32 : c) != literal.at(k).unicode())
                return notFound;
        }
        if (k == literal.size())
            return i + k;
    }
    qsizetype k = 0, j = i;
    int t = 0, count = 0;
    for (; k < literal.size(); ++j) {
        if (j >= n)
            return notFound;
        char folded[3];
        count = foldToAscii(units[j], folded);
        if (count == 0)
            return notFound;
        for (t = 0; t < count && k < literal.size(); ++t, ++k)
            if (folded[t] != literal.at(k).unicode())
                return notFound;
    }
    return t < count ? insideExpansion : j;
}

bool isAsciiWordUnit(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

bool isQuote(QChar c) { return c == u'"' || c == u'\''; }
bool isUpperNameUnit(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_'; }
bool isLowerAscii(QChar c) { return c >= u'a' && c <= u'z'; }
bool isSchemeUnit(QChar c)
{
    return isLowerAscii(c) || (c >= u'0' && c <= u'9') || c == u'+' || c == u'.' || c == u'-';
}

// The positions where a match that contains the literal at p may begin, ascending; at most two.
struct Starts {
    std::array<qsizetype, 2> at{};
    int count = 0;
    const qsizetype *begin() const { return at.data(); }
    const qsizetype *end() const { return at.data() + count; }
};

Starts matchStarts(const QString &text, qsizetype p, MatchLead lead)
{
    switch (lead) {
    case MatchLead::AtLiteral:
        return {{p}, 1};
    case MatchLead::OptionalQuote:
        if (p > 0 && isQuote(text.at(p - 1)))
            return {{p - 1, p}, 2};
        return {{p}, 1};
    case MatchLead::UpperName:
        // Already the start of the run: inside it there is no word boundary, so only its
        // first character can begin a name.
        return {{p}, 1};
    case MatchLead::UrlScheme: {
        // Every start inside the scheme run leads to the same "://" and the same rest, so the
        // first one that can begin a scheme is the only one worth trying.
        qsizetype s = p;
        while (s > 0 && isSchemeUnit(text.at(s - 1)))
            --s;
        for (; s < p; ++s)
            if (isLowerAscii(text.at(s)))
                return {{s}, 1};
        return {};
    }
    }
    return {};
}

} // namespace

KeyPatternSet::KeyPatternSet(QList<KeyPattern> patterns)
    : m_patterns(std::move(patterns))
{
    m_buckets.append(QList<Literal>()); // bucket 0 stays empty
    for (qsizetype p = 0; p < m_patterns.size(); ++p) {
        const KeyPattern &pattern = m_patterns.at(p);
        for (const QString &text : pattern.literals) {
            Q_ASSERT(text.size() >= 2);
            Q_ASSERT(!pattern.matchAt || pattern.lead == MatchLead::AtLiteral);
            Q_ASSERT(pattern.lead != MatchLead::UpperName
                     || (!pattern.caseInsensitive && std::all_of(text.cbegin(), text.cend(), isUpperNameUnit)));
            const Literal literal{pattern.caseInsensitive ? text.toLower() : text, p, pattern.caseInsensitive};
            const char16_t a = literal.text.at(0).unicode(), b = literal.text.at(1).unicode();
            if (!pattern.caseInsensitive) {
                addToBucket(m_ascii, bigramOf(a, b), literal);
                continue;
            }
            const QString first = QString(QChar(a)) + QChar(a).toUpper(), second = QString(QChar(b)) + QChar(b).toUpper();
            for (const QChar x : QSet<QChar>(first.begin(), first.end()))
                for (const QChar y : QSet<QChar>(second.begin(), second.end()))
                    addToBucket(m_ascii, bigramOf(x.unicode(), y.unicode()), literal);
            addToBucket(m_folded, bigramOf(a, b), literal);
        }
    }
}

void KeyPatternSet::addToBucket(std::array<quint8, bigrams> &table, int bigram, const Literal &literal)
{
    quint8 &slot = table[bigram];
    if (slot == 0) {
        Q_ASSERT(m_buckets.size() < 256);
        slot = quint8(m_buckets.size());
        m_buckets.append(QList<Literal>());
    }
    QList<Literal> &bucket = m_buckets[slot];
    const bool known = std::any_of(bucket.cbegin(), bucket.cend(), [&literal](const Literal &l) {
        return l.text == literal.text && l.pattern == literal.pattern;
    });
    if (!known)
        bucket.append(literal);
}

QList<QList<qsizetype>> KeyPatternSet::literalPositions(const QString &text) const
{
    QList<QList<qsizetype>> positions(m_patterns.size());
    // utf16() ends in a 0 unit, so units[i + 1] is always readable.
    const auto *units = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype n = text.size();
    // For each UpperName pattern, where the last run it looked at ends: a run is walked once,
    // however many literals it holds ("KEYKEYKEY…").
    std::vector<qsizetype> runEnds(size_t(m_patterns.size()), 0);
    auto check = [&](quint8 bucket, qsizetype i) {
        for (const Literal &literal : m_buckets.at(bucket)) {
            const KeyPattern &pattern = m_patterns.at(literal.pattern);
            qsizetype &runEnd = runEnds[size_t(literal.pattern)];
            if (pattern.lead == MatchLead::UpperName && i < runEnd)
                continue;
            // ICU looks behind for the boundary past marks only, never past ASCII.
            if (pattern.wordStart && pattern.lead != MatchLead::UpperName && i > 0 && isAsciiWordUnit(units[i - 1]))
                continue;
            qsizetype end = literal.caseInsensitive ? foldedEnd(units, n, i, literal.text) : exactEnd(units, n, i, literal.text);
            if (end == notFound)
                continue;
            qsizetype position = i;
            if (pattern.lead == MatchLead::UpperName) {
                // Runs do not overlap and each is walked once, from either side of this literal.
                while (position > 0 && isUpperNameUnit(QChar(units[position - 1])))
                    --position;
                while (end < n && isUpperNameUnit(QChar(units[end])))
                    ++end;
                runEnd = end;
            }
            if (pattern.wordStart && pattern.lead == MatchLead::UpperName && position > 0 && isAsciiWordUnit(units[position - 1]))
                continue;
            if (pattern.follows && end != insideExpansion && !pattern.follows(text, end))
                continue;
            QList<qsizetype> &list = positions[literal.pattern];
            if (list.isEmpty() || list.constLast() != position)
                list.append(position);
        }
    };
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c0 = units[i], c1 = units[i + 1];
        if ((c0 | c1) < 0x80) {
            if (const quint8 bucket = m_ascii[(c0 << 7) | c1])
                check(bucket, i);
            continue;
        }
        // Outside ASCII only the case-insensitive literals can begin here, through folding.
        char first[3], second[3];
        const int count = foldToAscii(c0, first);
        if (count == 0)
            continue;
        char f1 = first[1];
        if (count == 1) {
            if (i + 1 >= n || foldToAscii(c1, second) == 0)
                continue;
            f1 = second[0];
        }
        if (const quint8 bucket = m_folded[bigramOf(char16_t(first[0]), char16_t(f1))])
            check(bucket, i);
    }
    return positions;
}

KeySearch::KeySearch(const KeyPatternSet &patterns, const QString &text, bool prefiltered)
    : m_patterns(patterns)
    , m_text(text)
    , m_view(Text::icuAlias(text))
    , m_prefiltered(prefiltered)
{
    if (prefiltered)
        m_positions = patterns.literalPositions(text);
}

QList<IcuRegex::Match> KeySearch::matches(qsizetype index) const
{
    QList<IcuRegex::Match> out;
    forEachMatch(index, [&out](IcuRegex::Match &&match) {
        out.append(std::move(match));
        return true;
    });
    return out;
}

void KeySearch::forEachMatch(qsizetype index, const std::function<bool(IcuRegex::Match &&)> &visit) const
{
    const KeyPattern &pattern = m_patterns.at(index);
    if (m_prefiltered && pattern.matchAt) {
        qsizetype end = 0;
        for (const qsizetype p : m_positions.at(index)) {
            if (p < end)
                continue;
            if (std::optional<IcuRegex::Match> match = pattern.matchAt(m_text, p)) {
                end = std::max(match->end, p + 1);
                if (!visit(std::move(*match)))
                    return;
            }
        }
        return;
    }
    const auto matcher = pattern.regex->matcher(m_view);
    if (!matcher)
        return;
    if (!m_prefiltered) {
        while (matcher->find())
            if (!visit(IcuRegex::currentMatch(*matcher, m_text)))
                return;
        return;
    }
    // The same walk as find(): the leftmost start that matches, then on from the match's end.
    qsizetype end = 0, tried = -1;
    for (const qsizetype p : m_positions.at(index)) {
        for (const qsizetype start : matchStarts(m_text, p, pattern.lead)) {
            if (start < end || start <= tried)
                continue;
            tried = start;
            UErrorCode status = U_ZERO_ERROR;
            if (matcher->lookingAt(int64_t(start), status) && U_SUCCESS(status)) {
                IcuRegex::Match match = IcuRegex::currentMatch(*matcher, m_text);
                end = std::max(match.end, start + 1);
                if (!visit(std::move(match)))
                    return;
                break;
            }
        }
    }
}
