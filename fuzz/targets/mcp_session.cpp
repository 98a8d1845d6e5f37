// What an agent writes into an MCP session, line by line: the session's line reader, the
// JSON-RPC parse, the exact echo of every id, and each tools/call answered by the real server
// over a vault with two keys. Approvals are refused, and an http call is made only when it
// names stored keys (so it waits for the refused approval): nothing reaches the network or
// runs a command.

#include "Agent/HttpTool.h"
#include "Agent/LineReader.h"
#include "Agent/MCP.h"
#include "FuzzSupport.h"
#include "MCPServerFixture.h"
#include "MemoryFile.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkProxy>

#include <unistd.h>

namespace {

MCPServerFixture *fixture = nullptr;

// A reply is one line of JSON that echoes the request's id exactly.
void checkReply(const QByteArray &line, const MCP::Id &id)
{
    Fuzz::check(!line.contains('\n'), "a reply of more than one line");
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    Fuzz::check(error.error == QJsonParseError::NoError && document.isObject(), "a reply that is not a JSON object");
    Fuzz::check(MCP::memberText(line, QLatin1StringView("id")) == id.json(), "a reply that does not echo its id");
}

QStringList httpTexts(const QJsonObject &arguments)
{
    QStringList texts{arguments.value(QLatin1String("url")).toString()};
    const QJsonObject headers = arguments.value(QLatin1String("headers")).toObject();
    for (auto it = headers.begin(); it != headers.end(); ++it) {
        texts.append(it.key());
        texts.append(it.value().toString());
    }
    texts.append(arguments.value(QLatin1String("body")).toString());
    return texts;
}

void callTool(const MCP::Request &request)
{
    const QString name = request.params.value(QLatin1String("name")).toString();
    const QJsonObject arguments = request.params.value(QLatin1String("arguments")).toObject();

    if (name == QLatin1String("http")) {
        const QUrl url(arguments.value(QLatin1String("url")).toString());
        HttpTool::checkURL(url);
        const QStringList names = HttpTool::placeholderNames(httpTexts(arguments));
        QHash<QString, QString> values;
        for (const QString &placeholder : names)
            values.insert(placeholder, QStringLiteral("{{%1}}").arg(placeholder));
        const QUrl filled(HttpTool::fillPlaceholders(url.toString(), values));
        HttpTool::sameOrigin(filled, url);
        for (auto it = arguments.begin(); it != arguments.end(); ++it) {
            HttpTool::isToken(it.key());
            HttpTool::isHeaderValue(it.value().toString());
        }
        // Without a stored key named, the server would send the request at once.
        if (names.isEmpty() || fixture->server->envForKeys(names).missing)
            return;
    }
    if (name == QLatin1String("save_key"))
        return; // an offer for the user, kept between inputs: checked by the tests
    const QByteArray reply = QCoro::waitFor(fixture->server->callTool(nullptr, name, arguments, request.id));
    checkReply(reply, request.id);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication application(*argc, *argv);
    // A second guard: should a request ever leave, it goes nowhere.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), 9));
    fixture = new MCPServerFixture;
    fixture->authenticator.setAnswer(false);
    fixture->add(QStringLiteral("OpenAI"), QStringLiteral("OPENAI_API_KEY"), QStringLiteral("sk-fuzz-0123456789abcdef"));
    fixture->add(QStringLiteral("Stripe"), QStringLiteral("STRIPE_KEY"), QStringLiteral("sk_live_fuzz"),
                 {field(QStringLiteral("Secret"), QStringLiteral("STRIPE_SECRET"), QStringLiteral("whsec_fuzz"))});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const int fd = Fuzz::memoryFile("mcp-session", data, size);
    if (fd < 0)
        return 0;
    // Small reads and a small limit, so that lines cross reads and the limit is reached.
    LineReader reader(fd, 7, 4096);
    while (const std::optional<QString> line = reader.readLine()) {
        const QByteArray utf8 = line->toUtf8();
        const auto message = MCP::parseMessage(utf8);
        if (const auto *rejected = std::get_if<MCP::Rejected>(&message)) {
            checkReply(MCP::errorLine(rejected->id, MCP::invalidRequestCode, QStringLiteral("x")), rejected->id);
            continue;
        }
        const MCP::Request &request = std::get<MCP::Request>(message);
        checkReply(MCP::resultLine(request.id, request.params), request.id);
        if (request.method == QLatin1String("tools/call"))
            callTool(request);
    }
    ::close(fd);
    return 0;
}
