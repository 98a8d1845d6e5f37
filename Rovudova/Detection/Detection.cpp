#include "Detection/Detection.h"

#include "Model/ValueHash.h"
#include "Support/IcuRegex.h"
#include "Support/Localization.h"
#include "Support/Text.h"

#include <algorithm>

namespace {

const QString pemPrefix = QStringLiteral("-----BEGIN");
const QString privateKeyLabel = QStringLiteral("PRIVATE KEY");

// "export NAME = value" and "NAME: value", each covering the whole value.
const IcuRegex &assignmentPattern()
{
    static const IcuRegex pattern(QStringLiteral(
        "(?s)(?:export\\p{White_Space}+)?([A-Za-z_][A-Za-z0-9_]*)\\p{White_Space}*=\\p{White_Space}*(.+)"));
    return pattern;
}

const IcuRegex &colonPattern()
{
    static const IcuRegex pattern(QStringLiteral("(?s)([A-Z][A-Z0-9_]*)\\p{White_Space}*:\\p{White_Space}*(.+)"));
    return pattern;
}

bool isQuoteCharacter(const QString &character)
{
    return character == u"\"" || character == u"'";
}

QString withoutWhitespace(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (!Text::isWhitespace(char32_t(c.unicode())))
            out.append(c);
    return out;
}

// "://" anywhere: only where a colon stands is looked at, each at most once.
bool containsSchemeSeparator(const QString &text)
{
    const QStringView view(text);
    for (qsizetype i = view.indexOf(u':'); i >= 0; i = view.indexOf(u':', i + 1))
        if (view.mid(i + 1).startsWith(u"//"))
            return true;
    return false;
}

// "eyJ" and three non-empty pieces between dots: a JSON Web Token.
bool isJWT(const QString &value)
{
    return value.startsWith(u"eyJ") && value.split(u'.', Qt::SkipEmptyParts).size() == 3;
}

} // namespace

namespace {
Detection detectText(const QString &text, bool described);
} // namespace

std::optional<Detection::Pair> Detection::splitLeadingName(const QString &text)
{
    if (text.startsWith(pemPrefix) || text.contains(u'\n') || containsSchemeSeparator(text))
        return std::nullopt;
    // Each needs its sign somewhere; a long text without one is not walked through.
    std::optional<IcuRegex::Match> match;
    if (text.contains(u'='))
        match = assignmentPattern().wholeMatch(text);
    if (!match && text.contains(u':'))
        match = colonPattern().wholeMatch(text);
    if (!match)
        return std::nullopt;
    return Pair{Text::upper(match->captured(1)), match->captured(2)};
}

QString Detection::splitNote(const QString &name) { return Tr::text("Đã tách tên biến %@", name); }

Detection Detection::detect(const QString &text)
{
    return detectText(text, true);
}

double Detection::confidenceOf(const QString &text)
{
    return detectText(text, false).confidence;
}

namespace {

// `described` false leaves out the split name and the notes, which the confidence never reads.
Detection detectText(const QString &text, bool described)
{
    Detection d;
    QString value = Text::trimmed(text);
    if (value.size() != text.size())
        d.notes.append(Tr::tr("Đã bỏ khoảng trắng / xuống dòng thừa"));
    const bool isPEM = value.startsWith(pemPrefix);

    std::optional<QString> splitName;
    if (std::optional<Detection::Pair> split = Detection::splitLeadingName(value)) {
        value = KeyText::trimmedSpacesAndTabs(split->value);
        if (described) {
            splitName = split->name;
            d.notes.append(Detection::splitNote(*splitName));
        }
    }

    if (KeyText::hasMoreCharacters(value, 1) && isQuoteCharacter(Text::prefix(value, 1))
        && Text::suffix(value, 1) == Text::prefix(value, 1)) {
        value = value.mid(1, value.size() - 2);
        d.notes.append(Tr::tr("Đã bỏ dấu nháy bao quanh"));
    }

    if (isPEM) {
        // The block keeps its line breaks: they are part of the key.
        d.provider = ServiceProvider::forValue(value);
        d.kind = SecretKind::sshKey;
    } else {
        // A key copied from a terminal or a mail often comes broken over lines. Several
        // NAME=value lines are a configuration, not one key, and a space means prose.
        if (!value.contains(u' ') && KeyText::containsWhitespace(value)) {
            const QString joined = withoutWhitespace(value);
            if (KeyText::hasMoreCharacters(joined, 19)) {
                const QStringList lines = KeyText::lines(value);
                const auto pairLines = std::count_if(lines.cbegin(), lines.cend(), [](const QString &line) {
                    return line.contains(u'=') || line.contains(u':');
                });
                if (lines.size() < 2 || pairLines < 2) {
                    value = joined;
                    d.notes.append(Tr::tr("Đã nối key bị ngắt dòng"));
                }
            }
        }
        d.provider = ServiceProvider::forValue(value);
        if (d.provider)
            d.kind = d.provider->kind;
        else if (isJWT(value))
            d.kind = SecretKind::token;
        else if (!KeyText::hasMoreCharacters(value, 24) || looksLikePassword(value))
            d.kind = value.contains(u' ') ? SecretKind::apiKey : SecretKind::password;
        else
            d.kind = SecretKind::apiKey;
    }

    if (splitName)
        d.envName = splitName;
    else if (d.provider)
        d.envName = d.provider->envName;
    d.confidence = Detection::score(value, d.provider, isPEM);
    d.value = value;
    return d;
}

} // namespace

