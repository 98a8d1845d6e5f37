// What every button of every suggestion card does in the application: the panel hides first
// and then the action runs, through the router, the toasts, the vault store and fakes of the
// team service, the Downloads watcher and the browser bridge.

#include "App/AppSuggestionActions.h"
#include "App/FakeTeamJoiner.h"
#include "AppFixture.h"
#include "Platform/Sound/FakeSystemSounds.h"
#include "Suggestions/Panel/DownloadTrash.h"
#include "Suggestions/Panel/SuggestionCardModel.h"
#include "Suggestions/SuggestionPanel.h"
#include "Watchers/BrowserPairing.h"

#include <QTest>

namespace {

// The events of one press, in order, as the test observes them.
struct Recorder : QObject {
    QStringList log;
};

// Writes into the test's shared log instead of moving a file, so a trash call can be placed in
// order against the hide and toast lines.
class LoggingTrash final : public DownloadTrash {
public:
    explicit LoggingTrash(QStringList &log)
        : m_log(log)
    {
    }
    // What trash() hands back. buttons() sets it from the row, and false leads to the toast that
    // says the file was not removed.
    bool answer = true;
    bool trash(const QString &path) override
    {
        // Logged before the answer is given, so a refused move leaves the same line as one that
        // works; only the toast after it differs.
        m_log.append(QStringLiteral("trash ") + path);
        return answer;
    }

private:
    // A reference to the test's m_log, not a copy: the list must outlive this object, and lines
    // from both fakes and the signal handlers share one order.
    QStringList &m_log;
};

class LoggingPairing final : public BrowserPairing {
public:
    explicit LoggingPairing(QStringList &log)
        : m_log(log)
    {
    }
    void answerPairing(bool answer) override { m_log.append(answer ? QStringLiteral("pair yes") : QStringLiteral("pair no")); }

private:
    QStringList &m_log;
};

// Each call builds a new suggestion around the same value. init() stores one and show() puts
// another on the card, so "not a key" has to find the stored one by its content and not by object
// identity.
SecretSuggestion offer()
{
    return SecretSuggestion{Detection::detect(QStringLiteral("sk-proj-actionValue0123456789abcdefghij")), SecretSuggestion::Clipboard{}};
}

const QString downloaded = QStringLiteral("/home/u/Downloads/prod.env");
const QUrl invitation(QStringLiteral("https://cloud.example/share/team-1"));

// Which card the row shows.
enum class Card { suggestion, pairing, passwordSaved, savePassword, teamInvite, diskLow, downloadedFile, exposure };

} // namespace

// QTest carries row values as metatypes, so the column types are declared here. The macro
// specialises a Qt template, which is why it stands outside the anonymous namespace.
Q_DECLARE_METATYPE(Card)
Q_DECLARE_METATYPE(CardButton)

