#pragma once

#include "CloudTypes.h"
#include "TeamJoiner.h"
#include "TeamService.h"

// Joining through the team service: its failures become the text the router shows.
class TeamServiceJoiner final : public TeamJoiner {
public:
    explicit TeamServiceJoiner(TeamService &service) : m_service(service) {}

    QCoro::Task<Result<Team>> join(QUrl invitation) override
    {
        try {
            co_return Result<Team>(co_await m_service.join(std::move(invitation)));
        } catch (const TeamService::Error &error) {
            co_return Result<Team>::failure(error.localizedDescription());
        } catch (const ck::CloudError &error) {
            co_return Result<Team>::failure(error.localizedDescription());
        }
    }

private:
    TeamService &m_service;
};
