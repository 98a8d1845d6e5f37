#pragma once

#include "Model/Secret.h"

#include <QByteArray>
#include <QHash>
#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <utility>

// The rules of the http tool that do not touch the network: which addresses may carry keys,
// the {{NAME}} placeholders, what a request may hold, and the text of the reply. Pure and
// safe on any thread.
namespace HttpTool {

// The response body is redacted and then cut at this many bytes of UTF-8; a binary body is
// shown as the Base64 of at most this many bytes.
inline constexpr qsizetype bodyLimit = 204800;
inline constexpr QLatin1StringView defaultUserAgent{"Rovudova-MCP/1.0"};

using HeaderList = QList<std::pair<QByteArray, QByteArray>>;

// Nothing when keys may be sent to the address; otherwise why not, in the fixed Vietnamese
// words the agent is shown. Only http and https are ever sent: plain http only to a loopback
// host, https to a host written as a name (not an IP address), never with a user or a
// password in the address.
std::optional<QString> checkURL(const QUrl &url);
// "localhost" and the names under it, which always mean this computer and are never looked
// up in a name service (an answer from there could send the keys elsewhere).
bool isLoopbackName(const QString &host);

// The placeholder names in the texts, each once, in order of first occurrence. A placeholder
// is "{{", optional white space, a name (a letter or "_", then letters, digits or "_"),
// optional white space and "}}".
QStringList placeholderNames(const QStringList &texts);
// The text with every placeholder whose exact name is in `values` replaced by its value;
// others stay as written. A value that holds a placeholder is not expanded again.
QString fillPlaceholders(const QString &text, const QHash<QString, QString> &values);

// A token in the sense of HTTP: a method or a header name.
bool isToken(QStringView text);
// A header value that cannot end its line: no CR, LF or NUL.
bool isHeaderValue(QStringView text);

// Same scheme, host (ignoring case) and port, default ports counted: where a redirect may be
// followed and where a filled-in address must still point.
bool sameOrigin(const QUrl &a, const QUrl &b);

// "HTTP <status>", the lines of the response headers the agent may need (content-type,
// content-length, x-request-id, retry-after, location; lower-cased names, sorted), an empty
// line and the body: the text when it is valid UTF-8, else "[binary N bytes, base64]" and
// the Base64 of its first bodyLimit bytes. Every stored value is redacted from headers and
// body (from a binary body's bytes before they are encoded); the body is then cut at
// bodyLimit bytes. `cutAt`: the body was cut at that many bytes before it came here, so it
// may end with the start of a value, and the reply says it was cut even when what is left
// fits the limit.
QString replyText(int status, const HeaderList &headers, const QByteArray &body, const QList<EnvPair> &pairs,
                  std::optional<qsizetype> cutAt = std::nullopt);

} // namespace HttpTool
