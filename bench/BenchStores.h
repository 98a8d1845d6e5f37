#pragma once

#include "SimulatedStore.h"

#include <benchmark/benchmark.h>

#include <memory>

// The cloud benchmarks run per store: "sqlite" (the embedded store) and "postgres" (a throwaway
// PostgreSQL server on loopback, one for the whole program). A fresh store of that kind; none,
// with the run marked skipped, when it cannot run here. The server logs no statements.
inline std::unique_ptr<ck::testing::SimulatedStore> benchStore(benchmark::State &state, const char *kind)
{
    ck::testing::PgTestServer::setStatementLogging(false);
    if (!ck::testing::storeAvailable(QString::fromLatin1(kind))) {
        state.SkipWithError("no PostgreSQL server program is installed");
        return nullptr;
    }
    auto store = std::make_unique<ck::testing::SimulatedStore>();
    if (!store->start(QString::fromLatin1(kind))) {
        state.SkipWithError("the store could not be made");
        return nullptr;
    }
    return store;
}
