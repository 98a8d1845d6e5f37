#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace ck {
class Share;
} // namespace ck

// A person in a team's share as the team screens show them: plain values read from the cloud
// layer's participant when asked for, so that a screen needs none of the cloud's types.
struct TeamMember {
    // The owner; a manager may change the team's keys (read-write); a member only reads them.
    enum class Role { owner, manager, member };
    enum class Status { unknown, pending, accepted, removed };

    // The member's place among the share's participants, by which the team service finds the
    // participant again in that share or in a copy of it.
    qsizetype index = -1;
    QString givenName;
    QString familyName;
    // The e-mail address, else the phone number the person was looked up by.
    std::optional<QString> contact;
    Role role = Role::member;
    Status status = Status::unknown;
    // The person of this computer's account.
    bool isCurrentUser = false;

    // As ParticipantText::displayName words it: the name in the language's order, else the
    // contact, else a word for an invitee. `languageCode` is "vi" or "en".
    QString displayName(const QString &languageCode) const;

    friend bool operator==(const TeamMember &, const TeamMember &) = default;
};

// One team share as the team service fetched, prepared or saved it. It holds the cloud's share
// for the team service, which alone opens it; two values are equal when they hold the same
// share object, so a screen can tell a new answer from the one it shows. Empty: no share.
class TeamShare {
public:
    TeamShare() = default;
    explicit TeamShare(std::shared_ptr<ck::Share> share) : m_share(std::move(share)) {}

    explicit operator bool() const { return bool(m_share); }
    // Every participant in the share's order (the owner first, then by addition), read now.
    QList<TeamMember> members() const;
    // The invitation link, set by the share's first save.
    std::optional<QUrl> url() const;

    // For the team service and its tests.
    const std::shared_ptr<ck::Share> &cloudShare() const { return m_share; }

    friend bool operator==(const TeamShare &a, const TeamShare &b) { return a.m_share == b.m_share; }

private:
    std::shared_ptr<ck::Share> m_share;
};