class TestSuggestionActions : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<AppFixture> m_app;
    FakeSystemSounds m_sounds;
    std::unique_ptr<SuggestionPanel> m_panel;
    // One fake serves the whole run, so init() clears its invitations; otherwise a join from an
    // earlier row would show up in the next comparison.
    FakeTeamJoiner m_teams;
    // The trace of the current test. Fakes, signal handlers and the accept callback append to it,
    // and it is compared as a whole, so a missing, extra or misplaced line fails the row.
    QStringList m_log;
    std::unique_ptr<LoggingTrash> m_trash;
    std::unique_ptr<LoggingPairing> m_pairing;
    // Keeps pointers to the trash and pairing fakes and works on the application's router, toaster
    // and store, so it is built after them and dropped before the application.
    std::unique_ptr<AppSuggestionActions> m_actions;
    // The id the store gave to the secret added in init(). The saved-password card carries it, the
    // "%1" in an expected line stands for it, and buttons() looks it up at the end.
    QUuid m_saved;
    int m_accepted = 0;

    // Puts a card up through the panel's own show functions with fixed content. The expected
    // strings in buttons_data() depend on that content, so the two change together.
    void show(Card card)
    {
        switch (card) {
        case Card::suggestion:
            m_panel->showSuggestion(offer(), 1);
            break;
        case Card::pairing:
            m_panel->showPairing(QStringLiteral("Chromium"), QStringLiteral("chrome-extension://abc/"));
            break;
        case Card::passwordSaved:
            // The id of a secret that is really in the store, so View has something to select and
            // Undo something to remove.
            m_panel->showPasswordSaved(QStringLiteral("example.com"), QStringLiteral("me"), m_saved);
            break;
        case Card::savePassword:
            // The callback stands for the work of saving: its "accept" line shows that Save ran
            // it, and ran it after the card was hidden.
            m_panel->showSavePassword(QStringLiteral("example.com"), QStringLiteral("me"), std::nullopt, [this] {
                m_log.append(QStringLiteral("accept"));
                ++m_accepted;
            });
            break;
        case Card::teamInvite:
            m_panel->showTeamInvite(invitation);
            break;
        case Card::diskLow:
            m_panel->showDiskLow(1'000'000'000);
            break;
        case Card::downloadedFile:
            m_panel->showDownloadedFile(downloaded);
            break;
        case Card::exposure:
            m_panel->showExposure({QStringLiteral("A")}, {QStringLiteral("zsh")});
            break;
        }
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and again for each data row, so a row never sees
    // the vault, panel or log left by the one before.
    void init()
    {
        m_app = std::make_unique<AppFixture>();
        m_app->unlock();
        m_log.clear();
        m_accepted = 0;
        m_panel = std::make_unique<SuggestionPanel>(SuggestionPanel::Services{m_app->defaults(), m_sounds},
                                                    std::make_unique<FakeOneShotTimer>());
        // Replacing the two fakes frees those of the previous row. That leaves no stale pointer,
        // because cleanup() has already dropped the actions that used them.
        m_trash = std::make_unique<LoggingTrash>(m_log);
        m_pairing = std::make_unique<LoggingPairing>(m_log);
        m_teams.invitations.clear();
        m_actions = std::make_unique<AppSuggestionActions>(AppSuggestionActions::Services{
            m_app->router, m_app->toaster, m_app->store(), &m_teams, m_trash.get(), m_pairing.get()});
        // The panel is given a plain pointer; m_actions stays the owner.
        m_panel->setActions(m_actions.get());

        Secret saved;
        saved.name = QStringLiteral("example.com");
        saved.value = QStringLiteral("a-generated-password-123");
        // The id is read from the returned secret, not from the local one. If adding fails,
        // QVERIFY leaves init() and Qt Test does not run the test body.
        const std::optional<Secret> added = m_app->store().add(saved);
        QVERIFY(added);
        m_saved = added->id;
        // Seeds the list with the same key the suggestion card shows. Dismissing that card must
        // empty the list, and the other rows must leave this one entry in place.
        m_app->store().suggest(offer().detection, offer().origin);
        QCOMPARE(m_app->store().queries().suggestions().size(), 1);

        // The "window" line comes from here; rows that open the application expect it between
        // "hide" and the tab or quick-save line.
        m_app->windows.hasWindow = true;
        m_app->windows.onRaise = [this] { m_log.append(QStringLiteral("window")); };
        // The signals are connected only after the store was filled above, so that seeding adds no
        // "items" or "suggestions" lines. Showing a card is not logged, only hiding it.
        connect(m_panel.get(), &SuggestionPanel::visibleChanged, this, [this](bool visible) {
            if (!visible)
                m_log.append(QStringLiteral("hide"));
        });
        AppRouter &router = m_app->router;
        // This handler and the two after it skip an unset value, so a router property being
        // cleared leaves no line.
        connect(&router, &AppRouter::openTabChanged, this, [this, &router] {
            if (router.openTab())
                m_log.append(QStringLiteral("tab ") + CYTabs::rawValue(*router.openTab()));
        });
        connect(&router, &AppRouter::selectedSecretChanged, this, [this, &router] {
            if (router.selectedSecret())
                m_log.append(QStringLiteral("select ") + router.selectedSecret()->toString(QUuid::WithoutBraces));
        });
        connect(&router, &AppRouter::quickSaveChanged, this, [this, &router] {
            if (router.quickSave())
                m_log.append(QStringLiteral("quick save ") + router.quickSave()->text.value_or(QString()));
        });
        // A null toast adds nothing. For a real one both text and icon are logged, so a row fails
        // on the wrong icon even when the words are right.
        connect(&m_app->toaster, &Toaster::currentChanged, this, [this] {
            const Toast toast = m_app->toaster.current();
            if (!toast.isNull())
                m_log.append(QStringLiteral("toast ") + toast.text + QStringLiteral(" | ") + toast.icon);
        });
        connect(&m_app->store(), &VaultStore::itemsChanged, this, [this] { m_log.append(QStringLiteral("items")); });
        connect(&m_app->store(), &VaultStore::suggestionsChanged, this, [this] { m_log.append(QStringLiteral("suggestions")); });
    }

    // The order follows the pointers: the panel points to the actions, and the actions use the
    // router, toaster and store inside the application. Another order would leave one of them with
    // a dangling pointer for a while.
    void cleanup()
    {
        m_panel.reset();
        m_actions.reset();
        m_app.reset();
    }

    // The last column is the full log expected after the press, in order, not just the lines of
    // interest.
    void buttons_data()
    {
        QTest::addColumn<Card>("card");
        QTest::addColumn<CardButton>("button");
        QTest::addColumn<bool>("trashAnswer");
        QTest::addColumn<QStringList>("expected");
        const QString value = offer().detection.value;
        const QStringList hide{QStringLiteral("hide")};
        const QStringList safety{QStringLiteral("hide"), QStringLiteral("window"), QStringLiteral("tab safety")};
        // The parameters are in a handy order for the rows, but the values must be streamed in the
        // order of the addColumn calls: card, button, trash answer, expected. Only the "not
        // trashed" row overrides the default answer.
        auto row = [](const char *name, Card card, CardButton button, QStringList expected, bool trash = true) {
            QTest::newRow(name) << card << button << trash << expected;
        };
        row("suggestion: save", Card::suggestion, CardButton::primary,
            {QStringLiteral("hide"), QStringLiteral("window"), QStringLiteral("quick save ") + value});
        // The suggestion leaves the store's list before the card goes.
        row("suggestion: not a key", Card::suggestion, CardButton::secondary, {QStringLiteral("suggestions"), QStringLiteral("hide")});
        row("suggestion: ×", Card::suggestion, CardButton::close, hide);
        // The pairing card only answers: the bridge hides it when its wait ends.
        row("pairing: allow", Card::pairing, CardButton::primary, {QStringLiteral("pair yes")});
        row("pairing: deny", Card::pairing, CardButton::secondary, {QStringLiteral("pair no")});
        row("pairing: × denies", Card::pairing, CardButton::close, {QStringLiteral("pair no")});
        // Qt Test calls the data function before init(), so the secret's id does not exist yet.
        // The "%1" is replaced with it in buttons().
        row("password saved: view", Card::passwordSaved, CardButton::primary,
            {QStringLiteral("hide"), QStringLiteral("window"), QStringLiteral("tab vault"), QStringLiteral("select %1")});
        row("password saved: undo", Card::passwordSaved, CardButton::secondary, {QStringLiteral("hide"), QStringLiteral("items")});
        row("password saved: × only hides", Card::passwordSaved, CardButton::close, hide);
        row("save password: save", Card::savePassword, CardButton::primary, {QStringLiteral("hide"), QStringLiteral("accept")});
        row("save password: later", Card::savePassword, CardButton::secondary, hide);
        row("save password: ×", Card::savePassword, CardButton::close, hide);
        // The toast text is the error that buttons() passes to the team fake, so this row covers a
        // join that fails.
        row("team invite: join", Card::teamInvite, CardButton::primary,
            {QStringLiteral("hide"), QStringLiteral("window"), QStringLiteral("tab teams"),
             QStringLiteral("toast Liên kết hết hạn | exclamationmark.triangle.fill")});
        row("team invite: skip", Card::teamInvite, CardButton::secondary, hide);
        row("team invite: ×", Card::teamInvite, CardButton::close, hide);
        row("disk low: clean", Card::diskLow, CardButton::primary, safety);
        row("disk low: later", Card::diskLow, CardButton::secondary, hide);
        row("disk low: ×", Card::diskLow, CardButton::close, hide);
        row("downloaded file: trashed", Card::downloadedFile, CardButton::primary,
            {QStringLiteral("hide"), QStringLiteral("trash ") + downloaded,
             QStringLiteral("toast Đã chuyển prod.env vào Thùng rác | trash.fill")});
        row("downloaded file: not trashed", Card::downloadedFile, CardButton::primary,
            {QStringLiteral("hide"), QStringLiteral("trash ") + downloaded,
             QStringLiteral("toast Không xoá được prod.env | exclamationmark.triangle.fill")},
            false);
        row("downloaded file: keep", Card::downloadedFile, CardButton::secondary, hide);
        row("downloaded file: ×", Card::downloadedFile, CardButton::close, hide);
        row("exposure: rotate", Card::exposure, CardButton::primary, safety);
        row("exposure: later", Card::exposure, CardButton::secondary, hide);
        row("exposure: ×", Card::exposure, CardButton::close, hide);
    }

    void buttons()
    {
        QFETCH(Card, card);
        QFETCH(CardButton, button);
        QFETCH(bool, trashAnswer);
        QFETCH(QStringList, expected);
        m_trash->answer = trashAnswer;
        // Only the "password saved: view" row holds a "%1". The id is written without braces
        // because the "select" handler logs it that way.
        for (QString &line : expected)
            line.replace(QStringLiteral("%1"), m_saved.toString(QUuid::WithoutBraces));
        show(card);
        // Drops whatever showing the card logged, so the comparison starts at the press.
        m_log.clear();

        // The card's view model passes the press on, as the window's buttons do.
        SuggestionCardModel model(*m_panel);
        model.press(button == CardButton::primary ? QStringLiteral("primary")
                    : button == CardButton::secondary ? QStringLiteral("secondary") : QStringLiteral("close"));
        // The join stays open until the fake is told how it ends. The invitation must have arrived
        // by now, and failing it here produces the toast that the expected list ends with.
        if (card == Card::teamInvite && button == CardButton::primary) {
            QCOMPARE(m_teams.invitations, QList<QUrl>{invitation});
            m_teams.fail(QStringLiteral("Liên kết hết hạn"));
        }
        // Runs the event loop until the log matches or the time runs out, so lines that arrive
        // later than the press are still counted.
        QTRY_COMPARE(m_log, expected);

        // What stayed and what went.
        const bool undone = card == Card::passwordSaved && button == CardButton::secondary;
        const QList<Secret> &items = m_app->store().queries().items();
        const bool kept = std::any_of(items.begin(), items.end(), [this](const Secret &s) { return s.id == m_saved; });
        // Undo alone removes the saved secret; View, for example, must leave it in the store.
        QCOMPARE(kept, !undone);
        const bool dismissed = card == Card::suggestion && button == CardButton::secondary;
        // Pressing Save on the suggestion card only opens quick save, so the entry is still in the
        // list then; "not a key" is the one press that empties it.
        QCOMPARE(m_app->store().queries().suggestions().isEmpty(), dismissed);
        // After a press the pairing card is still up, whichever button it was; the other cards are
        // gone.
        QCOMPARE(m_panel->isVisible(), card == Card::pairing);
    }

    // A hidden card answers nothing: a click during the fade-out finds no card.
    void aHiddenCardIgnoresItsButtons()
    {
        show(Card::exposure);
        m_panel->hide();
        m_log.clear();
        // Pressed on the panel directly. On a visible card this button would open the safety tab,
        // which is why the router is checked as well as the log.
        m_panel->press(CardButton::primary);
        QVERIFY(m_log.isEmpty());
        QVERIFY(!m_app->router.openTab());
    }

    // Without the services of later work, a button only hides the card, and the trash says
    // the file was not moved.
    void withoutTheLaterServices()
    {
        // The team service, trash and pairing entries are left out and keep their defaults; only
        // the router, toaster and store are given.
        AppSuggestionActions bare(AppSuggestionActions::Services{m_app->router, m_app->toaster, m_app->store()});
        m_panel->setActions(&bare);
        show(Card::downloadedFile);
        m_log.clear();
        m_panel->press(CardButton::primary);
        // There is no "trash" line, yet the failure toast still appears. The extra parentheses
        // keep the macro from splitting the braced list at its comma.
        QCOMPARE(m_log, (QStringList{QStringLiteral("hide"), QStringLiteral("toast Không xoá được prod.env | exclamationmark.triangle.fill")}));
        show(Card::pairing);
        m_log.clear();
        m_panel->press(CardButton::primary);
        // An empty log also means no "hide" line: with no bridge to answer, the pairing card stays
        // up.
        QVERIFY(m_log.isEmpty());
        // The panel holds only a pointer and "bare" is a local, so the panel gets the longer-lived
        // actions back before "bare" goes out of scope.
        m_panel->setActions(m_actions.get());
    }
};

QTEST_MAIN(TestSuggestionActions)
#include "tst_suggestionactions.moc"
