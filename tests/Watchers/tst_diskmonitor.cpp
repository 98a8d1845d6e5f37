// The disk monitor on a fake storage reader, a manual clock and a chosen time zone: the low
// rule at its boundaries, one card a calendar day, the single repeating refresh, and what an
// unreadable file system leaves in place.

#include "Platform/Sound/FakeSystemSounds.h"
#include "Platform/Timer/FakeOneShotTimer.h"
#include "Suggestions/SuggestionPanel.h"
#include "Support/Clock.h"
#include "Support/UserDefaults.h"
#include "Watchers/DiskMonitor.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// QTest looks up the types of table columns by metatype, and aTestRunGivesItsOwnDisk_data has a
// column of std::optional<DiskSpace>.
Q_DECLARE_METATYPE(DiskSpace)
Q_DECLARE_METATYPE(std::optional<DiskSpace>)

namespace {

// The trailing Z in the strings makes each instant UTC, so the tests give the same result whatever
// zone the machine is in.
QDateTime at(const char *utc) { return QDateTime::fromString(QString::fromLatin1(utc), Qt::ISODate); }

} // namespace

// A monitor sees m_space and m_zone only through callbacks that read them at each call. A test
// therefore changes the disk or the zone by assigning the member and refreshing, without building
// a new monitor.
class TestDiskMonitor : public QObject {
    Q_OBJECT

private:
    // One folder for the whole run: init makes a new settings file in it for each test row.
    QTemporaryDir m_dir;
    std::unique_ptr<UserDefaults> m_defaults;
    FakeSystemSounds m_sounds;
    std::unique_ptr<SuggestionPanel> m_panel;
    ManualClock m_clock;
    FakeOneShotTimer m_timer;
    // Empty stands for a file system that can't be read.
    std::optional<DiskSpace> m_space;
    // Counts reads by the monitor that init builds; monitors made over another reader leave it
    // alone.
    int m_reads = 0;
    QTimeZone m_zone;
    // Cards presented since init, whichever monitor on the panel caused them.
    int m_cards = 0;
    std::unique_ptr<DiskMonitor> m_monitor;

    DiskMonitor &monitor() { return *m_monitor; }

    // A monitor over the test's settings, clock, timer, panel and zone, reading `storage`.
    std::unique_ptr<DiskMonitor> monitorOver(DiskMonitor::StorageReader storage)
    {
        // The zone goes in as a callback, so a later assignment to m_zone reaches a monitor that
        // already exists.
        return std::make_unique<DiskMonitor>(
            DiskMonitor::Services{*m_defaults, m_clock, m_timer, *m_panel, std::move(storage), [this] { return m_zone; }});
    }

private Q_SLOTS:
    void init()
    {
        // The number must keep rising across rows. The clock starts on the same day each time, so
        // a reused settings file would carry the alerted day from one low row of lowRule to the
        // next and hold back its card.
        static int run = 0;
        m_defaults = std::make_unique<UserDefaults>(m_dir.filePath(QStringLiteral("settings-%1.json").arg(++run)));
        // The panel gets a timer of its own, so that whatever it starts does not show up in the
        // counts taken from m_timer.
        m_panel = std::make_unique<SuggestionPanel>(SuggestionPanel::Services{*m_defaults, m_sounds},
                                                    std::make_unique<FakeOneShotTimer>());
        m_cards = 0;
        connect(m_panel.get(), &SuggestionPanel::presented, this, [this] { ++m_cards; });
        // 16:00 on 10 March in Ho Chi Minh City, well inside the local day.
        m_clock.setNow(at("2026-03-10T09:00:00Z"));
        m_zone = QTimeZone("Asia/Ho_Chi_Minh");
        m_space.reset();
        m_reads = 0;
        m_monitor = monitorOver([this] {
            ++m_reads;
            return m_space;
        });
    }

    void cleanup()
    {
        // Reverse order of construction: the monitor refers to the panel and the settings, and the
        // panel to the settings, so each user goes before what it uses.
        m_monitor.reset();
        m_panel.reset();
        m_defaults.reset();
    }

