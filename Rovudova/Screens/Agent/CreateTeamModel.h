#pragma once

#include "Model/Team.h"
#include "Sync/CloudErrorMessage.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class TeamService;

// The create-team sheet, one per presentation: the name as typed, the creation that runs and
// the last failure's message. `onDone` gets the new team, or nothing when the sheet is closed;
// a creation still running when the sheet closes goes on and hands its team over all the same,
// even once this model is gone.
class CreateTeamModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the teams screen")
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY canCreateChanged)
public:
    using Done = std::function<void(std::optional<Team>)>;

    // The service must outlive every creation started here.
    CreateTeamModel(TeamService &teams, Done onDone, QObject *parent = nullptr);
    ~CreateTeamModel() override;

    QString name() const { return m_name; }
    void setName(const QString &name);
    bool busy() const { return m_busy; }
    QString error() const { return m_error.message(); }
    // A name with something besides spaces and tabs, and no creation running.
    bool canCreate() const;

    // The button, Return on it or in the field: creates a team of the name without the spaces
    // and tabs around it; nothing for a blank name or while one runs.
    Q_INVOKABLE void startCreate();
    // The header's close button: `onDone` with nothing.
    Q_INVOKABLE void close();

    // What the UI test host reports of the sheet (within the teams screen's entry).
    QVariantMap testState() const;

    // What startCreate() runs, for tests.
    QCoro::Task<> createTask(QString name);

Q_SIGNALS:
    void nameChanged();
    void busyChanged();
    void errorChanged();
    void canCreateChanged();

private:
    void setBusy(bool busy);
    void setError(const CloudFailure &error);

    TeamService &m_teams;
    Done m_onDone;
    QString m_name;
    bool m_busy = false;
    CloudFailure m_error;
};
