#include "Detection.h"

#include "IcuRegex.h"
#include "KeySearch.h"
#include "Localization.h"
#include "Text.h"

#include <QSet>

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
};

// A superset of ICU's \s, which is what the patterns allow between their parts.
bool isSpace(const QString &text, qsizetype i)
{
    return i < text.size() && Text::isWhitespace(char32_t(text.at(i).unicode()));
}

qsizetype skipSpaces(const QString &text, qsizetype i)
{
    while (isSpace(text, i))
        ++i;
    return i;
}

bool isOneOf(const QString &text, qsizetype i, const char *chars)
{
    return i < text.size() && text.at(i).unicode() < 0x80 && std::strchr(chars, char(text.at(i).unicode())) != nullptr;
}

bool spaceFollows(const QString &text, qsizetype end) { return isSpace(text, end); }
bool colonFollows(const QString &text, qsizetype end) { return isOneOf(text, skipSpaces(text, end), ":"); }

// Given the end of the whole A-Z, 0-9, "_" run that holds the name: "=" can only come after it.
bool assignmentFollows(const QString &text, qsizetype runEnd) { return isOneOf(text, skipSpaces(text, runEnd), "="); }

bool fieldSeparatorFollows(const QString &text, qsizetype end)
{
    if (isOneOf(text, end, "\"'"))
        ++end;
    return isOneOf(text, skipSpaces(text, end), ":=");
}

const QList<CommandRow> &commandRows()
{
    static const QList<CommandRow> rows = [] {
        QList<CommandRow> out;
        auto add = [&out](const char *pattern, Detection::CommandTag tag, QStringList literals, bool caseInsensitive, MatchLead lead,
                          bool (*follows)(const QString &, qsizetype)) {
            out.append(CommandRow{{compiled(pattern), tag}, std::move(literals), caseInsensitive, lead, follows});
        };
        // Authorization: Bearer …, Basic …, token …
        add("(?i)\\b(bearer|basic|token)\\s+([A-Za-z0-9._~+/=-]{16,})", Detection::CommandTag::header,
            literals({"bearer", "basic", "token"}), true, MatchLead::AtLiteral, spaceFollows);
        // X-API-Key: … and the other key headers
        add("(?i)\\b(x-api-key|api-key|x-auth-token|x-access-token|private-token|x-shopify-access-token)"
            "\\s*:\\s*[\"']?([^\\s\"']{12,})",
            Detection::CommandTag::header,
            literals({"x-api-key", "api-key", "x-auth-token", "x-access-token", "private-token", "x-shopify-access-token"}), true,
            MatchLead::AtLiteral, colonFollows);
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
            true, MatchLead::OptionalQuote, fieldSeparatorFollows);
        // curl -u user:password
        add("(?<!\\S)-u\\s+[\"']?[^:\\s\"']+:([^\\s\"'@]{6,})", Detection::CommandTag::basic, literals({"-u"}), false,
            MatchLead::AtLiteral, spaceFollows);
        // scheme://user:password@host
        add("[a-z][a-z0-9+.-]*://[^:/\\s@]+:([^@/\\s]{6,})@", Detection::CommandTag::url, literals({"://"}), false,
            MatchLead::UrlScheme, nullptr);
        return out;
    }();
    return rows;
}

const std::shared_ptr<const IcuRegex> &urlHostRegex()
{
    static const std::shared_ptr<const IcuRegex> regex = compiled("https?://([A-Za-z0-9.-]+)");
    return regex;
}

const QList<KeyPattern> &urlHostPatterns()
{
    static const QList<KeyPattern> patterns = {{urlHostRegex(), literals({"http"}), false, MatchLead::AtLiteral,
                                                 [](const QString &text, qsizetype end) {
                                                     return QStringView(text).mid(end).startsWith(u"://")
                                                         || QStringView(text).mid(end).startsWith(u"s://");
                                                 }}};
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
            list.append(KeyPattern{search.regex, ServiceProvider::searchLiterals(search.provider.id), false, MatchLead::AtLiteral});
        const qsizetype providers = list.size();
        for (const CommandRow &row : commandRows())
            list.append(KeyPattern{row.pattern.regex, row.literals, row.caseInsensitive, row.lead, row.follows});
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
    for (const IcuRegex::Match &match : search.matches(pattern)) {
        const QString host = match.captured(1);
        if (ServiceProvider::forHost(host))
            return host;
    }
    return std::nullopt;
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
    if (!whole)
        whole = Detection::detect(text);
    if (whole->confidence >= 0.75)
        return {Detection::applyHostHint(*whole, host)};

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

QList<Detection::Pair> Detection::parsePairs(const QString &text)
{
    // Line breaks end a value and never stand for the optional white space: an empty
    // "NAME=" must not take the next line as its value.
    static const IcuRegex linePattern(QStringLiteral(
        "(?m)^\\h*(?:export\\h+)?[\"']?([A-Za-z][A-Za-z0-9_]{1,63})[\"']?\\h*[:=]\\h*[\"']?"
        "([^\"'\\s,#][^\"'\\n,]*?)[\"']?\\h*,?\\h*$"));
    static const IcuRegex jsonPattern(QStringLiteral("\"([A-Za-z][A-Za-z0-9_]{1,63})\"\\s*:\\s*\"([^\"\\n]{4,})\""));

    QList<Pair> pairs;
    if (!linePattern.isValid())
        return pairs;
    QSet<QString> names;
    for (const IcuRegex::Match &match : linePattern.allMatches(text)) {
        const QString name = normalizedEnvName(match.captured(1));
        const QString value = KeyText::trimmedSpacesAndTabs(match.captured(2));
        if (value.isEmpty())
            continue;
        // A short placeholder-like value ("dev", "true") is still a real setting.
        if (isPlaceholder(value) && (KeyText::hasMoreCharacters(value, 5) || value.startsWith(u'$')))
            continue;
        if (names.contains(name))
            continue;
        names.insert(name);
        pairs.append({name, value});
    }
    for (const IcuRegex::Match &match : jsonPattern.allMatches(text)) {
        const QString name = normalizedEnvName(match.captured(1));
        const QString value = match.captured(2);
        if (isPlaceholder(value) || names.contains(name))
            continue;
        names.insert(name);
        pairs.append({name, value});
    }
    return pairs;
}
