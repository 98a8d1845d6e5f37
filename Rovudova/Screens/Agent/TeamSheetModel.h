#pragma once

#include "Model/Team.h"
#include "Platform/Composer/Composer.h"
#include "Screens/Agent/RotateChecklistModel.h"
#include "Sync/CloudErrorMessage.h"
#include "Sync/TeamShare.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AppRouter;
class Clipboard;
class LanguageSwitcher;
class OneShotTimer;
class TeamSheetOperations;
class Toaster;
class UserDefaults;
class VaultStore;

// The sheet of one team, one per opening: the team looked up by key at every change of the
// store (gone: the sleepy face, nothing loaded), the share the load fetched once, the members
// in rank order with their menus, the team's keys, the rename row, the error line and the
// two confirmations; the rotation checklist after an accepted member was removed. Every cloud
// call goes through the team sheet's operations, in the team service's own values. Removals, role changes, renames and deletions are tasks
// that outlive the sheet: their toasts always show, their results reach the sheet only while
// it exists. The load stops at its next step once the sheet is gone.
class TeamSheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_CLASSINFO("testStateName", "teams.sheet")
    // The team's key; set once by the sheet's presenter.
    Q_PROPERTY(QString teamID READ teamID WRITE setTeamID NOTIFY changed)
    // The store holds no team of that key.
    Q_PROPERTY(bool teamGone READ teamGone NOTIFY changed)
    Q_PROPERTY(bool isOwner READ isOwner NOTIFY changed)
    Q_PROPERTY(bool canEdit READ canEdit NOTIFY changed)
    // The team's name as stored, verbatim; "<role> · <n> key".
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    // The loading row shows: the load runs and no share is known yet.
    Q_PROPERTY(bool membersLoading READ membersLoading NOTIFY changed)
    // "" while there is none.
    Q_PROPERTY(QString error READ error NOTIFY changed)
    // { host, index, name, letter, owner, detail, pending, role, hasMenu, divider }, rank order.
    Q_PROPERTY(QVariant memberRows READ memberRows NOTIFY changed)
    // { host, id, name, envName, kind, symbol, health }, vault order.
    Q_PROPERTY(QVariant keyRows READ keyRows NOTIFY changed)
    Q_PROPERTY(QString emptyKeysText READ emptyKeysText NOTIFY changed)
    Q_PROPERTY(bool renaming READ renaming NOTIFY changed)
    Q_PROPERTY(QString newName READ newName WRITE setNewName NOTIFY changed)
    // Something besides spaces and tabs was typed.
    Q_PROPERTY(bool canSaveName READ canSaveName NOTIFY changed)
    // The owner's invitation form by contact shows (its section is filled by later work).
    Q_PROPERTY(bool showManualInvite READ showManualInvite WRITE setShowManualInvite NOTIFY changed)
    Q_PROPERTY(bool askRemove READ askRemove WRITE setAskRemove NOTIFY changed)
    Q_PROPERTY(QString removeTitle READ removeTitle NOTIFY changed)
    Q_PROPERTY(bool askDelete READ askDelete WRITE setAskDelete NOTIFY changed)
    Q_PROPERTY(QString deleteTitle READ deleteTitle NOTIFY changed)
    Q_PROPERTY(QString deleteMessage READ deleteMessage NOTIFY changed)
    // "Xoá nhóm" for the owner, "Rời nhóm" for anyone else: the footer and the confirm button.
    Q_PROPERTY(QString deleteAction READ deleteAction NOTIFY changed)
    // The rotation checklist while it shows, else null.
    Q_PROPERTY(RotateChecklistModel *checklist READ checklist NOTIFY checklistChanged)
    // The invitation section (the owner's): the sharing dialog's button, the lifetime picker,
    // the form by contact and the result of its last invitation.
    Q_PROPERTY(bool preparingShare READ preparingShare NOTIFY changed)
    Q_PROPERTY(bool canOpenShareSheet READ canOpenShareSheet NOTIFY changed)
    // The lifetime the picker shows: the team's, 7 when it has none, 0 for never.
    Q_PROPERTY(int inviteDays READ inviteDays NOTIFY changed)
    Q_PROPERTY(QString contact READ contact WRITE setContact NOTIFY changed)
    // "member" or "manager".
    Q_PROPERTY(QString inviteRole READ inviteRoleName WRITE setInviteRoleName NOTIFY changed)
    Q_PROPERTY(bool inviting READ inviting NOTIFY changed)
    Q_PROPERTY(bool canInvite READ canInvite NOTIFY changed)
    Q_PROPERTY(QString roleLine READ roleLine NOTIFY changed)
    // { contact, link, role, label, note } of the last invitation by contact; empty before one.
    Q_PROPERTY(QVariantMap lastInvite READ lastInviteMap NOTIFY changed)
