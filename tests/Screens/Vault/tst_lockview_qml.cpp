#include "AppQuickTestSetup.h"

#include <QtQuickTest>

// What a lock-screen test may do with the lock and with the person who answers the prompt.
class LockScreenDriver : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool locked READ locked NOTIFY changed)
    Q_PROPERTY(int asked READ asked NOTIFY changed)
    Q_PROPERTY(int waiting READ waiting NOTIFY changed)
    // How often the computer was asked whether it can authenticate its user.
    Q_PROPERTY(int availabilityChecks READ availabilityChecks NOTIFY changed)
public:
    explicit LockScreenDriver(AppFixture &f)
        : m_f(f)
    {
        connect(&f.lock, &AppLock::isLockedChanged, this, &LockScreenDriver::changed);
    }

    bool locked() const { return m_f.lock.isLocked(); }
    int asked() const { return int(m_f.authenticator.reasons().size()); }
    int waiting() const { return int(m_f.authenticator.waiting()); }
    int availabilityChecks() const { return m_f.authenticator.availabilityChecks(); }

    // A fresh start: locked, the launch arguments given, the computer able to authenticate
    // or not, every question held until answer().
    Q_INVOKABLE void reset(const QStringList &arguments, bool canAuthenticate)
    {
        while (m_f.authenticator.waiting() > 0)
            m_f.authenticator.answer(false);
        m_f.authenticator = FakeAuthenticator();
        m_f.authenticator.setAnswer(std::nullopt);
        m_f.authenticator.setAvailable(canAuthenticate);
        m_f.services.arguments = arguments;
        m_f.lock.setLocked(true);
        Q_EMIT changed();
    }

    Q_INVOKABLE void answer(bool approved)
    {
        m_f.authenticator.answer(approved);
        Q_EMIT changed();
    }

Q_SIGNALS:
    void changed();

private:
    AppFixture &m_f;
};

struct Setup : AppQuickTestSetup<LockScreenDriver> {
    Setup() : AppQuickTestSetup("LockScreenTest") {}
};

QUICK_TEST_MAIN_WITH_SETUP(tst_lockview_qml, Setup)

#include "tst_lockview_qml.moc"
