#pragma once

#include "App/TeamJoiner.h"

#include <QCoroSignal>
#include <QList>
#include <QObject>

// A team service for tests: every join waits until the test answers it with a team or an
// error, and the links asked for are kept.
class FakeTeamJoiner final : public QObject, public TeamJoiner {
    Q_OBJECT
public:
    QList<QUrl> invitations;

    QCoro::Task<Result<Team>> join(QUrl invitation) override
    {
        invitations.append(invitation);
        const Result<Team> answer = co_await qCoro(this, &FakeTeamJoiner::answered);
        co_return answer;
    }

    void succeed(const Team &team) { Q_EMIT answered(Result<Team>(team)); }
    void fail(const QString &message) { Q_EMIT answered(Result<Team>::failure(message)); }

Q_SIGNALS:
    void answered(Result<Team> answer);
};
