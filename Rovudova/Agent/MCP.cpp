/*
 * Turns received JSON text into requests or rejections, and builds the reply lines and the fixed
 * texts a session answers with. parseMessage lets Qt's parser validate the bytes first; only then
 * does memberText walk the same bytes to cut out the id as it was written, since the parsed value
 * may have lost digits. That id text travels in Id, untouched, until resultLine or errorLine joins
 * it into the reply. The tool catalogue and the initialize answer are built as ordinary JSON
 * objects.
 */
#include "Agent/MCP.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <string_view>

namespace MCP {

namespace {

// One property of a tool's schema. Without a description the member is left out altogether, not
// written as an empty string.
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
    // The schema admits no arguments beyond the listed properties. "required" is added only when
    // there are names for it, so list_keys, which takes no arguments, has no such member.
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
    // These bounds tell the client which values to send, 1 to 600; parseMessage hands params on
    // without comparing them with the schema.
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

Id Id::fromValue(const QJsonValue &value)
{
    // An undefined value put into an array would become null, and a message without an id could
    // then no longer be told from one whose id is null.
    if (value.isUndefined())
        return Id();
    // A value inside an array is written as JSON the way any document is; the brackets go.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // For the value 7 the array text is "[7]", three bytes long, so one byte from offset 1 gives
    // "7".
    return Id(array.mid(1, array.size() - 2));
}

namespace {

// A cursor over text that is known to be valid JSON: it only has to find where things end.
struct JsonScanner {
    // A reference, not a copy: the scanned bytes have to outlive the scanner.
    const QByteArray &text;
    qsizetype at = 0;

