// A stored key that an agent wrote into its transcript, found by the timer's runs with the
// real pieces: the vault store on disk, the history search, the desktop's notifications (the
// fake server on a private bus) and the suggestion panel.

#include "../Platform/FakeNotificationServer.h"
#include "../Platform/TestSessionBus.h"
#include "../PostedCalls.h"
#include "Platform/Notifications/DBusNotificationCenter.h"
#include "ScannerFixture.h"

#include <QTest>

using namespace std::chrono_literals;

class TestScanRunDesktop : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void exposureReachesTheDesktop()
    {
        TestSessionBus bus;
        QString why;
        QVERIFY2(bus.start(&why), qPrintable(why));
        FakeNotificationServer server;
        QVERIFY2(server.start(bus.address()), qPrintable(server.error()));
        DBusNotificationCenter center(QDBusConnection::connectToBus(bus.address(), QStringLiteral("client")));

        ScannerFixture f;
        f.center = &center;
        const Secret stored = f.add(QStringLiteral("OpenAI"), QStringLiteral("sk-proj-Q8vLm2XpR9tKc4WnB8yZhJ3dF6gS1aE5"));
        f.write(QStringLiteral(".claude/projects/-home-me-src-app/5f0c.jsonl"),
                R"({"type":"user","message":{"role":"user","content":"use this key: )" + stored.value.toUtf8() +
                    R"("},"uuid":"1"})" "\n"
                R"({"type":"assistant","message":{"role":"assistant","content":[{"type":"text","text":"Done."}]}})" "\n");
        f.grantHome();
        LeakScanner &scanner = f.make();

        // The timer's first run starts at once.
        scanner.startTimer();
        QTRY_VERIFY(scanner.lastScan());
        QVERIFY(!scanner.isScanning());
        const std::optional<VaultFile> onDisk = f.fileOnDisk();
        QVERIFY(onDisk);
        QCOMPARE(onDisk->items.size(), 1);
        const QList<Exposure> exposures = onDisk->items.first().exposures;
        QCOMPARE(exposures.size(), 1);
        QCOMPARE(exposures.first().source, QStringLiteral("Claude Code"));
        QCOMPARE(exposures.first().location, QStringLiteral("~/.claude/projects/-home-me-src-app/5f0c.jsonl"));
        QCOMPARE(exposures.first().fingerprint, stored.fingerprint());

        QTRY_COMPARE(server.notes().size(), 1);
        const FakeNotificationServer::Note note = server.notes().first();
        QCOMPARE(note.summary, QStringLiteral("Key bị lộ — cần rotate"));
        QVERIFY(note.body.startsWith(QLatin1String("OpenAI ")));
        QVERIFY(!note.body.contains(stored.value));
        QVERIFY(f.panel.isVisible());
        QCOMPARE(f.panel.card(),
                 std::optional<PanelCard>(ExposureCardContent{{QStringLiteral("OpenAI")}, {QStringLiteral("Claude Code")}}));
        QCOMPARE(scanner.history().size(), 1);
        QTRY_VERIFY(center.userInfo(note.id));

        // The next firing: nothing changed, so nothing is said and nothing recorded.
        const QDateTime first = *scanner.lastScan();
        f.clock.advanceSeconds(120);
        f.timer.advance(120s);
        QTRY_VERIFY(scanner.lastScan() != first);
        QVERIFY(!scanner.isScanning());
        // What the run's end set off has run, and a later call on the centre's connection was
        // answered: no post was on its way before it.
        QVERIFY(postedCallsRan());
        QVERIFY(QCoro::waitFor(center.capabilities()).has_value());
        QCOMPARE(server.notes().size(), 1);
        QCOMPARE(scanner.history().size(), 1);
        QCOMPARE(scanner.lastResult(), (LeakScanner::Result{0, 0, 0, 0}));
        QCOMPARE(f.fileOnDisk()->items.first().exposures.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestScanRunDesktop)
#include "tst_scanrun_desktop.moc"
