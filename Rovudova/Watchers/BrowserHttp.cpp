/*
 * Parses the bytes a connection has collected so far into a request, and builds the reply's bytes.
 * Nothing is remembered between calls: the connection passes its whole buffer again after each
 * chunk. The headers can be read as soon as their block is complete, so an origin can be refused
 * before the body arrives; the full request follows once the body is there too. No result means
 * incomplete or unacceptable input alike, and the connection decides when to give up.
 */
#include "Watchers/BrowserHttp.h"

#include <QJsonDocument>
#include <QStringDecoder>
#include <QStringList>

namespace {

const QByteArray headerEnd = QByteArrayLiteral("\r\n\r\n");

// The lines of a complete header block, or none.
std::optional<QStringList> headerLines(const QByteArray &bytes, qsizetype *bodyStart)
{
    const qsizetype end = bytes.indexOf(headerEnd);
    if (end < 0)
        return std::nullopt;
    // Only the bytes before the blank line are decoded, so a body cut in the middle of a character
    // does no harm. Invalid UTF-8 in the headers gives no lines at all.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(QByteArrayView(bytes.constData(), end));
    if (decoder.hasError())
        return std::nullopt;
    if (bodyStart)
        *bodyStart = end + headerEnd.size();
    return text.split(QStringLiteral("\r\n"));
}

QString trimSpacesAndTabs(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QHash<QString, QString> headerMap(const QStringList &lines)
{
    QHash<QString, QString> headers;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        headers.insert(line.left(colon).toLower(), trimSpacesAndTabs(line.mid(colon + 1)));
    }
    return headers;
}

} // namespace

namespace BrowserHttp {

std::optional<QHash<QString, QString>> parseHeaders(const QByteArray &bytes)
{
    const std::optional<QStringList> lines = headerLines(bytes, nullptr);
    if (!lines)
        return std::nullopt;
    return headerMap(*lines);
}

bool hasBareLineBreak(const QByteArray &bytes)
{
    const qsizetype end = bytes.indexOf(headerEnd);
    for (qsizetype i = 0; i < end; ++i) {
        const char c = bytes.at(i);
        // Reading one byte past a '\r' stays in range even at the last header byte, because the
        // four bytes of the blank line follow it.
        if (c == '\n' || (c == '\r' && bytes.at(i + 1) != '\n'))
            return true;
        // Steps over the '\n' of a proper pair, which would otherwise count as a bare one.
        if (c == '\r')
            ++i;
    }
    return false;
}

// Anything but digits after an optional sign counts as 0: "+12" gives 12, "-12" and "12a" give 0.
qint64 contentLength(const std::optional<QString> &header)
{
    if (!header)
        return 0;
    QStringView digits(*header);
    bool negative = false;
    if (digits.startsWith(QLatin1Char('+')) || digits.startsWith(QLatin1Char('-'))) {
        negative = digits.front() == QLatin1Char('-');
        digits = digits.mid(1);
    }
    if (digits.isEmpty())
        return 0;
    qint64 value = 0;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
        // Past the largest length we serve the exact number no longer matters.
        value = std::min<qint64>(value * 10 + (c.unicode() - '0'), maxContentLength + 1);
    }
    return negative ? 0 : value;
}

std::optional<HTTPRequest> parseRequest(const QByteArray &bytes)
{
    qsizetype bodyStart = 0;
    const std::optional<QStringList> lines = headerLines(bytes, &bodyStart);
    if (!lines || hasBareLineBreak(bytes))
        return std::nullopt;
    const QStringList words = lines->first().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The method and the path are required; a third word, the protocol version, is not looked at.
    if (words.size() < 2)
        return std::nullopt;
    HTTPRequest request;
    request.method = words.at(0);
    request.path = words.at(1);
    request.headers = headerMap(*lines);
    const auto header = request.headers.constFind(QStringLiteral("content-length"));
    const qint64 length = contentLength(header == request.headers.cend() ? std::nullopt
                                                                         : std::optional<QString>(*header));
    if (length > maxContentLength)
        return std::nullopt;
    // The body is still arriving; the connection calls again with more bytes. Bytes beyond the
    // stated length are left out of the body below.
    if (bytes.size() - bodyStart < length)
        return std::nullopt;
    request.body = bytes.mid(bodyStart, qsizetype(length));
    return request;
}

bool isExtensionOrigin(const QString &origin)
{
    for (const char *prefix : originPrefixes) {
        if (origin.startsWith(QLatin1String(prefix), Qt::CaseSensitive))
            return true;
    }
    return false;
}

QByteArray reply(int status, const QJsonObject &body, const std::optional<QString> &origin)
{
    // A 204 has no content by definition, so its body is dropped and the length below is 0. The
    // length counts UTF-8 bytes, not characters.
    const QByteArray content = status == 204 ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " ERR") + "\r\n";
    out += "Content-Type: application/json\r\n";
    out += "Content-Length: " + QByteArray::number(content.size()) + "\r\n";
    out += "Connection: close\r\n";
    out += "Cache-Control: no-store\r\n";
    // Without an origin the cross-origin headers are left out, as in the connection's early
    // refusals.
    if (origin) {
        out += "Access-Control-Allow-Origin: " + origin->toUtf8() + "\r\n";
        out += "Access-Control-Allow-Headers: content-type, authorization\r\n";
        out += "Access-Control-Allow-Methods: POST, OPTIONS\r\n";
        out += "Vary: Origin\r\n";
    }
    out += "\r\n";
    out += content;
    return out;
}

QJsonObject bodyObject(const QByteArray &body)
{
    // Malformed JSON, an empty body or a top-level array all become an empty object, so a caller
    // just finds its keys missing.
    const QJsonDocument document = QJsonDocument::fromJson(body);
    return document.isObject() ? document.object() : QJsonObject();
}

} // namespace BrowserHttp
