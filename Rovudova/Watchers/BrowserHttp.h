#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QString>

#include <optional>

// One request of the browser extension, as the bridge reads it off its connection.
struct HTTPRequest {
    // The first word of the request line, exactly as sent.
    QString method;
    // The second word, as sent: a query string stays part of it.
    QString path;
    // Names in lower case, values trimmed of spaces and tabs; of a repeated name the later line.
    QHash<QString, QString> headers;
    // Exactly "content-length" bytes from right after the blank line.
    QByteArray body;
    friend bool operator==(const HTTPRequest &, const HTTPRequest &) = default;
};

// The browser bridge's HTTP/1.1 framing: the little the extension needs and nothing more. One
// request per connection, every reply closes it. Pure functions over bytes, safe on any thread.
namespace BrowserHttp {

// The most a connection may hold before it is dropped, and the largest body announced.
inline constexpr qsizetype maxBufferBytes = 262144;
inline constexpr qint64 maxContentLength = 262144;
// The most one receive takes off the socket.
inline constexpr qsizetype maxReceiveBytes = 65536;
// Only an extension may talk to the bridge: its page origins start with one of these.
inline constexpr const char *originPrefixes[] = {"chrome-extension://", "moz-extension://",
                                                 "safari-web-extension://"};

// The header block of `bytes` as a map, or none while it is not complete (no CR LF CR LF
// yet) or when it is not UTF-8. Lines without a colon are skipped.
std::optional<QHash<QString, QString>> parseHeaders(const QByteArray &bytes);

// Whether the complete header block of `bytes` holds a CR or an LF that is not part of a
// CR LF line end (false while the block is not complete).
bool hasBareLineBreak(const QByteArray &bytes);

// The request held by `bytes`, or none while it is not complete, and for good when it can
// never be served (a request line of fewer than two words, a header block that is not UTF-8
// or holds a bare CR or LF, a "content-length" above the limit). Bytes after the body are
// ignored.
std::optional<HTTPRequest> parseRequest(const QByteArray &bytes);

// The body length "content-length" announces: a decimal integer with an optional sign; a
// missing, unreadable or negative one counts as 0.
qint64 contentLength(const std::optional<QString> &header);

// Whether the origin is an extension's (exact, case-sensitive prefixes).
bool isExtensionOrigin(const QString &origin);

// A whole response: status line ("OK" for 200, "ERR" for every other status), the fixed
// headers, the cross-origin headers when an origin is given (an empty one too), then the
// compact JSON body (none for 204).
QByteArray reply(int status, const QJsonObject &body, const std::optional<QString> &origin);

// The JSON object of a body; an empty object when it is not JSON or not an object.
QJsonObject bodyObject(const QByteArray &body);

} // namespace BrowserHttp
