#include "BenchEventLoop.h"
#include "BenchStores.h"
#include "Cloud/CloudSim.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

// The cloud store through the public interface, as a first sync of a large vault uses it:
// 10,000 records of 1 KiB saved in batches of 400 (goal for the embedded store: at most 1 s),
// then all of them read back through the zone's change feed, 200 a page (at most 0.3 s). Every
// payload is an encrypted value, sealed on save and opened on read. A member reads a team zone
// of 10,000 such records through the shared database's feed (at most 0.5 s). The server store
// runs the same rows; its goals are the sync engine's (bench_sync_engine).
namespace {

using namespace ck;
using ck::testing::CloudSim;
using ck::testing::wait;

constexpr int kRecords = 10000;
constexpr int kBatch = 400;
const ZoneID kVault{QStringLiteral("Vault")};

QList<QList<RecordPtr>> makeBatches(const ZoneID &zone = kVault)
{
    QList<QList<RecordPtr>> batches;
    const QByteArray payload(1024, 'x');
    for (int i = 0; i < kRecords; ++i) {
        if (i % kBatch == 0)
            batches.append(QList<RecordPtr>());
        auto record = std::make_shared<Record>(QStringLiteral("Secret"),
                                               RecordID{QStringLiteral("R%1").arg(i, 5, 10, QLatin1Char('0')), zone});
        record->setEncryptedValue(QStringLiteral("payload"), payload);
        record->setValue(QStringLiteral("keyID"), QStringLiteral("abcdef012345"));
        batches.last().append(record);
    }
    return batches;
}

void saveAll(Database &db, const QList<QList<RecordPtr>> &batches)
{
    for (const QList<RecordPtr> &batch : batches) {
        const ModifyRecordsResult result = wait(db.modifyRecords(batch, {}, SavePolicy::ChangedKeys, false));
        if (result.saveResults.size() != batch.size())
            std::abort();
    }
}

// Every page of a zone's feed; gives the number of records whose payload came through.
int readWholeZone(Database &db, const ZoneID &zone)
{
    QString token;
    int read = 0;
    for (;;) {
        const RecordZoneChanges page = wait(db.recordZoneChanges(zone, token));
        for (const RecordPtr &record : page.modifications)
            if (record->encryptedValue(QStringLiteral("payload")))
                ++read;
        token = page.changeToken;
        if (!page.moreComing)
            return read;
    }
}

void saveTenThousand(benchmark::State &state, const char *kind)
{
    const QList<QList<RecordPtr>> batches = makeBatches();
    for (auto _ : state) {
        // A fresh store each time, made outside the measured part.
        const auto store = benchStore(state, kind);
        if (!store)
            return;
        CloudSim &sim = *store->sim;
        Container &device = sim.device(QStringLiteral("anna"), QStringLiteral("laptop"));
        wait(device.privateCloudDatabase().modifyRecordZones({RecordZone{kVault}}, {}));
        QElapsedTimer timer;
        timer.start();
        saveAll(device.privateCloudDatabase(), batches);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK_CAPTURE(saveTenThousand, sqlite, "sqlite")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK_CAPTURE(saveTenThousand, postgres, "postgres")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void readTenThousandThroughTheFeed(benchmark::State &state, const char *kind)
{
    const auto store = benchStore(state, kind);
    if (!store)
        return;
    CloudSim &sim = *store->sim;
    Container &device = sim.device(QStringLiteral("anna"), QStringLiteral("laptop"));
    Database &db = device.privateCloudDatabase();
    wait(db.modifyRecordZones({RecordZone{kVault}}, {}));
    saveAll(db, makeBatches());
    for (auto _ : state)
        if (readWholeZone(db, kVault) != kRecords)
            std::abort();
}
BENCHMARK_CAPTURE(readTenThousandThroughTheFeed, sqlite, "sqlite")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(readTenThousandThroughTheFeed, postgres, "postgres")->Unit(benchmark::kMillisecond)->Iterations(5);

void memberReadsTenThousandSharedRecords(benchmark::State &state, const char *kind)
{
    const auto store = benchStore(state, kind);
    if (!store)
        return;
    CloudSim &sim = *store->sim;
    Container &owner = sim.device(QStringLiteral("anna"), QStringLiteral("laptop"));
    Container &member = sim.device(QStringLiteral("bob"), QStringLiteral("laptop"));
    const ZoneID team{QStringLiteral("team-bench")};
    wait(owner.privateCloudDatabase().modifyRecordZones({RecordZone{team}}, {}));
    auto share = std::make_shared<Share>(team);
    const ParticipantPtr bob = wait(owner.shareParticipantForEmailAddress(QStringLiteral("bob@sim.invalid")));
    bob->setRole(ParticipantRole::PrivateUser);
    bob->setPermission(ParticipantPermission::ReadWrite);
    share->addParticipant(bob);
    const ModifyRecordsResult shared =
        wait(owner.privateCloudDatabase().modifyRecords({share}, {}, SavePolicy::IfServerRecordUnchanged, true));
    const auto saved = std::dynamic_pointer_cast<Share>(std::get<RecordPtr>(shared.saveResults.value(share->recordID())));
    wait(member.accept(wait(member.shareMetadata(*saved->url()))));
    saveAll(owner.privateCloudDatabase(), makeBatches(team));

    const ZoneID asMember{team.zoneName, sim.userRecordName(QStringLiteral("anna"))};
    for (auto _ : state)
        if (readWholeZone(member.sharedCloudDatabase(), asMember) != kRecords)
            std::abort();
}
BENCHMARK_CAPTURE(memberReadsTenThousandSharedRecords, sqlite, "sqlite")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(memberReadsTenThousandSharedRecords, postgres, "postgres")->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

// Every call resumes on the event loop.
int main(int argc, char **argv) { return runBenchmarksWithEventLoop(argc, argv); }
