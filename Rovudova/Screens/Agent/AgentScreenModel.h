#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "Screens/Agent/BridgeSectionModel.h"
#include "Support/DateText.h"

#include <optional>

class AgentAppListModel;
struct AgentProject;
struct AgentScreenServices;
struct AppServices;

// The agent screen's logic, one per shown screen, over the shared agent services.
//
// While the screen is shown (appear() until disappear()) it keeps the agents' files current:
// on appearing, and whenever the vault's ordered list of key names changes, it writes the
// block again into the global files (when connected and the home folder is there) and into
// every connected project folder, without a toast. Names come only from a loaded vault: a
// lock (the vault unloaded) changes no name and nothing is written until it is loaded again.
//
// The actions connect, update, disconnect and copy; connecting may ask for the home folder
// and offer to install cy. The project folders: add (a folder dialog, then the cy offer),
// show in the file manager, write again, disconnect. While one of their dialogs is open,
// every action is ignored. The bridge's sections have a model of their own (`bridge`).
class AgentScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The entry of the UI test host's state that testState() fills.
    Q_CLASSINFO("testStateName", "agent")
    // The environment names of the vault's keys that have one, in vault order, duplicates kept.
    Q_PROPERTY(QStringList keyNames READ keyNames NOTIFY keyNamesChanged)
    // The instruction text for the key names, as copied.
    Q_PROPERTY(QString instructions READ instructions NOTIFY keyNamesChanged)
    // "notConnected", "connected" or "connectedEmpty"
    Q_PROPERTY(QString cardState READ cardState NOTIFY cardChanged)
    Q_PROPERTY(int connectedCount READ connectedCount NOTIFY cardChanged)
    Q_PROPERTY(QString introText READ introText NOTIFY cardChanged)
    Q_PROPERTY(QString cardTitle READ cardTitle NOTIFY cardChanged)
    Q_PROPERTY(QString cardDetail READ cardDetail NOTIFY cardChanged)
    // The global files' last failure, else the project folders'; empty when neither failed.
    Q_PROPERTY(QString errorLine READ errorLine NOTIFY errorLineChanged)
    // Where cy was installed; empty when it was not installed from here.
    Q_PROPERTY(QString installedPath READ installedPath NOTIFY installedPathChanged)
    // A dialog of an action is open.
    Q_PROPERTY(bool busy READ isBusy NOTIFY busyChanged)
    Q_PROPERTY(AgentAppListModel *apps READ apps CONSTANT)
    // The connected project folders in stored order: {path, name, detail}.
    Q_PROPERTY(QVariantList projectRows READ projectRows NOTIFY projectsChanged)
    Q_PROPERTY(QString projectsCountText READ projectsCountText NOTIFY projectsChanged)
    Q_PROPERTY(BridgeSectionModel *bridge READ bridge CONSTANT)
public:
    explicit AgentScreenModel(QObject *parent = nullptr);
    AgentScreenModel(AppServices &app, AgentScreenServices &agent, QObject *parent = nullptr);
    ~AgentScreenModel() override;

    QStringList keyNames() const { return m_names; }
    QString instructions() const;
    QString cardState() const;
    int connectedCount() const;
    QString introText() const;
    QString cardTitle() const;
    QString cardDetail() const;
    QString errorLine() const;
    QString installedPath() const;
    bool isBusy() const { return m_busy; }
    AgentAppListModel *apps() const { return m_apps; }
    QVariantList projectRows() const;
    QString projectsCountText() const;
    BridgeSectionModel *bridge() const { return m_bridge; }

    // A project's row: its folder's name, verbatim, and "files · date and time" with the
    // date and time in the given locale (the system's).
    static QString projectName(const QString &path);
    static QString projectDetail(const AgentProject &project, const QString &locale = {},
                                 const QTimeZone &zone = QTimeZone::systemTimeZone());

    // The screen came on screen / went away.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void disappear();
    // The section of the AI applications came on screen: which applications are installed.
    Q_INVOKABLE void sectionAppeared();

    // "Kết nối tất cả", "Cập nhật", "Ngắt", "Chép hướng dẫn".
    Q_INVOKABLE void connectAll();
    Q_INVOKABLE void updateConnections();
    Q_INVOKABLE void disconnectAll();
    Q_INVOKABLE void copyInstructions();
    // The same, for tests that await the end of a connect.
    QCoro::Task<> connectAllTask();

    // "Thêm dự án…", and the same for tests; the row menu's "Mở trong trình quản lý tệp",
    // "Ghi lại hướng dẫn" and "Bỏ kết nối" for the project of that path.
    Q_INVOKABLE void addProject();
    QCoro::Task<> addProjectTask();
    Q_INVOKABLE void revealProject(const QString &path);
    Q_INVOKABLE void rewriteProject(const QString &path);
    Q_INVOKABLE void removeProject(const QString &path);

    // What the UI test host reports: the card, the rows, the error line and the key names.
    Q_INVOKABLE QVariantMap testState() const;

Q_SIGNALS:
    void keyNamesChanged();
    void cardChanged();
    void errorLineChanged();
    void installedPathChanged();
    void busyChanged();
    void projectsChanged();
    // One refresh of the agents' files ran.
    void instructionFilesRefreshed();

private:
    void storeChanged();
    void refreshInstructionFiles();
    void setBusy(bool busy);
    QString biometryName() const;
    std::optional<AgentProject> project(const QString &path) const;

    AppServices &m_app;
    AgentScreenServices &m_agent;
    AgentAppListModel *m_apps;
    BridgeSectionModel *m_bridge;
    QStringList m_names;
    bool m_shown = false;
    // The names of the last refresh in this appearance; none before the first.
    std::optional<QStringList> m_refreshedNames;
    bool m_busy = false;
};
