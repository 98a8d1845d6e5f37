// The disk card's model over a disk monitor whose storage reader the test sets and counts.

#include "DesignSystem/CYStyles.h"
#include "Platform/Sound/FakeSystemSounds.h"
#include "Platform/Timer/FakeOneShotTimer.h"
#include "Screens/Safety/DiskCardModel.h"
#include "Suggestions/SuggestionCards.h"
#include "Suggestions/SuggestionPanel.h"
#include "VaultStoreFixture.h"
#include "Watchers/DiskMonitor.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

class TestDiskCard : public QObject {
    Q_OBJECT

    VaultStoreFixture m_vault;
    FakeSystemSounds m_sounds;
    SuggestionPanel m_panel{{*m_vault.defaults, m_sounds}, std::make_unique<FakeOneShotTimer>()};
    FakeOneShotTimer m_timer;
    DiskSpace m_space;
    int m_reads = 0;
    DiskMonitor m_monitor{{*m_vault.defaults, m_vault.clock, m_timer, m_panel, [this] {
                               ++m_reads;
                               return std::optional<DiskSpace>(m_space);
                           }}};

private Q_SLOTS:
    // Each row: what the monitor reads, then what the card shows over a bar 300 wide.
    void faces_data()
    {
        QTest::addColumn<qint64>("available");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<bool>("low");
        QTest::addColumn<double>("used");

        QTest::newRow("no capacity yet") << qint64(0) << qint64(0) << false << 8.0;
        QTest::newRow("half used") << qint64(50'000'000'000) << qint64(100'000'000'000) << false << 150.0;
        QTest::newRow("nearly empty disk") << qint64(999'000'000'000) << qint64(1'000'000'000'000) << false << 8.0;
        QTest::newRow("low by bytes, a sixth free") << qint64(14'999'999'999) << qint64(100'000'000'000) << true << 255.0;
        QTest::newRow("15 GB exactly is not low") << qint64(15'000'000'000) << qint64(100'000'000'000) << false << 255.0;
        QTest::newRow("low by share on a large disk") << qint64(99'000'000'000) << qint64(1'000'000'000'000) << true << 270.3;
        QTest::newRow("available above total") << qint64(2'000'000'000'000) << qint64(1'000'000'000'000) << false << 8.0;
        QTest::newRow("nothing free") << qint64(0) << qint64(100'000'000'000) << true << 300.0;
    }
    void faces()
    {
        QFETCH(qint64, available);
        QFETCH(qint64, total);
        QFETCH(bool, low);
        QFETCH(double, used);
        m_space = {available, total};
        DiskCardModel card(&m_monitor);
        card.setBarWidth(300);

        QCOMPARE(card.low(), low);
        QCOMPARE(card.title(), low ? u"Ổ đĩa sắp đầy"_s : u"Ổ đĩa"_s);
        QCOMPARE(card.freeText(), u"Còn "_s + SuggestionCards::byteCount(available));
        QCOMPARE(card.cardStyle(), int(low ? CYCardStyle::Sand : CYCardStyle::Surface));
        QCOMPARE(card.buttonKind(), int(low ? CYPillButtonStyle::Primary : CYPillButtonStyle::Outline));
        QVERIFY2(std::abs(card.usedWidth() - used) < 0.01, qPrintable(QString::number(card.usedWidth())));
    }

    // The minimum never makes the used part wider than a bar narrower than it; a fraction that
    // is no number shows the minimum.
    void usedWidthLimits()
    {
        QCOMPARE(DiskCardModel::usedWidth(0.5, 4), 4.0);
        QCOMPARE(DiskCardModel::usedWidth(2.0, 300), 300.0);
        QCOMPARE(DiskCardModel::usedWidth(-3.0, 300), 8.0);
        QCOMPARE(DiskCardModel::usedWidth(std::numeric_limits<double>::quiet_NaN(), 300), 8.0);
        QCOMPARE(DiskCardModel::usedWidth(0.5, 0), 0.0);
    }

    // A card reads the disk once when it is made (so once per showing of the Safety tab), and
    // follows later readings of the monitor.
    void refreshesOncePerCardAndFollows()
    {
        m_space = {50'000'000'000, 100'000'000'000};
        const int before = m_reads;
        auto first = std::make_unique<DiskCardModel>(&m_monitor);
        QCOMPARE(m_reads, before + 1);
        QSignalSpy changed(first.get(), &DiskCardModel::changed);
        m_space = {1'000'000'000, 100'000'000'000};
        m_monitor.refresh();
        QVERIFY(changed.count() >= 1);
        QVERIFY(first->low());
        first.reset();
        const DiskCardModel second(&m_monitor);
        QCOMPARE(m_reads, before + 3);
    }

    // Without a monitor the card reads nothing and shows the normal face.
    void withoutMonitor()
    {
        DiskCardModel card(static_cast<DiskMonitor *>(nullptr));
        card.setBarWidth(300);
        QVERIFY(!card.low());
        QCOMPARE(card.usedWidth(), 8.0);
        QCOMPARE(card.testState().value(u"title"_s).toString(), u"Ổ đĩa"_s);
    }
};

QTEST_GUILESS_MAIN(TestDiskCard)

#include "tst_diskcard.moc"
