/*
 * Drives an AppLock through leaving, returning, locking and unlocking, with time, settings and the
 * user's answers all under the test's control. Tests share a fixture of settings file, manual
 * clock and fake authenticator that init() renews, and they build their own lock from it through
 * makeLock(). A typical test unlocks first, sends an event that starts a time away, advances the
 * clock and then sends the return, because the lock is judged against the delay at that point.
 * FakeVaultStore counts the calls a bound lock makes, which shows when the decrypted contents come
 * and go.
 */
#include "FakeAuthenticator.h"
#include "Support/Async.h"
#include "Support/Clock.h"
#include "Support/UserDefaults.h"
#include "Vault/AppLock.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The names come from AppLock itself, so the tests write the same entries the lock reads even if a
// key is renamed.
const QString requireUnlock = QString::fromLatin1(AppLock::requireUnlockKey);
const QString autoLockSeconds = QString::fromLatin1(AppLock::autoLockSecondsKey);

// Stands in for the vault store: a cached key and the decrypted contents, which only exist
// while loaded.
class FakeVaultStore final : public QObject {
    Q_OBJECT
public:
    // unload() leaves this alone and clears only the contents; storeFollowsTheLock checks that
    // difference after the lock closes.
    QByteArray key = QByteArrayLiteral("cached-key");
    std::optional<QString> contents = QStringLiteral("decrypted vault");
    // Counted rather than flagged, so a second load or unload for one event would show up as a
    // wrong number.
    int loads = 0;
    int unloads = 0;
    void load()
    {
        ++loads;
        contents = QStringLiteral("decrypted vault");
    }
    void unload()
    {
        ++unloads;
        contents.reset();
    }
    int keyReadsAhead = 0;
    void readKeyAhead() { ++keyReadsAhead; }
    int opensAhead = 0;
    // Finishes without suspending, so an unlock that awaits it is not held up and the count is
    // already raised when the caller goes on.
    QCoro::Task<> openAhead()
    {
        ++opensAhead;
        co_return;
    }
};

// Gives Async::start a coroutine of its own to run. It keeps only the pointer, so the lock has to
// outlive the wait for the user's answer.
QCoro::Task<> runUnlock(AppLock *lock)
{
    co_await lock->unlock();
}

} // namespace

class TestAppLock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void startsLockedUnlessUnlockIsNotRequired_data();
    void startsLockedUnlessUnlockIsNotRequired();
    void tripAway_data();
    void tripAway();
    void becomingActiveWithoutATripDoesNothing();
    void settingsAreReadAtEveryEvent();
    void notifiesOnlyRealChanges();
    void lockNowHonoursTheSetting();
    void applicationStateMapsToTrips();
    void followsTheApplicationsStateSignal();
    void reasonsAwayMakeOneTrip_data();
    void reasonsAwayMakeOneTrip();
    void comingBackJudgesTheTimeAtOnce_data();
    void comingBackJudgesTheTimeAtOnce();
    void unlock_data();
    void unlock();
    void unlockWaitsForTheUserWithoutBlocking();
    void authenticateRefusesWhenNobodyCanBeAsked();
    void storeFollowsTheLock();
    void proofIsThePassword();

private:
    std::unique_ptr<AppLock> makeLock();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<UserDefaults> m_defaults;
    ManualClock m_clock;
    FakeAuthenticator m_authenticator;
};

// Qt Test calls this before every test function and again before each data row, so no setting,
// clock time or recorded prompt carries over from one row to the next.
void TestAppLock::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The settings path lies in the folder made above, so the folder has to be replaced first.
    m_defaults = std::make_unique<UserDefaults>(m_dir->filePath(QStringLiteral("settings.json")));
    m_clock = ManualClock();
    m_authenticator = FakeAuthenticator();
}

// The lock works on the fixture's own objects: settings stored, time advanced or answers set after
// this call still reach it. Tests therefore keep the lock local, so that it is gone before init()
// replaces those objects.
std::unique_ptr<AppLock> TestAppLock::makeLock()
{
    return std::make_unique<AppLock>(*m_defaults, m_clock, m_authenticator);
}

