#include "AgentScreenFixture.h"
#include "App/QuickGuide.h"
#include "DesignSystem/DesignSystem.h"

#include <QQmlEngine>
#include <QtQuickTest>

#include <memory>

// What the guide's tests read of the window's services: whether the guide was stored as
// seen, and a fresh start.
class GuideDriver : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool seen READ seen NOTIFY changed)
public:
    explicit GuideDriver(AgentScreenFixture &f)
        : m_f(f)
    {
        connect(&f.defaults(), &UserDefaults::valueChanged, this, &GuideDriver::changed);
    }

    bool seen() const { return m_f.defaults().boolOrDefault(QString::fromLatin1(QuickGuide::seenKey), false); }
    Q_INVOKABLE void reset() { m_f.defaults().remove(QString::fromLatin1(QuickGuide::seenKey)); }

Q_SIGNALS:
    void changed();

private:
    AgentScreenFixture &m_f;
};

// The window's services and the agent services of a throwaway home, installed for the views
// QML makes; the driver is the singleton `Driver` of "GuideTest".
class Setup : public QObject {
    Q_OBJECT
public Q_SLOTS:
    void applicationAvailable()
    {
        m_fixture = std::make_unique<AgentScreenFixture>();
        AgentScreenServices::install(m_fixture->agent.get());
        m_driver = std::make_unique<GuideDriver>(*m_fixture);
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        DesignSystem::setUpEngine(*engine);
        qmlRegisterSingletonInstance("GuideTest", 1, 0, "Driver", m_driver.get());
    }
    void cleanupTestCase()
    {
        m_driver.reset();
        AgentScreenServices::install(nullptr);
        m_fixture.reset();
    }

private:
    std::unique_ptr<AgentScreenFixture> m_fixture;
    std::unique_ptr<GuideDriver> m_driver;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_quickguide_qml, Setup)

#include "tst_quickguide_qml.moc"
