#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>
#include <variant>

// JSON-RPC 2.0 as the MCP session speaks it: one JSON object per line. Pure and thread-safe.
namespace MCP {

// A request's id as the reply echoes it: the JSON text that was received, so that a number
// no double holds (2^63, 1.50) comes back unchanged. An object or array, which JSON-RPC does
// not allow as an id, comes back in compact form. Absent when the message had none.
class Id {
public:
    Id() = default;
    // The id of a reply that answers no readable request: null.
    static Id null() { return Id(QByteArrayLiteral("null")); }
    // The text of a JSON value as it stood in a message; made only from valid JSON.
    static Id fromJsonText(QByteArray text) { return Id(std::move(text)); }
    // A value written as JSON (for ids made by a program rather than received).
    static Id fromValue(const QJsonValue &value);

    bool isAbsent() const { return m_text.isEmpty(); }
    bool isNull() const { return m_text == "null"; }
    // The JSON text; "null" when absent.
    QByteArray json() const { return m_text.isEmpty() ? QByteArrayLiteral("null") : m_text; }

    friend bool operator==(const Id &, const Id &) = default;

private:
    explicit Id(QByteArray text)
        : m_text(std::move(text))
    {
    }
    QByteArray m_text;
};

// One parsed message. "jsonrpc" is neither read nor required; other members are ignored.
struct Request {
    // Any JSON value, null included, exactly as received; absent when the message had none
    // (a notification).
    Id id;
    QString method;
    // Empty when the message had none or when it was not an object.
    QJsonObject params;
};

// Why a line is no request.
enum class Malformed {
    // Not JSON at all: answered with -32700 and a null id.
    notJson,
    // JSON, but no object with a string "method" (a batch, a scalar, an object without a
    // method): answered with -32600 and the object's id, when it has one.
    invalid,
};
struct Rejected {
    Malformed reason;
    Id id;
};

// A JSON object whose member "method" is a string; what was wrong with anything else.
std::variant<Request, Rejected> parseMessage(const QByteArray &utf8);
// The same, without the reason: nothing for anything but a request.
std::optional<Request> parseRequest(const QString &line);
std::optional<Request> parseRequest(const QByteArray &utf8);
// The raw JSON text of the top-level member `name` of the JSON object in `utf8`, which must
// be valid JSON (the last such member when it comes more than once, as the parser keeps);
// empty when there is none.
QByteArray memberText(const QByteArray &utf8, QLatin1StringView name);

// The object as one line of compact UTF-8 JSON (no line feed): members of every object
// sorted by name, "/" not escaped, no white space.
QByteArray jsonLine(const QJsonObject &object);

// The reply envelopes, members sorted by name as jsonLine writes them. An absent id (the
// request had none) is written as null.
QByteArray resultLine(const Id &id, const QJsonObject &result);
QByteArray errorLine(const Id &id, int code, const QString &message);
// A tool's answer: a result whose content is exactly one text item.
QByteArray toolResultLine(const Id &id, const QString &text, bool isError);
// A tool's own failure (bad arguments, a refusal, a failed request): isError true.
inline QByteArray toolErrorLine(const Id &id, const QString &text) { return toolResultLine(id, text, true); }

// Error codes of the replies the server writes.
inline constexpr int parseErrorCode = -32700;
inline constexpr int invalidRequestCode = -32600;
inline constexpr int methodNotFoundCode = -32601;
inline constexpr int invalidParamsCode = -32602;

// What "initialize" answers.
inline constexpr QLatin1StringView protocolVersion{"2025-06-18"};
QString instructions();
QJsonObject initializeResult();

// The tool catalogue of "tools/list": list_keys, run, http, save_key, in that order. Made
// once, never changed.
const QJsonArray &tools();

} // namespace MCP
