/*
 * Runs a clipboard watcher against the X server's real clipboard, with other processes placing the
 * content. A typical test builds the fixture, lets another program copy something, waits until the
 * clipboard's change counter moves and then calls poll() itself, so the moment of examination is
 * under the test's control. What the watcher did is read back from four places: the recorded hook
 * calls, the recorded suggestion callbacks, the suggestions in the vault store and the card on the
 * panel. The counter ties the steps together, because a poll has nothing to examine until it has
 * moved. The clipboard outlives each fixture, so it is emptied between tests.
 */
#include "../XBarrier.h"
#include "../XClip.h"
#include "../XvfbServer.h"
#include "FakeAuthenticator.h"
#include "FakeKeys.h"
#include "Model/Fingerprint.h"
#include "Platform/Clipboard/Clipboard.h"
#include "Platform/Sound/FakeSystemSounds.h"
#include "Platform/Timer/FakeOneShotTimer.h"
#include "Suggestions/SuggestionPanel.h"
#include "Sync/TeamService.h"
#include "Vault/AppLock.h"
#include "VaultStoreFixture.h"
#include "Watchers/ClipboardWatcher.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QTest>

#include <deque>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Keys of known providers, all different.
QString githubKey(char fill) { return u"ghp_"_s + QLatin1Char(fill) + FakeKeys::filler(35); }
// The fill character directly after the prefix is what tells two keys apart. The same fill gives
// the same key again, and tests rely on this when they call the function a second time for the
// expected value.
QString stripeKey(char fill) { return u"sk_live_"_s + QLatin1Char(fill) + FakeKeys::filler(23); }

// The .invalid top-level domain is reserved, so this address can't resolve to a real host.
const QString inviteURL = u"https://cloud.rovudova.invalid/share/0AbCdEf"_s;

// What the watcher logs in its category, for the few lines the tests look for.
QStringList *logged = nullptr;
// Set in initTestCase; recordMessage forwards to it and cleanupTestCase puts it back.
QtMessageHandler previousHandler = nullptr;
void recordMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The category is a C string that may be null, so it is checked before it is compared.
    if (logged && context.category && QLatin1String(context.category) == QLatin1String("com.zureriziv.rovudova.clipboard"))
        logged->append(message);
    // Forwarded whether or not it was recorded, so the test's normal output loses nothing.
    previousHandler(type, context, message);
}

// Another program that offers one content in several types (helpers/clipboard-offer).
class Offer {
public:
    // Each argument has the form type=value, for example "text/plain=hello"; all of them belong to
    // one clipboard content.
    explicit Offer(const QStringList &typesAndValues)
    {
        // CLIPBOARD_OFFER is a macro holding the path of the helper program.
        m_process.start(QStringLiteral(CLIPBOARD_OFFER), typesAndValues);
        // The helper reports on its standard output with the line "ready". A failed start, 20
        // seconds of silence or another first line leave m_ready false, which tests must check
        // before they wait for the counter.
        m_ready = m_process.waitForReadyRead(20000) && m_process.readLine().trimmed() == "ready";
    }
    ~Offer()
    {
        // Input is closed first to let the helper end by itself; it is killed if it still runs
        // after 5 seconds.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        // After a kill this waits for the process to be gone, so that QProcess is not destroyed
        // while it still runs. If the helper has already ended, it returns at once.
        m_process.waitForFinished();
    }
    bool isReady() const { return m_ready; }

private:
    QProcess m_process;
    bool m_ready = false;
};

// A watcher on the X server's clipboard over a vault store on a temporary folder, the lock
// open and the vault loaded; every call of onSuggestion and of the capture hook is recorded.
struct WatcherFixture {
    // Members are built in this order and destroyed in reverse. The lock, the clipboard and the
    // panel take references to the vault's defaults, so the vault must stay first.
    VaultStoreFixture vault;
    FakeAuthenticator authenticator;
    AppLock lock{*vault.defaults, vault.clock, authenticator};
    Clipboard clipboard{*QGuiApplication::clipboard(), *vault.defaults, vault.clock,
                        std::make_unique<FakeOneShotTimer>()};
    FakeSystemSounds sounds;
    SuggestionPanel panel{SuggestionPanel::Services{*vault.defaults, sounds}, std::make_unique<FakeOneShotTimer>()};
    std::unique_ptr<ClipboardWatcher> watcher;
    // The number is the total the watcher reports with the suggestion. It can be larger than the
    // count of suggestions stored: seven keys in one text give five stored and a total of 7.
    QList<std::pair<SecretSuggestion, int>> shown;
    // (text, host) of every call of the hook.
    QList<std::pair<QString, std::optional<QString>>> hooked;
    // The other programs holding the copies; a newer copy ends the older one.
    std::deque<std::unique_ptr<XClip::Copy>> copies;

