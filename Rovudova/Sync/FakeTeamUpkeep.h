#pragma once

#include "Sync/TeamUpkeep.h"

#include <QList>

#include <functional>
#include <utility>

// Records every call; a test may give either call something to do (the store change a real
// refresh would make, or a failure).
class FakeTeamUpkeep final : public TeamUpkeep {
public:
    QList<QString> refreshed;
    QList<std::pair<Team, ck::SharePtr>> swept;
    std::function<void(const QString &teamKey)> onRefresh;
    std::function<void(const Team &team)> onSweep;

    QCoro::Task<> refreshTeam(QString teamKey) override
    {
        refreshed.append(teamKey);
        if (onRefresh)
            onRefresh(teamKey);
        co_return;
    }
    QCoro::Task<ck::SharePtr> sweepExpiredInvites(Team team, ck::SharePtr share) override
    {
        swept.append({team, share});
        if (onSweep)
            onSweep(team);
        co_return share;
    }
};
