#include "Agent/MCPServer.h"

#include "Agent/AgentBridge.h"
#include "Agent/ApprovalDetails.h"
#include "Agent/CyProtocol.h"
#include "Agent/MCP.h"
#include "Agent/Redaction.h"
#include "Suggestions/SuggestionPanel.h"
#include "Support/Clock.h"
#include "Support/Localization.h"
#include "Support/Paths.h"
#include "Vault/AppLock.h"
#include "Vault/VaultStore.h"

#include <QJsonArray>
#include <QSet>

#include <algorithm>

namespace {

// Spaces and tabs only: a command of line breaks alone is still a command.
bool isBlank(const QString &command)
{
    return std::all_of(command.begin(), command.end(), [](QChar c) { return c == u' ' || c == u'\t'; });
}

std::optional<QStringList> stringList(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList names;
    for (const QJsonValue &item : value.toArray()) {
        if (!item.isString())
            return std::nullopt;
        names.append(item.toString());
    }
    return names;
}

} // namespace

MCPServer::MCPServer(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    m_services.bridge.setMCPSessionHandler([this](int fd, const AgentCaller &caller) { open(fd, caller); });
}

MCPServer::~MCPServer()
{
    m_services.bridge.setMCPSessionHandler({});
    // Dropping a session wakes and waits for its reader and closes its connection.
    m_sessions.clear();
    publishCount();
}

void MCPServer::open(int fd, const AgentCaller &caller)
{
    std::shared_ptr<MCPSession> session = MCPSession::make(fd, *this);
    m_sessions.insert(session.get(), Entry{session, caller});
    publishCount();
    session->start();
}

void MCPServer::sessionClosed(MCPSession &session)
{
    m_sessions.remove(&session);
    publishCount();
}

void MCPServer::publishCount()
{
    m_services.bridge.setMcpSessions(sessionCount());
}

QCoro::Task<QByteArray> MCPServer::callTool(std::shared_ptr<MCPSession> session, QString name, QJsonObject arguments,
                                            MCP::Id id)
{
    m_services.bridge.noteContact();
    if (m_services.lock.isLocked())
        co_return MCP::toolErrorLine(
            id, QStringLiteral("Rovudova is locked. Ask the user to open Rovudova and unlock it, then retry."));
    // A session closed meanwhile is no longer in the table; its reply is never written.
    const auto entry = m_sessions.constFind(session.get());
    const AgentCaller caller = entry != m_sessions.constEnd() ? entry->caller : AgentCaller::unknown();
    // An empty list or an unknown key would be a lie about a vault that is only out of reach.
    if (!co_await m_services.store.load())
        co_return MCP::toolErrorLine(id, QStringLiteral("Rovudova cannot open its vault: %1. Ask the user to open Rovudova and "
                                                        "look at the message there.")
                                             .arg(m_services.store.loadErrorText()));

    if (name == QLatin1String("list_keys"))
        co_return listKeys(id);
    if (name == QLatin1String("run"))
        co_return co_await run(std::move(session), caller, std::move(arguments), std::move(id));
    if (name == QLatin1String("http"))
        co_return co_await http(caller, std::move(arguments), std::move(id));
    if (name == QLatin1String("save_key"))
        co_return saveKey(caller, arguments, id);
    co_return MCP::errorLine(id, MCP::invalidParamsCode, QStringLiteral("Unknown tool: ") + name);
}