    explicit WatcherFixture(bool makeWatcher = true)
    {
        lock.setLocked(false);
        vault.load();
        // With false, a test can fill the clipboard before a watcher exists and call make() later.
        if (makeWatcher)
            make();
    }
    // The clipboard left without owner, and the news of it heard here, before the next test
    // counts changes.
    ~WatcherFixture()
    {
        // The watcher goes before the clipboard is emptied, so it can't take the clearing for
        // another change.
        watcher.reset();
        copies.clear();
        QGuiApplication::clipboard()->clear();
        // Waits until a paste gives nothing. The result is dropped, so a timeout here does not
        // fail the test.
        static_cast<void>(QTest::qWaitFor([] { return !XClip::pasted(); }, 5000));
        static_cast<void>(XBarrier().passAndWait());
    }

    // Can be called again: the new watcher replaces the old one. hook() acts on the current
    // watcher, so it has to come after the last make().
    void make(std::optional<ClipboardWatcher::Extractor> extract = std::nullopt)
    {
        // Without an argument, the extractor stays the one that Services brings along.
        ClipboardWatcher::Services services{clipboard, *vault.defaults, *vault.store, lock, panel};
        if (extract)
            services.extract = *extract;
        watcher = std::make_unique<ClipboardWatcher>(services);
        watcher->setOnSuggestion([this](const SecretSuggestion &s, int total) { shown.append({s, total}); });
    }

    // A hook that records what it is offered and answers `takes`.
    void hook(bool takes = false)
    {
        // The clipboard's address serves as the owner of the hook; removeCapture must be given the
        // same pointer to take it away.
        watcher->setCapture([this, takes](const QString &text, const std::optional<QString> &host) {
            hooked.append({text, host});
            return takes;
        }, &clipboard);
    }

    // Another program copies `text` (xclip); true once the clipboard's counter moved.
    bool copy(const QByteArray &text, const QString &type = {})
    {
        // Read before the other program starts, so that a quick change can't be missed.
        const qint64 before = clipboard.changeCount();
        // The copy object is kept, since under X11 the content is served by the program that owns
        // the selection and would be gone with it.
        copies.push_back(std::make_unique<XClip::Copy>(text, type));
        return QTest::qWaitFor([&] { return clipboard.changeCount() > before; }, 20000);
    }
    bool copy(const QString &text) { return copy(text.toUtf8()); }

    // Runs the event loop until the coroutine has finished, so results can be checked as soon as
    // this returns.
    void poll() { QCoro::waitFor(watcher->poll()); }
    bool copyAndPoll(const QString &text)
    {
        // Without a change there is nothing to examine; the false makes the caller's QVERIFY fail
        // here rather than at a later, less clear check.
        if (!copy(text))
            return false;
        poll();
        return true;
    }

    // The values come in the store's order, so comparisons with this list check the order too.
    QStringList suggestedValues() const
    {
        QStringList values;
        for (const SecretSuggestion &s : vault.store->queries().suggestions())
            values.append(s.detection.value);
        return values;
    }
    std::optional<QUrl> invitation() const
    {
        if (!panel.card())
            return std::nullopt;
        // get_if gives null for another kind of card, so a suggestion card counts as no
        // invitation.
        if (const auto *card = std::get_if<TeamInviteCardContent>(&*panel.card()))
            return card->link;
        return std::nullopt;
    }
};

// A genuine detection with its confidence replaced, so that tests of the threshold differ in that
// number.
Detection detectionWith(const QString &value, double confidence)
{
    Detection d = Detection::detect(value);
    d.confidence = confidence;
    return d;
}

} // namespace

