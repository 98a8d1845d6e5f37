/*
 * Keeps the vault's locked flag. Each reason for being away is a bit in m_away: the first bit to
 * appear stamps the clock, the last to go compares that stamp with the delay, and both ends may
 * lock. Once the object is built, the flag changes through setLocked, whose signal tells
 * observers. Unlocking is a coroutine with a fixed order: proof, opening step, flag.
 */
#include "Vault/AppLock.h"

#include "Platform/Auth/Authenticator.h"
#include "Support/Clock.h"
#include "Support/Localization.h"
#include "Support/Logging.h"
#include "Support/Moments.h"
#include "Support/UserDefaults.h"

#include <QGuiApplication>
#include <QPointer>

AppLock::AppLock(UserDefaults &defaults, const Clock &clock, Authenticator &authenticator, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_clock(clock)
    , m_authenticator(authenticator)
{
    if (!requireUnlock())
        m_isLocked = false;
}

bool AppLock::requireUnlock() const
{
    return m_defaults.boolOrDefault(QLatin1String(requireUnlockKey), requireUnlockDefault);
}

qint64 AppLock::autoLockSeconds() const
{
    return m_defaults.intOrDefault(QLatin1String(autoLockSecondsKey), autoLockSecondsDefault);
}

void AppLock::setLocked(bool locked)
{
    // The flag is stored before the signal goes out, so a slot that reads isLocked() sees the new
    // value.
    if (m_isLocked == locked)
        return;
    m_isLocked = locked;
    qCDebug(lcVault) << (locked ? "locked" : "unlocked");
    Q_EMIT isLockedChanged(locked);
}

void AppLock::setBackgroundedAt(std::optional<QDateTime> at)
{
    if (m_backgroundedAt == at)
        return;
    m_backgroundedAt = std::move(at);
    Q_EMIT backgroundedAtChanged();
}

void AppLock::lockNow()
{
    if (requireUnlock())
        setLocked(true);
}

void AppLock::didEnterBackground()
{
    setBackgroundedAt(m_clock.now());
    if (autoLockSeconds() == 0 && requireUnlock())
        setLocked(true);
}

void AppLock::didBecomeActive()
{
    // The first activation after a start arrives here without a stamp: m_away begins with the
    // inactive bit set, but didEnterBackground never ran.
    if (!m_backgroundedAt)
        return;
    // Milliseconds stay as a fraction: 59999 ms is 59.999, still under a delay of 60.
    const double elapsed = double(m_backgroundedAt->msecsTo(m_clock.now())) / 1000.0;
    // Exactly the delay counts as too long.
    if (elapsed >= double(autoLockSeconds()) && requireUnlock())
        setLocked(true);
    setBackgroundedAt(std::nullopt);
}

void AppLock::setAway(Away reason, bool away)
{
    const unsigned before = m_away;
    // Losing the focus gives 1 and stamps the time; a locked screen makes it 5 and keeps the first
    // stamp. Unlocking the screen leaves 1, and only the returning focus gives 0 and has the whole
    // stretch judged.
    m_away = away ? (m_away | unsigned(reason)) : (m_away & ~unsigned(reason));
    if (before == 0 && m_away != 0)
        didEnterBackground();
    else if (before != 0 && m_away == 0)
        didBecomeActive();
}

void AppLock::cameBack()
{
    // The inactive bit stays, as only the application state ends it. So m_away may not reach 0
    // here, and didBecomeActive is called directly instead of through setAway.
    m_away &= ~(unsigned(Away::windowClosed) | unsigned(Away::screenLocked) | unsigned(Away::asleep));
    didBecomeActive();
    if (m_away != 0)
        didEnterBackground();
}

void AppLock::setApplicationState(Qt::ApplicationState state)
{
    setAway(Away::inactive, state != Qt::ApplicationActive);
}

void AppLock::followApplicationState(QGuiApplication &app)
{
    connect(&app, &QGuiApplication::applicationStateChanged, this, &AppLock::setApplicationState,
            Qt::UniqueConnection);
    // Only a change is a trip: start from the state the application is in now.
    if (QGuiApplication::applicationState() == Qt::ApplicationActive)
        m_away &= ~unsigned(Away::inactive);
    else
        m_away |= unsigned(Away::inactive);
}

QCoro::Task<> AppLock::unlock()
{
    if (!m_isLocked)
        co_return;
    Moments::mark("unlock.asked");
    Q_EMIT unlockAsked();
    const bool proved = co_await authenticate(Tr::tr("Mở kho khoá Rovudova"));
    if (!proved)
        co_return;
    Moments::mark("unlock.proved");
    if (m_opening) {
        // The lock can be destroyed while the opening is awaited; the pointer then reads null and
        // the coroutine ends without touching a member.
        const QPointer<AppLock> self(this);
        co_await m_opening();
        if (!self)
            co_return;
    }
    // Comes after the opening, so slots of isLockedChanged find what it prepared.
    setLocked(false);
    Moments::mark("unlock.opened");
}

QCoro::Task<bool> AppLock::authenticate(QString reason)
{
    AuthRequest request{std::move(reason), {}};
    co_return co_await authenticate(std::move(request));
}

QCoro::Task<bool> AppLock::authenticate(AuthRequest request)
{
    std::function<void()> asking;
    co_return co_await authenticate(std::move(request), std::move(asking));
}

QCoro::Task<bool> AppLock::authenticate(AuthRequest request, std::function<void()> asking)
{
    // The other overloads end here too, so this check precedes each prompt.
    if (!m_authenticator.canAuthenticate()) {
        qCWarning(lcVault) << "the user cannot be authenticated on this computer: refused";
        co_return false;
    }
    if (asking)
        asking();
    co_return co_await m_authenticator.authenticate(std::move(request));
}

bool AppLock::canAuthenticate() const
{
    return m_authenticator.canAuthenticate();
}

QString AppLock::biometryName() const
{
    // PAM does not say which proof its stack will take; the password is the one every stack
    // accepts, a fingerprint reader only where the user set one up.
    return Tr::tr("mật khẩu máy tính");
}

QString AppLock::biometrySymbol() const
{
    return QStringLiteral("lock.open.fill");
}
