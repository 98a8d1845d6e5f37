#include "PanelDriver.h"
#include "QuickTestSetup.h"

#include <QtQuickTest>

// The panel's window under the offscreen platform, driven from tst_*.qml in qml/ through
// `panelDriver`; the engines are set up as the application's, on a light application theme.
class PanelTestSetup : public QuickTestSetup {
    Q_OBJECT
public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        QuickTestSetup::qmlEngineAvailable(engine);
        if (!m_driver)
            m_driver = std::make_unique<PanelDriver>(defaults());
        engine->rootContext()->setContextProperty(QStringLiteral("panelDriver"), m_driver.get());
    }
    void cleanupTestCase()
    {
        m_driver.reset();
        QuickTestSetup::cleanupTestCase();
    }

private:
    std::unique_ptr<PanelDriver> m_driver;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_suggestionwindow_qml, PanelTestSetup)
#include "tst_suggestionwindow_qml.moc"
