#pragma once

#include "SimulatedStore.h"

#include <QFile>
#include <QTemporaryDir>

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

// The previous server design, for a comparison in the same run: the first version's SQL (every
// write through one counter row), as tests/fixtures keeps it, installed in a new database of the
// same throwaway server and reached by today's client. None, with the run marked skipped, when
// it cannot run here.
struct FirstServerVersion {
    QTemporaryDir dir;
    std::unique_ptr<ck::testing::CloudSim> sim;
};

inline std::unique_ptr<FirstServerVersion> benchFirstServerVersion(benchmark::State &state)
{
    ck::testing::PgTestServer::setStatementLogging(false);
    ck::testing::PgTestServer *server = ck::testing::PgTestServer::shared();
    if (!server) {
        state.SkipWithError("no PostgreSQL server program is installed");
        return nullptr;
    }
    QFile script(QStringLiteral(ROVUDOVA_SOURCE_DIR "/tests/fixtures/cloud-server-v1.sql"));
    if (!script.open(QIODevice::ReadOnly)) {
        state.SkipWithError("the first version's SQL is missing");
        return nullptr;
    }
    static int made = 0;
    const QString database = QStringLiteral("ck_first_version_%1").arg(++made);
    server->superQuery(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE %1").arg(database));
    server->superQuery(database, QStringLiteral("BEGIN;\n") + QString::fromUtf8(script.readAll()) + QStringLiteral("\nCOMMIT;"));
    auto store = std::make_unique<FirstServerVersion>();
    auto logins = std::make_shared<ck::testing::PgLogins>(store->dir.filePath(QStringLiteral("logins.json")));
    store->sim = std::make_unique<ck::testing::CloudSim>(
        [server, database, logins] { return std::make_shared<ck::testing::PgSimBackend>(server, database, logins); });
    return store;
}