class TestClipboardWatcher : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    // Qt Test calls this before each test function and, for those with data, before each row.
    void init() { QGuiApplication::clipboard()->clear(); }
    void cleanupTestCase() { qInstallMessageHandler(previousHandler); }

    void eachCopyIsExaminedOnce();
    void contentFromBeforeTheWatcherIsNeverExamined();
    void aCopiedKeyIsSuggestedOnce();
    void sevenKeysGiveFiveSuggestions();
    void confidenceThreshold();
    void markersStopTheSuggestions_data();
    void markersStopTheSuggestions();
    void ownCopyGoesToTheHookOnly();
    void hookSeesTheSourceHost_data();
    void hookSeesTheSourceHost();
    void hookThatTakesEndsTheChange();
    void textLength_data();
    void textLength();
    void shareLinks_data();
    void shareLinks();
    void sameInvitationOfferedOnceInARow_data();
    void sameInvitationOfferedOnceInARow();
    void storedAndDismissedValuesAreNotSuggested();
    void lockedOffersOnlyInvitations();
    void theTimerPolls();
    void removingTheHookOfAnotherOwnerLeavesIt();
};

void TestClipboardWatcher::initTestCase()
{
    // Static, because the global pointer is used long after this function has returned.
    static QStringList messages;
    logged = &messages;
    previousHandler = qInstallMessageHandler(recordMessage);
}

// Every copy moves the counter once, the same text copied again included, and a change is
// examined once; an unchanged clipboard is not examined again.
void TestClipboardWatcher::eachCopyIsExaminedOnce()
{
    WatcherFixture f;
    f.hook();
    const qint64 start = f.clipboard.changeCount();

    QVERIFY(f.copy("plain words"_ba));
    // Exactly one step: a copy that moved the counter twice would fail here.
    QTRY_COMPARE(f.clipboard.changeCount(), start + 1);
    f.poll();
    QCOMPARE(f.hooked.size(), 1);
    QCOMPARE(f.watcher->lastChange(), start + 1);

    QVERIFY(f.copy("plain words"_ba));
    QTRY_COMPARE(f.clipboard.changeCount(), start + 2);
    f.poll();
    // The second poll meets the same counter, so the hook must have 2 calls afterwards, not 3.
    f.poll();
    QCOMPARE(f.hooked.size(), 2);
    QCOMPARE(f.hooked.at(1).first, u"plain words"_s);
}

void TestClipboardWatcher::contentFromBeforeTheWatcherIsNeverExamined()
{
    WatcherFixture f(false);
    // The key is on the clipboard before the watcher is made. The watcher must start from the
    // counter as it finds it, or the first poll would examine this old content.
    QVERIFY(f.copy(githubKey('a')));
    f.make();
    f.hook();
    f.poll();
    QVERIFY(f.hooked.isEmpty());
    QVERIFY(f.vault.store->queries().suggestions().isEmpty());

    // A copy made after that is examined as usual, which shows that the watcher was working.
    QVERIFY(f.copyAndPoll(githubKey('b')));
    QCOMPARE(f.suggestedValues(), QStringList{githubKey('b')});
}

// A key copied again while its suggestion waits adds none, but the card comes again.
void TestClipboardWatcher::aCopiedKeyIsSuggestedOnce()
{
    WatcherFixture f;
    const QString key = githubKey('k');
    // Drops lines from earlier tests, so the loop below reads those of this copy.
    logged->clear();
    QVERIFY(f.copyAndPoll(key));
    QCOMPARE(f.vault.store->queries().suggestions().size(), 1);
    // At the default level nothing says how long the copied key is or whose it looks like.
    for (const QString &line : std::as_const(*logged))
        QVERIFY2(!line.contains(u"github"_s, Qt::CaseInsensitive) && !line.contains(u"len="_s), qPrintable(line));
    const SecretSuggestion suggestion = f.vault.store->queries().suggestions().constFirst();
    QCOMPARE(suggestion.detection.value, key);
    QVERIFY(suggestion.isFromClipboard());
    QCOMPARE(f.shown.size(), 1);
    QCOMPARE(f.shown.at(0).first, suggestion);
    QCOMPARE(f.shown.at(0).second, 1);

    QVERIFY(f.copyAndPoll(key));
    QCOMPARE(f.vault.store->queries().suggestions().size(), 1);
    QCOMPARE(f.shown.size(), 2);
    QCOMPARE(f.shown.at(1).first, suggestion);
    // The total is still 1: a key whose suggestion is already waiting counts as one to show.
    QCOMPARE(f.shown.at(1).second, 1);
}

