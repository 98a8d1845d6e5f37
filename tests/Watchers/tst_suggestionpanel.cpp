// The suggestion panel's logic: one card at a time, the automatic hiding and the sound rule,
// on a timer and sounds that the test drives.

#include "FakeOneShotTimer.h"
#include "FakeSystemSounds.h"
#include "SuggestionPanel.h"
#include "UserDefaults.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

SecretSuggestion suggestion(const QString &value)
{
    return SecretSuggestion{Detection::detect(value), SecretSuggestion::Agent{QStringLiteral("claude")}};
}

} // namespace

class TestSuggestionPanel : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<UserDefaults> m_defaults;
    FakeSystemSounds m_sounds;
    FakeOneShotTimer *m_timer = nullptr;
    std::unique_ptr<SuggestionPanel> m_panel;

    SuggestionPanel &panel() { return *m_panel; }

private Q_SLOTS:
    void init()
    {
        m_defaults = std::make_unique<UserDefaults>(m_dir.filePath(QStringLiteral("settings-%1.json").arg(QUuid::createUuid().toString(QUuid::Id128))));
        m_sounds = FakeSystemSounds();
        auto timer = std::make_unique<FakeOneShotTimer>();
        m_timer = timer.get();
        m_panel = std::make_unique<SuggestionPanel>(SuggestionPanel::Services{*m_defaults, m_sounds}, std::move(timer));
    }

    void cleanup()
    {
        m_panel.reset();
        m_defaults.reset();
    }

    void showsTheCardAndHidesAfterTwelveSeconds()
    {
        QSignalSpy visible(m_panel.get(), &SuggestionPanel::visibleChanged);
        QSignalSpy presented(m_panel.get(), &SuggestionPanel::presented);
        const SecretSuggestion offer = suggestion(QStringLiteral("sk-proj-panelValue0123456789abcdefghij"));
        panel().showSuggestion(offer, 3);
        QVERIFY(panel().isVisible());
        QCOMPARE(panel().card(), PanelCard(SuggestionCardContent{offer, 3}));
        QCOMPARE(presented.size(), 1);
        QCOMPARE(visible.size(), 1);
        QVERIFY(panel().isHidePending());

        m_timer->advance(11999ms);
        QVERIFY(panel().isVisible());
        m_timer->advance(1ms);
        QVERIFY(!panel().isVisible());
        QVERIFY(!panel().isHidePending());
        QCOMPARE(visible.size(), 2);
        // The last card stays with the hidden panel.
        QCOMPARE(panel().card(), PanelCard(SuggestionCardContent{offer, 3}));
    }

    // A new card replaces the one on screen at once and keeps its own time: the old card's
    // hiding never reaches it.
    void aNewCardStartsItsOwnTime()
    {
        QSignalSpy visible(m_panel.get(), &SuggestionPanel::visibleChanged);
        QSignalSpy presented(m_panel.get(), &SuggestionPanel::presented);
        panel().showSuggestion(suggestion(QStringLiteral("first-value-0123456789")), 1);
        m_timer->advance(10s);
        const SecretSuggestion second = suggestion(QStringLiteral("second-value-0123456789"));
        panel().showSuggestion(second, 1);
        QCOMPARE(presented.size(), 2);
        QCOMPARE(visible.size(), 1);
        QCOMPARE(panel().card(), PanelCard(SuggestionCardContent{second, 1}));

        m_timer->advance(3s);
        QVERIFY(panel().isVisible());
        m_timer->advance(9s);
        QVERIFY(!panel().isVisible());
    }

    void showingAgainAfterHidingPresentsAgain()
    {
        QSignalSpy presented(m_panel.get(), &SuggestionPanel::presented);
        panel().showSuggestion(suggestion(QStringLiteral("first-value-0123456789")), 1);
        panel().hide();
        QVERIFY(!panel().isVisible());
        QVERIFY(!panel().isHidePending());
        panel().showSuggestion(suggestion(QStringLiteral("first-value-0123456789")), 1);
        QVERIFY(panel().isVisible());
        QCOMPARE(presented.size(), 2);
        QCOMPARE(m_timer->remaining(), 12000ms);
    }

    void hidingBeforeAnyCardDoesNothing()
    {
        QSignalSpy visible(m_panel.get(), &SuggestionPanel::visibleChanged);
        panel().hide();
        QVERIFY(!panel().isVisible());
        QVERIFY(!panel().card());
        QCOMPARE(visible.size(), 0);
    }

    void sound_data()
    {
        QTest::addColumn<QVariant>("setting");
        QTest::addColumn<QStringList>("available");
        QTest::addColumn<QStringList>("played");
        const QStringList all{QStringLiteral("Glass"), QStringLiteral("Ping")};
        const QStringList glass{QStringLiteral("Glass")};
        QTest::newRow("setting missing") << QVariant() << all << glass;
        QTest::newRow("on") << QVariant(true) << all << glass;
        QTest::newRow("off") << QVariant(false) << all << QStringList();
        QTest::newRow("off as a number") << QVariant(qint64(0)) << all << QStringList();
        // A stored text is never read as a Boolean: the default holds.
        QTest::newRow("a text") << QVariant(QStringLiteral("false")) << all << glass;
        QTest::newRow("no Glass") << QVariant() << QStringList{QStringLiteral("Ping")} << QStringList{QStringLiteral("Ping")};
        QTest::newRow("no sound at all") << QVariant() << QStringList() << QStringList();
    }

    void sound()
    {
        QFETCH(QVariant, setting);
        QFETCH(QStringList, available);
        QFETCH(QStringList, played);
        if (setting.isValid())
            QVERIFY(m_defaults->setValue(QLatin1String(SuggestionPanel::soundKey), setting));
        m_sounds.available = available;
        panel().showSuggestion(suggestion(QStringLiteral("sound-value-0123456789")), 1);
        QCOMPARE(m_sounds.played, played);
        // With or without a sound, the card is there.
        QVERIFY(panel().isVisible());
    }
};

QTEST_GUILESS_MAIN(TestSuggestionPanel)
#include "tst_suggestionpanel.moc"