    void skipBlanks()
    {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r'))
            ++at;
    }
    // At a quotation mark: to just after the closing one.
    void skipString()
    {
        ++at;
        while (at < text.size() && text[at] != '"')
            at += text[at] == '\\' ? 2 : 1;
        ++at;
    }
    // Any value, nested ones whole.
    void skipValue()
    {
        skipBlanks();
        if (at >= text.size())
            return;
        const char first = text[at];
        if (first == '"') {
            skipString();
        } else if (first == '{' || first == '[') {
            // The body runs before the test because depth is 0 until the opening bracket has been
            // counted. In [1,{"a":"]"}] depth goes 1, 2, 1, 0, and the bracket inside the string
            // is never counted.
            int depth = 0;
            do {
                const char c = text[at];
                if (c == '"') {
                    skipString();
                    // In a do loop this goes to the condition, which still holds: a string met
                    // here lies inside at least one open bracket.
                    continue;
                }
                // Both kinds of bracket share one counter, which is enough because valid JSON
                // closes them in matching order.
                if (c == '{' || c == '[')
                    ++depth;
                else if (c == '}' || c == ']')
                    --depth;
                ++at;
            } while (depth > 0 && at < text.size());
        } else {
            // A number, true, false or null has no end mark of its own, so it runs up to the next
            // comma, closing bracket or blank.
            while (at < text.size() && std::string_view(",}] \t\r\n").find(text[at]) == std::string_view::npos)
                ++at;
        }
    }
};

} // namespace

// Walks the top level one member at a time, stepping over nested values whole, so a name inside a
// nested object is not matched. In {"id":1.50} the value starts at offset 6 and the scan stops at
// 10, which gives the four bytes 1.50 with the final zero kept.
QByteArray memberText(const QByteArray &utf8, QLatin1StringView name)
{
    JsonScanner scan{utf8};
    scan.skipBlanks();
    if (scan.at >= utf8.size() || utf8[scan.at] != '{')
        return {};
    ++scan.at;
    QByteArray found;
    for (;;) {
        scan.skipBlanks();
        // Anything but a quotation mark here means there is no further member, as in an empty
        // object.
        if (scan.at >= utf8.size() || utf8[scan.at] != '"')
            return found;
        const qsizetype keyStart = scan.at;
        scan.skipString();
        // The key's own text may be escaped ("\u0069d"): decoded by the JSON parser itself.
        const QByteArray key = utf8.mid(keyStart, scan.at - keyStart);
        // A key without a backslash is compared byte for byte between its quotation marks. One
        // with a backslash is wrapped in brackets to form an array document, whose element 0 is
        // the decoded key.
        const bool wanted = key.contains('\\')
                                ? QJsonDocument::fromJson("[" + key + "]").array().at(0).toString() == name
                                : key.mid(1, key.size() - 2) == QByteArray(name.data(), name.size());
        scan.skipBlanks();
        ++scan.at; // the colon
        scan.skipBlanks();
        const qsizetype valueStart = scan.at;
        scan.skipValue();
        // The walk goes on after a match, so a later member of the same name replaces this one and
        // the result agrees with the value the parser kept.
        if (wanted)
            found = utf8.mid(valueStart, scan.at - valueStart);
        scan.skipBlanks();
        if (scan.at >= utf8.size() || utf8[scan.at] != ',')
            return found;
        ++scan.at;
    }
}

// The checks run from the outside in: valid JSON, then an object, then the id, then the method.
// The id is read before the method so that a rejection can still carry it: {"id":7} is rejected as
// invalid with id 7.
std::variant<Request, Rejected> parseMessage(const QByteArray &utf8)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(utf8, &error);
    // This has to come before memberText, whose scanner relies on valid JSON.
    if (error.error != QJsonParseError::NoError)
        return Rejected{Malformed::notJson, Id::null()};
    if (!document.isObject())
        return Rejected{Malformed::invalid, Id::null()};
    const QJsonObject object = document.object();
    Id id;
    // An id of null is a value and not undefined, so it is kept as the text null and the request
    // does not count as a notification.
    if (const QJsonValue value = object.value(QLatin1String("id")); !value.isUndefined()) {
        // Objects and arrays skip the raw text and go through fromValue, which writes them without
        // the blanks or line breaks they may have been received with.
        const QByteArray text =
            value.isObject() || value.isArray() ? QByteArray() : memberText(utf8, QLatin1StringView("id"));
        // Should the scan ever miss what the parser found, the parsed value still answers.
        id = text.isEmpty() ? Id::fromValue(value) : Id::fromJsonText(text);
    }
    const QJsonValue method = object.value(QLatin1String("method"));
    if (!method.isString())
        return Rejected{Malformed::invalid, id.isAbsent() ? Id::null() : id};
    // toObject gives an empty object when params is missing or has another type, so neither case
    // is a rejection.
    return Request{id, method.toString(), object.value(QLatin1String("params")).toObject()};
}

std::optional<Request> parseRequest(const QByteArray &utf8)
{
    std::variant<Request, Rejected> message = parseMessage(utf8);
    if (Request *request = std::get_if<Request>(&message))
        return std::move(*request);
    return std::nullopt;
}

std::optional<Request> parseRequest(const QString &line)
{
    return parseRequest(line.toUtf8());
}

// A line feed inside a string value is written as an escape, so the text stays on one line
// whatever the values hold.
QByteArray jsonLine(const QJsonObject &object)
{
    // QJsonObject keeps its members sorted by name, and the compact writer adds no white
    // space and leaves "/" alone: exactly the form the replies promise.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The id is set into the text by hand, where the sorted order puts it: a QJsonValue would
// turn a large integer into a double.
QByteArray resultLine(const Id &id, const QJsonObject &result)
{
    // An id received as 9223372036854775808 goes back with the same digits:
    // {"id":9223372036854775808,"jsonrpc":"2.0","result":{}}.
    return "{\"id\":" + id.json() + ",\"jsonrpc\":\"2.0\",\"result\":" + jsonLine(result) + "}";
}

QByteArray errorLine(const Id &id, int code, const QString &message)
{
    const QJsonObject error{{QStringLiteral("code"), code}, {QStringLiteral("message"), message}};
    // Here "error" sorts before "id", so the id comes second and not first as in resultLine.
    return "{\"error\":" + jsonLine(error) + ",\"id\":" + id.json() + ",\"jsonrpc\":\"2.0\"}";
}

// A tool's failure also travels as a result, marked by isError; errorLine is for errors of the
// protocol itself.
QByteArray toolResultLine(const Id &id, const QString &text, bool isError)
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
    // The language runs this initialisation once even when several threads make the first call
    // together, and the returned reference stays valid until the program ends.
    static const QJsonArray catalogue = makeTools();
    return catalogue;
}

} // namespace MCP