void TestClipboardWatcher::sevenKeysGiveFiveSuggestions()
{
    WatcherFixture f;
    QStringList lines;
    for (const char fill : {'a', 'b', 'c', 'd'})
        lines.append(u"export GITHUB_TOKEN_%1=%2"_s.arg(QString(QLatin1Char(fill)), githubKey(fill)));
    for (const char fill : {'e', 'f', 'g'})
        lines.append(u"STRIPE_%1=%2"_s.arg(QString(QLatin1Char(fill)), stripeKey(fill)));
    const QString text = lines.join(u'\n');
    const QList<Detection> expected = Detection::extract(text);
    // Guards the premise: if the extractor found fewer keys, the limit of five would not be tested
    // properly.
    QCOMPARE(expected.size(), 7);

    QVERIFY(f.copyAndPoll(text));
    const QList<SecretSuggestion> &made = f.vault.store->queries().suggestions();
    QCOMPARE(made.size(), 5);
    // The first five in text order are kept: the four GitHub keys and the first Stripe key, fill
    // 'e'.
    for (qsizetype i = 0; i < 5; ++i)
        QCOMPARE(made.at(i).detection.value, expected.at(i).value);
    QCOMPARE(f.shown.size(), 1);
    QCOMPARE(f.shown.at(0).first, made.constFirst());
    // One card for the whole text, showing the first suggestion, while the total counts all seven
    // keys.
    QCOMPARE(f.shown.at(0).second, 7);
}

// Exactly 0.75 is confident enough; anything below is not.
void TestClipboardWatcher::confidenceThreshold()
{
    WatcherFixture f;
    const QString sure = u"Zq8-exactly-three-quarters-A1"_s;
    const QString unsure = u"Zq8-just-below-three-quarters-A1"_s;
    // Replaces the fixture's watcher by one whose extractor ignores the text and gives two fixed
    // detections.
    f.make([&](const QString &, const std::optional<QString> &) {
        return QList<Detection>{detectionWith(sure, 0.75), detectionWith(unsure, 0.7499)};
    });
    QVERIFY(f.copyAndPoll(u"anything"_s));
    QCOMPARE(f.suggestedValues(), QStringList{sure});
    QCOMPARE(f.shown.size(), 1);
    // The detection at 0.7499 is left out of the total as well as out of the store.
    QCOMPARE(f.shown.at(0).second, 1);
}

void TestClipboardWatcher::markersStopTheSuggestions_data()
{
    QTest::addColumn<QString>("marker");
    QTest::addColumn<bool>("suggested");
    QTest::newRow("concealed") << u"x-kde-passwordManagerHint=secret"_s << false;
    QTest::newRow("transient") << u"org.nspasteboard.TransientType="_s << false;
    QTest::newRow("auto-generated") << u"org.nspasteboard.AutoGeneratedType="_s << false;
    QTest::newRow("concealed type") << u"org.nspasteboard.ConcealedType="_s << false;
    // For this type the value decides: "secret" stops the suggestion, "public" does not.
    QTest::newRow("concealed hint without \"secret\"") << u"x-kde-passwordManagerHint=public"_s << true;
}

// A password manager's copy is not ours to suggest, but the rotate sheet may still take it.
void TestClipboardWatcher::markersStopTheSuggestions()
{
    QFETCH(QString, marker);
    QFETCH(bool, suggested);
    WatcherFixture f;
    f.hook();
    const QString key = githubKey('m');
    const qint64 before = f.clipboard.changeCount();
    Offer offer({u"text/plain="_s + key, marker});
    QVERIFY(offer.isReady());
    QTRY_VERIFY_WITH_TIMEOUT(f.clipboard.changeCount() > before, 20000);
    f.poll();
    // The hook is called in all rows; the marker affects what happens after it.
    QCOMPARE(f.hooked.size(), 1);
    QCOMPARE(f.hooked.at(0).first, key);
    QCOMPARE(f.suggestedValues(), suggested ? QStringList{key} : QStringList{});
    QCOMPARE(f.shown.size(), suggested ? 1 : 0);
}