void TestAppLock::startsLockedUnlessUnlockIsNotRequired_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("locked");
    QTest::newRow("missing") << QVariant() << true;
    QTest::newRow("true") << QVariant(true) << true;
    QTest::newRow("false") << QVariant(false) << false;
    // A string is not accepted as a boolean, so the entry counts as missing and the lock starts
    // closed, the stricter outcome.
    QTest::newRow("text false is not read") << QVariant(QStringLiteral("false")) << true;
}

void TestAppLock::startsLockedUnlessUnlockIsNotRequired()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, locked);
    // An invalid QVariant stands for a missing entry: nothing is written, and the lock falls back
    // to its default.
    if (stored.isValid())
        QVERIFY(m_defaults->setValue(requireUnlock, stored));
    const auto lock = makeLock();
    QCOMPARE(lock->isLocked(), locked);
    QVERIFY(!lock->backgroundedAt());
}

void TestAppLock::tripAway_data()
{
    QTest::addColumn<QVariant>("seconds");    // autoLockSeconds as stored; invalid: missing
    QTest::addColumn<QVariant>("required");   // requireUnlock as stored; invalid: missing
    QTest::addColumn<qint64>("awayMs");
    QTest::addColumn<bool>("lockedOnLeaving");
    QTest::addColumn<bool>("lockedOnReturn");

    const QVariant none;
    QTest::newRow("default, back after 59.9 s") << none << none << qint64(59'900) << false << false;
    // The limit is inclusive: 60,000 ms away against the default 60 s locks, while the 59,900 ms
    // of the row above does not.
    QTest::newRow("default, back after exactly 60 s") << none << none << qint64(60'000) << false << true;
    QTest::newRow("default, back after 61 s") << none << none << qint64(61'000) << false << true;
    QTest::newRow("60, back after 59.999 s") << QVariant(60) << none << qint64(59'999) << false << false;
    QTest::newRow("300, back after 2 min") << QVariant(300) << none << qint64(120'000) << false << false;
    QTest::newRow("300, back after 5 min") << QVariant(300) << none << qint64(300'000) << false << true;
    // With no delay the lock closes already on leaving, before any time passes; the other rows can
    // lock only on return.
    QTest::newRow("0 locks on leaving and on return") << QVariant(0) << none << qint64(0) << true << true;
    QTest::newRow("0 without requireUnlock") << QVariant(0) << QVariant(false) << qint64(0) << false << false;
    QTest::newRow("requireUnlock off, away an hour") << none << QVariant(false) << qint64(3'600'000) << false << false;
    QTest::newRow("text 300 reads as 60, back after 59.9 s")
        << QVariant(QStringLiteral("300")) << none << qint64(59'900) << false << false;
    QTest::newRow("text 300 reads as 60, back after 60 s")
        << QVariant(QStringLiteral("300")) << none << qint64(60'000) << false << true;
    // 45 s away tells the readings apart: a delay cut down to 30 would lock, while the fallback of
    // 60 leaves the vault open.
    QTest::newRow("fraction reads as 60") << QVariant(30.5) << none << qint64(45'000) << false << false;
    // Were the text taken as false, the lock would stay open after 60 s; locking shows that the
    // default of true applies.
    QTest::newRow("requireUnlock as text \"false\" reads as true")
        << none << QVariant(QStringLiteral("false")) << qint64(60'000) << false << true;
}

void TestAppLock::tripAway()
{
    QFETCH(QVariant, seconds);
    QFETCH(QVariant, required);
    QFETCH(qint64, awayMs);
    QFETCH(bool, lockedOnLeaving);
    QFETCH(bool, lockedOnReturn);
    if (seconds.isValid())
        QVERIFY(m_defaults->setValue(autoLockSeconds, seconds));
    if (required.isValid())
        QVERIFY(m_defaults->setValue(requireUnlock, required));
    const auto lock = makeLock();
    // The lock starts closed unless requireUnlock is stored as false, so it is opened here;
    // otherwise the checks below could not see it close.
    lock->setLocked(false);

    // The manual clock moves only when told to, so the recorded moment can be compared for exact
    // equality.
    const QDateTime leftAt = m_clock.now();
    lock->didEnterBackground();
    QCOMPARE(lock->backgroundedAt(), std::optional<QDateTime>(leftAt));
    QCOMPARE(lock->isLocked(), lockedOnLeaving);

    m_clock.advanceMSecs(awayMs);
    lock->didBecomeActive();
    QCOMPARE(lock->isLocked(), lockedOnReturn);
    // The return clears the departure time whether or not it locked, so the next trip is measured
    // from its own start.
    QVERIFY(!lock->backgroundedAt());
}

void TestAppLock::becomingActiveWithoutATripDoesNothing()
{
    // With a delay of 0 any trip would lock, so staying open after an hour proves that the lock
    // needs a recorded departure and not just elapsed time.
    QVERIFY(m_defaults->setValue(autoLockSeconds, 0));
    const auto lock = makeLock();
    lock->setLocked(false);
    QSignalSpy locked(lock.get(), &AppLock::isLockedChanged);
    QSignalSpy away(lock.get(), &AppLock::backgroundedAtChanged);
    m_clock.advanceSeconds(3600);
    lock->didBecomeActive();
    QVERIFY(!lock->isLocked());
    QCOMPARE(locked.count(), 0);
    QCOMPARE(away.count(), 0);
}

void TestAppLock::settingsAreReadAtEveryEvent()
{
    const auto lock = makeLock();
    QVERIFY(lock->isLocked());

    // Switching the lock off while locked does not open it.
    QVERIFY(m_defaults->setValue(requireUnlock, false));
    // The trip is there to give the lock a chance to react to the changed setting; it must neither
    // open nor forget that it was closed.
    lock->didEnterBackground();
    m_clock.advanceSeconds(1);
    lock->didBecomeActive();
    QVERIFY(lock->isLocked());

    // Off while unlocked: no later trip locks.
    lock->setLocked(false);
    lock->didEnterBackground();
    m_clock.advanceSeconds(600);
    lock->didBecomeActive();
    QVERIFY(!lock->isLocked());

    // The delay in force when the application comes back is the one that counts.
    QVERIFY(m_defaults->setValue(requireUnlock, true));
    // The trip begins under the default of 60 s and ends under 10 s. Being away exactly 10 s locks
    // only if the delay is read on return.
    lock->didEnterBackground();
    QVERIFY(m_defaults->setValue(autoLockSeconds, 10));
    m_clock.advanceSeconds(10);
    lock->didBecomeActive();
    QVERIFY(lock->isLocked());
}

void TestAppLock::notifiesOnlyRealChanges()
{
    const auto lock = makeLock();
    QSignalSpy locked(lock.get(), &AppLock::isLockedChanged);
    QSignalSpy away(lock.get(), &AppLock::backgroundedAtChanged);

    // The lock is already closed at this point, so setting the same state again must stay silent.
    lock->setLocked(true);
    QCOMPARE(locked.count(), 0);
    lock->setLocked(false);
    lock->setLocked(false);
    QCOMPARE(locked.count(), 1);
    QCOMPARE(locked.at(0).at(0).toBool(), false);

    lock->didEnterBackground();
    lock->didEnterBackground(); // same instant: no change
    QCOMPARE(away.count(), 1);
    m_clock.advanceSeconds(5);
    lock->didBecomeActive();
    // One signal for setting the departure time and one for clearing it.
    QCOMPARE(away.count(), 2);
    // Five seconds is below the default 60, so the return leaves the lock open and the count stays
    // at the one change made by hand.
    QCOMPARE(locked.count(), 1);
}

// lockNow() closes at once, with no trip or delay involved, but does nothing while requireUnlock
// is off. The same lock object is used for both halves, so the setting must be read at each call.
void TestAppLock::lockNowHonoursTheSetting()
{
    const auto lock = makeLock();
    lock->setLocked(false);
    QVERIFY(m_defaults->setValue(requireUnlock, false));
    lock->lockNow();
    QVERIFY(!lock->isLocked());
    QVERIFY(m_defaults->setValue(requireUnlock, true));
    lock->lockNow();
    QVERIFY(lock->isLocked());
}

void TestAppLock::applicationStateMapsToTrips()
{
    const auto lock = makeLock();
    lock->setLocked(false);

    // Becoming active at start is no return from a trip.
    lock->setApplicationState(Qt::ApplicationActive);
    QVERIFY(!lock->backgroundedAt());

    const QDateTime leftAt = m_clock.now();
    lock->setApplicationState(Qt::ApplicationInactive);
    QCOMPARE(lock->backgroundedAt(), std::optional<QDateTime>(leftAt));
    // Moving between the states away from the foreground is still the same trip.
    m_clock.advanceSeconds(30);
    lock->setApplicationState(Qt::ApplicationHidden);
    QCOMPARE(lock->backgroundedAt(), std::optional<QDateTime>(leftAt));

    // The two waits add up to 30 + 30 = 60 s. Had the hidden state restarted the count, only 30 s
    // would have passed and the lock would stay open.
    m_clock.advanceSeconds(30);
    lock->setApplicationState(Qt::ApplicationActive);
    QVERIFY(lock->isLocked());
    QVERIFY(!lock->backgroundedAt());
}

void TestAppLock::followsTheApplicationsStateSignal()
{
    // The state signal belongs to QGuiApplication, so the test needs the instance to be one and
    // stops here if it is not.
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    QVERIFY(app);
    const auto lock = makeLock();
    lock->setLocked(false);
    lock->followApplicationState(*app);
    // The signal is emitted by hand, so the result depends on the state it carries and not on what
    // the desktop does with focus during the run.
    Q_EMIT app->applicationStateChanged(Qt::ApplicationActive);
    Q_EMIT app->applicationStateChanged(Qt::ApplicationInactive);
    QVERIFY(lock->backgroundedAt());
    m_clock.advanceSeconds(60);
    Q_EMIT app->applicationStateChanged(Qt::ApplicationActive);
    QVERIFY(lock->isLocked());
}

using Away = AppLock::Away;
Q_DECLARE_METATYPE(AppLock::Away)

void TestAppLock::reasonsAwayMakeOneTrip_data()
{
    QTest::addColumn<Away>("first");
    QTest::addColumn<Away>("second");
    QTest::newRow("window closed, then another application") << Away::windowClosed << Away::inactive;
    QTest::newRow("screen locked, then another application") << Away::screenLocked << Away::inactive;
    QTest::newRow("asleep, then the screen locked") << Away::asleep << Away::screenLocked;
}

// The time away runs from the first reason to begin until the last one ends, however they
// overlap; the lock is judged once, at that end.
void TestAppLock::reasonsAwayMakeOneTrip()
{
    QFETCH(Away, first);
    QFETCH(Away, second);
    const auto lock = makeLock();
    lock->setLocked(false);
    // Puts the application in the foreground first, so that the reasons set below are the only
    // ones in force.
    lock->setApplicationState(Qt::ApplicationActive);
    QVERIFY(!lock->isAway());

    const QDateTime leftAt = m_clock.now();
    lock->setAway(first, true);
    QCOMPARE(lock->backgroundedAt(), std::optional<QDateTime>(leftAt));
    m_clock.advanceSeconds(40);
    // The second reason begins before the first ends. In the opposite order there would be a
    // moment with no reason, which would end the trip after 40 s.
    lock->setAway(second, true);
    lock->setAway(first, false);
    QCOMPARE(lock->backgroundedAt(), std::optional<QDateTime>(leftAt));
    QVERIFY(lock->isAway());
    // Counted from the first reason the time away is 40 + 20 = 60 s, which locks; counted from the
    // second it would be 20 s, which would not.
    m_clock.advanceSeconds(20);
    lock->setAway(second, false);
    QVERIFY(!lock->isAway());
    QVERIFY(!lock->backgroundedAt());
    QVERIFY(lock->isLocked());
}

void TestAppLock::comingBackJudgesTheTimeAtOnce_data()
{
    QTest::addColumn<Away>("reason");
    QTest::addColumn<int>("awaySeconds");
    QTest::addColumn<bool>("focusGiven");
    QTest::addColumn<bool>("locked");
    QTest::newRow("window closed 61 s, the desktop gives the focus") << Away::windowClosed << 61 << true << true;
    QTest::newRow("window closed 61 s, the desktop keeps the focus") << Away::windowClosed << 61 << false << true;
    QTest::newRow("window closed 30 s") << Away::windowClosed << 30 << false << false;
    // The user at the desktop again: the screen is unlocked, the computer awake.
    QTest::newRow("screen locked 61 s, back by the tray") << Away::screenLocked << 61 << false << true;
    QTest::newRow("asleep 61 s, back by a link") << Away::asleep << 61 << true << true;
}

// A route back to the window (the tray, a link, a later start, the hot key, a notification):
// the lock is judged before the window shows a thing, whether or not the desktop lets the
// window have the focus; without it, the time away starts again from there.
void TestAppLock::comingBackJudgesTheTimeAtOnce()
{
    QFETCH(Away, reason);
    QFETCH(int, awaySeconds);
    QFETCH(bool, focusGiven);
    QFETCH(bool, locked);
    const auto lock = makeLock();
    lock->setLocked(false);
    lock->setApplicationState(Qt::ApplicationActive);
    lock->setAway(reason, true);
    // Adds a second reason to be away, as when the window has also lost the focus. It is what
    // keeps the lock away after cameBack().
    lock->setApplicationState(Qt::ApplicationInactive);
    m_clock.advanceSeconds(awaySeconds);

    lock->cameBack();
    QCOMPARE(lock->isLocked(), locked);
    QCOMPARE(lock->isAway(), true);
    // The old departure time has been used up by the judgement, and a new one starts now because
    // the application is still inactive.
    QCOMPARE(lock->backgroundedAt(), std::optional<QDateTime>(m_clock.now()));
    // Nobody calls setAway(reason, false) here, so once the application is active the reason set
    // at the start must be gone too, or isAway() would still be true.
    if (focusGiven) {
        lock->setApplicationState(Qt::ApplicationActive);
        QVERIFY(!lock->isAway());
        QVERIFY(!lock->backgroundedAt());
        QCOMPARE(lock->isLocked(), locked);
        return;
    }
    // Seen unfocused for the whole delay after that: locked at the next return.
    lock->setLocked(false);
    // A full 60 s is needed from cameBack(), not from the first departure: in the 30 s row the
    // earlier 30 s have already been judged and do not count again.
    m_clock.advanceSeconds(60);
    lock->setApplicationState(Qt::ApplicationActive);
    QVERIFY(lock->isLocked());
}

void TestAppLock::unlock_data()
{
    // The prompts column separates the refusals: a user who declines was asked once, while a
    // computer without authentication keeps the vault shut with no prompt at all.
    QTest::addColumn<bool>("startLocked");
    QTest::addColumn<bool>("available");
    QTest::addColumn<bool>("approved");
    QTest::addColumn<bool>("lockedAfter");
    QTest::addColumn<int>("prompts");

    QTest::newRow("the user proves who they are") << true << true << true << false << 1;
    QTest::newRow("the user cancels or fails") << true << true << false << true << 1;
    QTest::newRow("already unlocked: no prompt") << false << true << true << false << 0;
    // Nothing can ask the user: the vault stays shut rather than opening without a proof.
    QTest::newRow("no authentication on this computer") << true << false << true << true << 0;
}

void TestAppLock::unlock()
{
    QFETCH(bool, startLocked);
    QFETCH(bool, available);
    QFETCH(bool, approved);
    QFETCH(bool, lockedAfter);
    QFETCH(int, prompts);
    m_authenticator.setAvailable(available);
    m_authenticator.setAnswer(approved);
    const auto lock = makeLock();
    lock->setLocked(startLocked);

    QCoro::waitFor(lock->unlock());
    QCOMPARE(lock->isLocked(), lockedAfter);
    QCOMPARE(m_authenticator.reasons().size(), prompts);
    // The list of reasons is empty when nobody was asked, and constFirst() needs at least one
    // element.
    if (prompts)
        QCOMPARE(m_authenticator.reasons().constFirst(), QStringLiteral("Mở kho khoá Rovudova"));
}

void TestAppLock::unlockWaitsForTheUserWithoutBlocking()
{
    // With no answer set, the request stays pending until answer() is called, which the count of
    // one waiting request confirms.
    m_authenticator.setAnswer(std::nullopt);
    const auto lock = makeLock();
    Async::start(runUnlock(lock.get()));
    QCOMPARE(m_authenticator.waiting(), 1);
    QVERIFY(lock->isLocked());
    m_authenticator.answer(true);
    // The coroutine may resume only through the event loop, so the check is repeated while events
    // are processed instead of being made once.
    QTRY_VERIFY(!lock->isLocked());
}

// The refusal comes back as false without a prompt being recorded. Availability is asked for
// afresh, since the same lock succeeds once the authenticator becomes available.
void TestAppLock::authenticateRefusesWhenNobodyCanBeAsked()
{
    const auto lock = makeLock();
    m_authenticator.setAvailable(false);
    QVERIFY(!lock->canAuthenticate());
    QVERIFY(!QCoro::waitFor(lock->authenticate(QStringLiteral("Cho phép claude dùng OPENAI_API_KEY"))));
    QVERIFY(m_authenticator.reasons().isEmpty());

    m_authenticator.setAvailable(true);
    QVERIFY(lock->canAuthenticate());
    QVERIFY(QCoro::waitFor(lock->authenticate(QStringLiteral("Cho phép claude dùng OPENAI_API_KEY"))));
    QCOMPARE(m_authenticator.reasons(), QStringList{QStringLiteral("Cho phép claude dùng OPENAI_API_KEY")});
}

void TestAppLock::storeFollowsTheLock()
{
    const auto lock = makeLock();
    FakeVaultStore store;
    lock->bindVaultStore(store);
    // Opening the lock directly loads the store but does not open it ahead; opensAhead is still 0
    // further down and rises only with an approved unlock().
    lock->setLocked(false);
    QCOMPARE(store.loads, 1);

    // Away past the delay: the decrypted vault leaves memory, the key stays cached.
    lock->didEnterBackground();
    m_clock.advanceSeconds(60);
    lock->didBecomeActive();
    QVERIFY(lock->isLocked());
    QCOMPARE(store.unloads, 1);
    QVERIFY(!store.contents);
    QCOMPARE(store.key, QByteArrayLiteral("cached-key"));

    // A failed unlock loads nothing.
    m_authenticator.setAnswer(false);
    // The load count stays at the 1 from the first opening, so a refused prompt brings no
    // decrypted contents back into memory.
    QCoro::waitFor(lock->unlock());
    QCOMPARE(store.loads, 1);
    QCOMPARE(store.opensAhead, 0);
    QVERIFY(!store.contents);

    m_authenticator.setAnswer(true);
    QCoro::waitFor(lock->unlock());
    QCOMPARE(store.opensAhead, 1);
    QCOMPARE(store.loads, 2);
    QVERIFY(store.contents);
}

void TestAppLock::proofIsThePassword()
{
    const auto lock = makeLock();
    QCOMPARE(lock->biometryName(), QStringLiteral("mật khẩu máy tính"));
    QCOMPARE(lock->biometrySymbol(), QStringLiteral("lock.open.fill"));
}

// The application object created here is the one followsTheApplicationsStateSignal casts and emits
// from.
QTEST_MAIN(TestAppLock)
#include "tst_applock.moc"
