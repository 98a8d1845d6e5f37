#pragma once

// The UI test host's pieces for the agent screens: the agent services over the throwaway home,
// dialogs answered from the command line, the real click and the screen models' state.

#include "Agent/AgentBridge.h"
#include "Agent/AgentGlobal.h"
#include "Agent/AgentProjects.h"
#include "Platform/Clipboard/Clipboard.h"
#include "Platform/Composer/FakeComposer.h"
#include "Platform/Dialogs/FolderDialog.h"
#include "Platform/FileManager/FakeFileManager.h"
#include "Platform/Process/ProcFsProcessTable.h"
#include "Screens/Agent/AgentScreenServices.h"
#include "Support/Clock.h"
#include "Support/Paths.h"
#include "Vault/VaultStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUuid>

#include <deque>
#include <optional>

// Answers each folder dialog with the answer queued for it (`dialog-answer`), showing no
// window; with none queued the dialog counts as cancelled.
class ScriptedDialogs final : public FolderDialog {
public:
    // "folder PATH" or "folder cancel"; false on anything else.
    bool queue(const QString &argument)
    {
        const QString kind = argument.section(QLatin1Char(' '), 0, 0);
        const QString rest = argument.section(QLatin1Char(' '), 1).trimmed();
        if (kind != QLatin1String("folder") || rest.isEmpty())
            return false;
        std::optional<QString> answer;
        if (rest != QLatin1String("cancel"))
            answer = QDir::cleanPath(QDir::current().absoluteFilePath(rest));
        m_folders.push_back(answer);
        return true;
    }

    QCoro::Task<std::optional<QString>> chooseFolder(FolderDialogRequest) override
    {
        if (m_folders.empty())
            co_return std::nullopt;
        std::optional<QString> answer = m_folders.front();
        m_folders.pop_front();
        co_return answer;
    }

private:
    std::deque<std::optional<QString>> m_folders;
};

// The agent services of the host: its throwaway HOME is the real home, the bridge listens on
// cy.sock in the data folder once the start-up ran (the screen's switch stops and starts it;
// rovudova-testhost remains the agent side with an MCP server), the dialogs are scripted, and
// the file manager only records what it was asked to show, and so does the composer of the team
// sheet's invitations ("composed" in `state`).
struct UiHostAgentServices {
    ScriptedDialogs dialogs;
    ProcFsProcessTable processes;
    FakeFileManager fileManager;
    FakeComposer composer;
    AgentGlobal global;
    AgentProjects projects;
    AgentBridge bridge;
    AgentScreenServices services;

    UiHostAgentServices(const QString &dataDir, UserDefaults &defaults, AppLock &lock, VaultStore &store, Toaster &toaster,
                        Clipboard &clipboard)
        : global(home(), Paths::configHome(), helper(QStringLiteral("cy-mcp")), defaults, Clock::system())
        , projects(defaults, Clock::system())
        , bridge(AgentBridge::Places{dataDir + QStringLiteral("/cy.sock"), QCoreApplication::applicationDirPath(),
                                    helper(QStringLiteral("cy")), home(), {}},
                 AgentBridge::Services{defaults, Clock::system(), lock, store, processes, toaster})
        , services{global, projects, bridge, clipboard, dialogs, fileManager}
    {
        AgentScreenServices::install(&services);
    }
    ~UiHostAgentServices()
    {
        bridge.stop();
        AgentScreenServices::install(nullptr);
    }

    // The helper programs as the application finds them, else where the build puts them
    // (bin/ beside the tests' folder).
    static QString helper(const QString &name)
    {
        const auto program = [](const QString &path) { return QFileInfo(path).isFile() && QFileInfo(path).isExecutable(); };
        const QString found = Paths::helperProgram(name);
        if (program(found))
            return found;
        const QString built = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/") + name);
        return program(built) ? built : found;
    }

    static QString home()
    {
        const QString home = qEnvironmentVariable("HOME");
        return home.isEmpty() ? Paths::realHome() : home;
    }
};

namespace UiHost {

// A key with a made-up value, added through the vault store.
inline QJsonObject addSecret(VaultStore &store, const QString &argument)
{
    const QString name = argument.section(QLatin1Char(' '), 0, 0);
    const QString env = argument.section(QLatin1Char(' '), 1, 1);
    if (name.isEmpty())
        return {{QStringLiteral("error"), QStringLiteral("usage: add-secret NAME [ENV]")}};
    Secret secret;
    secret.id = QUuid::createUuid();
    secret.name = name;
    secret.envName = env;
    secret.value = QStringLiteral("fake-") + QUuid::createUuid().toString(QUuid::Id128);
    if (!store.add(secret))
        return {{QStringLiteral("error"), QStringLiteral("the vault did not take the key")}};
    return {{QStringLiteral("ok"), true}};
}

// One entry per screen model on screen that reports its state: the class info
// "testStateName" names the entry, testState() fills it. The models hang on the items of
// the window (a screen's own objects), which the item tree reaches.
inline void collectScreenStates(QQuickItem *item, QJsonObject &states)
{
    if (!item)
        return;
    QList<QObject *> candidates = item->children();
    candidates.prepend(item);
    for (QObject *object : std::as_const(candidates)) {
        const QMetaObject *meta = object->metaObject();
        const int info = meta->indexOfClassInfo("testStateName");
        if (info < 0)
            continue;
        QVariantMap state;
        if (QMetaObject::invokeMethod(object, "testState", Q_RETURN_ARG(QVariantMap, state)))
            states.insert(QString::fromLatin1(meta->classInfo(info).value()), QJsonObject::fromVariantMap(state));
    }
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        collectScreenStates(child, states);
}

// A dotted name ("safety.disk") is an entry inside its screen's entry ("safety"): the pieces
// a screen loads report beside it.
inline QJsonObject screenStates(QQuickWindow *window)
{
    QJsonObject found;
    if (window)
        collectScreenStates(window->contentItem(), found);
    QJsonObject states;
    for (auto it = found.constBegin(); it != found.constEnd(); ++it) {
        if (!it.key().contains(QLatin1Char('.')))
            states.insert(it.key(), it.value());
    }
    for (auto it = found.constBegin(); it != found.constEnd(); ++it) {
        const QString screen = it.key().section(QLatin1Char('.'), 0, 0);
        if (screen == it.key())
            continue;
        QJsonObject entry = states.value(screen).toObject();
        entry.insert(it.key().section(QLatin1Char('.'), 1), it.value());
        states.insert(screen, entry);
    }
    return states;
}

} // namespace UiHost
