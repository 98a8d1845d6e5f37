#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// JSON-RPC 2.0 as the MCP session speaks it: one JSON object per line. Pure and thread-safe.
namespace MCP {

// One parsed message. "jsonrpc" is neither read nor required; other members are ignored.
struct Request {
    // Any JSON value, null included, exactly as received; Undefined when the message had none.
    QJsonValue id = QJsonValue(QJsonValue::Undefined);
    QString method;
    // Empty when the message had none or when it was not an object.
    QJsonObject params;
};

// A JSON object whose member "method" is a string; nothing for anything else (not JSON, an
// array such as a batch, a scalar, no method).
std::optional<Request> parseRequest(const QString &line);
std::optional<Request> parseRequest(const QByteArray &utf8);

// The object as one line of compact UTF-8 JSON (no line feed): members of every object
// sorted by name, "/" not escaped, no white space.
QByteArray jsonLine(const QJsonObject &object);

// The reply envelopes. An Undefined id (the request had none) is written as null.
QByteArray resultLine(const QJsonValue &id, const QJsonObject &result);
QByteArray errorLine(const QJsonValue &id, int code, const QString &message);
// A tool's answer: a result whose content is exactly one text item.
QByteArray toolResultLine(const QJsonValue &id, const QString &text, bool isError);
// A tool's own failure (bad arguments, a refusal, a failed request): isError true.
inline QByteArray toolErrorLine(const QJsonValue &id, const QString &text) { return toolResultLine(id, text, true); }

// Error codes of the replies the server writes.
inline constexpr int parseErrorCode = -32700;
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
