#pragma once

#include "Agent/AgentAccess.h"
#include "Agent/AgentCaller.h"
#include "Model/Secret.h"
#include "Platform/Auth/Authenticator.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AppLock;
class Clock;
class ProcessTable;
class QThread;
class Toaster;
class UserDefaults;
class VaultStore;

// The one door through which programs outside the application reach the vault: a unix-domain
// stream socket. The cy tool sends one command line and reads one reply (handleCommand); the
// cy-mcp helper sends "MCP" and keeps the connection for a whole MCP session.
//
// Connections are accepted on the thread "cy-bridge", which checks that the peer runs under
// our own user and identifies the calling program, and touches no other state. Everything
// else runs on the main thread without ever blocking it: the first line is read and the reply
// written as the socket allows, each connection with its own deadlines, so a slow or silent
// client delays nobody else. Approvals ask the application lock; grants are remembered per
// caller and key for "agentApprovalMinutes" and every outcome goes to the access log.
class AgentBridge final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)
    Q_PROPERTY(int mcpSessions READ mcpSessions NOTIFY mcpSessionsChanged)
    Q_PROPERTY(QList<AgentAccess> log READ log NOTIFY logChanged)
    // Empty when the last start did not fail.
    Q_PROPERTY(QString lastError READ lastErrorText NOTIFY lastErrorChanged)
public:
    using Caller = AgentCaller;

    static constexpr const char *bridgeOnKey = "agentBridgeOn";
    static constexpr const char *approvalMinutesKey = "agentApprovalMinutes";
    static constexpr const char *lastSeenKey = "cyLastSeen";
    static constexpr const char *installedPathKey = "cyInstalledPath";
    static constexpr qint64 approvalMinutesDefault = 5;
    static constexpr qsizetype logLimit = 100;
    static constexpr qint64 lastSeenRefreshSeconds = 60;
    static constexpr qsizetype maxLineBytes = 4096;
    static constexpr std::chrono::milliseconds firstLineDeadlineDefault{5000};

    // Where the bridge works. The system folders of the installer are read under
    // `systemRoot` (empty for the real system), so tests can lay them out.
    struct Places {
        QString socketPath;
        // The folder that holds the cy and cy-mcp programs: the APP reply.
        QString programFolder;
        // The cy program that the installer copies.
        QString cyProgram;
        QString realHome;
        QString systemRoot;
        // The folders of the command search path (PATH) the user's programs get.
        QStringList commandPath;
    };
    // The collaborators; they must outlive the bridge.
    struct Services {
        UserDefaults &defaults;
        const Clock &clock;
        AppLock &lock;
        VaultStore &store;
        const ProcessTable &processes;
        Toaster &toaster;
    };

    AgentBridge(Places places, Services services, QObject *parent = nullptr);
    // Stops the bridge; connections still being served are closed.
    ~AgentBridge() override;

    const Places &places() const { return m_places; }

    bool isRunning() const { return m_isRunning; }
    int mcpSessions() const { return m_mcpSessions; }
    const QList<AgentAccess> &log() const { return m_log; }
    const std::optional<QString> &lastError() const { return m_lastError; }
    QString lastErrorText() const { return m_lastError.value_or(QString()); }

    // Opens the socket and starts accepting, unless "agentBridgeOn" is off or the bridge
    // runs already; a failure is kept in lastError. A file left at the socket's place by an
    // earlier run is removed first: the caller holds the single-instance lock, so no other
    // live instance can be listening there.
    Q_INVOKABLE void start();
    // Closes and removes the socket. Connections already accepted are served to their end.
    Q_INVOKABLE void stop();

    // How long a client has, from its connection, to send its first line; after that the
    // line is what came so far (an empty line is the request "ERR lệnh rỗng" answers).
    void setFirstLineDeadline(std::chrono::milliseconds deadline) { m_firstLineDeadline = deadline; }
    std::chrono::milliseconds firstLineDeadline() const { return m_firstLineDeadline; }
    // How long a reply may wait for a client that reads nothing before it is dropped.
    void setReplyStallLimit(std::chrono::milliseconds limit) { m_replyStallLimit = limit; }
    std::chrono::milliseconds replyStallLimit() const { return m_replyStallLimit; }

    // The cy protocol: one request line in, one reply line out (without its line feed).
    QCoro::Task<QString> handleCommand(QString line, Caller caller);
    // The listing lines of one secret for LS.
    QStringList listLines(const Secret &secret) const;

    // The approval of the MCP tools: true when the use of every secret is granted. Grants are
    // remembered per caller, scope and key; `reason` ends the prompt's sentence ("qua MCP
    // (chạy lệnh)") and `details` say under it what will be allowed (ApprovalDetails).
    QCoro::Task<bool> approve(QList<Secret> secrets, Caller caller, QString reason, QString scope,
                              QList<AuthRequest::Detail> details = {});
    // Writes one access-log entry, newest first; the log keeps the newest 100.
    void record(const QString &name, bool allowed, const std::optional<Caller> &caller, const QString &reason);
    // Remembered grants: key → the instant until which it holds (an instant equal to now
    // still holds).
    const QHash<QString, QDateTime> &approvedUntil() const { return m_approvedUntil; }
    // The agent screen's "forget approvals".
    Q_INVOKABLE void forgetApprovals() { m_approvedUntil.clear(); }

    // Stores the time of a cy request or an MCP tool call under "cyLastSeen". Only whether
    // the tools ever reached us matters to its readers, and each write of the settings file
    // costs a flush to disk on the main thread: the time is refreshed at most once a minute.
    void noteContact();

    // The MCP sessions count themselves here.
    void setMcpSessions(int count);
    // Who takes a connection whose first line is "MCP": the MCP server installs itself here
    // and owns every descriptor it is given. Without one, such a connection is closed.
    using MCPSessionHandler = std::function<void(int fd, const Caller &caller)>;
    void setMCPSessionHandler(MCPSessionHandler handler) { m_mcpSessionHandler = std::move(handler); }

    // Installation of the cy tool into userInstallFolder(), made when missing, without a
    // dialog; the copy replaces an existing file atomically and is made executable. A toast
    // tells where it went and whether that folder is on the command path; cliInstalled or
    // cliInstallFailed tell the outcome. False when the program is missing or the copy failed.
    QCoro::Task<bool> installCLI();
    bool installCLI(const QString &destination);
    Q_INVOKABLE bool isCLIInstalled() const;
    // A command line that installs the tool into ~/.local/bin from a terminal; every text in
    // it is quoted for the shell.
    Q_INVOKABLE QString terminalInstallCommand() const;
    // The user's binary folder of the XDG layout, ~/.local/bin in the real home.
    QString userInstallFolder() const;
    bool isOnCommandPath(const QString &folder) const;