double Detection::score(const QString &value, const std::optional<ServiceProvider> &provider, bool isPEM)
{
    if (isPEM && value.contains(privateKeyLabel))
        return 1.0;
    if (provider && KeyText::hasMoreCharacters(value, 19))
        return 0.95;
    if (isJWT(value) && KeyText::hasMoreCharacters(value, 60))
        return 0.8;
    if (KeyText::containsWhitespace(value))
        return 0.0;
    if (isHexDigest(value) || isUUID(value))
        return 0.3;
    if (looksLikeIdentifier(value))
        return 0.2;
    if (looksLikePassword(value))
        return 0.7;
    if (!KeyText::hasMoreCharacters(value, 15) || KeyText::hasMoreCharacters(value, 512) || value.startsWith(u"http"))
        return 0.0;
    if (value.contains(u'/') && value.contains(u'.'))
        return 0.0;

    bool lower = false, upper = false, number = false, allNumbers = true;
    qsizetype length = 0;
    KeyText::forEachCharacter(value, [&](QStringView c) {
        const char32_t first = Text::firstCodePoint(c);
        const bool letter = Text::isLetter(first);
        lower = lower || (letter && Text::isLowercase(first));
        upper = upper || (letter && Text::isUppercase(first));
        const bool isNumber = Text::isNumber(first);
        number = number || isNumber;
        allNumbers = allNumbers && isNumber;
        ++length;
    });
    if (allNumbers)
        return 0.0;
    const int classes = int(lower) + int(upper) + int(number);
    const double entropy = shannonEntropy(value);
    if (length >= 32 && classes == 3 && entropy > 4.3)
        return 0.8;
    if (length >= 24 && classes >= 2 && entropy > 3.8)
        return 0.7;
    if (length >= 32 && entropy > 3.5)
        return 0.5;
    return 0.2;
}

Detection Detection::applyHostHint(Detection detection, const std::optional<QString> &host)
{
    if (detection.provider)
        return detection;
    const std::optional<ServiceProvider> provider = ServiceProvider::forHost(host);
    if (!provider)
        return detection;
    detection.provider = provider;
    if (detection.kind != SecretKind::password)
        detection.kind = provider->kind;
    if (!detection.envName)
        detection.envName = provider->envName;
    detection.notes.append(Tr::text("Đoán là %@ vì copy từ %@", provider->name, *host));
    detection.confidence = std::max(detection.confidence, 0.85);
    return detection;
}

bool operator==(const Detection &a, const Detection &b)
{
    auto providerID = [](const Detection &d) { return d.provider ? std::optional<QString>(d.provider->id) : std::nullopt; };
    if (!Text::canonicallyEqual(a.value, b.value) || !ValueHash::equalText(providerID(a), providerID(b))
        || !ValueHash::equalText(a.envName, b.envName) || a.notes.size() != b.notes.size() || a.fields != b.fields)
        return false;
    for (qsizetype i = 0; i < a.notes.size(); ++i)
        if (!Text::canonicallyEqual(a.notes.at(i), b.notes.at(i)))
            return false;
    return true;
}
