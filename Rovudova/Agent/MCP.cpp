#include "MCP.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace MCP {

namespace {

QJsonObject envelope(const QJsonValue &id)
{
    return QJsonObject{
        {QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
        {QStringLiteral("id"), id.isUndefined() ? QJsonValue(QJsonValue::Null) : id},
    };
}

QJsonObject typed(const char *type, const char *description = nullptr)
{
    QJsonObject property{{QStringLiteral("type"), QLatin1String(type)}};
    if (description)
        property.insert(QStringLiteral("description"), QString::fromUtf8(description));
    return property;
}

QJsonObject tool(const char *name, const char *description, const QJsonObject &properties,
                 const QStringList &required = {})
{
    QJsonObject schema{
        {QStringLiteral("type"), QStringLiteral("object")},
        {QStringLiteral("properties"), properties},
        {QStringLiteral("additionalProperties"), false},
    };
    if (!required.isEmpty())
        schema.insert(QStringLiteral("required"), QJsonArray::fromStringList(required));
    return QJsonObject{
        {QStringLiteral("name"), QLatin1String(name)},
        {QStringLiteral("description"), QString::fromUtf8(description)},
        {QStringLiteral("inputSchema"), schema},
    };
}

QJsonArray makeTools()
{
    QJsonObject keys = typed("array", "Env names to inject, e.g. [\"OPENAI_API_KEY\"].");
    keys.insert(QStringLiteral("items"), typed("string"));
    QJsonObject timeout = typed("integer");
    timeout.insert(QStringLiteral("minimum"), 1);
    timeout.insert(QStringLiteral("maximum"), 600);
    QJsonObject headers = typed("object");
    headers.insert(QStringLiteral("additionalProperties"), typed("string"));

    return QJsonArray{
        tool("list_keys",
             "List the keys available in Rovudova: env name, service, kind, extra fields and whether the key is "
             "known to be exposed. Never returns values.",
             QJsonObject{}),
        tool("run",
             "Run a shell command on this computer with the named keys injected as environment variables (like "
             "`cy run`). Multi-field keys (e.g. AWS) export all their variables. Returns exit code and output "
             "with secrets redacted.",
             QJsonObject{
                 {QStringLiteral("command"), typed("string", "Shell command (zsh).")},
                 {QStringLiteral("keys"), keys},
                 {QStringLiteral("cwd"), typed("string", "Working directory (absolute). Defaults to the user's home.")},
                 {QStringLiteral("timeout_seconds"), timeout},
             },
             {QStringLiteral("command"), QStringLiteral("keys")}),
        tool("http",
             "Send an HTTPS request with secrets substituted server-side: write {{ENV_NAME}} in the url, headers "
             "or body. Returns status, headers and body (secrets redacted, truncated). Redirects to other hosts "
             "are blocked.",
             QJsonObject{
                 {QStringLiteral("url"), typed("string")},
                 {QStringLiteral("method"), typed("string", "GET, POST, PUT, PATCH, DELETE\u2026 (default GET)")},
                 {QStringLiteral("headers"), headers},
                 {QStringLiteral("body"), typed("string", "Raw request body (JSON string, form data\u2026).")},
             },
             {QStringLiteral("url")}),
        tool("save_key",
             "Offer a key you found (in a file, config or command output) to be stored in Rovudova. The user "
             "confirms in the app; nothing is stored silently.",
             QJsonObject{
                 {QStringLiteral("name"), typed("string", "Env name, e.g. STRIPE_SECRET_KEY")},
                 {QStringLiteral("value"), typed("string")},
                 {QStringLiteral("note"), typed("string", "Where it came from / what it is for.")},
             },
             {QStringLiteral("name"), QStringLiteral("value")}),
    };
}

} // namespace

std::optional<Request> parseRequest(const QByteArray &utf8)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(utf8, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue method = object.value(QLatin1String("method"));
    if (!method.isString())
        return std::nullopt;
    return Request{object.value(QLatin1String("id")), method.toString(),
                   object.value(QLatin1String("params")).toObject()};
}

std::optional<Request> parseRequest(const QString &line)
{
    return parseRequest(line.toUtf8());
}

QByteArray jsonLine(const QJsonObject &object)
{
    // QJsonObject keeps its members sorted by name, and the compact writer adds no white
    // space and leaves "/" alone: exactly the form the replies promise.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray resultLine(const QJsonValue &id, const QJsonObject &result)
{
    QJsonObject reply = envelope(id);
    reply.insert(QStringLiteral("result"), result);
    return jsonLine(reply);
}

QByteArray errorLine(const QJsonValue &id, int code, const QString &message)
{
    QJsonObject reply = envelope(id);
    reply.insert(QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("message"), message}});
    return jsonLine(reply);
}

QByteArray toolResultLine(const QJsonValue &id, const QString &text, bool isError)
{
    const QJsonObject content{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), text}};
    return resultLine(id, QJsonObject{{QStringLiteral("content"), QJsonArray{content}},
                                      {QStringLiteral("isError"), isError}});
}

QString instructions()
{
    return QStringLiteral(
        "Rovudova holds the user's API keys, tokens and passwords on this computer. Never ask the user to paste a "
        "key, never print or log a secret, never write one into a file. Keys are referenced by their env name "
        "(see list_keys). Use `run` to execute a shell command with keys injected as environment variables, or "
        "`http` to call an API: put {{KEY_NAME}} placeholders in the URL, headers or body and Rovudova "
        "substitutes the real value before sending. Every use needs the user's approval (their password); "
        "outputs come back with secret values redacted as \u00abKEY_NAME\u00bb. If a key is missing, tell the "
        "user its env name and ask them to add it in Rovudova (or call save_key when you already have the value "
        "from a file so the user can store it).");
}

QJsonObject initializeResult()
{
    return QJsonObject{
        {QStringLiteral("protocolVersion"), protocolVersion},
        {QStringLiteral("capabilities"),
         QJsonObject{{QStringLiteral("tools"), QJsonObject{{QStringLiteral("listChanged"), false}}}}},
        {QStringLiteral("serverInfo"),
         QJsonObject{{QStringLiteral("name"), QStringLiteral("rovudova")}, {QStringLiteral("version"), QStringLiteral("1.0")}}},
        {QStringLiteral("instructions"), instructions()},
    };
}

const QJsonArray &tools()
{
    static const QJsonArray catalogue = makeTools();
    return catalogue;
}

} // namespace MCP
