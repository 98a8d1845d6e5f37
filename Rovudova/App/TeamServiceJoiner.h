#pragma once

#include "App/TeamJoiner.h"
#include "Sync/CloudErrorMessage.h"
#include "Sync/TeamService.h"

// Joining through the team service: its failures become the text the router shows, worded
// for the user.
class TeamServiceJoiner final : public TeamJoiner {
public:
    explicit TeamServiceJoiner(TeamService &service) : m_service(service) {}

    QCoro::Task<Result<Team>> join(QUrl invitation) override
    {
        try {
            co_return Result<Team>(co_await m_service.join(std::move(invitation)));
        } catch (...) {
            co_return Result<Team>::failure(cloudErrorMessage(std::current_exception()));
        }
    }

private:
    TeamService &m_service;
};