    void lowRule_data()
    {
        QTest::addColumn<qint64>("available");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<bool>("low");
        QTest::addColumn<double>("used");
        // The rows show two strict limits, either of which makes a disk low: under 15 GB free, or
        // under 10 % of the total. GB is decimal, 10^9 bytes. Here 15 GB is neither under 15 GB
        // nor under 10 GB, so the disk is not low.
        QTest::newRow("15 GB exactly of 100 GB: 15 %") << 15'000'000'000LL << 100'000'000'000LL << false << 0.85;
        QTest::newRow("one byte under 15 GB of 100 GB") << 14'999'999'999LL << 100'000'000'000LL << true << 0.85000000001;
        QTest::newRow("one byte under 15 GB of 10 PB") << 14'999'999'999LL << 10'000'000'000'000'000LL << true
                                                       << 1.0 - 14'999'999'999.0 / 1e16;
        // 20 GB is above the 15 GB limit, so only the 10 % limit can decide this row and the next.
        QTest::newRow("10 % exactly of 200 GB") << 20'000'000'000LL << 200'000'000'000LL << false << 0.9;
        QTest::newRow("one byte under 10 % of 200 GB") << 19'999'999'999LL << 200'000'000'000LL << true
                                                       << 1.0 - 19'999'999'999.0 / 200e9;
        // With a total of 0 there is nothing to divide by: the used fraction is 0 and the disk is
        // not low, although 0 bytes free is under 15 GB.
        QTest::newRow("total 0") << 0LL << 0LL << false << 0.0;
        QTest::newRow("total 0, space reported") << 5'000'000'000LL << 0LL << false << 0.0;
        QTest::newRow("empty disk") << 500'000'000'000LL << 500'000'000'000LL << false << 0.0;
    }

    void lowRule()
    {
        QFETCH(qint64, available);
        QFETCH(qint64, total);
        QFETCH(bool, low);
        QFETCH(double, used);
        m_space = DiskSpace{available, total};
        monitor().refresh();
        QCOMPARE(monitor().available(), available);
        QCOMPARE(monitor().total(), total);
        QCOMPARE(monitor().isLow(), low);
        // One byte of 100 GB moves the fraction by 1e-11, far less than this tolerance. The
        // boundary itself is checked by isLow, not here.
        QVERIFY2(qAbs(monitor().usedFraction() - used) < 1e-9, qPrintable(QString::number(monitor().usedFraction())));
        QCOMPARE(m_cards, low ? 1 : 0);
        if (low)
            QCOMPARE(std::get<DiskLowCardContent>(*m_panel->card()).available, available);
    }

    void oneCardPerCalendarDay()
    {
        m_space = DiskSpace{1'000'000'000, 100'000'000'000};
        monitor().refresh();
        QCOMPARE(m_cards, 1);
        // The start of 10 March in Ho Chi Minh City (UTC+7), as seconds since 1970.
        const double day = double(at("2026-03-09T17:00:00Z").toSecsSinceEpoch());
        // The settings keep the start of the local day as an instant, not a date. That is what
        // makes a change of zone count as another day.
        QCOMPARE(m_defaults->doubleValue(QLatin1String(DiskMonitor::alertedDayKey)), day);

        // Later the same local day, and a restart on it: no second card.
        m_clock.setNow(at("2026-03-10T16:59:59Z"));
        // 16:59:59 UTC is 23:59:59 local time, the last second of 10 March.
        monitor().refresh();
        // A second monitor knows nothing of the first one's refreshes; only the settings they
        // share can hold its card back.
        monitorOver([this] { return m_space; })->refresh();
        QCOMPARE(m_cards, 1);

        // The next local day begins at 17:00 UTC.
        m_clock.setNow(at("2026-03-10T17:00:00Z"));
        monitor().refresh();
        QCOMPARE(m_cards, 2);
        // Not low that day any more: nothing; low again the day after: a card.
        m_clock.setNow(at("2026-03-11T18:00:00Z"));
        m_space = DiskSpace{90'000'000'000, 100'000'000'000};
        monitor().refresh();
        QCOMPARE(m_cards, 2);
        // The clock still stands at 01:00 on 12 March, local time. The refresh that was not low
        // did not use up that day's card.
        m_space = DiskSpace{1'000'000'000, 100'000'000'000};
        monitor().refresh();
        QCOMPARE(m_cards, 3);
    }

