#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

struct AgentAccess;
struct AgentScreenServices;
struct AppServices;

// The agent screen's sections "Cầu nối cy & MCP" and "Lần truy cập gần đây", over the shared
// agent bridge: whether it runs and its switch, the MCP applications and sessions, how long an
// approval is remembered, the cy tool's installation, and the newest key requests.
//
// The switch and the approval memory are bound to their settings ("agentBridgeOn",
// "agentApprovalMinutes"); only a user's change (setBridgeOn) starts or stops the bridge, after
// storing the value that start() reads.
class BridgeSectionModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY runningChanged)
    Q_PROPERTY(bool bridgeOn READ bridgeOn NOTIFY bridgeOnChanged)
    Q_PROPERTY(QString lastError READ lastError NOTIFY lastErrorChanged)
    Q_PROPERTY(QString mcpAppsText READ mcpAppsText NOTIFY mcpChanged)
    Q_PROPERTY(QString sessionText READ sessionText NOTIFY mcpChanged)
    Q_PROPERTY(int approvalMinutes READ approvalMinutes NOTIFY approvalMinutesChanged)
    Q_PROPERTY(QString approvalSubtitle READ approvalSubtitle NOTIFY approvalMinutesChanged)
    // Where cy was installed from here; empty when it was not.
    Q_PROPERTY(QString installedPath READ installedPath NOTIFY installedPathChanged)
    // The same with the home folder written "~".
    Q_PROPERTY(QString installedPathShown READ installedPathShown NOTIFY installedPathChanged)
    Q_PROPERTY(QString installLabel READ installLabel NOTIFY installedPathChanged)
    Q_PROPERTY(QString terminalCommand READ terminalCommand CONSTANT)
    // The six newest key requests, newest first: {id, name, caller, reason, time, allowed}.
    Q_PROPERTY(QVariantList accessRows READ accessRows NOTIFY accessRowsChanged)
    // A dialog of the installation is open: the actions wait.
    Q_PROPERTY(bool busy READ isBusy NOTIFY busyChanged)
public:
    static constexpr int accessRowLimit = 6;

    explicit BridgeSectionModel(QObject *parent = nullptr);
    BridgeSectionModel(AppServices &app, AgentScreenServices &agent, QObject *parent = nullptr);

    bool isRunning() const;
    QString statusText() const;
    bool bridgeOn() const;
    QString lastError() const;
    QString mcpAppsText() const;
    QString sessionText() const;
    int approvalMinutes() const;
    QString approvalSubtitle() const;
    QString installedPath() const;
    QString installedPathShown() const;
    QString installLabel() const;
    QString terminalCommand() const;
    QVariantList accessRows() const;
    bool isBusy() const { return m_busy; }

    // The switch moved: stores the value, then starts or stops the bridge.
    Q_INVOKABLE void setBridgeOn(bool on);
    Q_INVOKABLE void setApprovalMinutes(int minutes);
    // "Quên các lần đã duyệt".
    Q_INVOKABLE void forgetApprovals();
    // The install button; the same for tests that await the end.
    Q_INVOKABLE void installCLI();
    QCoro::Task<> installCLITask();
    // Puts the terminal command on the clipboard as plain text.
    Q_INVOKABLE void copyTerminalCommand();

    // The time of a request as the access rows show it: with seconds, system locale.
    static QString accessTime(const AgentAccess &access);

    QVariantMap testState() const;

Q_SIGNALS:
    void runningChanged();
    void bridgeOnChanged();
    void lastErrorChanged();
    void mcpChanged();
    void approvalMinutesChanged();
    void installedPathChanged();
    void accessRowsChanged();
    void busyChanged();

private:
    void setBusy(bool busy);

    AppServices &m_app;
    AgentScreenServices &m_agent;
    bool m_busy = false;
};
