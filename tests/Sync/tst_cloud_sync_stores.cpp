// Cloud sync against each store, the server's included (a throwaway PostgreSQL server the test
// starts): a connection the server ends heals within one pass, a key too large for the store is
// refused with a line that names it while the rest syncs, a device clock a day off loses no
// edit, and a record that does not open is fetched again and then reported.

#include "SimulatedStore.h"
#include "SyncComputer.h"
#include "TestStore.h"

#include "PgRawConnection.h"

#include <QTest>

using namespace ck;
using ck::testing::SimulatedStore;
using ck::testing::TestStore;
using ck::testing::wait;
using Kind = CloudSyncStatus::Kind;

namespace {

const CloudAccount::Login kAnna{QStringLiteral("anna"), QStringLiteral("Anna"), QStringLiteral("laptop.example")};

} // namespace

class TestCloudSyncStores : public QObject {
    Q_OBJECT

    QString m_kind;
    SimulatedStore m_cloud;
    std::shared_ptr<CloudFaults> m_faults;

    // A computer of anna's account; the first one makes the account's cloud key, a later one
    // gets it through a recovery code from `first`.
    std::unique_ptr<SyncComputer> computer(SyncComputer *first = nullptr)
    {
        auto made = std::make_unique<SyncComputer>(*m_cloud.sim, m_faults, SyncComputer::Options{kAnna, QStringLiteral("dev"), nullptr, {}});
        // Passes run when the test says so: the server's notifications start none.
        QObject::disconnect(made->container.get(), &Container::remoteNotification, made->sync.get(), nullptr);
        m_cloud.sim->signIn(*made->container, QStringLiteral("anna"));
        wait(made->account->ensureAccount());
        if (first) {
            const std::optional<QString> code = wait(first->account->makeRecoveryCode());
            if (!code || !wait(made->account->enterRecoveryCode(*code)))
                return nullptr;
        }
        return made;
    }

    // Both computers synced: `a` sends, `b` fetches.
    static void exchange(SyncComputer &a, SyncComputer &b)
    {
        a.syncNow();
        b.syncNow();
    }

    // Changes a record on the store as someone with its files would: its sealed values become
    // those of another record, and it gets a new number, so the next fetch brings it.
    void spoil(const QString &recordName, const QString &sealedFor)
    {
        if (m_kind == QLatin1String("postgres")) {
            m_cloud.store->execute(QStringLiteral("UPDATE records SET encrypted_fields = (SELECT encrypted_fields FROM records"
                                                  " WHERE record_name = '%2'), seq = nextval('ck.change_seq') WHERE record_name = '%1'")
                                       .arg(recordName, sealedFor));
            return;
        }
        m_cloud.store->execute(QStringLiteral("UPDATE meta SET value = value + 1 WHERE key = 'seq'"));
        m_cloud.store->execute(QStringLiteral("UPDATE records SET encrypted_fields = (SELECT encrypted_fields FROM records"
                                              " WHERE record_name = '%2'), seq = (SELECT value FROM meta WHERE key = 'seq')"
                                              " WHERE record_name = '%1'")
                                   .arg(recordName, sealedFor));
    }

private Q_SLOTS:
    void initTestCase_data() { TestStore::addRows(); }

    void init()
    {
        QFETCH_GLOBAL(QString, store);
        if (!ck::testing::storeAvailable(store))
            QSKIP(qPrintable(ck::testing::PgTestServer::skipReason()));
        m_kind = store;
        QVERIFY(m_cloud.start(store));
        m_faults = std::make_shared<CloudFaults>();
    }
    void cleanup() { m_cloud.stop(); }

    // The server ends the connection (an operator, a network drop) or restarts: at most one
    // pass fails, saying "reconnecting", and the next one (its back-off timer's) sends what was
    // saved meanwhile.
    void lostConnectionHealsWithinOnePass_data()
    {
        QTest::addColumn<bool>("restart");
        QTest::newRow("connection ended") << false;
        QTest::newRow("server restarted") << true;
    }
    void lostConnectionHealsWithinOnePass()
    {
        QFETCH(bool, restart);
        if (m_kind != QLatin1String("postgres"))
            QSKIP("only a server's connection can be ended");
        auto laptop = computer();
        laptop->loadAndSettle();
        QCOMPARE(laptop->sync->status().kind, Kind::Idle);
        // Made before the cut: the store's own administration is cut off too.
        auto phone = computer(laptop.get());
        QVERIFY(phone);
        phone->loadAndSettle();
        const Secret added = laptop->add(makeSecret(QStringLiteral("after-the-cut")));
        auto &server = static_cast<ck::testing::PgTestStore &>(*m_cloud.store);
        if (restart) {
            QVERIFY(server.server().restart());
        } else {
            ck::testing::PgRawConnection operatorConnection(server.server(), server.database(), QStringLiteral("postgres"),
                                                            server.server().superPassword());
            const QString login = server.logins().loginFor(laptop->deviceID).login;
            QVERIFY(operatorConnection
                        .value(QStringLiteral("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE usename = '%1'")
                                   .arg(login))
                        .toInt()
                > 0);
        }
        // One pass may find its connection gone; the one its back-off timer starts gets through.
        const auto heal = [](SyncComputer &computer) {
            computer.syncNow();
            if (computer.sync->status().kind == Kind::Reconnecting) {
                QVERIFY(computer.reconnectTimer().isActive());
                QCOMPARE(computer.reconnectTimer().remaining(), CloudSync::reconnectDelay);
                computer.reconnectTimer().advance(CloudSync::reconnectDelay);
                QTRY_VERIFY_WITH_TIMEOUT(computer.sync->status().kind != Kind::Syncing
                                             && computer.sync->status().kind != Kind::Reconnecting,
                                         kSyncWait);
            }
            QCOMPARE(computer.sync->status().kind, Kind::Idle);
        };
        heal(*laptop);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(laptop->pending().isEmpty());
        heal(*phone);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(phone->valueOf(added.id), added.value);
    }

