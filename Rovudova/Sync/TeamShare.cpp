/*
 * Turns a cloud share's participants into plain member values on each call, with nothing cached; a
 * holder without a share gives an empty list and no link.
 */
#include "Sync/TeamShare.h"

#include "Cloud/CloudTypes.h"
#include "Sync/ParticipantText.h"

namespace {

TeamMember::Role roleOf(const ck::Participant &participant)
{
    // Ownership is tested before permission, so an owner with read-write access does not come out
    // as a manager.
    if (participant.role() == ck::ParticipantRole::Owner)
        return TeamMember::Role::owner;
    if (participant.permission() == ck::ParticipantPermission::ReadWrite)
        return TeamMember::Role::manager;
    return TeamMember::Role::member;
}

TeamMember::Status statusOf(const ck::Participant &participant)
{
    switch (participant.acceptanceStatus()) {
    case ck::ParticipantAcceptanceStatus::Pending: return TeamMember::Status::pending;
    case ck::ParticipantAcceptanceStatus::Accepted: return TeamMember::Status::accepted;
    case ck::ParticipantAcceptanceStatus::Removed: return TeamMember::Status::removed;
    case ck::ParticipantAcceptanceStatus::Unknown: break;
    }
    // Reached for Unknown and for a value outside the cases above.
    return TeamMember::Status::unknown;
}

} // namespace

QString TeamMember::displayName(const QString &languageCode) const
{
    return ParticipantText::displayName(givenName, familyName, contact, languageCode);
}

QList<TeamMember> TeamShare::members() const
{
    QList<TeamMember> members;
    if (!m_share)
        return members;
    const QList<ck::ParticipantPtr> participants = m_share->participants();
    const ck::ParticipantPtr me = m_share->currentUserParticipant();
    for (qsizetype i = 0; i < participants.size(); ++i) {
        const ck::ParticipantPtr &p = participants.at(i);
        // A null entry is skipped but still counts in `i`: for {A, null, B} the members carry
        // indexes 0 and 2, still matching the share's participants.
        if (!p)
            continue;
        const ck::UserIdentity identity = p->userIdentity();
        // `p == me` compares pointers, not identities; with a null `me` nobody is marked.
        members.append(TeamMember{i, identity.givenName, identity.familyName, ParticipantText::contact(identity),
                                  roleOf(*p), statusOf(*p), p == me});
    }
    return members;
}

std::optional<QUrl> TeamShare::url() const
{
    return m_share ? m_share->url() : std::nullopt;
}
