// The suggestion panel's logic: one card at a time, the automatic hiding and the sound rule,
// on a timer and sounds that the test drives.

#include "Platform/Sound/FakeSystemSounds.h"
#include "Platform/Timer/FakeOneShotTimer.h"
#include "Suggestions/SuggestionCards.h"
#include "Suggestions/SuggestionPanel.h"
#include "Support/UserDefaults.h"

#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// The agent is the same for each offer built here, so two offers can differ only in what detection
// makes of the text. The same text is passed twice where a test wants the same offer again.
SecretSuggestion suggestion(const QString &value)
{
    return SecretSuggestion{Detection::detect(value), SecretSuggestion::Agent{QStringLiteral("claude")}};
}

using Show = std::function<void(SuggestionPanel &)>;

} // namespace

// The data tables carry these two types inside a QVariant, which needs them known to the meta-type
// system. The macro specialises a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Show)
Q_DECLARE_METATYPE(PanelCard)

class TestSuggestionPanel : public QObject {
    Q_OBJECT

private:
    // One directory serves the whole run. Tests are kept apart by the file name that init() makes,
    // not by the directory.
    QTemporaryDir m_dir;
    std::unique_ptr<UserDefaults> m_defaults;
    FakeSystemSounds m_sounds;
    // Borrowed: the panel owns the timer, so this pointer is good only while m_panel lives. init()
    // sets it anew with each panel.
    FakeOneShotTimer *m_timer = nullptr;
    // Declared last, so that at the end of the run it is destroyed before the settings and sounds
    // it was built with.
    std::unique_ptr<SuggestionPanel> m_panel;

    SuggestionPanel &panel() { return *m_panel; }

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row. policy() also
    // calls it by hand to get a new panel for each setting.
    void init()
    {
        // A new file name each time: a sound setting stored by one row would otherwise still be
        // there for the next, and the "setting missing" cases would not test a missing key.
        m_defaults = std::make_unique<UserDefaults>(m_dir.filePath(QStringLiteral("settings-%1.json").arg(QUuid::createUuid().toString(QUuid::Id128))));
        // Assigning a fresh fake clears the played sounds of the previous row, which the tests
        // compare as a whole list.
        m_sounds = FakeSystemSounds();
        auto timer = std::make_unique<FakeOneShotTimer>();
        // The raw pointer is taken before the move below, after which the local unique_ptr is
        // null.
        m_timer = timer.get();
        m_panel = std::make_unique<SuggestionPanel>(SuggestionPanel::Services{*m_defaults, m_sounds}, std::move(timer));
    }

    // May run twice in a row: policy() calls it after its last setting and Qt Test calls it again.
    // Resetting an empty unique_ptr does nothing, so the second call has no effect.
    void cleanup()
    {
        m_panel.reset();
        m_defaults.reset();
    }

    void showsTheCardAndHidesAfterTwelveSeconds()
    {
        // Both spies are attached before the first show, since a spy counts only what is emitted
        // after it was made.
        QSignalSpy visible(m_panel.get(), &SuggestionPanel::visibleChanged);
        QSignalSpy presented(m_panel.get(), &SuggestionPanel::presented);
        const SecretSuggestion offer = suggestion(QStringLiteral("sk-proj-panelValue0123456789abcdefghij"));
        panel().showSuggestion(offer, 3);
        QVERIFY(panel().isVisible());
        QCOMPARE(panel().card(), PanelCard(SuggestionCardContent{offer, 3}));
        QCOMPARE(presented.size(), 1);
        QCOMPARE(visible.size(), 1);
        QVERIFY(panel().isHidePending());

        // The two steps pin the limit to the millisecond: at 11,999 ms the card is still there, at
        // 12,000 ms it is gone.
        m_timer->advance(11999ms);
        QVERIFY(panel().isVisible());
        m_timer->advance(1ms);
        QVERIFY(!panel().isVisible());
        QVERIFY(!panel().isHidePending());
        // One change for the showing and one for the hiding.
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
        // The first card would hide at 12 s. The second appears at 10 s, so its own end is at 22
        // s.
        m_timer->advance(10s);
        const SecretSuggestion second = suggestion(QStringLiteral("second-value-0123456789"));
        panel().showSuggestion(second, 1);
        // Each card is presented, but visibility changed only once: the panel stayed visible
        // through the replacement.
        QCOMPARE(presented.size(), 2);
        QCOMPARE(visible.size(), 1);
        QCOMPARE(panel().card(), PanelCard(SuggestionCardContent{second, 1}));

        // Now at 13 s, past the first card's end. A hiding left over from it would show here.
        m_timer->advance(3s);
        QVERIFY(panel().isVisible());
        // 22 s in all, which is 12 s after the second card appeared.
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
        // The same value on purpose: the hidden panel still holds an equal card, and that must not
        // keep the new showing from being presented.
        panel().showSuggestion(suggestion(QStringLiteral("first-value-0123456789")), 1);
        QVERIFY(panel().isVisible());
        QCOMPARE(presented.size(), 2);
        // The full time again, not what was left when the panel was hidden.
        QCOMPARE(m_timer->remaining(), 12000ms);
    }