void TestClipboardWatcher::ownCopyGoesToTheHookOnly()
{
    WatcherFixture f;
    f.hook();
    const QString key = githubKey('o');
    // Copied through the application's own Clipboard and not by another program. The same kind of
    // key from outside would be suggested.
    f.clipboard.copy(key);
    // The news of the change arrives through the event loop; polling earlier would find nothing
    // new.
    QTRY_VERIFY(f.clipboard.changeCount() != f.watcher->lastChange());
    f.poll();
    QCOMPARE(f.hooked.size(), 1);
    QCOMPARE(f.hooked.at(0).first, key);
    QVERIFY(f.vault.store->queries().suggestions().isEmpty());
    QVERIFY(f.shown.isEmpty());
}

void TestClipboardWatcher::hookSeesTheSourceHost_data()
{
    // The host handed to the hook; empty for none.
    QTest::addColumn<QStringList>("sources");
    // An empty string stands for no host, and hookSeesTheSourceHost turns it into nullopt.
    QTest::addColumn<QString>("host");
    QTest::newRow("none") << QStringList{} << QString();
    QTest::newRow("chromium") << QStringList{u"chromium/x-source-url=https://platform.openai.com/api-keys"_s}
                              << u"platform.openai.com"_s;
    QTest::newRow("firefox, UTF-16 with a title line")
        << QStringList{u"text/x-moz-url-priv@utf16=https://dashboard.stripe.com/apikeys\nAPI keys"_s}
        << u"dashboard.stripe.com"_s;
    // The Firefox type is offered first and Chromium's address still wins, so the order of the
    // offer does not decide.
    QTest::newRow("chromium first") << QStringList{u"text/x-moz-url-priv=https://b.example/"_s,
                                                   u"chromium/x-source-url=https://a.example/x"_s}
                                    << u"a.example"_s;
    // A valid address without a host gives none, and so does the next row, whose blank in the host
    // makes the address invalid.
    QTest::newRow("no host") << QStringList{u"chromium/x-source-url=about:blank"_s} << QString();
    QTest::newRow("not an address") << QStringList{u"chromium/x-source-url=http://exa mple/"_s} << QString();
}

void TestClipboardWatcher::hookSeesTheSourceHost()
{
    QFETCH(QStringList, sources);
    QFETCH(QString, host);
    WatcherFixture f;
    f.hook();
    const qint64 before = f.clipboard.changeCount();
    Offer offer(QStringList{u"text/plain=copied from a page"_s} + sources);
    QVERIFY(offer.isReady());
    QTRY_VERIFY_WITH_TIMEOUT(f.clipboard.changeCount() > before, 20000);
    f.poll();
    QCOMPARE(f.hooked.size(), 1);
    QCOMPARE(f.hooked.at(0).second, host.isEmpty() ? std::nullopt : std::optional(host));
}

// A text the hook took is neither an invitation nor a suggestion.
void TestClipboardWatcher::hookThatTakesEndsTheChange()
{
    WatcherFixture f;
    f.hook(true);
    QVERIFY(f.copyAndPoll(githubKey('t')));
    QVERIFY(f.copyAndPoll(inviteURL));
    // Both texts reached the hook, so the missing suggestion and invitation below are due to its
    // answer.
    QCOMPARE(f.hooked.size(), 2);
    QVERIFY(f.vault.store->queries().suggestions().isEmpty());
    QVERIFY(!f.invitation());

    // Taken away, the next copy goes on to the suggestions.
    f.watcher->removeCapture(&f.clipboard);
    QVERIFY(!f.watcher->hasCapture());
    // The same key as before: the copy that the hook took has left nothing behind that would hold
    // it back now.
    QVERIFY(f.copyAndPoll(githubKey('t')));
    QCOMPARE(f.hooked.size(), 2);
    QCOMPARE(f.suggestedValues(), QStringList{githubKey('t')});
}

