#pragma once

#include "Cloud/CloudTypes.h"
#include "Sync/TeamSheetOperations.h"

#include <functional>

class TeamService;

// The team sheet's operations over the team service, which must outlive it, and the program's
// sharing dialog.
class CloudTeamSheet final : public TeamSheetOperations {
public:
    // Opens the sharing dialog for a share; the handler gets each share the dialog saved.
    using SharePresenter = std::function<void(ck::SharePtr share, std::function<void(ck::SharePtr)> onSaved)>;

    // None: no share is presented.
    explicit CloudTeamSheet(TeamService &teams, SharePresenter presentShare = {});

    QCoro::Task<TeamShare> fetchShare(Team team) override;
    QCoro::Task<TeamShare> sweepExpiredInvites(Team team, TeamShare share) override;
    QCoro::Task<> refreshTeam(QString teamKey) override;
    QCoro::Task<> renameTeam(Team team, QString name) override;
    QCoro::Task<> deleteOrLeave(Team team) override;
    QCoro::Task<TeamShare> setMemberRole(TeamShare share, TeamMember member, bool asManager, Team team) override;
    QCoro::Task<TeamShare> removeMember(TeamShare share, TeamMember member, Team team) override;
    QCoro::Task<TeamShare> invite(QString contact, bool asManager, Team team) override;
    QCoro::Task<TeamShare> prepareShare(Team team) override;
    bool presentShare(TeamShare share, std::function<void(TeamShare)> onSaved) override;
    void shareSaved(const TeamShare &share, const Team &team) override;
    std::optional<qint64> inviteDaysLeft(const Team &team, const TeamShare &share, const TeamMember &member) override;

private:
    // Changes the participant's counterpart in a copy of the share.
    using ParticipantEdit = std::function<void(ck::Share &copy, const ck::ParticipantPtr &target)>;
    // Saves a copy of `share` with `edit` made to `member`'s counterpart: the saved share.
    QCoro::Task<TeamShare> saveMemberEdit(TeamShare share, TeamMember member, Team team, ParticipantEdit edit);

    TeamService &m_teams;
    SharePresenter m_presentShare;
};
