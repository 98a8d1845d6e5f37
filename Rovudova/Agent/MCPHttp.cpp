// The MCP tool http: a web request with stored keys filled in by the application.

#include "Agent/MCPServer.h"

#include "Agent/AgentBridge.h"
#include "Agent/ApprovalDetails.h"
#include "Agent/HttpTool.h"
#include "Agent/MCP.h"
#include "Agent/Redaction.h"
#include "Support/Localization.h"

namespace {

// The request's headers as the agent wrote them: an object whose members are all strings,
// else none at all.
QList<std::pair<QString, QString>> headerArgument(const QJsonValue &value)
{
    QList<std::pair<QString, QString>> headers;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString())
            return {};
        headers.append({it.key(), it.value().toString()});
    }
    return headers;
}

// Nothing when every header can be sent as it is: a name that is an HTTP token and a value
// that cannot start a line of its own (a key holding a line break must not add headers).
std::optional<QString> badHeaders(const QList<std::pair<QString, QString>> &headers)
{
    for (const auto &[name, value] : headers) {
        if (!HttpTool::isToken(name) || !HttpTool::isHeaderValue(value))
            return QStringLiteral("Header names must be HTTP tokens and header values must not contain line breaks");
    }
    return std::nullopt;
}

QList<std::pair<QString, QString>> filledHeaders(const QList<std::pair<QString, QString>> &headers,
                                                 const QHash<QString, QString> &values)
{
    QList<std::pair<QString, QString>> filled;
    for (const auto &[name, value] : headers)
        filled.append({HttpTool::fillPlaceholders(name, values), HttpTool::fillPlaceholders(value, values)});
    return filled;
}

} // namespace

QCoro::Task<QByteArray> MCPServer::http(AgentCaller caller, QJsonObject arguments, MCP::Id id)
{
    const QJsonValue urlArgument = arguments.value(QLatin1String("url"));
    const QString urlText = urlArgument.toString();
    const QUrl named(urlText);
    if (!urlArgument.isString() || urlText.isEmpty() || !named.isValid())
        co_return MCP::toolErrorLine(id, QStringLiteral("`url` is required and must be a valid URL"));
    if (const std::optional<QString> refusal = HttpTool::checkURL(named))
        co_return MCP::toolErrorLine(id, *refusal);

    const QJsonValue methodArgument = arguments.value(QLatin1String("method"));
    const QString method = methodArgument.isString() ? methodArgument.toString() : QStringLiteral("GET");
    // Anything else would reach the request line as it is written.
    if (!HttpTool::isToken(method))
        co_return MCP::toolErrorLine(id, QStringLiteral("`method` must be an HTTP method such as GET or POST"));
    const QList<std::pair<QString, QString>> headers = headerArgument(arguments.value(QLatin1String("headers")));
    const QJsonValue bodyArgument = arguments.value(QLatin1String("body"));

    QStringList texts{urlText};
    for (const auto &header : headers)
        texts.append(header.second);
    for (const auto &header : headers)
        texts.append(header.first);
    texts.append(bodyArgument.toString());
    const QStringList names = HttpTool::placeholderNames(texts);
    const KeyResolution keys = envForKeys(names);
    if (keys.missing)
        co_return MCP::toolErrorLine(
            id, QStringLiteral("No key named %1 in Rovudova. Ask the user to add it.").arg(*keys.missing));
    // Refused before anyone is asked: whatever the keys hold, these headers could not be sent.
    QHash<QString, QString> stand;
    for (const QString &name : names)
        stand.insert(name, QStringLiteral("x"));
    if (const std::optional<QString> refusal = badHeaders(filledHeaders(headers, stand)))
        co_return MCP::toolErrorLine(id, *refusal);

    const QString host = named.host(QUrl::FullyEncoded);
    if (!keys.secrets.isEmpty()) {
        const QString reason = Tr::text("để gọi %@", host);
        QList<AuthRequest::Detail> details{ApprovalDetails::request(method, host)};
        const bool granted = co_await m_services.bridge.approve(keys.secrets, caller, reason, host, std::move(details));
        if (!granted) {
            co_return MCP::toolErrorLine(id, QStringLiteral("The user declined to use %1 for %2.")
                                                 .arg(names.join(QStringLiteral(", ")), host));
        }
    }

    QHash<QString, QString> values;
    for (const EnvPair &pair : keys.pairs) {
        if (!values.contains(pair.name))
            values.insert(pair.name, pair.value);
    }
    const QUrl target(HttpTool::fillPlaceholders(urlText, values));
    // The keys go to the host that was approved, by the scheme and port that were checked.
    if (!target.isValid() || target.host(QUrl::FullyEncoded).isEmpty() || !HttpTool::sameOrigin(target, named)
        || !target.userInfo().isEmpty())
        co_return MCP::toolErrorLine(id, QStringLiteral("Placeholders must not change the host of the URL"));
    const QList<std::pair<QString, QString>> filled = filledHeaders(headers, values);
    if (const std::optional<QString> refusal = badHeaders(filled))
        co_return MCP::toolErrorLine(id, *refusal);

    HttpRequest request;
    request.url = target;
    request.method = method.toUpper().toLatin1();
    for (const auto &[name, value] : filled)
        request.headers.append({name.toLatin1(), value.toUtf8()});
    if (bodyArgument.isString())
        request.body = HttpTool::fillPlaceholders(bodyArgument.toString(), values).toUtf8();

    // Should the vault lock (and empty) while the request is out, the values of now still
    // hide what comes back.
    const QList<EnvPair> storedBefore = redactionPairs();
    const Result<HttpResponse> answer = co_await m_http.send(std::move(request));
    const QList<EnvPair> pairs = redactionPairsAfter(storedBefore, keys.pairs);
    if (!answer)
        co_return MCP::toolErrorLine(
            id, QStringLiteral("Request failed: ") + Redaction::redactSecrets(answer.errorMessage(), pairs));
    const std::optional<qsizetype> cutAt =
        answer->bodyCut ? std::optional<qsizetype>(HttpClient::maxBodyBytes) : std::nullopt;
    co_return MCP::toolResultLine(id, HttpTool::replyText(answer->status, answer->headers, answer->body, pairs, cutAt),
                                  answer->status >= 400);
}
