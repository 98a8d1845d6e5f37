#pragma once

#include "Cloud/CloudSim.h"
#include "TestStore.h"

#include <QTemporaryDir>

#include <memory>

namespace ck::testing {

// What a suite that runs per store makes for each test: the store of the row being run, in a
// folder of its own, and the simulator whose devices reach it.
struct SimulatedStore {
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TestStore> store;
    std::unique_ptr<CloudSim> sim;

    // False when the folder or the store of that kind cannot be made.
    bool start(const QString &kind)
    {
        dir = std::make_unique<QTemporaryDir>();
        if (!dir->isValid())
            return false;
        store = TestStore::make(kind, dir->path());
        if (!store)
            return false;
        sim = std::make_unique<CloudSim>([backend = store.get()] { return backend->connect(); });
        return true;
    }

    // The simulator first: its devices hold connections to the store.
    void stop()
    {
        sim.reset();
        store.reset();
        dir.reset();
    }
};

} // namespace ck::testing
