#pragma once

#include "Model/Team.h"
#include "Sync/TeamShare.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

// What a team's sheet asks of the team service and the sharing dialog, in the team service's
// own values: no type of the cloud layer crosses it. Cloud errors and TeamService::Error pass
// through as the team service throws them. Main thread only.
class TeamSheetOperations {
public:
    // The lifetime of a pending invitation, in days, where the team sets none.
    static constexpr qint64 defaultInviteDays = 7;

    virtual ~TeamSheetOperations() = default;

    // The team's share as the cloud holds it now.
    virtual QCoro::Task<TeamShare> fetchShare(Team team) = 0;
    // The owner's invitations whose time is up removed from a copy of `share` and saved; the
    // copy (or `share` where nothing was due). `share` itself stays as it was.
    virtual QCoro::Task<TeamShare> sweepExpiredInvites(Team team, TeamShare share) = 0;
    virtual QCoro::Task<> refreshTeam(QString teamKey) = 0;
    virtual QCoro::Task<> renameTeam(Team team, QString name) = 0;
    // The owner deletes the team for everyone; a member leaves it.
    virtual QCoro::Task<> deleteOrLeave(Team team) = 0;
    // A copy of `share` with `member` (one of its members) made a manager or a member, or
    // removed, is saved: the saved share. `share` stays as the cloud last gave it, so a failed
    // edit is never shown as done nor sent again by a later save.
    virtual QCoro::Task<TeamShare> setMemberRole(TeamShare share, TeamMember member, bool asManager, Team team) = 0;
    virtual QCoro::Task<TeamShare> removeMember(TeamShare share, TeamMember member, Team team) = 0;
    // Invites a person by e-mail address or phone number: the saved share.
    virtual QCoro::Task<TeamShare> invite(QString contact, bool asManager, Team team) = 0;
    // The share made ready for the sharing dialog.
    virtual QCoro::Task<TeamShare> prepareShare(Team team) = 0;
    // Opens the sharing dialog on `share`; `onSaved` gets each share the dialog saved. False
    // where the program has no dialog.
    virtual bool presentShare(TeamShare share, std::function<void(TeamShare)> onSaved) = 0;
    // The dialog saved `share` of `team`: the team as the share tells, then a sync.
    virtual void shareSaved(const TeamShare &share, const Team &team) = 0;
    // Whole days left for `member`'s pending invitation in `share`; none when the team's
    // invitations never expire. The first asking starts the invitation's clock.
    virtual std::optional<qint64> inviteDaysLeft(const Team &team, const TeamShare &share, const TeamMember &member) = 0;
};
