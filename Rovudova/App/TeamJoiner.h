#pragma once

#include "Model/Team.h"
#include "Support/Result.h"

#include <QCoroTask>
#include <QUrl>

// What joining a team needs of the team service: accepting one invitation link, which gives
// the joined team or a readable error. The team service implements it; tests use
// FakeTeamJoiner.
class TeamJoiner {
public:
    virtual ~TeamJoiner() = default;
    virtual QCoro::Task<Result<Team>> join(QUrl invitation) = 0;
};