void TestClipboardWatcher::textLength_data()
{
    // The limit lies between 19,999 characters, which are examined, and 20,000, which are not.
    QTest::addColumn<QString>("padding");
    QTest::addColumn<bool>("examined");
    // One more than the key for the line break that textLength puts after it. Key, line break and
    // padding together then make exactly the length named in the row.
    const qsizetype keyLength = githubKey('x').size() + 1;
    QTest::newRow("19,999 characters") << QString(19999 - keyLength, u' ') << true;
    QTest::newRow("20,000 characters") << QString(20000 - keyLength, u' ') << false;
    // Counted as the user sees them: an "é" of two code points is one character.
    QTest::newRow("19,999 characters of two code points")
        << QString(u"e\u0301"_s).repeated(19999 - keyLength) << true;
}

void TestClipboardWatcher::textLength()
{
    QFETCH(QString, padding);
    QFETCH(bool, examined);
    WatcherFixture f;
    f.hook();
    const QString key = githubKey('x');
    logged->clear();
    QVERIFY(f.copyAndPoll(key + u'\n' + padding));
    QCOMPARE(f.hooked.size(), examined ? 1 : 0);
    QCOMPARE(f.suggestedValues(), examined ? QStringList{key} : QStringList{});
    // A text that is too long is treated as no text at all, so the hook isn't called either. The
    // logged line must match as a whole.
    QCOMPARE(logged->contains(u"string read = nil"_s), !examined);
}

void TestClipboardWatcher::shareLinks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("offered");
    const QString base = u"https://cloud.rovudova.invalid/share/"_s;
    QTest::newRow("link") << base + u"0AbC"_s << true;
    QTest::newRow("surrounding blanks and line breaks") << u"  \n"_s + base + u"0AbC\t\n"_s << true;
    QTest::newRow("www, upper case") << u"https://WWW.Cloud.Rovudova.Invalid/share/0AbC?x=1#y"_s << true;
    // The base has 37 characters, so 362 are added here and 363 in the next row, which is one too
    // long.
    QTest::newRow("399 characters") << base + QString(399 - base.size(), u'a') << true;
    QTest::newRow("400 characters") << base + QString(400 - base.size(), u'a') << false;
    // Unlike the host, the path is compared with its case.
    QTest::newRow("/Share/") << u"https://cloud.rovudova.invalid/Share/0AbC"_s << false;
    QTest::newRow("another subdomain") << u"https://eu.cloud.rovudova.invalid/share/0AbC"_s << false;
    QTest::newRow("another host") << u"https://rovudova.invalid/share/0AbC"_s << false;
    QTest::newRow("words around it") << u"join: "_s + base + u"0AbC"_s << false;
}

void TestClipboardWatcher::shareLinks()
{
    QFETCH(QString, text);
    QFETCH(bool, offered);
    WatcherFixture f;
    QVERIFY(f.copyAndPoll(text));
    QCOMPARE(f.invitation().has_value(), offered);
    // The card's link is the copied text without the surrounding white space, with any query and
    // fragment kept.
    if (offered)
        QCOMPARE(*f.invitation(), QUrl(text.trimmed()));
    QCOMPARE(f.watcher->lastInvite().has_value(), offered);
}

void TestClipboardWatcher::sameInvitationOfferedOnceInARow_data()
{
    QTest::addColumn<bool>("suggestionsOn");
    QTest::newRow("suggestions on") << true;
    QTest::newRow("suggestions off") << false;
}

void TestClipboardWatcher::sameInvitationOfferedOnceInARow()
{
    QFETCH(bool, suggestionsOn);
    WatcherFixture f;
    // Switching the suggestions off must not hold back invitations: both rows expect the same
    // list.
    QVERIFY(f.vault.defaults->setValue(QLatin1String(ClipboardWatcher::enabledKey), suggestionsOn));
    const QString other = u"https://cloud.rovudova.invalid/share/9ZyX"_s;
    QList<QUrl> offered;
    // Records the link at each presentation, since looking at the panel afterwards could not tell
    // one offer from two. It needs an invitation card on the panel at that moment.
    QObject::connect(&f.panel, &SuggestionPanel::presented, &f.panel, [&] { offered.append(*f.invitation()); });

    for (const QString &link : {inviteURL, inviteURL, other, inviteURL})
        QVERIFY(f.copyAndPoll(link));
    // Four copies give three offers. The second copy repeats the one before it and is skipped; the
    // last is offered again because another link came between.
    QCOMPARE(offered, (QList<QUrl>{QUrl(inviteURL), QUrl(other), QUrl(inviteURL)}));
}