    // A key of 30 MB is refused before it is sent, with a line that names it; the others sync.
    void tooLargeKeyIsRefusedAndTheRestSyncs()
    {
        auto laptop = computer();
        QVERIFY(laptop->loadStore());
        Secret huge = makeSecret(QStringLiteral("HUGE_KEY"));
        huge.value = QString(30 * 1024 * 1024, QLatin1Char('h'));
        huge = laptop->add(huge);
        const Secret small = laptop->add(makeSecret(QStringLiteral("SMALL_KEY")));
        laptop->startAndSettle();
        QCOMPARE(laptop->sync->problems().size(), 1);
        QVERIFY2(laptop->sync->problems().constFirst().contains(QLatin1String("HUGE_KEY")), qPrintable(laptop->sync->problems().constFirst()));
        QVERIFY(laptop->sync->problems().constFirst().contains(CloudError::descriptionFor(ErrorCode::LimitExceeded)));

        auto phone = computer(laptop.get());
        QVERIFY(phone);
        phone->loadAndSettle();
        QCOMPARE(phone->valueOf(small.id), small.value);
        QVERIFY(!phone->store->queries().secretWithID(huge.id));
        // Made small again, it syncs and the line goes.
        laptop->edit(huge.id, QStringLiteral("small now"));
        laptop->syncNow();
        QVERIFY(laptop->sync->problems().isEmpty());
        phone->syncNow();
        QCOMPARE(phone->valueOf(huge.id), QStringLiteral("small now"));
    }

    // One computer's clock a day ahead or behind. Edits one after the other: the later one wins
    // everywhere, whatever the clocks say. Edits made at once: the server's order decides, the
    // other value stays as the key's previous value on both computers, and the user whose edit
    // was set aside is told. Changes of different fields made at once both stand.
    void clockOffByADayLosesNoEdit_data()
    {
        QTest::addColumn<qint64>("skew");
        QTest::newRow("a day ahead") << qint64(24 * 3600);
        QTest::newRow("a day behind") << qint64(-24 * 3600);
    }
    void clockOffByADayLosesNoEdit()
    {
        QFETCH(qint64, skew);
        auto laptop = computer();
        laptop->loadAndSettle();
        const Secret key = laptop->add(makeSecret(QStringLiteral("SHARED_KEY")));
        laptop->syncNow();
        auto phone = computer(laptop.get());
        QVERIFY(phone);
        phone->loadAndSettle();
        QCOMPARE(phone->valueOf(key.id), key.value);
        phone->clock.advanceSeconds(skew);

        phone->edit(key.id, QStringLiteral("first, on the phone"));
        exchange(*phone, *laptop);
        QCOMPARE(laptop->valueOf(key.id), QStringLiteral("first, on the phone"));
        laptop->edit(key.id, QStringLiteral("then, on the laptop"));
        exchange(*laptop, *phone);
        phone->syncNow();
        laptop->syncNow();
        QCOMPARE(phone->valueOf(key.id), QStringLiteral("then, on the laptop"));
        QCOMPARE(laptop->valueOf(key.id), QStringLiteral("then, on the laptop"));

        // At once: the phone's reaches the store first.
        laptop->edit(key.id, QStringLiteral("at once, laptop"));
        phone->edit(key.id, QStringLiteral("at once, phone"));
        phone->syncNow();
        laptop->syncNow();
        phone->syncNow();
        for (SyncComputer *each : {laptop.get(), phone.get()}) {
            const Secret seen = *each->store->queries().secretWithID(key.id);
            QCOMPARE(seen.value, QStringLiteral("at once, phone"));
            QStringList previous;
            for (const PreviousValue &kept : seen.previousValues)
                previous.append(kept.value);
            QVERIFY2(previous.contains(QStringLiteral("at once, laptop")), qPrintable(previous.join(QLatin1Char(','))));
        }
        QCOMPARE(laptop->toasts.size(), 1);
        QVERIFY2(laptop->toasts.constFirst().contains(QLatin1String("SHARED_KEY")), qPrintable(laptop->toasts.constFirst()));
        QVERIFY(phone->toasts.isEmpty());

        // At once again, on different fields: each computer's change stands, nothing is set
        // aside and nobody is told.
        Secret noted = *laptop->store->queries().secretWithID(key.id);
        noted.note = QStringLiteral("rotated by the laptop");
        QVERIFY(laptop->store->update(noted));
        phone->edit(key.id, QStringLiteral("new value, phone"));
        phone->syncNow();
        laptop->syncNow();
        phone->syncNow();
        for (SyncComputer *each : {laptop.get(), phone.get()}) {
            const Secret seen = *each->store->queries().secretWithID(key.id);
            QCOMPARE(seen.value, QStringLiteral("new value, phone"));
            QCOMPARE(seen.note, QStringLiteral("rotated by the laptop"));
            QVERIFY(!each->store->hasSyncBase(key.id));
        }
        QCOMPARE(laptop->toasts.size(), 1);
        QVERIFY(phone->toasts.isEmpty());
    }