    void aTimeZoneChangeMovesTheDay()
    {
        m_space = DiskSpace{1'000'000'000, 100'000'000'000};
        monitor().refresh();
        QCOMPARE(m_cards, 1);
        // Same instant, same calendar date (10 March) in New York, but its day starts elsewhere.
        m_clock.setNow(at("2026-03-10T15:00:00Z"));
        // New York is at UTC-4 on this date, so its 10 March began at 04:00 UTC, while the stored
        // day began at 17:00 UTC on 9 March. The two instants differ, so a card is due again.
        m_zone = QTimeZone("America/New_York");
        monitor().refresh();
        QCOMPARE(m_cards, 2);
        // The stored day is now New York's, so the same zone gives no third card.
        monitor().refresh();
        QCOMPARE(m_cards, 2);
    }

    void theDayIsStoredBeforeTheCard()
    {
        m_space = DiskSpace{1'000'000'000, 100'000'000'000};
        std::optional<double> storedWhenShown;
        // The slot runs while the panel is presenting the card, so it catches the setting as it
        // stands at that moment. Reading it after refresh would not show which came first.
        connect(m_panel.get(), &SuggestionPanel::presented, this, [&] {
            storedWhenShown = m_defaults->doubleValue(QLatin1String(DiskMonitor::alertedDayKey));
        });
        monitor().refresh();
        QVERIFY(storedWhenShown.has_value());
        QVERIFY(*storedWhenShown > 0);
    }