Q_SIGNALS:
    void isRunningChanged(bool running);
    void mcpSessionsChanged(int count);
    void logChanged();
    void lastErrorChanged();
    // The user is being asked to approve the use of these keys (their environment names) by
    // the named program.
    void approvalRequested(const QString &callerName, const QStringList &keyNames);
    // The cy tool was installed at `path`; `folderOnPath` says whether its folder is on the
    // command path, so that typing "cy" finds it.
    void cliInstalled(const QString &path, bool folderOnPath);
    // The tool could not be installed; `message` says where and why, in the chosen language.
    void cliInstallFailed(const QString &message);

private:
    friend class AgentConnection;

    // Called on the main thread for every connection the accept thread let through.
    void serve(int fd, const Caller &caller);
    // The hand-off of a connection whose first line is "MCP". The descriptor is blocking
    // again and owned by the callee from here on.
    void openMCPSession(int fd, const Caller &caller);

    // The grants of both kinds: the cy protocol's (no scope) and the MCP tools' (a scope).
    struct Purpose {
        std::optional<QString> scope;
        // The end of the prompt's sentence, and its lines.
        QString reason;
        QList<AuthRequest::Detail> details;
    };
    QString grantKey(const Caller &caller, const Purpose &purpose, const Secret &secret) const;
    QCoro::Task<bool> authorize(QList<Secret> secrets, Caller caller, Purpose purpose);

    void setRunning(bool running);
    void setLastError(std::optional<QString> error);
    // The accept thread gave up on an error: stop and say so.
    void acceptFailed(int error, quint64 run);
    void showToast(const QString &text, const QString &icon);

    Places m_places;
    Services m_services;
    bool m_isRunning = false;
    int m_mcpSessions = 0;
    QList<AgentAccess> m_log;
    std::optional<QString> m_lastError;
    int m_listenFD = -1;
    // Counts the starts, so a late notice of an earlier accept thread is recognised.
    quint64 m_run = 0;
    QHash<QString, QDateTime> m_approvedUntil;
    std::unique_ptr<QThread> m_thread;
    std::chrono::milliseconds m_firstLineDeadline = firstLineDeadlineDefault;
    std::chrono::milliseconds m_replyStallLimit{10000};
    MCPSessionHandler m_mcpSessionHandler;
};
