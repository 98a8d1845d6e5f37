#include "Screens/Vault/LockViewModel.h"

#include "App/AppServices.h"
#include "Support/Async.h"
#include "Vault/AppLock.h"

#include <QPointer>

namespace {

QCoro::Task<> runAttempt(AppLock &lock, QPointer<LockViewModel> model, std::function<void()> done)
{
    co_await lock.unlock();
    // The screen goes away when the lock opens: the model may be gone by now.
    if (model)
        done();
}

} // namespace

LockViewModel::LockViewModel(QObject *parent)
    : LockViewModel(AppServices::current(), parent)
{
}

LockViewModel::LockViewModel(AppServices &services, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_canAuthenticate(services.lock.canAuthenticate())
{
}

QString LockViewModel::biometryName() const { return m_services.lock.biometryName(); }

QString LockViewModel::biometrySymbol() const { return m_services.lock.biometrySymbol(); }

void LockViewModel::unlock()
{
    if (!m_trying)
        attempt();
}

void LockViewModel::appeared()
{
    // The first appearance follows the construction, which has just asked: each question
    // starts the PAM stack on this thread.
    if (m_appeared) {
        refreshCanAuthenticate();
        return;
    }
    m_appeared = true;
    if (!m_services.lock.isLocked() || m_services.arguments.contains(QLatin1String("-noAutoUnlock")))
        return;
    unlock();
}

void LockViewModel::attempt()
{
    setTrying(true);
    Async::start(runAttempt(m_services.lock, QPointer<LockViewModel>(this), [this] {
        setTrying(false);
        // Asking PAM again costs a start of its stack on this thread: only a screen that stays
        // (a refused or cancelled attempt) shows the answer. After an unlock the screen is on
        // its way out, and the list waits for this thread.
        if (m_services.lock.isLocked())
            refreshCanAuthenticate();
    }));
}

void LockViewModel::setTrying(bool trying)
{
    if (trying == m_trying)
        return;
    m_trying = trying;
    Q_EMIT tryingChanged();
}

void LockViewModel::refreshCanAuthenticate()
{
    const bool can = m_services.lock.canAuthenticate();
    if (can == m_canAuthenticate)
        return;
    m_canAuthenticate = can;
    Q_EMIT canAuthenticateChanged();
}
