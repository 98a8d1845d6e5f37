// Keys in longer texts (extract, analyze) and NAME=value pairs (parsePairs). Longer than a
// file here usually is: most of it is matching written by hand to give exactly the matches of
// ICU's expressions in linear time on hostile text, and each hand-written step reads best
// beside the expression it follows and the character tests both halves share.

#include "Detection/Detection.h"

#include "Detection/KeySearch.h"
#include "Support/IcuRegex.h"
#include "Support/Localization.h"
#include "Support/Text.h"

#include <QHash>
#include <QSet>

#include <unicode/uchar.h>

#include <algorithm>
#include <cstring>

namespace {

std::shared_ptr<const IcuRegex> compiled(const char *pattern)
{
    return std::make_shared<const IcuRegex>(QString::fromLatin1(pattern));
}

QStringList literals(std::initializer_list<const char *> items)
{
    QStringList out;
    for (const char *item : items)
        out.append(QString::fromLatin1(item));
    return out;
}

// Each command pattern with the literals that every one of its matches contains, and what
// must follow them. The literals of rows 1, 2 and 4 are their words exactly, so the check
// after a literal is the pattern's own next step.
struct CommandRow {
    Detection::CommandPattern pattern;
    QStringList literals;
    bool caseInsensitive;
    MatchLead lead;
    bool (*follows)(const QString &text, qsizetype end);
    bool wordStart; // \b before the word or name
};

// A set of ASCII characters, built from a literal at compile time.
struct AsciiSet {
    quint64 low = 0, high = 0;
    constexpr AsciiSet(const char *chars)
    {
        for (; *chars; ++chars) {
            const auto c = unsigned(*chars);
            (c < 64 ? low : high) |= quint64(1) << (c & 63);
        }
    }
    constexpr bool has(char16_t c) const { return c < 64 ? (low >> c) & 1 : c < 128 && ((high >> (c - 64)) & 1); }
};

// The sets the checks read, made once at compile time.
constexpr AsciiSet quotes("\"'"), colonSign(":"), equalsSign("="), colonOrEquals(":="), tokenPunctuation("._~+/=-");
constexpr AsciiSet notInAssignment("\"'`;&|"), notInField("\"'&,;}<>"), notInUser(":\"'"), notInPassword("\"'@");
constexpr AsciiSet notInUrlUser(":/@"), notInUrlPassword("@/"), atSign("@"), slackKinds("bpas");

char16_t unitAt(const QString &text, qsizetype i)
{
    return i < text.size() ? text.at(i).unicode() : 0;
}

// ICU's \s is the White_Space property, which is what Text::isWhitespace reads.
bool isSpaceUnit(char16_t c)
{
    return c < 0x80 ? c == u' ' || (c >= 0x09 && c <= 0x0D) : Text::isWhitespace(char32_t(c));
}

bool isSpace(const QString &text, qsizetype i)
{
    return i < text.size() && isSpaceUnit(text.at(i).unicode());
}

// Whether the four units from `units` are all blanks (U+0020): hostile text has runs of them.
bool fourBlanks(const void *units)
{
    quint64 block;
    std::memcpy(&block, units, sizeof block);
    return block == 0x0020002000200020ULL;
}

qsizetype skipSpaces(const QString &text, qsizetype i)
{
    const QChar *units = text.constData();
    const qsizetype n = text.size();
    while (i < n) {
        if (i + 4 <= n && fourBlanks(units + i)) {
            i += 4;
            continue;
        }
        if (!isSpaceUnit(units[i].unicode()))
            break;
        ++i;
    }
    return i;
}

bool isOneOf(const QString &text, qsizetype i, AsciiSet chars)
{
    return i < text.size() && chars.has(text.at(i).unicode());
}

qsizetype skipOneOf(const QString &text, qsizetype i, AsciiSet chars)
{
    return isOneOf(text, i, chars) ? i + 1 : i;
}

// A character of a value class written [^\s…]: anything but white space and `excluded`.
bool isValue(const QString &text, qsizetype i, AsciiSet excluded)
{
    if (i >= text.size())
        return false;
    const char16_t c = text.at(i).unicode();
    return !isSpaceUnit(c) && !excluded.has(c);
}

qsizetype skipValue(const QString &text, qsizetype i, AsciiSet excluded)
{
    const QChar *units = text.constData();
    const qsizetype n = text.size();
    for (; i < n; ++i) {
        const char16_t c = units[i].unicode();
        if (isSpaceUnit(c) || excluded.has(c))
            break;
    }
    return i;
}

// Whether `count` value characters stand from i. UTF-16 units are counted where ICU counts
// code points, which can only let more through. Reads no further than `count`: a value that
// goes on is the match's, and the search resumes after it.
bool valueFollows(const QString &text, qsizetype i, qsizetype count, AsciiSet excluded)
{
    for (qsizetype k = 0; k < count; ++k)
        if (!isValue(text, i + k, excluded))
            return false;
    return true;
}

// The checks below follow each command pattern from its literal to the shortest value it
// takes, step by step as ICU would, without going back: at every step the pattern's next
// class excludes what the step before takes, so giving characters back never helps. Where
// one passes, ICU's attempt succeeds (but for a word boundary or a case folding it checks
// at once); where one fails, no attempt is made. An attempt that fails costs ICU a walk over
// the run it stands on and back, so hostile text full of near misses would cost many.

// [A-Za-z0-9._~+/=-] under (?i): the long s and the Kelvin sign fold into it.
bool isTokenCharacter(const QString &text, qsizetype i)
{
    if (i >= text.size())
        return false;
    const char16_t c = text.at(i).unicode();
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || tokenPunctuation.has(c)
        || c == 0x017F || c == 0x212A;
}

// (bearer|basic|token)\s+([A-Za-z0-9._~+/=-]{16,})
bool tokenFollows(const QString &text, qsizetype end)
{
    if (!isSpace(text, end))
        return false;
    const qsizetype value = skipSpaces(text, end);
    for (qsizetype k = 0; k < 16; ++k)
        if (!isTokenCharacter(text, value + k))
            return false;
    return true;
}

// (x-api-key|…)\s*:\s*["']?([^\s"']{12,})
bool headerValueFollows(const QString &text, qsizetype end)
{
    const qsizetype colon = skipSpaces(text, end);
    if (!isOneOf(text, colon, colonSign))
        return false;
    return valueFollows(text, skipOneOf(text, skipSpaces(text, colon + 1), quotes), 12, quotes);
}

// Given the end of the whole A-Z, 0-9, "_" run that holds the name:
// [A-Z][A-Z0-9_]*(?:KEY|…)\s*=\s*["']?([^\s"'`;&|]{8,}). The run must end in one of the
// words with a character before it, since "=" can only come after the whole run.
bool assignmentFollows(const QString &text, qsizetype runEnd)
{
    static const char *const words[] = {"KEY", "TOKEN", "SECRET", "PASSWORD", "PASSWD", "PWD", "PAT", "CREDENTIAL", "CREDENTIALS"};
    const QStringView run = QStringView(text).left(runEnd);
    const bool named = std::any_of(std::begin(words), std::end(words), [&](const char *word) {
        const auto length = qsizetype(std::strlen(word));
        if (run.size() <= length || !run.endsWith(QLatin1String(word, length)))
            return false;
        const char16_t before = run.at(run.size() - length - 1).unicode();
        return (before >= u'A' && before <= u'Z') || (before >= u'0' && before <= u'9') || before == u'_';
    });
    if (!named)
        return false;
    const qsizetype equals = skipSpaces(text, runEnd);
    if (!isOneOf(text, equals, equalsSign))
        return false;
    return valueFollows(text, skipOneOf(text, skipSpaces(text, equals + 1), quotes), 8, notInAssignment);
}

// (api[_-]?key|…)["']?\s*[:=]\s*["']?([^\s"'&,;}<>]{8,})
bool fieldValueFollows(const QString &text, qsizetype end)
{
    const qsizetype separator = skipSpaces(text, skipOneOf(text, end, quotes));
    if (!isOneOf(text, separator, colonOrEquals))
        return false;
    return valueFollows(text, skipOneOf(text, skipSpaces(text, separator + 1), quotes), 8, notInField);
}

// (?<!\S)-u\s+["']?[^:\s"']+:([^\s"'@]{6,}), given the end of "-u"
bool userPasswordFollows(const QString &text, qsizetype end)
{
    const qsizetype start = end - 2;
    if ((start > 0 && !isSpace(text, start - 1)) || !isSpace(text, end))
        return false;
    const qsizetype user = skipOneOf(text, skipSpaces(text, end), quotes);
    const qsizetype colon = skipValue(text, user, notInUser);
    return colon > user && isOneOf(text, colon, colonSign) && valueFollows(text, colon + 1, 6, notInPassword);
}

// …://[^:/\s@]+:([^@/\s]{6,})@, given the end of "://"; neither run can hold another "://",
// so no character is read twice.
bool urlPasswordFollows(const QString &text, qsizetype end)
{
    const qsizetype colon = skipValue(text, end, notInUrlUser);
    if (colon == end || !isOneOf(text, colon, colonSign))
        return false;
    const qsizetype at = skipValue(text, colon + 1, notInUrlPassword);
    return at - (colon + 1) >= 6 && isOneOf(text, at, atSign);
}

// What each provider's expression needs after its literal, up to the shortest key it takes;
// each is exact, so ICU only starts where it matches.
template <bool (*inClass)(char16_t)>
bool runFollows(const QString &text, qsizetype i, qsizetype count)
{
    if (text.size() - i < count)
        return false;
    for (qsizetype k = 0; k < count; ++k)
        if (!inClass(text.at(i + k).unicode()))
            return false;
    return true;
}

bool isAlnum(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'); }
bool isAlnumUnderscore(char16_t c) { return isAlnum(c) || c == u'_'; }
bool isAlnumDash(char16_t c) { return isAlnum(c) || c == u'-'; }
bool isKeyUnit(char16_t c) { return isAlnum(c) || c == u'_' || c == u'-'; } // [A-Za-z0-9_-]
bool isUpperOrDigit(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'); }
bool isHexDigit(char16_t c) { return (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F') || (c >= u'0' && c <= u'9'); }

using Follows = bool (*)(const QString &, qsizetype);

Follows providerFollows(const QString &id)
{
    static const QHash<QString, Follows> table = {
        // sk-ant-[A-Za-z0-9_-]{30,}
        {QStringLiteral("anthropic"), [](const QString &t, qsizetype e) { return runFollows<isKeyUnit>(t, e, 30); }},
        // sk-(?:proj-|svcacct-)?[A-Za-z0-9_-]{32,}: the optional words are made of the class
        {QStringLiteral("openai"), [](const QString &t, qsizetype e) { return runFollows<isKeyUnit>(t, e, 32); }},
        // github_pat_[A-Za-z0-9_]{60,}|gh[pousr]_[A-Za-z0-9]{36,}
        {QStringLiteral("github"),
         [](const QString &t, qsizetype e) {
             return QStringView(t).left(e).endsWith(u"github_pat_") ? runFollows<isAlnumUnderscore>(t, e, 60)
                                                                     : runFollows<isAlnum>(t, e, 36);
         }},
        // (?:sk_live_|…|whsec_)[A-Za-z0-9]{20,}
        {QStringLiteral("stripe"), [](const QString &t, qsizetype e) { return runFollows<isAlnum>(t, e, 20); }},
        // (?:AKIA|ASIA)[A-Z0-9]{16}
        {QStringLiteral("aws"), [](const QString &t, qsizetype e) { return runFollows<isUpperOrDigit>(t, e, 16); }},
        // AIza[A-Za-z0-9_-]{35}
        {QStringLiteral("google"), [](const QString &t, qsizetype e) { return runFollows<isKeyUnit>(t, e, 35); }},
        // xox[bpas]-[A-Za-z0-9-]{20,}
        {QStringLiteral("slack"),
         [](const QString &t, qsizetype e) {
             return slackKinds.has(unitAt(t, e)) && unitAt(t, e + 1) == u'-' && runFollows<isAlnumDash>(t, e + 2, 20);
         }},
        // shp(?:at|ss|ca|pa)_[a-fA-F0-9]{32}
        {QStringLiteral("shopify"),
         [](const QString &t, qsizetype e) {
             const QStringView rest = QStringView(t).mid(e);
             return (rest.startsWith(u"at_") || rest.startsWith(u"ss_") || rest.startsWith(u"ca_") || rest.startsWith(u"pa_"))
                 && runFollows<isHexDigit>(t, e + 3, 32);
         }},
        // hf_[A-Za-z0-9]{30,}
        {QStringLiteral("huggingface"), [](const QString &t, qsizetype e) { return runFollows<isAlnum>(t, e, 30); }},
        // npm_[A-Za-z0-9]{36}
        {QStringLiteral("npm"), [](const QString &t, qsizetype e) { return runFollows<isAlnum>(t, e, 36); }},
        // glpat-[A-Za-z0-9_-]{20,}
        {QStringLiteral("gitlab"), [](const QString &t, qsizetype e) { return runFollows<isKeyUnit>(t, e, 20); }},
        // SG\.[A-Za-z0-9_-]{22}\.[A-Za-z0-9_-]{43}
        {QStringLiteral("sendgrid"),
         [](const QString &t, qsizetype e) {
             return runFollows<isKeyUnit>(t, e, 22) && unitAt(t, e + 22) == u'.' && runFollows<isKeyUnit>(t, e + 23, 43);
         }},
        // re_[A-Za-z0-9]{6,}_[A-Za-z0-9]{16,}: the first run ends where "_" can stand, and no
        // other "re_" begins inside it, so each run is walked once.
        {QStringLiteral("resend"),
         [](const QString &t, qsizetype e) {
             qsizetype r = e;
             while (r < t.size() && isAlnum(t.at(r).unicode()))
                 ++r;
             return r - e >= 6 && unitAt(t, r) == u'_' && runFollows<isAlnum>(t, r + 1, 16);
         }},
    };
    return table.value(id, nullptr);
}

const QList<CommandRow> &commandRows()
{
    static const QList<CommandRow> rows = [] {
        QList<CommandRow> out;
        auto add = [&out](const char *pattern, Detection::CommandTag tag, QStringList literals, bool caseInsensitive, MatchLead lead,
                          bool (*follows)(const QString &, qsizetype)) {
            const bool wordStart = QLatin1String(pattern).contains(QLatin1String("\\b("));
            out.append(CommandRow{{compiled(pattern), tag}, std::move(literals), caseInsensitive, lead, follows, wordStart});
        };
        // Authorization: Bearer …, Basic …, token …
        add("(?i)\\b(bearer|basic|token)\\s+([A-Za-z0-9._~+/=-]{16,})", Detection::CommandTag::header,
            literals({"bearer", "basic", "token"}), true, MatchLead::AtLiteral, tokenFollows);
        // X-API-Key: … and the other key headers
        add("(?i)\\b(x-api-key|api-key|x-auth-token|x-access-token|private-token|x-shopify-access-token)"
            "\\s*:\\s*[\"']?([^\\s\"']{12,})",
            Detection::CommandTag::header,
            literals({"x-api-key", "api-key", "x-auth-token", "x-access-token", "private-token", "x-shopify-access-token"}), true,
            MatchLead::AtLiteral, headerValueFollows);
        // SOME_API_KEY=… in a shell line or a dotenv file
        add("\\b([A-Z][A-Z0-9_]*(?:KEY|TOKEN|SECRET|PASSWORD|PASSWD|PWD|PAT|CREDENTIAL|CREDENTIALS))"
            "\\s*=\\s*[\"']?([^\\s\"'`;&|]{8,})",
            Detection::CommandTag::env, literals({"KEY", "TOKEN", "SECRET", "PASSWORD", "PASSWD", "PWD", "PAT", "CREDENTIAL"}),
            false, MatchLead::UpperName, assignmentFollows);
        // "api_key": "…", secret = …, password: … in JSON, YAML, TOML or query strings
        add("(?i)[\"']?\\b(api[_-]?key|access[_-]?token|auth[_-]?token|secret[_-]?key|client[_-]?secret|apikey|token"
            "|secret|password|passwd)[\"']?\\s*[:=]\\s*[\"']?([^\\s\"'&,;}<>]{8,})",
            Detection::CommandTag::field,
            literals({"apikey", "api_key", "api-key", "accesstoken", "access_token", "access-token", "authtoken", "auth_token",
                      "auth-token", "secretkey", "secret_key", "secret-key", "clientsecret", "client_secret", "client-secret",
                      "token", "secret", "password", "passwd"}),
            true, MatchLead::OptionalQuote, fieldValueFollows);
        // curl -u user:password
        add("(?<!\\S)-u\\s+[\"']?[^:\\s\"']+:([^\\s\"'@]{6,})", Detection::CommandTag::basic, literals({"-u"}), false,
            MatchLead::AtLiteral, userPasswordFollows);
        // scheme://user:password@host
        add("[a-z][a-z0-9+.-]*://[^:/\\s@]+:([^@/\\s]{6,})@", Detection::CommandTag::url, literals({"://"}), false,
            MatchLead::UrlScheme, urlPasswordFollows);
        return out;
    }();
    return rows;
}

const std::shared_ptr<const IcuRegex> &urlHostRegex()
{
    static const std::shared_ptr<const IcuRegex> regex = compiled("https?://([A-Za-z0-9.-]+)");
    return regex;
}

// Whether `word` (ASCII) stands in the text at i.
template <size_t N>
bool startsAt(const QString &text, qsizetype i, const char16_t (&word)[N])
{
    constexpr qsizetype length = qsizetype(N) - 1;
    if (text.size() - i < length)
        return false;
    for (qsizetype k = 0; k < length; ++k)
        if (text.at(i + k).unicode() != word[k])
            return false;
    return true;
}

bool isHostCharacter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.' || c == u'-';
}

// https?://([A-Za-z0-9.-]+) where it begins at `start`: where its host begins and the match
// ends. Every "https://x" in a text is a match, so hostile text would make ICU start one at
// every few characters.
std::optional<std::pair<qsizetype, qsizetype>> urlHostSpan(const QString &text, qsizetype start)
{
    // Without a host after "https://" there is no match either: "http" would need "://".
    if (!startsAt(text, start, u"http"))
        return std::nullopt;
    const qsizetype host = startsAt(text, start + 4, u"s://") ? start + 8 : startsAt(text, start + 4, u"://") ? start + 7 : start;
    if (host == start)
        return std::nullopt;
    qsizetype end = host;
    while (end < text.size() && isHostCharacter(text.at(end)))
        ++end;
    if (end == host)
        return std::nullopt;
    return std::pair{host, end};
}

std::optional<IcuRegex::Match> urlHostAt(const QString &text, qsizetype start)
{
    const auto span = urlHostSpan(text, start);
    if (!span)
        return std::nullopt;
    const auto [host, end] = *span;
    return IcuRegex::Match{start, end, {text.mid(start, end - start), text.mid(host, end - host)}, {start, host}};
}

const QList<KeyPattern> &urlHostPatterns()
{
    static const QList<KeyPattern> patterns = {{urlHostRegex(), literals({"http"}), false, MatchLead::AtLiteral,
                                                 [](const QString &text, qsizetype end) {
                                                     return startsAt(text, end, u"://") || startsAt(text, end, u"s://");
                                                 },
                                                 urlHostAt}};
    return patterns;
}

// Everything extract() runs, indexed once: the providers' patterns, the command patterns and
// the URL host pattern, in this order.
struct ExtractionPatterns {
    qsizetype providers = 0; // the command patterns follow them
    qsizetype urlHost = 0;
    KeyPatternSet set;
};

const ExtractionPatterns &extractionPatterns()
{
    static const ExtractionPatterns patterns = [] {
        QList<KeyPattern> list;
        for (const ServiceProvider::SearchPattern &search : ServiceProvider::searchPatterns())
            list.append(KeyPattern{search.regex, ServiceProvider::searchLiterals(search.provider.id), false, MatchLead::AtLiteral,
                                   providerFollows(search.provider.id)});
        const qsizetype providers = list.size();
        for (const CommandRow &row : commandRows())
            list.append(KeyPattern{row.pattern.regex, row.literals, row.caseInsensitive, row.lead, row.follows, nullptr, row.wordStart});
        const qsizetype urlHost = list.size();
        list.append(urlHostPatterns());
        return ExtractionPatterns{providers, urlHost, KeyPatternSet(std::move(list))};
    }();
    return patterns;
}

} // namespace

const KeyPatternSet &extractionPatternSet()
{
    return extractionPatterns().set;
}

namespace {

const KeyPatternSet &urlHostSet()
{
    static const KeyPatternSet set(urlHostPatterns());
    return set;
}

std::optional<QString> firstProviderHost(const KeySearch &search, qsizetype pattern)
{
    // A text can hold an address every few characters: they are looked at one by one, and
    // only a host with a dot is looked up, since every host of the table has one (and so
    // has every name that ends in one of them).
    std::optional<QString> found;
    auto consider = [&found](QStringView host) {
        if (!host.contains(u'.'))
            return true;
        const QString name = host.toString();
        if (ServiceProvider::forHost(name))
            found = name;
        return !found;
    };
    if (!search.prefiltered()) {
        search.forEachMatch(pattern, [&consider](IcuRegex::Match &&match) { return consider(match.captured(1)); });
        return found;
    }
    // The walk of KeySearch::forEachMatch, without making a match of each address.
    const QString &text = search.text();
    qsizetype end = 0;
    for (const qsizetype p : search.positions(pattern)) {
        if (p < end)
            continue;
        if (const auto span = urlHostSpan(text, p)) {
            end = std::max(span->second, p + 1);
            if (!consider(QStringView(text).mid(span->first, span->second - span->first)))
                break;
        }
    }
    return found;
}

// Quotes and separators that cling to a value copied out of code, and a trailing backslash
// of a continued shell line.
QString cleaned(const QString &candidate)
{
    static const QString trim = QStringLiteral("\"'`,;)");
    qsizetype begin = 0, end = candidate.size();
    while (begin < end && trim.contains(candidate.at(begin)))
        ++begin;
    while (end > begin && trim.contains(candidate.at(end - 1)))
        --end;
    QString out = candidate.mid(begin, end - begin);
    if (out.endsWith(u'\\'))
        out.chop(1);
    return out;
}

QString commandNote(Detection::CommandTag tag, const std::optional<QString> &name)
{
    switch (tag) {
    case Detection::CommandTag::header: return Tr::tr("Đã tách token từ header của lệnh");
    case Detection::CommandTag::basic:
    case Detection::CommandTag::url: return Tr::tr("Đã tách mật khẩu từ lệnh / URL");
    case Detection::CommandTag::env: return Tr::text("Đã tách giá trị của %@", name ? *name : Tr::tr("biến"));
    case Detection::CommandTag::field: return Tr::tr("Đã tách giá trị từ đoạn cấu hình");
    }
    return {};
}

// `whole` is detect(text) when the caller made it already.
QList<Detection> extractWith(const QString &text, const std::optional<QString> &host, bool prefiltered,
                             std::optional<Detection> whole = std::nullopt)
{
    // The whole text is rarely a key itself: it is described only when it is one.
    if (whole ? whole->confidence >= 0.75 : Detection::confidenceOf(text) >= 0.75)
        return {Detection::applyHostHint(whole ? *whole : Detection::detect(text), host)};

    const ExtractionPatterns &patterns = extractionPatterns();
    const KeySearch search(patterns.set, text, prefiltered);
    const std::optional<QString> hint = host ? host : firstProviderHost(search, patterns.urlHost);

    QSet<QString> seen;
    QList<Detection> results;
    // Candidates shorter than 6 characters, placeholders and values already taken are skipped.
    auto take = [&seen](const QString &value) {
        if (!KeyText::hasMoreCharacters(value, 5) || seen.contains(value) || isPlaceholder(value))
            return false;
        seen.insert(value);
        return true;
    };

    for (qsizetype p = 0; p < patterns.providers; ++p) {
        for (const IcuRegex::Match &match : search.matches(p)) {
            const QString candidate = cleaned(match.captured());
            if (!take(candidate))
                continue;
            // The detection keeps what detect() finds: a GitHub refresh token matches the
            // pattern, yet no prefix names it.
            Detection d = Detection::detect(candidate);
            d.notes.prepend(Tr::tr("Đã tách key ra khỏi đoạn văn bản"));
            d.confidence = std::max(d.confidence, 0.95);
            results.append(Detection::applyHostHint(std::move(d), hint));
        }
    }

    static const QStringList unnamedWords = {QStringLiteral("bearer"), QStringLiteral("basic"), QStringLiteral("token")};
    const QList<CommandRow> &rows = commandRows();
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const Detection::CommandTag tag = rows.at(r).pattern.tag;
        for (const IcuRegex::Match &match : search.matches(patterns.providers + r)) {
            const QString raw = match.groups.constLast();
            if (raw.isNull())
                continue;
            std::optional<QString> name;
            if (tag == Detection::CommandTag::env) {
                name = match.captured(1);
            } else if (tag != Detection::CommandTag::basic && tag != Detection::CommandTag::url) {
                const QString word = match.captured(1);
                if (!unnamedWords.contains(Text::lower(word)))
                    name = normalizedEnvName(QString(word).replace(u'-', u'_'));
            }

            // Passwords pass unfiltered; anything else must look random enough, and a header or
            // configuration value must not read like an identifier or an address. The cheap
            // tests go first: detect() only runs on values of low entropy.
            double base = 0.8;
            const bool password = name && (name->contains(u"PASS") || name->contains(u"PWD"));
            if (tag != Detection::CommandTag::basic && tag != Detection::CommandTag::url && !password) {
                if (tag != Detection::CommandTag::env && (raw.startsWith(u"http") || looksLikeIdentifier(raw)))
                    continue;
                if (shannonEntropy(raw) < 3.0 && Detection::detect(raw).confidence < 0.5)
                    continue;
                base = 0.85;
            }

            const QString value = cleaned(raw);
            if (!take(value))
                continue;
            Detection d = Detection::detect(value);
            if (name && !d.provider)
                d.envName = name;
            d.notes.prepend(commandNote(tag, name));
            d.confidence = std::max(d.confidence, d.provider ? 0.95 : base);
            results.append(Detection::applyHostHint(std::move(d), hint));
        }
    }

    std::stable_sort(results.begin(), results.end(),
                     [](const Detection &a, const Detection &b) { return a.confidence > b.confidence; });
    return results;
}

} // namespace

const QList<Detection::CommandPattern> &Detection::commandPatterns()
{
    static const QList<CommandPattern> patterns = [] {
        QList<CommandPattern> out;
        for (const CommandRow &row : commandRows())
            out.append(row.pattern);
        return out;
    }();
    return patterns;
}

const IcuRegex &Detection::urlHostPattern()
{
    return *urlHostRegex();
}

QList<Detection> Detection::extract(const QString &text, const std::optional<QString> &host)
{
    return extractWith(text, host, true);
}

QList<Detection> Detection::extractUnfiltered(const QString &text, const std::optional<QString> &host)
{
    return extractWith(text, host, false);
}

Detection Detection::analyze(const QString &text, const std::optional<QString> &host)
{
    const Detection d = detect(text);
    if (d.confidence >= 0.75 || !KeyText::hasMoreCharacters(text, 11))
        return applyHostHint(d, host);
    const QList<Detection> found = extractWith(text, host, true, d);
    return found.isEmpty() ? d : found.constFirst();
}

std::optional<QString> Detection::hostFromText(const QString &text)
{
    return firstProviderHost(KeySearch(urlHostSet(), text), 0);
}

namespace {

// The two expressions of parsePairs; the matchers below give exactly their matches. Line
// breaks end a value and never stand for the optional white space: an empty "NAME=" must not
// take the next line as its value.
const IcuRegex &pairLinePattern()
{
    static const IcuRegex pattern(QStringLiteral(
        "(?m)^\\h*(?:export\\h+)?[\"']?([A-Za-z][A-Za-z0-9_]{1,63})[\"']?\\h*[:=]\\h*[\"']?"
        "([^\"'\\s,#][^\"'\\n,]*?)[\"']?\\h*,?\\h*$"));
    return pattern;
}

const IcuRegex &pairMemberPattern()
{
    static const IcuRegex pattern(QStringLiteral("\"([A-Za-z][A-Za-z0-9_]{1,63})\"\\s*:\\s*\"([^\"\\n]{4,})\""));
    return pattern;
}

// A text of a single line holds one attempt of the line expression, whose lazy value tries
// the end of the line after every character: ICU spends a saved state on each. By hand, with
// the runs of white space behind each step walked once, both stay linear.
// Where a match of one of parsePairs' expressions lies: the whole match, the name, the value.
struct PairSpan {
    qsizetype start, end, name, nameEnd, value, valueEnd;
};

class PairScanner {
public:
    explicit PairScanner(const QString &text)
        : m_text(text)
        , m_units(reinterpret_cast<const char16_t *>(text.utf16()))
        , m_size(text.size())
    {
    }

    QList<PairSpan> lines() const
    {
        QList<PairSpan> out;
        // ICU's find for an expression that begins with ^ in multi-line mode: the start of
        // the text, then after each line break (CR LF as one), from the end of a match on.
        for (qsizetype start = 0; start <= m_size;) {
            qsizetype next = start;
            if (std::optional<PairSpan> match = lineAt(start)) {
                next = match->end;
                out.append(std::move(*match));
            }
            while (next < m_size && !isLineBreak(m_units[next])) {
                ++next;
                // Four units at a time while none is below U+000E or beyond ASCII.
                for (quint64 block; next + 4 <= m_size; next += 4) {
                    std::memcpy(&block, m_units + next, sizeof block);
                    if ((block & 0xFF80FF80FF80FF80ULL) || ((block - 0x000E000E000E000EULL) & 0x8000800080008000ULL))
                        break;
                }
            }
            if (next >= m_size)
                break;
            if (m_units[next] == u'\r' && next + 1 < m_size && m_units[next + 1] == u'\n')
                ++next;
            start = next + 1;
        }
        return out;
    }

    QList<PairSpan> members() const
    {
        QList<PairSpan> out;
        for (qsizetype from = 0;;) {
            // A plain walk: quotes can stand every few characters, and a search call per quote
            // costs more than the walk.
            qsizetype quote = from;
            while (quote < m_size && m_units[quote] != u'"')
                ++quote;
            if (quote >= m_size)
                break;
            std::optional<PairSpan> match = memberAt(quote);
            from = match ? match->end : quote + 1;
            if (match)
                out.append(std::move(*match));
        }
        return out;
    }

private:
    char16_t at(qsizetype i) const { return i < m_size ? m_units[i] : 0; }
    // LF, VT, FF, CR, NEL, LS and PS: ICU's line terminators.
    static bool isLineBreak(char16_t c) { return c <= 0x0D ? c >= 0x0A : c == 0x85 || c == 0x2028 || c == 0x2029; }
    static bool isQuote(char16_t c) { return c == u'"' || c == u'\''; }
    static bool isLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
    static bool isNameUnit(char16_t c) { return isLetter(c) || (c >= u'0' && c <= u'9') || c == u'_'; }
    // \h: a tab or a space separator.
    static bool isHorizontal(char16_t c)
    {
        return c == u'\t' || c == u' ' || (c >= 0x80 && u_charType(UChar32(c)) == U_SPACE_SEPARATOR);
    }
    qsizetype skipHorizontal(qsizetype i) const
    {
        while (i < m_size) {
            if (i + 4 <= m_size && fourBlanks(m_units + i)) {
                i += 4;
                continue;
            }
            if (!isHorizontal(m_units[i]))
                break;
            ++i;
        }
        return i;
    }
    // \s: White_Space, which lies in the BMP.
    qsizetype skipWhitespace(qsizetype i) const
    {
        while (i < m_size && Text::isWhitespace(char32_t(m_units[i])))
            ++i;
        return i;
    }
    // $ in multi-line mode: the end, or before a line break, but never between CR and LF.
    bool atLineEnd(qsizetype i) const
    {
        if (i >= m_size)
            return true;
        const char16_t c = m_units[i];
        return isLineBreak(c) && !(c == u'\n' && i > 0 && m_units[i - 1] == u'\r');
    }
    // [A-Za-z][A-Za-z0-9_]{1,63} where nothing of the class may follow: the whole run or none.
    qsizetype nameEnd(qsizetype begin) const
    {
        if (!isLetter(at(begin)))
            return -1;
        qsizetype end = begin + 1;
        while (end < m_size && end - begin <= 64 && isNameUnit(m_units[end]))
            ++end;
        return end - begin >= 2 && end - begin <= 64 ? end : -1;
    }

    static PairSpan match(qsizetype start, qsizetype end, qsizetype name, qsizetype nameEnd, qsizetype value,
                          qsizetype valueEnd)
    {
        return {start, end, name, nameEnd, value, valueEnd};
    }

    // ^\h*(?:export\h+)?…: "export" and its blanks are the prefix when the rest then matches;
    // else "export" may be the name itself. Every other step takes what it can, since the
    // step after it can never take what it gave back.
    std::optional<PairSpan> lineAt(qsizetype start) const
    {
        const qsizetype indent = skipHorizontal(start);
        if (QStringView(m_text).mid(indent).startsWith(u"export") && isHorizontal(at(indent + 6)))
            if (std::optional<PairSpan> found = lineFrom(start, skipHorizontal(indent + 6)))
                return found;
        return lineFrom(start, indent);
    }

    // ["']?(name)["']?\h*[:=]\h*["']?([^"'\s,#][^"'\n,]*?)["']?\h*,?\h*$ from `from`.
    std::optional<PairSpan> lineFrom(qsizetype start, qsizetype from) const
    {
        const qsizetype name = isQuote(at(from)) ? from + 1 : from;
        const qsizetype end = nameEnd(name);
        if (end < 0)
            return std::nullopt;
        const qsizetype separator = skipHorizontal(isQuote(at(end)) ? end + 1 : end);
        if (at(separator) != u':' && at(separator) != u'=')
            return std::nullopt;
        qsizetype value = skipHorizontal(separator + 1);
        if (isQuote(at(value)))
            ++value;
        if (value >= m_size)
            return std::nullopt;
        const char16_t first = m_units[value];
        if (isQuote(first) || first == u',' || first == u'#' || Text::isWhitespace(char32_t(first)))
            return std::nullopt;
        // The lazy value ends before the first place where the rest reaches the line's end.
        // Inside a run of blanks the rest is the same from every place: it is walked once.
        qsizetype blanksEnd = 0, lastAfterBlanks = -1, lastEnd = 0;
        bool lastReachesEnd = false;
        for (qsizetype p = value + 1;; ++p) {
            // A printable ASCII character that is no quote and no comma: the rest cannot
            // begin here, and the value goes on.
            if (p < m_size) {
                const char16_t c = m_units[p];
                if (c > u' ' && c < 0x80 && !isQuote(c) && c != u',')
                    continue;
            }
            qsizetype afterBlanks;
            if (p < m_size && isQuote(m_units[p])) {
                afterBlanks = skipHorizontal(p + 1);
            } else {
                if (p >= blanksEnd)
                    blanksEnd = skipHorizontal(p);
                afterBlanks = blanksEnd;
            }
            if (afterBlanks != lastAfterBlanks) {
                lastAfterBlanks = afterBlanks;
                lastEnd = at(afterBlanks) == u',' ? skipHorizontal(afterBlanks + 1) : afterBlanks;
                lastReachesEnd = atLineEnd(lastEnd);
            }
            if (lastReachesEnd)
                return match(start, lastEnd, name, end, value, p);
            if (p >= m_size || isQuote(m_units[p]) || m_units[p] == u'\n' || m_units[p] == u',')
                return std::nullopt;
        }
    }

    // "(name)"\s*:\s*"([^"\n]{4,})" at a double quote.
    std::optional<PairSpan> memberAt(qsizetype quote) const
    {
        const qsizetype name = quote + 1;
        const qsizetype end = nameEnd(name);
        if (end < 0 || at(end) != u'"')
            return std::nullopt;
        const qsizetype colon = skipWhitespace(end + 1);
        if (at(colon) != u':')
            return std::nullopt;
        const qsizetype open = skipWhitespace(colon + 1);
        if (at(open) != u'"')
            return std::nullopt;
        qsizetype close = open + 1, characters = 0;
        for (; close < m_size && m_units[close] != u'"' && m_units[close] != u'\n'; ++characters)
            close += QChar::isHighSurrogate(m_units[close]) && QChar::isLowSurrogate(at(close + 1)) ? 2 : 1;
        if (characters < 4 || at(close) != u'"')
            return std::nullopt;
        return match(quote, close + 1, name, end, open + 1, close);
    }

    const QString &m_text;
    const char16_t *m_units;
    qsizetype m_size;
};

} // namespace

PairMatches pairMatches(const QString &text, bool byHand)
{
    if (!byHand)
        return {pairLinePattern().allMatches(text), pairMemberPattern().allMatches(text)};
    auto matches = [&text](const QList<PairSpan> &spans) {
        QList<IcuRegex::Match> out;
        for (const PairSpan &s : spans)
            out.append({s.start, s.end,
                        {text.mid(s.start, s.end - s.start), text.mid(s.name, s.nameEnd - s.name),
                         text.mid(s.value, s.valueEnd - s.value)},
                        {s.start, s.name, s.value}});
        return out;
    };
    const PairScanner scanner(text);
    return {matches(scanner.lines()), matches(scanner.members())};
}

QList<Detection::Pair> Detection::parsePairs(const QString &text)
{
    const PairScanner scanner(text);
    QList<Pair> pairs;
    QSet<QString> names;
    // A configuration names the same few keys again and again (every line of a JSON log has
    // its "type"): each name is normalised once, and a name already taken skips the value.
    QHash<QString, QString> normalized;
    auto nameOf = [&text, &normalized](const PairSpan &span) {
        // A key that only points into the text, for the look-up; the table keeps a copy.
        const QString raw = QString::fromRawData(text.constData() + span.name, span.nameEnd - span.name);
        auto found = normalized.constFind(raw);
        if (found == normalized.constEnd()) {
            const QString copy(raw.constData(), raw.size());
            found = normalized.insert(copy, normalizedEnvName(copy));
        }
        return *found;
    };
    for (const PairSpan &span : scanner.lines()) {
        const QString name = nameOf(span);
        if (names.contains(name))
            continue;
        const QString value = KeyText::trimmedSpacesAndTabs(text.mid(span.value, span.valueEnd - span.value));
        if (value.isEmpty())
            continue;
        // A short placeholder-like value ("dev", "true") is still a real setting.
        if (isPlaceholder(value) && (KeyText::hasMoreCharacters(value, 5) || value.startsWith(u'$')))
            continue;
        names.insert(name);
        pairs.append({name, value});
    }
    for (const PairSpan &span : scanner.members()) {
        const QString name = nameOf(span);
        if (names.contains(name))
            continue;
        const QString value = text.mid(span.value, span.valueEnd - span.value);
        if (isPlaceholder(value))
            continue;
        names.insert(name);
        pairs.append({name, value});
    }
    return pairs;
}
