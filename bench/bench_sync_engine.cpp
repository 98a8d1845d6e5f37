#include "BenchEventLoop.h"
#include "BenchStores.h"
#include "Cloud/CloudSim.h"
#include "Cloud/SyncEngine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// The sync engine as a first sync of a large vault uses it: one device sends 10,000 new records
// of 1 KiB that its provider builds on request, then a second device of the same user fetches
// them all. Every payload is an encrypted value, sealed on send and opened on fetch. Goals: the
// embedded store 3 s (a first run's send) and 1 s; the server store (a throwaway PostgreSQL on
// loopback) 3 s and 1.5 s. The send also runs against the server's first version in the same
// run, side by side.
namespace {

using namespace ck;
using ck::testing::CloudSim;
using ck::testing::wait;

constexpr int kRecords = 10000;
const ZoneID kVault{QStringLiteral("Vault")};

class CountingDelegate final : public SyncEngineDelegate {
public:
    int saved = 0;
    int fetched = 0;

    QCoro::Task<> handleEvent(const SyncEngineEvent::Event &event, SyncEngine &) override
    {
        if (const auto *sent = std::get_if<SyncEngineEvent::SentRecordZoneChanges>(&event))
            saved += int(sent->savedRecords.size());
        if (const auto *changes = std::get_if<SyncEngineEvent::FetchedRecordZoneChanges>(&event))
            for (const RecordPtr &record : changes->modifications)
                if (record->encryptedValue(QStringLiteral("payload")))
                    ++fetched;
        co_return;
    }

    QCoro::Task<std::optional<RecordZoneChangeBatch>> nextRecordZoneChangeBatch(const SendChangesContext &context,
                                                                                 SyncEngine &engine) override
    {
        co_return RecordZoneChangeBatch::make(context, engine.state().pendingRecordZoneChanges(), [](const RecordID &id) {
            auto record = std::make_shared<Record>(QStringLiteral("Secret"), id);
            record->setEncryptedValue(QStringLiteral("payload"), QByteArray(1024, 'x'));
            record->setValue(QStringLiteral("keyID"), QStringLiteral("abcdef012345"));
            return record;
        });
    }
};

std::unique_ptr<SyncEngine> makeEngine(Container &device, SyncEngineDelegate &delegate)
{
    SyncEngine::Configuration configuration;
    configuration.database = &device.privateCloudDatabase();
    configuration.delegate = &delegate;
    return std::make_unique<SyncEngine>(configuration);
}

// Queues the zone and every record, and lets the state update of the queueing go out.
void queueAll(SyncEngine &engine)
{
    engine.state().add({PendingDatabaseChange{PendingDatabaseChange::SaveZone, RecordZone{kVault}}});
    QList<PendingRecordZoneChange> changes;
    for (int i = 0; i < kRecords; ++i)
        changes.append(PendingRecordZoneChange{PendingRecordZoneChange::SaveRecord,
                                               RecordID{QStringLiteral("R%1").arg(i, 5, 10, QLatin1Char('0')), kVault}});
    engine.state().add(changes);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// `make` gives a fresh store for each iteration, made outside the measured part.
template <class Make>
void sendTenThousandTo(benchmark::State &state, Make make)
{
    for (auto _ : state) {
        const auto store = make();
        if (!store)
            return;
        CloudSim &sim = *store->sim;
        Container &laptop = sim.device(QStringLiteral("anna"), QStringLiteral("laptop"));
        CountingDelegate delegate;
        auto engine = makeEngine(laptop, delegate);
        queueAll(*engine);
        QElapsedTimer timer;
        timer.start();
        wait(engine->sendChanges());
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (delegate.saved != kRecords || !engine->state().pendingRecordZoneChanges().isEmpty())
            std::abort();
    }
}

void sendTenThousand(benchmark::State &state, const char *kind)
{
    sendTenThousandTo(state, [&] { return benchStore(state, kind); });
}
BENCHMARK_CAPTURE(sendTenThousand, sqlite, "sqlite")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK_CAPTURE(sendTenThousand, postgres, "postgres")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The same send to the server store as its first version made it.
void sendTenThousandToTheFirstServerVersion(benchmark::State &state)
{
    sendTenThousandTo(state, [&] { return benchFirstServerVersion(state); });
}
BENCHMARK(sendTenThousandToTheFirstServerVersion)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void fetchTenThousandOnAnotherDevice(benchmark::State &state, const char *kind)
{
    const auto store = benchStore(state, kind);
    if (!store)
        return;
    CloudSim &sim = *store->sim;
    {
        CountingDelegate sender;
        auto engine = makeEngine(sim.device(QStringLiteral("anna"), QStringLiteral("laptop")), sender);
        queueAll(*engine);
        wait(engine->sendChanges());
    }
    Container &phone = sim.device(QStringLiteral("anna"), QStringLiteral("phone"));
    for (auto _ : state) {
        // A first fetch each time: a new engine with a new state.
        CountingDelegate delegate;
        auto engine = makeEngine(phone, delegate);
        wait(engine->fetchChanges());
        if (delegate.fetched != kRecords)
            std::abort();
    }
}
BENCHMARK_CAPTURE(fetchTenThousandOnAnotherDevice, sqlite, "sqlite")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(fetchTenThousandOnAnotherDevice, postgres, "postgres")->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

// Every call resumes on the event loop. The server store's send is shown beside its first
// version's, measured in the same run.
int main(int argc, char **argv)
{
    const std::string sqliteSend = "sendTenThousand/sqlite/iterations:3/manual_time";
    const std::string postgresSend = "sendTenThousand/postgres/iterations:3/manual_time";
    const std::string firstVersionSend = "sendTenThousandToTheFirstServerVersion/iterations:3/manual_time";
    return runBenchmarksWithEventLoop(
        argc, argv,
        {{"sync engine: first run, send of 10,000 records, embedded store", sqliteSend, 3000},
         {"sync engine: fetch of 10,000 records on another device, embedded store",
          "fetchTenThousandOnAnotherDevice/sqlite/iterations:5", 1000},
         {"sync engine: fetch of 10,000 records on another device, server store",
          "fetchTenThousandOnAnotherDevice/postgres/iterations:5", 1500}},
        [=](const bench::GoalReporter &runs) {
            const double *send = runs.milliseconds(postgresSend);
            if (!send) {
                bench::reportUnmeasured("sync engine: send of 10,000 records, server store", "≤ 3000 ms",
                                        "no PostgreSQL server ran");
                return;
            }
            const double *first = runs.milliseconds(firstVersionSend);
            bench::reportGoal("sync engine: send of 10,000 records, server store", *send, 3000, "ms", bench::GoalKind::atMost,
                              first ? "its first version " + bench::figure(*first) + " ms in this run"
                                    : std::string("its first version not measured"));
        });
}