public:
    enum class InviteRole { member, manager };
    struct LastInvite {
        QString contact;
        QUrl link;
        InviteRole role = InviteRole::member;
    };
    using TimerFactory = std::function<std::unique_ptr<OneShotTimer>()>;

    struct Services {
        VaultStore &store;
        AppRouter &router;
        Toaster &toaster;
        Clipboard &clipboard;
        // The team service and the sharing dialog.
        TeamSheetOperations &teams;
        // The chosen language, in which people's names are ordered.
        UserDefaults &defaults;
        // The pause before the checklist opens.
        TimerFactory makeTimer;
        // None: the invitation's text is copied instead.
        Composer *composer = nullptr;
        // The sheet and its checklist are worded again at its switches; none: they are not.
        LanguageSwitcher *language = nullptr;
    };

    // Between a removal's save and the checklist.
    static constexpr std::chrono::milliseconds checklistDelay{350};

    // From the installed AppServices (QML).
    explicit TeamSheetModel(QObject *parent = nullptr);
    // The services must outlive every task started here.
    TeamSheetModel(Services services, QString teamID, QObject *parent = nullptr);
    ~TeamSheetModel() override;

    // Rank in the member list: the owner, then read-write participants, then the others.
    static int memberRank(const TeamMember &member);
    // The members that are not removed, stably sorted by rank.
    static QList<TeamMember> memberOrder(const QList<TeamMember> &members);
    // "Chủ nhóm", "Quản lý" or "Thành viên" by the member's role.
    static QString memberRoleLabel(const TeamMember &member);
    // The kind's symbol in the key rows.
    static QString kindSymbol(SecretKind kind);

    QString teamID() const { return m_teamID; }
    void setTeamID(const QString &teamID);
    std::optional<Team> team() const;
    bool teamGone() const { return !team().has_value(); }
    bool isOwner() const;
    bool canEdit() const;
    QString title() const;
    QString subtitle() const;
    bool loading() const { return m_loading; }
    bool membersLoading() const { return m_loading && !m_share; }
    QString error() const { return m_error.message(); }
    const TeamShare &share() const { return m_share; }
    // The listed members in rank order, as the rows show them.
    const QList<TeamMember> &members() const { return m_members; }
    QVariant memberRows() const;
    QVariant keyRows() const;
    QString emptyKeysText() const;
    bool renaming() const { return m_renaming; }
    QString newName() const { return m_newName; }
    void setNewName(const QString &name);
    bool canSaveName() const;
    bool showManualInvite() const { return m_showManualInvite; }
    void setShowManualInvite(bool show);
    bool askRemove() const { return m_askRemove; }
    void setAskRemove(bool ask);
    const std::optional<TeamMember> &removing() const { return m_removing; }
    QString removeTitle() const;
    bool askDelete() const { return m_askDelete; }
    void setAskDelete(bool ask);
    QString deleteTitle() const;
    QString deleteMessage() const;
    QString deleteAction() const;
    RotateChecklistModel *checklist() const { return m_checklist; }

    // The sheet is shown: the load runs once, when the team is there.
    Q_INVOKABLE void load();
    // The header's close button, "Đóng" of the gone face.
    Q_INVOKABLE void close() { Q_EMIT closeRequested(); }
    // The owner's header menu: { header, items: [{ title, icon, detail, destructive, action }] };
    // empty for anyone else.
    Q_INVOKABLE QVariantList headerMenu() const;
    // "rename" or "invite" of the header menu.
    Q_INVOKABLE void headerAction(const QString &action);
    Q_INVOKABLE void startRename();
    Q_INVOKABLE void openManualInvite() { setShowManualInvite(true); }
    // "Lưu" and Return in the rename field.
    Q_INVOKABLE void commitRename();
    // The footer.
    Q_INVOKABLE void askDeleteTeam() { setAskDelete(true); }
    Q_INVOKABLE void confirmDeleteOrLeave();
    // The menu of the member row at `index`, made when it opens; empty for a row without one.
    Q_INVOKABLE QVariantList memberMenu(int index) const;
    // "manager", "member", "copyLink" or "remove" on the member row at `index`.
    Q_INVOKABLE void memberAction(int index, const QString &action);
    Q_INVOKABLE void confirmRemoveMember();
    // A key row's press: the sheet closes, then the vault tab shows the key.
    Q_INVOKABLE void openKey(const QString &id);
    Q_INVOKABLE void closeRotateChecklist();

    // The invitation section.
    bool preparingShare() const { return m_preparingShare; }
    bool canOpenShareSheet() const { return bool(m_share) && !m_preparingShare; }
    int inviteDays() const;
    QString contact() const { return m_contact; }
    void setContact(const QString &contact);
    InviteRole inviteRole() const { return m_inviteRole; }
    void setInviteRole(InviteRole role);
    QString inviteRoleName() const;
    void setInviteRoleName(const QString &role);
    bool inviting() const { return m_inviting; }
    // Not while inviting, nor before the share is loaded, nor with fewer than 5 characters
    // besides the spaces and tabs at the ends.
    bool canInvite() const;
    QString roleLine() const;
    const std::optional<LastInvite> &lastInvite() const { return m_lastInvite; }
    QVariantMap lastInviteMap() const;
    // The picker's options: { value, title, icon }.
    Q_INVOKABLE QVariantList inviteDaysOptions() const;
    Q_INVOKABLE QVariantList inviteRoleOptions() const;
    // "Mời…": the share prepared, then the sharing dialog; nothing while a preparation runs.
    Q_INVOKABLE void openShareSheet();
    // Stores a copy of the team with this lifetime; nothing is sent.
    Q_INVOKABLE void setInviteDays(int days);
    // "Mời" and Return in the field: only a blank contact or a running invitation stop it.
    Q_INVOKABLE void invite();
    Q_INVOKABLE void sendMail();
    Q_INVOKABLE void sendMessage();
    Q_INVOKABLE void copyInviteLink();
    // The dialog saved `share` of `team`.
    void shareSaved(const TeamShare &share, const Team &team);

    Q_INVOKABLE QVariantMap testState() const;

    // The tasks the actions start, for tests. They keep what they need by value.
    QCoro::Task<> loadTask(Team team);
    QCoro::Task<> removeMemberTask(TeamMember member, TeamShare share, Team team, QString name);
    QCoro::Task<> changeRoleTask(TeamMember member, TeamShare share, Team team, bool asManager);
    QCoro::Task<> deleteOrLeaveTask(Team team);
    QCoro::Task<> renameTask(Team team, QString name);
    QCoro::Task<> openShareSheetTask(Team team);
    QCoro::Task<> inviteTask(QString contact, Team team, InviteRole role);

