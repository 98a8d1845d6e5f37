#pragma once

#include "Model/Team.h"
#include "Screens/Agent/CreateTeamModel.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

struct AppServices;
class AppRouter;
class Clipboard;
class LanguageSwitcher;
class OneShotTimer;
class TeamService;
class Toaster;
class VaultStore;

// The team service of the installed services, which a program that shows the team screens
// sets; without one it stops with a message.
TeamService &teamsOf(AppServices &app);

// The Teams tab's logic, one per shown screen: the teams of the vault store in its order, each
// with its role and key count; the join field with its clipboard fill, its button's rule, the
// join and its error; the create sheet; the team whose sheet is open (`open`); and the router's
// requests to open a team. Teams are looked up by key at every read, so changes made elsewhere
// show at once. Joins and creations outlive the screen: their toasts always show, their results
// reach the screen only while it exists.
class TeamsScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_CLASSINFO("testStateName", "teams")
    // One entry per team: { key, name, detail ("<role> · <n> key"), divider }.
    Q_PROPERTY(QVariantList teams READ teams NOTIFY teamsChanged)
    Q_PROPERTY(QString inviteLink READ inviteLink WRITE setInviteLink NOTIFY inviteLinkChanged)
    Q_PROPERTY(bool joinEnabled READ joinEnabled NOTIFY joinEnabledChanged)
    Q_PROPERTY(bool joining READ joining NOTIFY joiningChanged)
    // "" while there is none.
    Q_PROPERTY(QString joinError READ joinError NOTIFY joinErrorChanged)
    Q_PROPERTY(QString joinPlaceholder READ joinPlaceholder CONSTANT)
    // The create sheet's model while it shows, else null.
    Q_PROPERTY(CreateTeamModel *createSheet READ createSheet NOTIFY createSheetChanged)
    // The key of the team whose sheet is open, "" for none; its name "" when none.
    Q_PROPERTY(QString open READ openKey NOTIFY openChanged)
    Q_PROPERTY(QString openName READ openName NOTIFY openChanged)
public:
    using TimerFactory = std::function<std::unique_ptr<OneShotTimer>()>;

    struct Services {
        VaultStore &store;
        AppRouter &router;
        Toaster &toaster;
        Clipboard &clipboard;
        TeamService &teams;
        // The pause before a created team opens.
        TimerFactory makeTimer;
        // The teams are worded again at its switches; none: they are not.
        LanguageSwitcher *language = nullptr;
    };

    static constexpr std::chrono::milliseconds openCreatedDelay{350};

    // From the installed AppServices (QML).
    explicit TeamsScreenModel(QObject *parent = nullptr);
    // The services must outlive every task started here.
    explicit TeamsScreenModel(Services services, QObject *parent = nullptr);
    ~TeamsScreenModel() override;

    QVariantList teams() const;
    // "<role> · <count> key", one text in the chosen language.
    static QString teamDetail(const Team &team, qsizetype keyCount);

    QString inviteLink() const { return m_inviteLink; }
    void setInviteLink(const QString &link);
    bool joinEnabled() const;
    bool joining() const { return m_joining; }
    QString joinError() const { return m_joinError.message(); }
    static QString joinPlaceholder();

    CreateTeamModel *createSheet() const { return m_createSheet; }
    QString openKey() const { return m_open ? m_open->id() : QString(); }
    QString openName() const;
    std::optional<Team> open() const { return m_open; }

    // The link a share link on the clipboard gives, trimmed; none for anything else.
    static std::optional<QString> clipboardLink(const std::optional<QString> &clipboardText);
    // The URL the join field's text joins; none when the button is off.
    static std::optional<QUrl> joinableLink(const QString &fieldText);

    // The join block came into view: an empty field takes a share link from the clipboard.
    Q_INVOKABLE void fillFromClipboard();
    // The join button and Return in the field.
    Q_INVOKABLE void startJoin();
    Q_INVOKABLE void showCreate();
    // A row's press.
    Q_INVOKABLE void openTeam(const QString &key);
    Q_INVOKABLE void closeTeamSheet();
    // The create sheet's onDone: the sheet closes; a created team opens a moment later.
    void createSheetDone(std::optional<Team> team);

    Q_INVOKABLE QVariantMap testState() const;

    // What startJoin() runs, for tests.
    QCoro::Task<> joinTask(QUrl link);

Q_SIGNALS:
    void teamsChanged();
    void inviteLinkChanged();
    void joinEnabledChanged();
    void joiningChanged();
    void joinErrorChanged();
    void createSheetChanged();
    void openChanged();

private:
    void setJoining(bool joining);
    void setJoinError(const CloudFailure &error);
    void setOpen(std::optional<Team> team);
    // A pending request of the router for a known team opens it and is cleared.
    void takeRouterRequest();

    Services m_s;
    QString m_inviteLink;
    bool m_joining = false;
    CloudFailure m_joinError;
    QPointer<CreateTeamModel> m_createSheet;
    std::optional<Team> m_open;
};
