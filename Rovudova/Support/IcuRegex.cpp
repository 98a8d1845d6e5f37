/*
 * Compiles an ICU pattern at first use and answers match questions about QString texts. Every
 * query goes the same way: matcher() asks pattern(), which runs compile(), and makes a new matcher
 * over that one text; currentMatch() copies offsets and groups out of it where they are wanted.
 * Before compiling, withLinearIntervals() rewrites open intervals, finding the repeated atom with
 * classAtomEnd(). A pattern that does not compile matches nothing, so isValid() or errorText() is
 * needed to tell that from a plain miss.
 */
#include "Support/IcuRegex.h"

#include "Support/Logging.h"
#include "Support/Text.h"

IcuRegex::IcuRegex(QString pattern, uint32_t flags)
    : m_source(std::move(pattern))
    , m_flags(flags)
{
}

namespace {

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Where the character-class atom that begins at i ends (one past it), or -1 when the atom
// there is not a plain class: a set "[…]", an escape "\d", "\p{…}", or ".".
qsizetype classAtomEnd(const QString &p, qsizetype i)
{
    const qsizetype n = p.size();
    if (p.at(i) == u'.')
        return i + 1;
    if (p.at(i) == u'\\') {
        if (i + 1 >= n)
            return -1;
        const QChar e = p.at(i + 1);
        if (e == u'p' || e == u'P') {
            const qsizetype close = p.indexOf(u'}', i + 2);
            return (i + 2 < n && p.at(i + 2) == u'{' && close > 0) ? close + 1 : -1;
        }
        // Escapes that stand for one character of a class or for one given character.
        static const QString single = QStringLiteral("dDsSwWhHvV.\\-_/+*?()[]{}|^$@:=!\"'`&;,<>~#%");
        // Escapes outside this list, such as the boundary "\b" or a back reference "\1", are no
        // class and give -1.
        return single.contains(e) ? i + 2 : -1;
    }
    if (p.at(i) != u'[')
        return -1;
    // A set, nested sets and escapes inside followed; a "]" first in the set is read
    // differently by different engines, so such a set is left alone.
    qsizetype j = i + 1;
    if (j < n && p.at(j) == u'^')
        ++j;
    if (j < n && p.at(j) == u']')
        return -1;
    // In "[a[b]c]" the depth goes 1, 2, 1, 0 and the end is 7. The character after a backslash is
    // skipped, so "\]" closes nothing; a set still open at the end of the pattern gives -1.
    int depth = 1;
    for (; j < n; ++j) {
        const QChar c = p.at(j);
        if (c == u'\\') {
            ++j;
        } else if (c == u'[') {
            ++depth;
        } else if (c == u']' && --depth == 0) {
            return j + 1;
        }
    }
    return -1;
}

} // namespace

QString IcuRegex::withLinearIntervals(const QString &pattern, uint32_t flags)
{
    // With these flags or marks a brace, space or bracket may mean something else than the scan
    // below assumes, so the pattern is returned unchanged.
    if ((flags & UREGEX_COMMENTS) || (flags & UREGEX_LITERAL) || pattern.contains(QStringLiteral("\\Q"))
        || pattern.contains(QStringLiteral("(?x")) || pattern.contains(QStringLiteral("(?-")))
        return pattern;
    QString out;
    out.reserve(pattern.size() + 16);
    const qsizetype n = pattern.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype atomEnd = classAtomEnd(pattern, i);
        if (atomEnd < 0) {
            // Not a class: copy it, an escape with the character it escapes.
            const qsizetype step = (pattern.at(i) == u'\\' && i + 1 < n) ? 2 : 1;
            out += QStringView(pattern).mid(i, step);
            i += step;
            continue;
        }
        const QStringView atom = QStringView(pattern).mid(i, atomEnd - i);
        // "{n,}" right after it?
        qsizetype j = atomEnd;
        if (j < n && pattern.at(j) == u'{') {
            qsizetype k = j + 1;
            while (k < n && isAsciiDigit(pattern.at(k)))
                ++k;
            // At least one digit, then exactly ",}": "{3}" and "{3,5}" are bounded and stay as
            // they stand.
            if (k > j + 1 && k + 1 < n && pattern.at(k) == u',' && pattern.at(k + 1) == u'}') {
                const QStringView count = QStringView(pattern).mid(j + 1, k - j - 1);
                qsizetype end = k + 2;
                QStringView mode; // lazy or possessive, carried over to the star
                if (end < n && (pattern.at(end) == u'?' || pattern.at(end) == u'+'))
                    mode = QStringView(pattern).mid(end++, 1);
                // "\d{3,}?" becomes "\d{3}\d*?". An atom is never a group, so writing it twice
                // does not shift the numbers of the capture groups.
                out += atom;
                out += u'{';
                out += count;
                out += u'}';
                out += atom;
                out += u'*';
                out += mode;
                i = end;
                continue;
            }
        }
        out += atom;
        i = atomEnd;
    }
    return out;
}

