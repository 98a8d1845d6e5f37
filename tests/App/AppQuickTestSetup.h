#pragma once

#include "AppFixture.h"

#include "DesignSystem/DesignSystem.h"

#include <QObject>
#include <QQmlEngine>

#include <memory>

// The setup of a Qt Quick test program over an `AppFixture`: engines set up as the
// application's, and one driver object, made over the fixture, that the tests reach as the
// singleton `Driver` of the module `uri`.
//   struct Setup : AppQuickTestSetup<LockScreenDriver> { Setup() : AppQuickTestSetup("LockScreenTest") {} };
//   QUICK_TEST_MAIN_WITH_SETUP(tst_x_qml, Setup)
class AppQuickTestSetupBase : public QObject {
    Q_OBJECT
public:
    enum class Start { Locked, Unlocked };

public Q_SLOTS:
    void applicationAvailable()
    {
        m_fixture = std::make_unique<AppFixture>();
        if (m_start == Start::Unlocked)
            m_fixture->unlock();
        m_driver = makeDriver(*m_fixture);
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        DesignSystem::setUpEngine(*engine);
        registerDriver(m_uri, m_driver.get());
    }
    void cleanupTestCase()
    {
        m_driver.reset();
        m_fixture.reset();
    }

protected:
    AppQuickTestSetupBase(const char *uri, Start start)
        : m_uri(uri)
        , m_start(start)
    {
    }
    virtual std::unique_ptr<QObject> makeDriver(AppFixture &fixture) = 0;
    virtual void registerDriver(const char *uri, QObject *driver) = 0;

private:
    const char *m_uri;
    Start m_start;
    std::unique_ptr<AppFixture> m_fixture;
    std::unique_ptr<QObject> m_driver;
};

template <class Driver>
class AppQuickTestSetup : public AppQuickTestSetupBase {
protected:
    explicit AppQuickTestSetup(const char *uri, Start start = Start::Locked)
        : AppQuickTestSetupBase(uri, start)
    {
    }
    std::unique_ptr<QObject> makeDriver(AppFixture &fixture) override { return std::make_unique<Driver>(fixture); }
    void registerDriver(const char *uri, QObject *driver) override
    {
        qmlRegisterSingletonInstance(uri, 1, 0, "Driver", static_cast<Driver *>(driver));
    }
};
