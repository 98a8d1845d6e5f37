/*
 * Sets up what the agent screen's tests run on: a home folder inside a temporary directory, a
 * bridge, the writers of global and project instructions, and fakes for the folder dialog and the
 * file manager. A test prepares agent folders, settings and secrets through the helpers, builds a
 * model from `services` and `*agent`, then reads back the instruction files and the toast. Models
 * work on what the fixture owns, so a test declares the fixture first and the models go before it.
 * A second folder dialog stays open on demand, for tests that press again while it waits.
 */
#pragma once

#include "Agent/AgentBridge.h"
#include "Agent/AgentGlobal.h"
#include "Agent/AgentInstructions.h"
#include "Agent/AgentProjects.h"
#include "AppFixture.h"
#include "Platform/Dialogs/FakeFolderDialog.h"
#include "Platform/FileManager/FakeFileManager.h"
#include "Platform/Process/ProcFsProcessTable.h"
#include "Screens/Agent/AgentScreenModel.h"
#include "Screens/Agent/AgentScreenServices.h"

#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <memory>

// A folder dialog that stays open until `release` fires, then answers `answer`: the modal
// dialog the actions must wait for.
class HeldFolderDialog final : public FolderDialog {
public:
    QCoro::Task<std::optional<QString>> chooseFolder(FolderDialogRequest) override
    {
        // Counted before the wait, so a test can see that the dialog was asked for while it is
        // still open.
        ++asked;
        co_await qCoro(&release, &QTimer::timeout);
        // Read after the wait, so a test may still set it while the dialog is open; left unset, it
        // means no folder was chosen.
        co_return answer;
    }
    QTimer release;
    std::optional<QString> answer;
    int asked = 0;
};

// The agent screen's services over a throwaway home (its config folder inside it, as the XDG
// default has it) and the window's services of AppFixture, with the vault unlocked.
struct AgentScreenFixture : AppFixture {
    // Declared first because `global` below takes it in its own initialiser, and members are
    // initialised in the order of declaration.
    QString homePath = vault.dir.filePath(QStringLiteral("home"));
    ProcFsProcessTable processes;
    FakeFolderDialog folderDialog;
    FakeFileManager fileManager;
    AgentGlobal global{homePath, homePath + QStringLiteral("/.config"), QStringLiteral("/opt/rovudova/cy-mcp"), defaults(),
                       vault.clock};
    AgentProjects projects{defaults(), vault.clock};
    std::unique_ptr<AgentBridge> bridge;
    std::unique_ptr<AgentScreenServices> agent;

    AgentScreenFixture()
    {
        // `homePath` is just a string until here; the folder must exist before a test installs
        // agents or connects.
        QDir().mkpath(homePath);
        bridge = std::make_unique<AgentBridge>(
            AgentBridge::Places{vault.dir.filePath(QStringLiteral("cy.sock")), QStringLiteral("/opt/rovudova"),
                                vault.dir.filePath(QStringLiteral("cy")), homePath, vault.dir.filePath(QStringLiteral("root")),
                                {homePath + QStringLiteral("/.local/bin"), QStringLiteral("/usr/bin")}},
            AgentBridge::Services{defaults(), vault.clock, lock, store(), processes, toaster});
        agent = std::make_unique<AgentScreenServices>(
            AgentScreenServices{global, projects, *bridge, clipboard, folderDialog, fileManager});
        unlock();
    }

    std::unique_ptr<AgentScreenModel> model() { return std::make_unique<AgentScreenModel>(services, *agent); }

    QString home(const QString &relative) const { return homePath + QLatin1Char('/') + relative; }
    void grantHome() { defaults().setValue(QString(AgentGlobal::homeBookmarkKey), homePath.toUtf8()); }
    void install(const QString &agentFolder) { QDir().mkpath(home(agentFolder)); }

    Secret add(const QString &name, const QString &envName, const QString &value = QStringLiteral("v4lue-0f-test"))
    {
        Secret secret;
        secret.id = QUuid::createUuid();
        secret.name = name;
        secret.envName = envName;
        secret.value = value;
        // The store's result is dereferenced, so the add has to succeed: call this with the vault
        // unlocked. The returned secret carries the id that later updates and deletions need.
        return *store().add(secret);
    }

    static QByteArray read(const QString &path)
    {
        QFile file(path);
        // A file that cannot be opened reads like an empty one; a test that must tell them apart
        // checks that the file exists.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The names line of an instruction file, "" when it has no block.
    static QString namesIn(const QString &path)
    {
        const QString text = QString::fromUtf8(read(path));
        const qsizetype at = text.indexOf(QStringLiteral("Available: "));
        if (at < 0)
            return {};
        // "Available: " has 11 characters, so the cut starts at the first name: from "Available:
        // A, B" and a line break it gives "A, B".
        return text.mid(at + 11).section(QLatin1Char('\n'), 0, 0);
    }
    QString toastText() const { return toaster.isShowing() ? toaster.current().text : QString(); }
    QString toastIcon() const { return toaster.isShowing() ? toaster.current().icon : QString(); }
};
