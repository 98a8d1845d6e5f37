#include "CloudSim.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// The embedded cloud store through the public interface, as a first sync of a large vault
// uses it: 10,000 records of 1 KiB saved in batches of 400 (goal: at most 1 s), then all of
// them read back through the zone's change feed, 200 a page (goal: at most 0.3 s).
namespace {

using namespace ck;
using ck::testing::CloudSim;
using ck::testing::wait;

constexpr int kRecords = 10000;
constexpr int kBatch = 400;
const ZoneID kVault{QStringLiteral("Vault")};

QList<QList<RecordPtr>> makeBatches()
{
    QList<QList<RecordPtr>> batches;
    const QByteArray payload(1024, 'x');
    for (int i = 0; i < kRecords; ++i) {
        if (i % kBatch == 0)
            batches.append(QList<RecordPtr>());
        auto record = std::make_shared<Record>(QStringLiteral("Secret"),
                                               RecordID{QStringLiteral("R%1").arg(i, 5, 10, QLatin1Char('0')), kVault});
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

void saveTenThousand(benchmark::State &state)
{
    const QList<QList<RecordPtr>> batches = makeBatches();
    for (auto _ : state) {
        // A fresh store each time, made outside the measured part.
        QTemporaryDir dir;
        CloudSim sim(dir.path());
        Container &device = sim.device(QStringLiteral("anna"), QStringLiteral("laptop"));
        wait(device.privateCloudDatabase().modifyRecordZones({RecordZone{kVault}}, {}));
        QElapsedTimer timer;
        timer.start();
        saveAll(device.privateCloudDatabase(), batches);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(saveTenThousand)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void readTenThousandThroughTheFeed(benchmark::State &state)
{
    QTemporaryDir dir;
    CloudSim sim(dir.path());
    Container &device = sim.device(QStringLiteral("anna"), QStringLiteral("laptop"));
    Database &db = device.privateCloudDatabase();
    wait(db.modifyRecordZones({RecordZone{kVault}}, {}));
    saveAll(db, makeBatches());
    for (auto _ : state) {
        QString token;
        int read = 0;
        for (;;) {
            const RecordZoneChanges page = wait(db.recordZoneChanges(kVault, token));
            read += int(page.modifications.size());
            token = page.changeToken;
            if (!page.moreComing)
                break;
        }
        if (read != kRecords)
            std::abort();
    }
}
BENCHMARK(readTenThousandThroughTheFeed)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    // Every call resumes on the event loop.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