void TestClipboardWatcher::storedAndDismissedValuesAreNotSuggested()
{
    WatcherFixture f;
    Secret stored;
    stored.id = QUuid::createUuid();
    stored.name = u"GitHub"_s;
    stored.value = githubKey('s');
    QVERIFY(f.vault.store->add(stored));
    f.vault.store->suggest(Detection::detect(githubKey('d')), SecretSuggestion::Clipboard{});
    // The store held no suggestion before, so the first one is the one just made from key 'd'.
    QVERIFY(f.vault.store->dismissSuggestion(f.vault.store->queries().suggestions().constFirst()));
    const QString text = githubKey('s') + u" then "_s + githubKey('d') + u" then "_s + githubKey('n');

    QVERIFY(f.copyAndPoll(text));
    QCOMPARE(f.suggestedValues(), QStringList{githubKey('n')});
    QCOMPARE(f.shown.size(), 1);
    // The stored and the dismissed key are left out of the total too, so three keys in the text
    // give 1.
    QCOMPARE(f.shown.at(0).second, 1);

    // Nothing new at all: no card.
    QVERIFY(f.copyAndPoll(githubKey('s')));
    // Still the one card from the text before.
    QCOMPARE(f.shown.size(), 1);
}

// Behind the lock the vault stays closed; an invitation holds no secret and is still offered.
void TestClipboardWatcher::lockedOffersOnlyInvitations()
{
    WatcherFixture f;
    // Bound before locking, so that the lock closes this store; the check below makes sure it did.
    f.lock.bindVaultStore(*f.vault.store);
    f.lock.setLocked(true);
    QVERIFY(!f.vault.store->isLoaded());

    QVERIFY(f.copyAndPoll(githubKey('l')));
    QVERIFY(f.vault.store->queries().suggestions().isEmpty());
    QVERIFY(f.shown.isEmpty());
    // Examining the copied key must not load the vault again.
    QVERIFY(!f.vault.store->isLoaded());

    QVERIFY(f.copyAndPoll(inviteURL));
    QCOMPARE(f.invitation(), std::optional(QUrl(inviteURL)));
}

void TestClipboardWatcher::theTimerPolls()
{
    WatcherFixture f;
    // A new watcher has no timer, which is why the other tests can decide themselves when to poll.
    QVERIFY(!f.watcher->timer());
    f.watcher->startTimer();
    const QTimer *timer = f.watcher->timer();
    QVERIFY(timer && timer->isActive());
    // In milliseconds.
    QCOMPARE(timer->interval(), 800);
    f.watcher->startTimer();
    // A second start keeps the same timer, so the polls don't double.
    QCOMPARE(f.watcher->timer(), timer);

    // No poll() follows: the suggestion can come from the timer alone.
    QVERIFY(f.copy(githubKey('z')));
    QTRY_COMPARE_WITH_TIMEOUT(f.shown.size(), 1, 10000);
    QCOMPARE(f.suggestedValues(), QStringList{githubKey('z')});
}

// A sheet that goes after a newer one was shown leaves the newer one's hook in place.
void TestClipboardWatcher::removingTheHookOfAnotherOwnerLeavesIt()
{
    WatcherFixture f;
    // Plain objects that serve as owners; their addresses are what tells the two hooks apart.
    QObject older, newer;
    f.watcher->setCapture([](const QString &, const std::optional<QString> &) { return true; }, &older);
    f.watcher->setCapture([](const QString &, const std::optional<QString> &) { return true; }, &newer);
    f.watcher->removeCapture(&older);
    QVERIFY(f.watcher->hasCapture());
    f.watcher->removeCapture(&newer);
    QVERIFY(!f.watcher->hasCapture());
}

int main(int argc, char *argv[])
{
    // The clipboard belongs to the X server, so a display of its own keeps copies made on the
    // user's desktop from moving the counter.
    return runTestOnPrivateDisplay<QGuiApplication, TestClipboardWatcher>(argc, argv, "tst_clipboardwatcher");
}

#include "tst_clipboardwatcher.moc"
