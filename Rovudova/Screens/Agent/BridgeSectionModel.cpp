/*
 * Turns the shared agent bridge, the written MCP configuration and three stored settings into
 * display properties, and passes the user's actions back. Apart from the busy flag it keeps no
 * copy of that state: the getters read the services again, and the constructor's connections tell
 * QML when to do so. A changed setting therefore reaches the screen through
 * UserDefaults::valueChanged, not from the setter. Both service references must outlive the model.
 */
#include "Screens/Agent/BridgeSectionModel.h"

#include "Agent/AgentAccess.h"
#include "Agent/AgentBridge.h"
#include "Agent/AgentGlobal.h"
#include "Agent/MCPTarget.h"
#include "App/AppServices.h"
#include "Core/AppLanguage.h"
#include "Core/Toaster.h"
#include "Platform/Clipboard/Clipboard.h"
#include "Screens/Agent/AgentScreenServices.h"
#include "Support/Async.h"
#include "Support/DateText.h"
#include "Support/Localization.h"
#include "Support/Paths.h"
#include "Support/UserDefaults.h"
#include "Vault/AppLock.h"

#include <QPointer>

// Both current() calls run before the members are set, so the agent services must already be
// installed: AgentScreenServices::current() stops the program otherwise.
BridgeSectionModel::BridgeSectionModel(QObject *parent)
    : BridgeSectionModel(AppServices::current(), AgentScreenServices::current(), parent)
{
}