    void startTwiceKeepsOneTimer()
    {
        m_space = DiskSpace{90'000'000'000, 100'000'000'000};
        QVERIFY(!m_timer.isActive());
        monitor().start();
        monitor().start();
        // Each start reads the disk at once, but the second finds the timer running and leaves it
        // alone.
        QCOMPARE(m_reads, 2);
        QCOMPARE(m_timer.starts(), 1);
        QCOMPARE(m_timer.remaining(), std::chrono::milliseconds(std::chrono::seconds(600)));

        // Every 600 s from then on.
        m_space = DiskSpace{80'000'000'000, 100'000'000'000};
        m_timer.advance(std::chrono::seconds(599));
        QCOMPARE(m_reads, 2);
        m_timer.advance(std::chrono::seconds(1));
        QCOMPARE(m_reads, 3);
        QCOMPARE(monitor().available(), 80'000'000'000);
        QVERIFY(m_timer.isActive());
        m_timer.advance(std::chrono::seconds(600));
        QCOMPARE(m_reads, 4);
        // The timer is started anew after each firing: once by start, then after 600 s and after
        // 1200 s.
        QCOMPARE(m_timer.starts(), 3);
    }

    void equalSizesNotifyNobody()
    {
        m_space = DiskSpace{50'000'000'000, 100'000'000'000};
        // The spies are in place before the first refresh, so the step from the initial zeros to
        // real sizes counts as a change.
        QSignalSpy available(&monitor(), &DiskMonitor::availableChanged);
        QSignalSpy total(&monitor(), &DiskMonitor::totalChanged);
        QSignalSpy sizes(&monitor(), &DiskMonitor::sizesChanged);
        monitor().refresh();
        QCOMPARE(available.size(), 1);
        QCOMPARE(total.size(), 1);
        QCOMPARE(sizes.size(), 1);
        monitor().refresh();
        QCOMPARE(available.size(), 1);
        QCOMPARE(total.size(), 1);
        QCOMPARE(sizes.size(), 1);
        // Only the free space moved: only it, and the derived values, say so.
        m_space = DiskSpace{49'000'000'000, 100'000'000'000};
        monitor().refresh();
        QCOMPARE(available.size(), 2);
        QCOMPARE(total.size(), 1);
        // One signal for each refresh that changed something, not one for each value: the first
        // refresh changed both sizes and gave one.
        QCOMPARE(sizes.size(), 2);
    }

    void anUnreadableFileSystemKeepsTheOldValues()
    {
        m_space = DiskSpace{50'000'000'000, 100'000'000'000};
        monitor().refresh();
        QSignalSpy sizes(&monitor(), &DiskMonitor::sizesChanged);
        m_space.reset();
        monitor().refresh();
        QCOMPARE(monitor().available(), 50'000'000'000);
        QCOMPARE(monitor().total(), 100'000'000'000);
        QCOMPARE(sizes.size(), 0);
        QCOMPARE(m_cards, 0);
        // Before any successful read: zeros, never low.
        const auto fresh = monitorOver([] { return std::optional<DiskSpace>(); });
        fresh->refresh();
        QCOMPARE(fresh->total(), 0);
        QVERIFY(!fresh->isLow());
        QCOMPARE(m_cards, 0);
    }

    void aLowDiskThatWasReadBeforeStillGetsItsCardAfterAFailedRead()
    {
        m_space = DiskSpace{1'000'000'000, 100'000'000'000};
        // This instant lies on 1 January 1970, so it cannot match the clock's day and hold the
        // card back.
        m_defaults->setValue(QLatin1String(DiskMonitor::alertedDayKey), 12345.0);
        m_space.reset();
        monitor().refresh();
        QCOMPARE(m_cards, 0);
        m_space = DiskSpace{1'000'000'000, 100'000'000'000};
        monitor().refresh();
        QCOMPARE(m_cards, 1);
    }

    void readsTheRealHomeFileSystem()
    {
        const std::optional<DiskSpace> space = DiskMonitor::readStorage(QDir::homePath());
        QVERIFY(space.has_value());
        QVERIFY(space->total > 0);
        QVERIFY(space->available >= 0);
        // The real disk's sizes are unknown, so only relations that hold on any disk are checked.
        QVERIFY(space->available <= space->total);
        QVERIFY(!DiskMonitor::readStorage(QStringLiteral("/no/such/folder/anywhere")).has_value());
    }

    // A test run's disk replaces the file system's; one that is no pair of sizes reads as an
    // unreadable file system. Without it, the folder's file system is read.
    void aTestRunGivesItsOwnDisk_data()
    {
        QTest::addColumn<QByteArray>("given");
        QTest::addColumn<std::optional<DiskSpace>>("read");
        QTest::newRow("free and total") << QByteArray("60000000000 250000000000")
                                        << std::optional<DiskSpace>(DiskSpace{60'000'000'000, 250'000'000'000});
        QTest::newRow("a full disk") << QByteArray("0 250") << std::optional<DiskSpace>(DiskSpace{0, 250});
        QTest::newRow("one size") << QByteArray("60000000000") << std::optional<DiskSpace>();
        QTest::newRow("more free than there is") << QByteArray("251 250") << std::optional<DiskSpace>();
        QTest::newRow("no number") << QByteArray("plenty 250") << std::optional<DiskSpace>();
        QTest::newRow("negative") << QByteArray("-1 250") << std::optional<DiskSpace>();
    }
    void aTestRunGivesItsOwnDisk()
    {
        QFETCH(QByteArray, given);
        QFETCH(std::optional<DiskSpace>, read);
        // Being unset is kept apart from being set to an empty value, so that the guard can put
        // back exactly what was there.
        const std::optional<QByteArray> before = qEnvironmentVariableIsSet(DiskMonitor::testDiskVariable)
                                                     ? std::optional<QByteArray>(qgetenv(DiskMonitor::testDiskVariable))
                                                     : std::nullopt;
        // A failed QCOMPARE returns from the function at once; the guard restores the variable on
        // that path too.
        const auto restore = qScopeGuard([&] {
            if (before)
                qputenv(DiskMonitor::testDiskVariable, *before);
            else
                qunsetenv(DiskMonitor::testDiskVariable);
        });
        qputenv(DiskMonitor::testDiskVariable, given);
        QCOMPARE(DiskMonitor::storageOf(QDir::homePath())(), read);
        qunsetenv(DiskMonitor::testDiskVariable);
        // The free space may change between two reads; the size may not.
        const std::optional<DiskSpace> real = DiskMonitor::storageOf(QDir::homePath())();
        QVERIFY(real.has_value());
        QCOMPARE(real->total, DiskMonitor::readStorage(QDir::homePath())->total);
    }
};

QTEST_GUILESS_MAIN(TestDiskMonitor)
#include "tst_diskmonitor.moc"