Q_SIGNALS:
    void changed();
    void checklistChanged();
    // The sheet is to close (the presenter's close action).
    void closeRequested();

private:
    // Stores a changed value of the sheet's state and tells the views.
    template <typename T>
    void assign(T &field, const T &value)
    {
        if (field == value)
            return;
        field = value;
        Q_EMIT changed();
    }
    void refresh();
    // Days left are asked of the team service only when the share or the team's lifetime
    // changed, never while the rows are drawn.
    void updateDaysLeft();
    void setShare(TeamShare share);
    void setError(const CloudFailure &error);
    void setLoading(bool loading);
    void setRenaming(bool renaming);
    void openChecklist(const QString &memberName);
    QString languageCode() const;
    QVariantMap inviteTestState() const;
    void send(Composer::Message message);
    // After a failed save of an edit: the share as the cloud holds it, else the one held.
    QCoro::Task<> refetchAfterFailure(Team team);
    enum class MemberEdit { makeManager, makeMember, remove };
    // Has the team service save `edit` of `member` in a copy of `share`, the held share left as
    // the cloud last gave it. A failed save shows on the error line and the share is fetched
    // again. The saved share, or none when the save failed.
    QCoro::Task<TeamShare> saveMemberEdit(MemberEdit edit, TeamMember member, TeamShare share, Team team);

    Services m_s;
    QString m_teamID;
    TeamShare m_share;
    bool m_loading = true;
    bool m_loadWanted = false;
    bool m_loadStarted = false;
    CloudFailure m_error;
    bool m_showManualInvite = false;
    bool m_askRemove = false;
    bool m_askDelete = false;
    bool m_renaming = false;
    QString m_newName;
    std::optional<TeamMember> m_removing;
    QPointer<RotateChecklistModel> m_checklist;
    QList<TeamMember> m_members;
    // By the member's place in the share.
    QHash<qsizetype, qint64> m_daysLeft;
    // What the days left were computed for.
    TeamShare m_daysShare;
    std::optional<std::optional<qint64>> m_daysLifetime;
    bool m_daysOwner = false;
    bool m_preparingShare = false;
    QString m_contact;
    InviteRole m_inviteRole = InviteRole::member;
    bool m_inviting = false;
    std::optional<LastInvite> m_lastInvite;
};
