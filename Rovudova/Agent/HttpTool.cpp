#include "Agent/HttpTool.h"

#include "Agent/Redaction.h"
#include "Support/IcuRegex.h"

#include <algorithm>
#include <array>

namespace HttpTool {

namespace {

const IcuRegex &placeholderPattern()
{
    static const IcuRegex pattern(QStringLiteral(R"(\{\{\s*([A-Za-z_][A-Za-z0-9_]*)\s*\}\})"));
    return pattern;
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// QUrl writes every numeric IPv4 form (2130706433, 0x7f.1) as a dotted quad and keeps colons
// only in an IPv6 literal, so this covers every address written as numbers.
bool isAddressLiteral(const QString &host)
{
    return host.contains(u':')
        || std::all_of(host.begin(), host.end(), [](QChar c) { return isAsciiDigit(c) || c == u'.' || c == u'[' || c == u']'; });
}

// The host as QUrl gives it: lower case, an IPv6 address without brackets.
bool isLoopbackHost(const QString &host)
{
    return isLoopbackName(host) || host == QLatin1String("127.0.0.1") || host == QLatin1String("::1");
}

int effectivePort(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.port(scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1);
}

} // namespace

bool isLoopbackName(const QString &host)
{
    return host == QLatin1String("localhost") || host.endsWith(QLatin1String(".localhost"));
}

std::optional<QString> checkURL(const QUrl &url)
{
    const QString host = url.host(QUrl::FullyEncoded).toLower();
    if (host.isEmpty())
        return QStringLiteral("URL không có host");
    const bool loopback = isLoopbackHost(host);
    const QString scheme = url.scheme().toLower();
    const bool http = scheme == QLatin1String("http");
    const bool https = scheme == QLatin1String("https");
    // A loopback host is no reason to speak anything but HTTP: a file or ftp address has no
    // business carrying keys either.
    if ((http && !loopback) || (loopback && !http && !https))
        return QStringLiteral("Chỉ gửi key qua HTTPS (hoặc http://localhost)");
    if (!loopback && !https)
        return QStringLiteral("Chỉ hỗ trợ https");
    if (!loopback && isAddressLiteral(host))
        return QStringLiteral("Không gửi key tới địa chỉ IP thô");
    // A password without a user name is refused as well: neither belongs in an address.
    if (!url.userInfo().isEmpty())
        return QStringLiteral("Không chấp nhận user:pass trong URL");
    return std::nullopt;
}

QStringList placeholderNames(const QStringList &texts)
{
    QStringList names;
    for (const QString &text : texts) {
        for (const IcuRegex::Match &match : placeholderPattern().allMatches(text)) {
            const QString name = match.captured(1);
            if (!names.contains(name))
                names.append(name);
        }
    }
    return names;
}

QString fillPlaceholders(const QString &text, const QHash<QString, QString> &values)
{
    const QList<IcuRegex::Match> matches = placeholderPattern().allMatches(text);
    QString filled = text;
    // From the last to the first, so the earlier offsets stay right.
    for (auto match = matches.crbegin(); match != matches.crend(); ++match) {
        const auto value = values.constFind(match->captured(1));
        if (value != values.cend())
            filled.replace(match->start, match->length(), *value);
    }
    return filled;
}

bool isToken(QStringView text)
{
    static constexpr std::array<char16_t, 15> marks{u'!', u'#', u'$', u'%', u'&', u'\'', u'*', u'+',
                                                   u'-', u'.', u'^', u'_', u'`', u'|', u'~'};
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || isAsciiDigit(c)
            || std::find(marks.begin(), marks.end(), c.unicode()) != marks.end();
    });
}

bool isHeaderValue(QStringView text)
{
    return std::none_of(text.begin(), text.end(), [](QChar c) { return c == u'\r' || c == u'\n' || c == u'\0'; });
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host(QUrl::FullyEncoded).compare(b.host(QUrl::FullyEncoded), Qt::CaseInsensitive) == 0
        && effectivePort(a) == effectivePort(b);
}

QString replyText(int status, const HeaderList &headers, const QByteArray &body, const QList<EnvPair> &pairs,
                  std::optional<qsizetype> cutAt)
{
    static const QList<QByteArray> shown{"content-type", "content-length", "x-request-id", "retry-after", "location"};
    QStringList lines;
    for (const auto &[name, value] : headers) {
        const QByteArray lower = name.toLower();
        if (shown.contains(lower))
            lines.append(QString::fromLatin1(lower) + QStringLiteral(": ") + QString::fromUtf8(value));
    }
    lines.sort();
    // A server may echo a key in a header as well (a redirect's location, say).
    for (QString &line : lines)
        line = Redaction::redactSecrets(line, pairs);

    QString text;
    std::optional<qsizetype> cut = cutAt;
    if (body.isValidUtf8()) {
        text = Redaction::redactSecrets(QString::fromUtf8(body), pairs,
                                        cut ? Redaction::Ending::cut : Redaction::Ending::whole);
    } else {
        // In Base64 a value would no longer be found: the bytes are redacted before encoding.
        // Only a margin past the shown part is searched; the cut there may fall inside a value.
        if (!cut && body.size() > 2 * bodyLimit)
            cut = 2 * bodyLimit;
        const QByteArray shown = Redaction::redactBytes(body.left(2 * bodyLimit), pairs,
                                                        cut ? Redaction::Ending::cut : Redaction::Ending::whole)
                                     .left(bodyLimit);
        text = Redaction::redactSecrets(QStringLiteral("[binary %1 bytes, base64]\n").arg(body.size())
                                            + QString::fromLatin1(shown.toBase64()),
                                        pairs);
    }
    text = cut && text.toUtf8().size() <= bodyLimit ? text + Redaction::cutMarker(*cut)
                                                    : Redaction::truncateOutput(text, bodyLimit);
    return QStringLiteral("HTTP %1\n").arg(status) + lines.join(u'\n') + QStringLiteral("\n\n") + text;
}

} // namespace HttpTool