    // A key changed again while its save is under way: once that save is in, the later change
    // counts as made on what was saved. A new value the other computer sets afterwards is then
    // no conflict with the saved one (nothing set aside, nobody told), and the later change
    // still stands.
    void keyChangedWhileItsSaveIsUnderWay()
    {
        auto laptop = computer();
        laptop->loadAndSettle();
        const Secret key = laptop->add(makeSecret(QStringLiteral("BUSY_KEY")));
        laptop->syncNow();
        auto phone = computer(laptop.get());
        QVERIFY(phone);
        phone->loadAndSettle();

        laptop->edit(key.id, QStringLiteral("sent first"));
        m_faults->hold(QStringLiteral("modifyRecords"));
        QCoro::Task<> pass = laptop->sync->syncNow();
        QTRY_COMPARE(m_faults->held(), 1);
        Secret noted = *laptop->store->queries().secretWithID(key.id);
        noted.note = QStringLiteral("noted meanwhile");
        QVERIFY(laptop->store->update(noted));
        m_faults->release();
        wait(std::move(pass));

        phone->syncNow();
        QCOMPARE(phone->valueOf(key.id), QStringLiteral("sent first"));
        phone->edit(key.id, QStringLiteral("phone, later"));
        phone->syncNow();
        laptop->syncNow();
        phone->syncNow();
        for (SyncComputer *each : {laptop.get(), phone.get()}) {
            const Secret seen = *each->store->queries().secretWithID(key.id);
            QCOMPARE(seen.value, QStringLiteral("phone, later"));
            QCOMPARE(seen.note, QStringLiteral("noted meanwhile"));
            QCOMPARE(seen.previousValues.size(), 0);
        }
        QVERIFY2(laptop->toasts.isEmpty(), qPrintable(laptop->toasts.join(QLatin1Char(','))));
    }

    // A record whose values no longer open: the pass that fetches it holds it back quietly,
    // the next fetches it again and, still unreadable, names the key; a good copy clears it.
    void unopenableRecordIsRetriedThenReported()
    {
        auto laptop = computer();
        laptop->loadAndSettle();
        const Secret key = laptop->add(makeSecret(QStringLiteral("SPOILED_KEY")));
        const Secret other = laptop->add(makeSecret(QStringLiteral("OTHER_KEY")));
        laptop->syncNow();
        auto phone = computer(laptop.get());
        QVERIFY(phone);
        phone->loadAndSettle();
        QCOMPARE(phone->valueOf(key.id), key.value);

        laptop->edit(key.id, QStringLiteral("changed"));
        laptop->syncNow();
        spoil(nameOf(key.id), nameOf(other.id));
        phone->syncNow();
        QVERIFY(phone->sync->problems().isEmpty());
        QCOMPARE(phone->valueOf(key.id), key.value); // nothing was dropped
        phone->syncNow();
        QCOMPARE(phone->sync->problems().size(), 1);
        QVERIFY2(phone->sync->problems().constFirst().contains(QLatin1String("SPOILED_KEY")),
                 qPrintable(phone->sync->problems().constFirst()));

        laptop->edit(key.id, QStringLiteral("repaired"));
        laptop->syncNow();
        phone->syncNow();
        QCOMPARE(phone->valueOf(key.id), QStringLiteral("repaired"));
        QVERIFY(phone->sync->problems().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCloudSyncStores)
#include "tst_cloud_sync_stores.moc"