QCoro::Task<QByteArray> MCPServer::run(std::shared_ptr<MCPSession> session, AgentCaller caller, QJsonObject arguments,
                                       MCP::Id id)
{
    const QJsonValue command = arguments.value(QLatin1String("command"));
    if (!command.isString() || isBlank(command.toString()))
        co_return MCP::toolErrorLine(id, QStringLiteral("`command` is required"));
    const std::optional<QStringList> names = stringList(arguments.value(QLatin1String("keys")));
    if (!names || names->isEmpty())
        co_return MCP::toolErrorLine(id, QStringLiteral("`keys` must list at least one env name (see list_keys)"));
    const KeyResolution keys = envForKeys(*names);
    if (keys.missing) {
        co_return MCP::toolErrorLine(
            id, QStringLiteral("No key named %1 in Rovudova. Ask the user to add it (env name %1).").arg(*keys.missing));
    }

    const QJsonValue cwd = arguments.value(QLatin1String("cwd"));
    const QString folder = cwd.isString() ? cwd.toString() : m_services.realHome;
    // What the user approves is what runs, where it runs.
    QList<AuthRequest::Detail> details{ApprovalDetails::command(command.toString()), ApprovalDetails::folder(folder)};
    const bool granted =
        co_await m_services.bridge.approve(keys.secrets, caller, Tr::tr("qua MCP (chạy lệnh)"), QString(), std::move(details));
    if (!granted)
        co_return MCP::toolErrorLine(
            id, QStringLiteral("The user declined to provide %1.").arg(names->join(QStringLiteral(", "))));

    const qint64 requested =
        arguments.value(QLatin1String("timeout_seconds")).toInteger(MCPSession::defaultRunTimeout.count());
    const qint64 timeout = std::clamp<qint64>(requested, 1, longestRunTimeout);
    QJsonObject env;
    for (const EnvPair &pair : CyProtocol::environment(keys.pairs))
        env.insert(pair.name, pair.value);
    // Built member by member: g++ 12 cannot keep an initializer list in a coroutine frame.
    QJsonObject payload;
    payload.insert(QStringLiteral("env"), env);
    payload.insert(QStringLiteral("command"), command);
    payload.insert(QStringLiteral("cwd"), folder);
    payload.insert(QStringLiteral("timeout"), timeout);
    // The "#RUN" line leaves as the call is made (the task runs up to its wait), so the
    // command starts while the values that hide its output are gathered here: a walk over
    // every stored key. Nothing else runs on this thread in between, so they are the values
    // of the moment of the run; should the vault be locked (and unloaded) before the answer
    // comes, they still hide what the command printed.
    QCoro::Task<MCPSession::RunResult> running = session->runOnHelper(std::move(payload));
    const QList<EnvPair> storedBefore = redactionPairs();
    const MCPSession::RunResult result = co_await std::move(running);

    // What cy-mcp cut may end with the start of a value, and once the copies before it are
    // redacted the text may fit the limit here: the reply still says it was cut.
    const bool cut = result.output.toUtf8().size() >= helperOutputLimit;
    const QString redacted = Redaction::redactSecrets(result.output, redactionPairsAfter(storedBefore, keys.pairs),
                                                      cut ? Redaction::Ending::cut : Redaction::Ending::whole);
    const QString output = cut && redacted.toUtf8().size() <= runOutputLimit
        ? redacted + Redaction::cutMarker(helperOutputLimit)
        : Redaction::truncateOutput(redacted, runOutputLimit);
    const QString head = result.timedOut
        ? QStringLiteral("Timed out after %1s (exit %2)").arg(timeout).arg(result.exit)
        : QStringLiteral("Exit code %1").arg(result.exit);
    co_return MCP::toolResultLine(id, head + u'\n' + output, result.exit != 0);
}

MCPServer::KeyResolution MCPServer::envForKeys(const QStringList &names) const
{
    KeyResolution resolution;
    QSet<QUuid> seen;
    const auto use = [&](const Secret &secret) {
        if (!seen.contains(secret.id)) {
            seen.insert(secret.id);
            resolution.secrets.append(secret);
        }
    };
    for (const QString &name : names) {
        if (const std::optional<Secret> secret = m_services.store.queries().findSecret(name)) {
            resolution.pairs += secret->envVars();
            use(*secret);
        } else if (const auto field = m_services.store.queries().findField(name)) {
            resolution.pairs.append(EnvPair{field->second.envName, field->second.value});
            use(field->first);
        } else {
            return KeyResolution{{}, {}, name};
        }
    }
    return resolution;
}

QList<EnvPair> MCPServer::redactionPairs() const
{
    QList<EnvPair> pairs;
    for (const Secret &secret : m_services.store.queries().items()) {
        const QList<EnvPair> variables = secret.envVars();
        pairs += variables;
        // A password field without a variable is printed by `cat .env` all the same, and a value
        // cloud sync set aside is still in the files of the computer that had it.
        QStringList values = secret.secretValues();
        for (const PreviousValue &previous : secret.previousValues)
            values.append(previous.value);
        for (const QString &value : std::as_const(values)) {
            if (!value.isEmpty()
                && std::none_of(variables.begin(), variables.end(), [&](const EnvPair &pair) { return pair.value == value; }))
                pairs.append(EnvPair{secret.effectiveEnvName(), value});
        }
    }
    return pairs;
}

QList<EnvPair> MCPServer::redactionPairsAfter(const QList<EnvPair> &storedBefore, const QList<EnvPair> &sent) const
{
    // Every stored value, not only the ones sent; those last, in case their keys are gone.
    QList<EnvPair> pairs = m_services.store.isLoaded() ? redactionPairs() : storedBefore;
    pairs += sent;
    return pairs;
}