// Concurrent first callers wait here until one of them has finished. A failure is kept too and not
// tried again. m_pattern and m_error are written nowhere else, so they can be read without a lock
// after this call.
void IcuRegex::compile() const
{
    std::call_once(m_once, [this] {
        UErrorCode status = U_ZERO_ERROR;
        UParseError parseError{};
        std::unique_ptr<icu::RegexPattern> compiled(
            icu::RegexPattern::compile(Text::toIcu(withLinearIntervals(m_source, m_flags)), m_flags, parseError, status));
        if (U_FAILURE(status)) {
            // The error and its offset are told about the expression as written.
            status = U_ZERO_ERROR;
            parseError = {};
            // If the source compiles where the rewritten form did not, it is used as it stands.
            compiled.reset(icu::RegexPattern::compile(Text::toIcu(m_source), m_flags, parseError, status));
        }
        if (U_FAILURE(status)) {
            m_error = QStringLiteral("%1 at offset %2").arg(QString::fromLatin1(u_errorName(status))).arg(parseError.offset);
            qCWarning(lcApp) << "regular expression does not compile:" << m_error;
            return;
        }
        m_pattern = std::move(compiled);
    });
}

bool IcuRegex::isValid() const { return pattern() != nullptr; }

QString IcuRegex::errorText() const
{
    compile();
    return m_error;
}

const icu::RegexPattern *IcuRegex::pattern() const
{
    compile();
    return m_pattern.get();
}

// Null when the pattern does not compile, so callers check it first. The matcher refers to the
// compiled pattern, so this IcuRegex must outlive it as well.
std::unique_ptr<icu::RegexMatcher> IcuRegex::matcher(const icu::UnicodeString &input) const
{
    const icu::RegexPattern *p = pattern();
    if (!p)
        return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> m(p->matcher(input, status));
    if (U_FAILURE(status))
        return nullptr;
    return m;
}

IcuRegex::Match IcuRegex::currentMatch(const icu::RegexMatcher &m, const QString &text)
{
    IcuRegex::Match match;
    UErrorCode status = U_ZERO_ERROR;
    match.start = m.start(status);
    match.end = m.end(status);
    const int32_t groups = m.groupCount();
    // groupCount() leaves out the whole match, hence "<=" to take group 0 too. Both lists grow by
    // one at each step, so index g means the same group in each.
    for (int32_t g = 0; g <= groups; ++g) {
        status = U_ZERO_ERROR;
        const int32_t s = m.start(g, status);
        const int32_t e = m.end(g, status);
        if (U_FAILURE(status) || s < 0) {
            match.groups.append(QString());
            match.groupStarts.append(-1);
        } else {
            match.groups.append(text.mid(s, e - s));
            match.groupStarts.append(s);
        }
    }
    return match;
}

bool IcuRegex::matchesWhole(const QString &text) const
{
    // Declared before the matcher that refers to it, so it is destroyed after it; the other
    // queries keep the same order.
    const icu::UnicodeString input = Text::icuAlias(text);
    auto m = matcher(input);
    UErrorCode status = U_ZERO_ERROR;
    return m && m->matches(status) && U_SUCCESS(status);
}

bool IcuRegex::matchesStart(const QString &text) const
{
    const icu::UnicodeString input = Text::icuAlias(text);
    auto m = matcher(input);
    UErrorCode status = U_ZERO_ERROR;
    return m && m->lookingAt(status) && U_SUCCESS(status);
}

bool IcuRegex::contains(const QString &text) const
{
    const icu::UnicodeString input = Text::icuAlias(text);
    auto m = matcher(input);
    // This find() reports no status, so an error while matching reads as no match.
    return m && m->find();
}

std::optional<IcuRegex::Match> IcuRegex::wholeMatch(const QString &text) const
{
    const icu::UnicodeString input = Text::icuAlias(text);
    auto m = matcher(input);
    UErrorCode status = U_ZERO_ERROR;
    if (!m || !m->matches(status) || U_FAILURE(status))
        return std::nullopt;
    return currentMatch(*m, text);
}

std::optional<IcuRegex::Match> IcuRegex::firstMatch(const QString &text, qsizetype from) const
{
    const icu::UnicodeString input = Text::icuAlias(text);
    auto m = matcher(input);
    // An offset equal to the size is let through, since an empty match can still stand there; a
    // negative one makes find() fail and gives none.
    if (!m || from > text.size())
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    if (!m->find(int64_t(from), status) || U_FAILURE(status))
        return std::nullopt;
    return currentMatch(*m, text);
}

QList<IcuRegex::Match> IcuRegex::allMatches(const QString &text) const
{
    QList<IcuRegex::Match> out;
    const icu::UnicodeString input = Text::icuAlias(text);
    auto m = matcher(input);
    if (!m)
        return out;
    // find() goes on from the end of the previous match and steps ahead after an empty one, so the
    // loop ends.
    while (m->find())
        out.append(currentMatch(*m, text));
    return out;
}
