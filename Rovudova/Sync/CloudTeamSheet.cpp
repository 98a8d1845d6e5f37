#include "Sync/CloudTeamSheet.h"

#include "Sync/TeamService.h"

static_assert(TeamSheetOperations::defaultInviteDays == TeamService::defaultInviteDays);

namespace {

// A copy of the share to edit: the held one stays as the cloud last gave it until a save of
// the edit went through, so a failed edit is never shown as done nor sent again by a later
// save of the held object.
ck::SharePtr editableCopy(const ck::SharePtr &share)
{
    return std::static_pointer_cast<ck::Share>(share->clone());
}

// The copy's entry for a member of the original: same place, else same user.
ck::ParticipantPtr counterpart(const ck::Share &original, const ck::Share &copy, const TeamMember &member)
{
    const QList<ck::ParticipantPtr> originals = original.participants();
    const QList<ck::ParticipantPtr> copies = copy.participants();
    if (member.index < 0 || member.index >= originals.size())
        return nullptr;
    if (member.index < copies.size())
        return copies.at(member.index);
    const QString userName = originals.at(member.index)->userName();
    for (const ck::ParticipantPtr &p : copies) {
        if (!userName.isEmpty() && p->userName() == userName)
            return p;
    }
    return nullptr;
}

} // namespace

CloudTeamSheet::CloudTeamSheet(TeamService &teams, SharePresenter presentShare)
    : m_teams(teams), m_presentShare(std::move(presentShare))
{
}

QCoro::Task<TeamShare> CloudTeamSheet::fetchShare(Team team)
{
    co_return TeamShare(co_await m_teams.fetchShare(std::move(team)));
}

QCoro::Task<TeamShare> CloudTeamSheet::sweepExpiredInvites(Team team, TeamShare share)
{
    if (!share)
        co_return share;
    co_return TeamShare(co_await m_teams.sweepExpiredInvites(std::move(team), editableCopy(share.cloudShare())));
}

QCoro::Task<> CloudTeamSheet::refreshTeam(QString teamKey) { return m_teams.refreshTeam(std::move(teamKey)); }

QCoro::Task<> CloudTeamSheet::renameTeam(Team team, QString name) { return m_teams.renameTeam(std::move(team), std::move(name)); }

QCoro::Task<> CloudTeamSheet::deleteOrLeave(Team team) { return m_teams.deleteOrLeave(std::move(team)); }

QCoro::Task<TeamShare> CloudTeamSheet::saveMemberEdit(TeamShare share, TeamMember member, Team team, ParticipantEdit edit)
{
    const ck::SharePtr &original = share.cloudShare();
    const ck::SharePtr edited = editableCopy(original);
    if (const ck::ParticipantPtr target = counterpart(*original, *edited, member))
        edit(*edited, target);
    co_return TeamShare(co_await m_teams.saveShare(edited, std::move(team)));
}

QCoro::Task<TeamShare> CloudTeamSheet::setMemberRole(TeamShare share, TeamMember member, bool asManager, Team team)
{
    const ck::ParticipantPermission permission =
        asManager ? ck::ParticipantPermission::ReadWrite : ck::ParticipantPermission::ReadOnly;
    // Named before the co_await (see HACKING: g++ 12 and closures made in an awaited call).
    const ParticipantEdit setRole = [permission](ck::Share &, const ck::ParticipantPtr &target) {
        target->setPermission(permission);
    };
    co_return co_await saveMemberEdit(std::move(share), std::move(member), std::move(team), setRole);
}

QCoro::Task<TeamShare> CloudTeamSheet::removeMember(TeamShare share, TeamMember member, Team team)
{
    // Named before the co_await (see HACKING: g++ 12 and closures made in an awaited call).
    const ParticipantEdit removal = [](ck::Share &copy, const ck::ParticipantPtr &target) {
        copy.removeParticipant(target);
    };
    co_return co_await saveMemberEdit(std::move(share), std::move(member), std::move(team), removal);
}

QCoro::Task<TeamShare> CloudTeamSheet::invite(QString contact, bool asManager, Team team)
{
    co_return TeamShare(co_await m_teams.invite(std::move(contact), asManager, std::move(team)));
}

QCoro::Task<TeamShare> CloudTeamSheet::prepareShare(Team team)
{
    co_return TeamShare(co_await m_teams.prepareShare(std::move(team)));
}

bool CloudTeamSheet::presentShare(TeamShare share, std::function<void(TeamShare)> onSaved)
{
    if (!m_presentShare || !share)
        return false;
    m_presentShare(share.cloudShare(), [onSaved = std::move(onSaved)](ck::SharePtr saved) { onSaved(TeamShare(std::move(saved))); });
    return true;
}

void CloudTeamSheet::shareSaved(const TeamShare &share, const Team &team) { m_teams.shareSaved(share.cloudShare(), team); }

std::optional<qint64> CloudTeamSheet::inviteDaysLeft(const Team &team, const TeamShare &share, const TeamMember &member)
{
    const ck::SharePtr &cloud = share.cloudShare();
    if (!cloud)
        return std::nullopt;
    const QList<ck::ParticipantPtr> participants = cloud->participants();
    if (member.index < 0 || member.index >= participants.size())
        return std::nullopt;
    return m_teams.inviteDaysLeft(team, *participants.at(member.index));
}
