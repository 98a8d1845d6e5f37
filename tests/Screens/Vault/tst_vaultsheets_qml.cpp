#include "AppFixture.h"

#include "DesignSystem.h"
#include "UserDefaults.h"

#include <QQmlEngine>
#include <QtQuickTest>

#include <memory>

// What the sheet and panel tests may do with the window's services.
class SheetsDriver : public QObject {
    Q_OBJECT
public:
    explicit SheetsDriver(AppFixture &f)
        : m_f(f)
    {
    }

    Q_INVOKABLE void clearPasswordSettings()
    {
        for (const char *key : {"pwgen.length", "pwgen.digits", "pwgen.symbols", "pwgen.avoidAmbiguous"})
            m_f.defaults().remove(QLatin1String(key));
    }
    Q_INVOKABLE QVariant setting(const QString &key) const { return m_f.defaults().value(key); }

private:
    AppFixture &m_f;
};

class Setup : public QObject {
    Q_OBJECT
public Q_SLOTS:
    void applicationAvailable()
    {
        m_fixture = std::make_unique<AppFixture>();
        m_driver = std::make_unique<SheetsDriver>(*m_fixture);
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        DesignSystem::setUpEngine(*engine);
        qmlRegisterSingletonInstance("VaultSheetsTest", 1, 0, "Driver", m_driver.get());
    }
    void cleanupTestCase()
    {
        m_driver.reset();
        m_fixture.reset();
    }

private:
    std::unique_ptr<AppFixture> m_fixture;
    std::unique_ptr<SheetsDriver> m_driver;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_vaultsheets_qml, Setup)

#include "tst_vaultsheets_qml.moc"
