#pragma once

#include "Cloud/CloudTypes.h"
#include "Model/Team.h"

#include <QCoroTask>
#include <QString>

// What cloud sync asks of the team service when it sees a team: read a team's share again,
// and sweep the expired invitations of a team the user owns. Cloud sync starts both as tasks
// of their own and ignores how they end; the team service implements it, tests use
// FakeTeamUpkeep.
class TeamUpkeep {
public:
    virtual ~TeamUpkeep() = default;
    // Rereads the share of the team with this key and stores the team's name and canEdit.
    // May throw.
    virtual QCoro::Task<> refreshTeam(QString teamKey) = 0;
    // Removes the owner's pending invitations whose time is up: the saved share when it
    // removed some, else the one given. May throw.
    virtual QCoro::Task<ck::SharePtr> sweepExpiredInvites(Team team, ck::SharePtr share) = 0;
};
