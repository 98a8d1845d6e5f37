#pragma once

// What the team sheet's tests start from: the Vietnamese source texts (the window's own
// language switcher, which goes with it), a simulated cloud store in a throwaway folder, one
// unlocked window (router, toasts, clipboard) and people who each have
// a vault and a team service on a device of their own. The people go before the window and
// the store they use.

#include "AppFixture.h"
#include "Cloud/CloudSim.h"
#include "Core/AppLanguage.h"
#include "Screens/Agent/TeamSheetModel.h"
#include "Sync/CloudTeamSheet.h"
#include "Sync/TeamService.h"
#include "VaultStoreFixture.h"

#include <QTemporaryDir>

#include <memory>
#include <vector>

struct TeamPerson {
    VaultStoreFixture vault;
    TeamService service;

    explicit TeamPerson(ck::Container &device)
        : service(TeamService::Collaborators{device, *vault.store, *vault.defaults, vault.clock})
    {
        vault.load();
    }
    VaultStore &store() { return *vault.store; }
    Team team() const { return vault.store->queries().teams().constFirst(); }
};

class TeamSheetFixture {
    QTemporaryDir m_dir;

public:
    ck::testing::CloudSim sim{m_dir.path()};
    AppFixture window;

    TeamSheetFixture() { window.unlock(); }
    ~TeamSheetFixture()
    {
        // Faults a test left would reach the people's last calls.
        sim.faults().clear();
        m_sheets.clear();
        m_people.clear();
    }

    // A person on their own laptop; lives as long as the fixture.
    TeamPerson &person(const QString &name)
    {
        m_people.push_back(std::make_unique<TeamPerson>(sim.device(name, QStringLiteral("laptop"))));
        return *m_people.back();
    }

    // What a sheet of `person`'s in this window uses; `makeTimer` gives the pause before the
    // checklist, `presentShare` stands for the sharing dialog (none: there is none).
    TeamSheetModel::Services services(TeamPerson &person, TeamSheetModel::TimerFactory makeTimer,
                                      CloudTeamSheet::SharePresenter presentShare = {})
    {
        m_sheets.push_back(std::make_unique<CloudTeamSheet>(person.service, std::move(presentShare)));
        return {person.store(),         window.router,        window.toaster, window.clipboard, *m_sheets.back(),
                *person.vault.defaults, std::move(makeTimer), nullptr, &window.language};
    }

private:
    std::vector<std::unique_ptr<TeamPerson>> m_people;
    // The sheets' operations: they outlive the sheets' tasks, and go before the people.
    std::vector<std::unique_ptr<CloudTeamSheet>> m_sheets;
};