    void hidingBeforeAnyCardDoesNothing()
    {
        QSignalSpy visible(m_panel.get(), &SuggestionPanel::visibleChanged);
        // No visibility change may be signalled, because the panel was not visible to begin with.
        panel().hide();
        QVERIFY(!panel().isVisible());
        QVERIFY(!panel().card());
        QCOMPARE(visible.size(), 0);
    }

    void sound_data()
    {
        // An invalid QVariant stands for a setting that was never stored.
        QTest::addColumn<QVariant>("setting");
        QTest::addColumn<QStringList>("available");
        QTest::addColumn<QStringList>("played");
        const QStringList all{QStringLiteral("Glass"), QStringLiteral("Ping")};
        const QStringList glass{QStringLiteral("Glass")};
        QTest::newRow("setting missing") << QVariant() << all << glass;
        QTest::newRow("on") << QVariant(true) << all << glass;
        QTest::newRow("off") << QVariant(false) << all << QStringList();
        // Unlike a text, a stored number does count: 0 turns the sound off.
        QTest::newRow("off as a number") << QVariant(qint64(0)) << all << QStringList();
        // A stored text is never read as a Boolean: the default holds.
        QTest::newRow("a text") << QVariant(QStringLiteral("false")) << all << glass;
        // The suggestion card has a second choice: with Glass not available, Ping is played
        // instead.
        QTest::newRow("no Glass") << QVariant() << QStringList{QStringLiteral("Ping")} << QStringList{QStringLiteral("Ping")};
        QTest::newRow("no sound at all") << QVariant() << QStringList() << QStringList();
    }

    void sound()
    {
        QFETCH(QVariant, setting);
        QFETCH(QStringList, available);
        QFETCH(QStringList, played);
        // For an invalid value nothing is written at all, so the key is really absent rather than
        // stored as null.
        if (setting.isValid())
            QVERIFY(m_defaults->setValue(QLatin1String(SuggestionPanel::soundKey), setting));
        // Set before the show, because the sound is chosen and played while the card is being
        // shown.
        m_sounds.available = available;
        panel().showSuggestion(suggestion(QStringLiteral("sound-value-0123456789")), 1);
        QCOMPARE(m_sounds.played, played);
        // With or without a sound, the card is there.
        QVERIFY(panel().isVisible());
    }

