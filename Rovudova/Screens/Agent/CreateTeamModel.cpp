/*
 * Holds the typed team name and runs the creation on the team service. startCreate() marks the
 * model busy before launching createTask(), which hands a new team to the callback or keeps the
 * failure for the sheet. The model may be deleted while the service works, so the task uses its
 * own copies and tests a QPointer before touching a member.
 */
#include "Screens/Agent/CreateTeamModel.h"

#include "Screens/Agent/TeamText.h"
#include "Support/Async.h"
#include "Sync/CloudErrorMessage.h"
#include "Sync/TeamService.h"

#include <QPointer>
#include <QVariantMap>

CreateTeamModel::CreateTeamModel(TeamService &teams, Done onDone, QObject *parent)
    : QObject(parent), m_teams(teams), m_onDone(std::move(onDone))
{
}

CreateTeamModel::~CreateTeamModel() = default;

void CreateTeamModel::setName(const QString &name)
{
    if (name == m_name)
        return;
    // canCreate is derived, so it is compared before and after the change: typing "a" and then
    // "ab" into an empty field emits nameChanged twice but canCreateChanged once.
    const bool could = canCreate();
    m_name = name;
    Q_EMIT nameChanged();
    if (could != canCreate())
        Q_EMIT canCreateChanged();
}

bool CreateTeamModel::canCreate() const { return !m_busy && !TeamText::trimSpacesAndTabs(m_name).isEmpty(); }

void CreateTeamModel::startCreate()
{
    const QString name = TeamText::trimSpacesAndTabs(m_name);
    if (name.isEmpty() || m_busy)
        return;
    // Busy is raised before the task starts, so a second press returns above; the last error goes
    // away with the new attempt.
    setBusy(true);
    setError({});
    Async::start(createTask(name));
}

void CreateTeamModel::close()
{
    if (m_onDone)
        m_onDone(std::nullopt);
}

QCoro::Task<> CreateTeamModel::createTask(QString name)
{
    // The sheet may be closed (and this model gone) before the team exists: the callback is
    // the screen's, kept here by value.
    const QPointer<CreateTeamModel> self(this);
    const Done onDone = m_onDone;
    TeamService &teams = m_teams;
    std::optional<Team> created;
    CloudFailure failure;
    try {
        created = co_await teams.createTeam(name);
    } catch (...) {
        failure = CloudFailure::current();
    }
    if (created) {
        if (onDone)
            onDone(created);
    } else if (self) {
        self->setError(failure);
    }
    // Tested again because onDone may have deleted the model.
    if (self)
        self->setBusy(false);
}

void CreateTeamModel::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    const bool could = canCreate();
    m_busy = busy;
    Q_EMIT busyChanged();
    if (could != canCreate())
        Q_EMIT canCreateChanged();
}

void CreateTeamModel::setError(const CloudFailure &error)
{
    if (error == m_error)
        return;
    m_error = error;
    Q_EMIT errorChanged();
}

QVariantMap CreateTeamModel::testState() const
{
    return {{QStringLiteral("name"), m_name},
            {QStringLiteral("busy"), m_busy},
            {QStringLiteral("error"), error()},
            {QStringLiteral("canCreate"), canCreate()}};
}
