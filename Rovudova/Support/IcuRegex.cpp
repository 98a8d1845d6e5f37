#include "IcuRegex.h"

#include "Logging.h"
#include "Text.h"

IcuRegex::IcuRegex(QString pattern, uint32_t flags)
    : m_source(std::move(pattern))
    , m_flags(flags)
{
}

void IcuRegex::compile() const
{
    std::call_once(m_once, [this] {
        UErrorCode status = U_ZERO_ERROR;
        UParseError parseError{};
        std::unique_ptr<icu::RegexPattern> compiled(
            icu::RegexPattern::compile(Text::toIcu(m_source), m_flags, parseError, status));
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
    while (m->find())
        out.append(currentMatch(*m, text));
    return out;
}