BridgeSectionModel::BridgeSectionModel(AppServices &app, AgentScreenServices &agent, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_agent(agent)
{
    AgentBridge &bridge = m_agent.bridge;
    connect(&bridge, &AgentBridge::isRunningChanged, this, &BridgeSectionModel::runningChanged);
    connect(&bridge, &AgentBridge::lastErrorChanged, this, &BridgeSectionModel::lastErrorChanged);
    // mcpChanged has two sources, here and writtenChanged below, because sessionText reads the
    // bridge's sessions and mcpAppsText the written targets, and both properties share that
    // signal.
    connect(&bridge, &AgentBridge::mcpSessionsChanged, this, &BridgeSectionModel::mcpChanged);
    connect(&bridge, &AgentBridge::logChanged, this, &BridgeSectionModel::accessRowsChanged);
    connect(&m_agent.global, &AgentGlobal::writtenChanged, this, &BridgeSectionModel::mcpChanged);
    // Each key leads to the signal of the property read from it; other keys are ignored. This also
    // covers changes to these settings that did not come through the setters below.
    connect(&m_app.defaults, &UserDefaults::valueChanged, this, [this](const QString &key) {
        if (key == QLatin1String(AgentBridge::bridgeOnKey))
            Q_EMIT bridgeOnChanged();
        else if (key == QLatin1String(AgentBridge::approvalMinutesKey))
            Q_EMIT approvalMinutesChanged();
        else if (key == QLatin1String(AgentBridge::installedPathKey))
            Q_EMIT installedPathChanged();
    });
    // The getters build their texts when called, so the signals are repeated to make QML read them
    // in the new language. approvalMinutesChanged and installedPathChanged go out for
    // approvalSubtitle and installLabel, which share them, though the number and the path are the
    // same. bridgeOn and busy are plain flags and need no refresh.
    connect(&m_app.language, &LanguageSwitcher::languageChanged, this, [this] {
        Q_EMIT runningChanged();
        Q_EMIT lastErrorChanged();
        Q_EMIT mcpChanged();
        Q_EMIT approvalMinutesChanged();
        Q_EMIT installedPathChanged();
        Q_EMIT accessRowsChanged();
    });
}

bool BridgeSectionModel::isRunning() const { return m_agent.bridge.isRunning(); }

QString BridgeSectionModel::statusText() const { return isRunning() ? Tr::tr("Đang chạy") : Tr::tr("Đang tắt"); }

bool BridgeSectionModel::bridgeOn() const
{
    // Counts as on until a choice has been stored.
    return m_app.defaults.boolOrDefault(QLatin1String(AgentBridge::bridgeOnKey), true);
}

QString BridgeSectionModel::lastError() const { return m_agent.bridge.lastErrorText(); }

QString BridgeSectionModel::mcpAppsText() const
{
    const QMap<QString, QString> written = m_agent.global.written();
    QStringList names;
    // Walks the known targets rather than the map, so the names come in the order of
    // MCPTarget::all() and a written id without a target is left out.
    for (const MCPTarget &target : MCPTarget::all()) {
        if (written.contains(target.id))
            names.append(target.name);
    }
    return names.isEmpty() ? Tr::tr("Chưa app nào nối qua MCP — bấm Kết nối tất cả") : names.join(QStringLiteral(", "));
}

QString BridgeSectionModel::sessionText() const
{
    const int sessions = m_agent.bridge.mcpSessions();
    if (sessions < 1)
        return Tr::tr("Tool: list_keys, run, http, save_key · không tool nào trả giá trị key");
    return Tr::count("%n phiên đang mở · tool: list_keys, run, http, save_key", nullptr, qlonglong(sessions));
}

int BridgeSectionModel::approvalMinutes() const
{
    return int(m_app.defaults.intOrDefault(QLatin1String(AgentBridge::approvalMinutesKey), AgentBridge::approvalMinutesDefault));
}

QString BridgeSectionModel::approvalSubtitle() const
{
    const int minutes = approvalMinutes();
    // Zero means asking every time, so it takes the other sentence: 5 gives the text that counts
    // five minutes, 0 the one that names the biometry.
    if (minutes != 0)
        return Tr::count("Cùng tiến trình, cùng key: không hỏi lại trong %n phút", nullptr, qlonglong(minutes));
    return Tr::text("Hỏi %@ mỗi lần agent xin key", m_app.lock.biometryName());
}

QString BridgeSectionModel::installedPath() const
{
    return m_app.defaults.stringOrDefault(QLatin1String(AgentBridge::installedPathKey));
}

QString BridgeSectionModel::installedPathShown() const
{
    return Paths::withTilde(installedPath(), m_agent.bridge.places().realHome);
}

QString BridgeSectionModel::installLabel() const
{
    return installedPath().isEmpty() ? Tr::tr("Cài lệnh cy") : Tr::tr("Cài lại cy");
}

QString BridgeSectionModel::terminalCommand() const { return m_agent.bridge.terminalInstallCommand(); }

QString BridgeSectionModel::accessTime(const AgentAccess &access) { return DateText::timeWithSeconds(access.date); }

QVariantList BridgeSectionModel::accessRows() const
{
    QVariantList rows;
    const QList<AgentAccess> &log = m_agent.bridge.log();
    // The cap applies while walking from index 0: a log of 9 entries gives rows 0 to 5, a log of 4
    // gives all four.
    for (qsizetype i = 0; i < log.size() && i < accessRowLimit; ++i) {
        const AgentAccess &access = log.at(i);
        rows.append(QVariantMap{
            {QStringLiteral("id"), access.id.toString(QUuid::WithoutBraces)},
            {QStringLiteral("name"), access.name},
            {QStringLiteral("caller"), access.caller},
            {QStringLiteral("reason"), access.reason},
            {QStringLiteral("time"), accessTime(access)},
            {QStringLiteral("allowed"), access.allowed},
        });
    }
    return rows;
}

void BridgeSectionModel::setBridgeOn(bool on)
{
    // start() reads the setting again: it must hold the new value first.
    if (!m_app.defaults.setValue(QLatin1String(AgentBridge::bridgeOnKey), on)) {
        // The choice was not stored, so the bridge is left as it was and the settings' own error
        // is shown.
        m_app.toaster.show(m_app.defaults.lastError(), QStringLiteral("xmark.octagon.fill"));
        return;
    }
    if (on)
        m_agent.bridge.start();
    else
        m_agent.bridge.stop();
}

void BridgeSectionModel::setApprovalMinutes(int minutes)
{
    // Nothing is emitted here; approvalMinutesChanged follows from the valueChanged connection in
    // the constructor.
    m_app.defaults.setValue(QLatin1String(AgentBridge::approvalMinutesKey), qint64(minutes));
}

void BridgeSectionModel::forgetApprovals()
{
    // Grants live only in memory: nothing to save.
    m_agent.bridge.forgetApprovals();
    m_app.toaster.show(Tr::tr("Lần sau sẽ hỏi xác thực lại"), QStringLiteral("checkmark.circle.fill"));
}

void BridgeSectionModel::setBusy(bool busy)
{
    // Keeps busyChanged to real changes.
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void BridgeSectionModel::installCLI()
{
    // installCLITask() checks again, since it can also be awaited directly.
    if (m_busy)
        return;
    Async::start(installCLITask());
}

QCoro::Task<> BridgeSectionModel::installCLITask()
{
    if (m_busy)
        co_return;
    // The installer shows its own toasts and stores the path, which the label follows.
    QPointer<BridgeSectionModel> self(this);
    AgentBridge &bridge = m_agent.bridge;
    // Set before the first suspension, so a second press while the installer waits is stopped by
    // the m_busy check.
    setBusy(true);
    co_await bridge.installCLI();
    // The model may be destroyed during the await; the pointer is then null and no member is
    // touched.
    if (self)
        self->setBusy(false);
}

void BridgeSectionModel::copyTerminalCommand()
{
    // No secret: plain text, no markers, never cleared.
    m_agent.clipboard.copyPlain(terminalCommand());
}

QVariantMap BridgeSectionModel::testState() const
{
    QVariantList access;
    for (const QVariant &row : accessRows()) {
        QVariantMap entry = row.toMap();
        // The id is a UUID and is left out of the reported state; the other fields pass as the
        // screen gets them.
        entry.remove(QStringLiteral("id"));
        access.append(entry);
    }
    return {
        {QStringLiteral("running"), isRunning()},
        {QStringLiteral("status"), statusText()},
        {QStringLiteral("switchOn"), bridgeOn()},
        {QStringLiteral("lastError"), lastError()},
        {QStringLiteral("mcpApps"), mcpAppsText()},
        {QStringLiteral("sessions"), sessionText()},
        {QStringLiteral("approvalMinutes"), approvalMinutes()},
        {QStringLiteral("approvalSubtitle"), approvalSubtitle()},
        {QStringLiteral("installLabel"), installLabel()},
        {QStringLiteral("installedPath"), installedPathShown()},
        {QStringLiteral("access"), access},
    };
}
