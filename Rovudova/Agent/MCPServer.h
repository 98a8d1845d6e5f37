#pragma once

#include "Agent/AgentCaller.h"
#include "Agent/HttpClient.h"
#include "Agent/MCPSession.h"
#include "Model/Secret.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class AgentBridge;
class AppLock;
class Clock;
class SuggestionPanel;
class VaultStore;

// The MCP server inside the application: it takes the connections the agent bridge hands over
// (first line "MCP"), keeps the live sessions, and answers their tools/call requests. Every
// call first stamps "cyLastSeen", refuses while the application is locked and loads the vault;
// then:
// - `list_keys` names the stored keys by environment name, never with a value;
// - `save_key` offers a key the agent found as a suggestion that the user confirms or not;
// - `run` resolves the keys, asks the bridge's approval, hands the command to cy-mcp and
//   returns its output with every stored value redacted and cut at 64 KiB;
// - `http` fills {{NAME}} placeholders with stored values after the user approved them for
//   the host, sends the request there and nowhere else, and returns the answer redacted and
//   cut at 200 KiB.
class MCPServer final : public QObject, public MCPSession::Host {
    Q_OBJECT
public:
    // The collaborators; they must outlive the server.
    struct Services {
        AgentBridge &bridge;
        AppLock &lock;
        VaultStore &store;
        const Clock &clock;
        // Where a run without "cwd" works: the user's real home.
        QString realHome;
        // Where save_key shows its offer.
        SuggestionPanel &panel;
    };

    static constexpr qsizetype runOutputLimit = 65536;
    // cy-mcp keeps this many bytes of a run's output and drops the rest without a word: an
    // output this long (as UTF-8, where its U+FFFD stand-ins take no fewer bytes than what
    // they replace) may have been cut.
    static constexpr qsizetype helperOutputLimit = 262144;
    static constexpr qint64 longestRunTimeout = 600;

    // Installs itself as the bridge's receiver of MCP connections.
    explicit MCPServer(Services services, QObject *parent = nullptr);
    // Ends every session and takes its receiver back from the bridge.
    ~MCPServer() override;


    // A connection whose first line was "MCP": a new session that owns `fd` from here on.
    void open(int fd, const AgentCaller &caller);
    int sessionCount() const { return int(m_sessions.size()); }

    // What one requested name stands for.
    struct KeyResolution {
        // The secrets the names resolved to, each once, in order of first use.
        QList<Secret> secrets;
        // Their environment pairs in resolution order; a name may come more than once.
        QList<EnvPair> pairs;
        // The first name that resolved to nothing; both lists are then empty.
        std::optional<QString> missing;
    };
    // Each name is a secret's environment name (its own or derived) or display name, ignoring
    // case, which brings all its variables; else an extra field's environment name, which
    // brings that one variable (and its secret for the approval).
    KeyResolution envForKeys(const QStringList &names) const;
    // The pairs of every stored secret, in the store's order: personal and team secrets alike.
    // A secret extra value without an environment name is there too, under its secret's name.
    QList<EnvPair> redactionPairs() const;

    // What list_keys shows of one secret: its environment name, display name, provider, kind,
    // the other variables it exports and whether it is exposed. Never a value.
    QString keyLine(const Secret &secret) const;

    // The connection of every http request. Tests trust their own servers through it.
    HttpClient &httpClient() { return m_http; }

    QCoro::Task<QByteArray> callTool(std::shared_ptr<MCPSession> session, QString name, QJsonObject arguments,
                                     MCP::Id id) override;
    void sessionClosed(MCPSession &session) override;

private:
    QByteArray listKeys(const MCP::Id &id) const;
    QByteArray saveKey(const AgentCaller &caller, const QJsonObject &arguments, const MCP::Id &id);
    void suggest(const AgentCaller &caller, const QString &envName, const QString &offered, const QJsonValue &note);
    QCoro::Task<QByteArray> run(std::shared_ptr<MCPSession> session, AgentCaller caller, QJsonObject arguments,
                                MCP::Id id);
    QCoro::Task<QByteArray> http(AgentCaller caller, QJsonObject arguments, MCP::Id id);
    // What is redacted from an answer that came from outside, given the stored pairs taken
    // before it was asked for and the pairs the request carried. The vault may have locked
    // (and emptied) meanwhile, or the keys may have been deleted.
    QList<EnvPair> redactionPairsAfter(const QList<EnvPair> &storedBefore, const QList<EnvPair> &sent) const;
    void publishCount();

    struct Entry {
        std::shared_ptr<MCPSession> session;
        AgentCaller caller;
    };

    Services m_services;
    HttpClient m_http;
    // The one lasting strong reference to every live session.
    QHash<const MCPSession *, Entry> m_sessions;
};