    // Every other show operation by its kind's rule: its own time (none for the pairing card,
    // which waits for the bridge) and its sound under each state of the setting.
    void policy_data()
    {
        QTest::addColumn<Show>("show");
        QTest::addColumn<PanelCard>("card");
        QTest::addColumn<int>("seconds"); // 0: never hides by itself
        QTest::addColumn<QString>("sound");
        // Made once and captured by value below, so the card shown later and the card expected
        // carry the same id. The lambdas run in policy(), after this function has returned.
        const QUuid id = QUuid::createUuid();
        QTest::newRow("pairing") << Show([](SuggestionPanel &p) { p.showPairing(QStringLiteral("Chromium"), QStringLiteral("chrome-extension://abc/")); })
                                 << PanelCard(PairingCardContent{QStringLiteral("Chromium"), QStringLiteral("chrome-extension://abc/")})
                                 << 0 << QString();
        QTest::newRow("password saved") << Show([id](SuggestionPanel &p) { p.showPasswordSaved(QStringLiteral("example.com"), QStringLiteral("me"), id); })
                                        << PanelCard(PasswordSavedCardContent{QStringLiteral("example.com"), QStringLiteral("me"), id})
                                        << 12 << QString();
        // The empty PanelCard only fills the column. policy() doesn't compare the card of a save
        // prompt.
        QTest::newRow("save password") << Show([](SuggestionPanel &p) { p.showSavePassword(QStringLiteral("example.com"), {}, std::nullopt, [] {}); })
                                       << PanelCard() << 30 << QStringLiteral("Glass");
        QTest::newRow("team invite") << Show([](SuggestionPanel &p) { p.showTeamInvite(QUrl(QStringLiteral("https://cloud.example/share/1"))); })
                                     << PanelCard(TeamInviteCardContent{QUrl(QStringLiteral("https://cloud.example/share/1"))})
                                     << 30 << QStringLiteral("Glass");
        QTest::newRow("disk low") << Show([](SuggestionPanel &p) { p.showDiskLow(1'500'000'000); })
                                  << PanelCard(DiskLowCardContent{1'500'000'000}) << 30 << QStringLiteral("Funk");
        QTest::newRow("downloaded file") << Show([](SuggestionPanel &p) { p.showDownloadedFile(QStringLiteral("/home/u/Downloads/keys.env")); })
                                         << PanelCard(DownloadedFileCardContent{QStringLiteral("/home/u/Downloads/keys.env")})
                                         << 30 << QString();
        QTest::newRow("exposure") << Show([](SuggestionPanel &p) { p.showExposure({QStringLiteral("OPENAI_KEY")}, {QStringLiteral("zsh")}); })
                                  << PanelCard(ExposureCardContent{{QStringLiteral("OPENAI_KEY")}, {QStringLiteral("zsh")}})
                                  << 60 << QString();
    }

    void policy()
    {
        QFETCH(Show, show);
        QFETCH(PanelCard, card);
        QFETCH(int, seconds);
        QFETCH(QString, sound);
        // Everything a row may expect is available, so what is played is the card's first choice
        // and not a fallback.
        const QStringList everySound{QStringLiteral("Glass"), QStringLiteral("Ping"), QStringLiteral("Funk")};
        // An empty name in the table means a silent card, which must play nothing even when the
        // setting is on.
        const QStringList expected = sound.isEmpty() ? QStringList() : QStringList{sound};
        // The setting missing, on, off, and stored as a text (which counts as missing).
        const QList<std::pair<QVariant, QStringList>> settings{
            {QVariant(), expected},
            {QVariant(true), expected},
            {QVariant(false), QStringList()},
            {QVariant(QStringLiteral("false")), expected},
        };
        for (const auto &[setting, played] : settings) {
            // Each setting needs its own panel, settings file and empty sound record. Without
            // this, the sounds of the previous pass would add up in the comparison below.
            init();
            if (setting.isValid())
                QVERIFY(m_defaults->setValue(QLatin1String(SuggestionPanel::soundKey), setting));
            m_sounds.available = everySound;
            show(panel());
            // The whole list is compared, so a second sound for the same card would fail too.
            QCOMPARE(m_sounds.played, played);
            QVERIFY(panel().isVisible());
            QVERIFY(panel().card());
            // The save prompt's card holds the bridge's action, which has no equal.
            if (!std::holds_alternative<SavePasswordCardContent>(*panel().card()))
                QCOMPARE(*panel().card(), card);
            if (seconds == 0) {
                QVERIFY(!panel().isHidePending());
                // The fake timer jumps a day at once; a hiding pending by mistake would fire
                // within it.
                m_timer->advance(24h);
                QVERIFY(panel().isVisible());
            } else {
                // Read before any time has passed, so this is the full lifetime given to the card.
                QCOMPARE(m_timer->remaining(), std::chrono::seconds(seconds));
                m_timer->advance(std::chrono::seconds(seconds) - 1ms);
                QVERIFY(panel().isVisible());
                m_timer->advance(1ms);
                QVERIFY(!panel().isVisible());
            }
            // If a check above fails, it returns from the function before this line, and Qt Test's
            // own call does the cleaning.
            cleanup();
        }
    }

    // The invitation's 30 s count from its own appearance; the suggestion's 12 s never hide it.
    void aTeamInviteAfterASuggestionKeepsItsThirtySeconds()
    {
        panel().showSuggestion(suggestion(QStringLiteral("first-value-0123456789")), 1);
        // The invitation appears at 10 s, so its end is at 40 s. The next steps reach 12 s, when
        // the suggestion would have hidden, then 39 s and 40 s.
        m_timer->advance(10s);
        panel().showTeamInvite(QUrl(QStringLiteral("https://cloud.example/share/1")));
        m_timer->advance(2s);
        QVERIFY(panel().isVisible());
        m_timer->advance(27s);
        QVERIFY(panel().isVisible());
        m_timer->advance(1s);
        QVERIFY(!panel().isVisible());
    }

    void aPairingCardOverAPendingExposureCardStays()
    {
        panel().showExposure({QStringLiteral("A"), QStringLiteral("B")}, {QStringLiteral("zsh")});
        // Half of the exposure card's 60 s. The hour below goes far past the 30 s that were left,
        // so a hiding not cancelled by the pairing would show.
        m_timer->advance(30s);
        panel().showPairing(QStringLiteral("Chromium"), QStringLiteral("chrome-extension://abc"));
        QVERIFY(!panel().isHidePending());
        m_timer->advance(1h);
        QVERIFY(panel().isVisible());
        QVERIFY(std::holds_alternative<PairingCardContent>(*panel().card()));
    }

    // A card that waits for the user's decision is never replaced: the newcomer waits behind
    // it (a pairing goes before it) and comes on screen with its own sound and time.
    void aCardAwaitingADecisionIsNeverReplaced_data()
    {
        QTest::addColumn<Show>("first");
        QTest::addColumn<Show>("second");
        QTest::addColumn<QString>("shown");      // after the second
        QTest::addColumn<QString>("afterwards"); // once the card on screen went; "" hidden
        // Typed as Show and not auto: a table value must have exactly the column's type, and a
        // bare lambda has its own.
        const Show pairing = [](SuggestionPanel &p) { p.showPairing(QStringLiteral("Chromium"), QStringLiteral("chrome-extension://abc/")); };
        const Show save = [](SuggestionPanel &p) { p.showSavePassword(QStringLiteral("example.com"), QStringLiteral("ana"), std::nullopt, [] {}); };
        const Show invite = [](SuggestionPanel &p) { p.showTeamInvite(QUrl(QStringLiteral("https://cloud.example/share/1"))); };
        const Show exposure = [](SuggestionPanel &p) { p.showExposure({QStringLiteral("A")}, {QStringLiteral("zsh")}); };
        QTest::newRow("a save offer behind a pairing") << pairing << save << "pairing" << "savePassword";
        QTest::newRow("a notice behind a pairing") << pairing << exposure << "pairing" << "exposure";
        // The second offer names the same site and account as the one on screen and still waits
        // its turn.
        QTest::newRow("another save offer behind one") << save << save << "savePassword" << "savePassword";
        QTest::newRow("an invitation behind a save offer") << save << invite << "savePassword" << "teamInvite";
        // The pairing takes the screen and the save offer goes back to waiting, to return once the
        // pairing is hidden.
        QTest::newRow("a pairing before a save offer") << save << pairing << "pairing" << "savePassword";
        QTest::newRow("a notice is replaced") << exposure << save << "savePassword" << "";
        QTest::newRow("a pairing replaces a notice") << invite << pairing << "pairing" << "";
    }

    void aCardAwaitingADecisionIsNeverReplaced()
    {
        QFETCH(Show, first);
        QFETCH(Show, second);
        QFETCH(QString, shown);
        QFETCH(QString, afterwards);
        m_sounds.available = {QStringLiteral("Glass"), QStringLiteral("Funk")};
        first(panel());
        // Some of the first card's time is used up, so a remaining time carried over to the next
        // card would differ from the full lifetime checked below.
        m_timer->advance(5s);
        // The first card may have made its own sound, so only sounds added after this count are of
        // interest.
        const qsizetype sounds = m_sounds.played.size();
        second(panel());
        QVERIFY(panel().isVisible());
        QCOMPARE(SuggestionCards::kindName(*panel().card()), shown);
        // The one that waits makes no sound yet (nor does a pairing card of its own).
        QCOMPARE(panel().waiting().size(), afterwards.isEmpty() ? 0 : 1);
        if (!afterwards.isEmpty())
            QCOMPARE(m_sounds.played.size(), sounds);

        // Attached after both shows, so it counts only the card that hide() brings on screen.
        QSignalSpy presented(m_panel.get(), &SuggestionPanel::presented);
        panel().hide();
        // hide() ends the current card, not always the panel: with a card waiting, that one is
        // shown and the panel stays visible.
        QCOMPARE(panel().isVisible(), !afterwards.isEmpty());
        if (afterwards.isEmpty())
            return;
        QCOMPARE(SuggestionCards::kindName(*panel().card()), afterwards);
        QCOMPARE(presented.size(), 1);
        QVERIFY(panel().waiting().isEmpty());
        // Its own time from now, and its sound.
        const SuggestionPanel::Policy rule = SuggestionPanel::policy(*panel().card());
        QCOMPARE(panel().isHidePending(), rule.lifetime.has_value());
        if (rule.lifetime)
            QCOMPARE(m_timer->remaining(), std::chrono::milliseconds(*rule.lifetime));
        // The last sound is looked up with value(), which gives an empty string for an empty list,
        // so a missing sound fails the comparison instead of reading out of range.
        if (!rule.sounds.isEmpty())
            QCOMPARE(m_sounds.played.value(m_sounds.played.size() - 1), rule.sounds.first());
        // Nothing waits any more, so this time the panel itself hides.
        panel().hide();
        QVERIFY(!panel().isVisible());
    }

    // Twenty offers in a row behind a pairing: the pairing stays, a few wait, the rest are
    // dropped, and the same card never waits twice.
    void aFloodWaitsBoundedBehindAPairing()
    {
        panel().showPairing(QStringLiteral("Chromium"), QStringLiteral("chrome-extension://abc/"));
        const QUrl link(QStringLiteral("https://cloud.example/share/1"));
        // The second, equal invitation is dropped. Were it kept, it would take the place at index
        // 1, where the first save offer is expected.
        panel().showTeamInvite(link);
        panel().showTeamInvite(link);
        // The accounts run from user0 to user19, so no offer repeats another and only the limit
        // can drop them.
        for (int i = 0; i < 20; ++i)
            panel().showSavePassword(QStringLiteral("example.com"), QStringLiteral("user%1").arg(i), std::nullopt, [] {});
        QVERIFY(std::holds_alternative<PairingCardContent>(*panel().card()));
        QCOMPARE(panel().waiting().size(), SuggestionPanel::maxWaiting);
        // The earliest cards are kept and the late ones dropped: the invitation is first and user0
        // comes right after it.
        QCOMPARE(panel().waiting().first(), PanelCard(TeamInviteCardContent{link}));
        // Save offers hold an action that can't be compared, so the card is recognised by its kind
        // and account.
        const auto *firstOffer = std::get_if<SavePasswordCardContent>(&panel().waiting().at(1));
        QVERIFY(firstOffer);
        QCOMPARE(firstOffer->account, QStringLiteral("user0"));
        QVERIFY(m_sounds.played.isEmpty());
    }

    // A key card whose value was saved elsewhere goes, on screen or waiting; other cards and
    // other keys stay.
    void savedKeysCardsAreWithdrawn()
    {
        const SecretSuggestion saved = suggestion(QStringLiteral("sk-proj-savedValue0123456789abcdefghij"));
        const SecretSuggestion other = suggestion(QStringLiteral("sk-proj-otherValue0123456789abcdefghij"));
        // Matches on the detected value alone, so the number passed with the card plays no part.
        const auto isSaved = [&saved](const SecretSuggestion &offer) { return offer.detection.value == saved.detection.value; };

        panel().showPairing(QStringLiteral("Chromium"), QStringLiteral("chrome-extension://abc/"));
        panel().showSuggestion(saved, 1);
        panel().showSuggestion(other, 1);
        QCOMPARE(panel().waiting().size(), 2);
        panel().withdrawSuggestions(isSaved);
        // The extra parentheses keep the macro from splitting its arguments at the comma inside
        // the braces.
        QCOMPARE(panel().waiting(), (QList<PanelCard>{SuggestionCardContent{other, 1}}));
        QVERIFY(panel().isVisible());
        QVERIFY(std::holds_alternative<PairingCardContent>(*panel().card()));

        // Hiding the pairing brings the remaining key card on screen, where the same withdrawal
        // must leave it alone.
        panel().hide();
        QCOMPARE(panel().card(), PanelCard(SuggestionCardContent{other, 1}));
        panel().withdrawSuggestions(isSaved);
        QVERIFY(panel().isVisible());

        // A key card doesn't wait for a decision, so the saved one replaces the other at once.
        // Nothing is left waiting, and withdrawing it hides the panel and stops its timer.
        panel().showSuggestion(saved, 1);
        panel().withdrawSuggestions(isSaved);
        QVERIFY(!panel().isVisible());
        QVERIFY(!panel().isHidePending());

        panel().showDiskLow(1024);
        // Even a test that accepts every offer leaves the disk card, since only key cards are put
        // to it.
        panel().withdrawSuggestions([](const SecretSuggestion &) { return true; });
        QVERIFY(panel().isVisible());
    }

    void originExtensionID_data()
    {
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QString>("id");
        // Both the scheme and the closing slash go, leaving the part between them.
        QTest::newRow("extension origin") << QStringLiteral("chrome-extension://abcdefgh/") << QStringLiteral("abcdefgh");
        QTest::newRow("no slash") << QStringLiteral("abcdefgh") << QStringLiteral("abcdefgh");
        // With no part between slashes to take, the text comes back unchanged.
        QTest::newRow("only slashes") << QStringLiteral("//") << QStringLiteral("//");
        QTest::newRow("empty") << QString() << QString();
    }

    void originExtensionID()
    {
        QFETCH(QString, origin);
        QFETCH(QString, id);
        QCOMPARE(SuggestionPanel::originExtensionID(origin), id);
    }
};

// Runs on a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestSuggestionPanel)
#include "tst_suggestionpanel.moc"
