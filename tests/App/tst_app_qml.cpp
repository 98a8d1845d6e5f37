#include "AppFixture.h"
#include "QuickTestSetup.h"

#include <QQmlContext>
#include <QtQuickTest>

#include <memory>

// The shell's QML over an AppFixture, engines set up as the application's: its singletons
// (the router, the clipboard) are the fixture's, and `testSettings` changes the settings the
// fixture's appearance follows.
class AppQmlSetup : public QObject {
    Q_OBJECT
public Q_SLOTS:
    void applicationAvailable()
    {
        m_app = std::make_unique<AppFixture>();
        m_settings = std::make_unique<QuickTestSettings>(m_app->defaults());
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        DesignSystem::setUpEngine(*engine);
        engine->rootContext()->setContextProperty(QStringLiteral("testSettings"), m_settings.get());
    }
    void cleanupTestCase()
    {
        m_settings.reset();
        m_app.reset();
    }

private:
    std::unique_ptr<AppFixture> m_app;
    std::unique_ptr<QuickTestSettings> m_settings;
};

// Runs every tst_*.qml of qml/.
QUICK_TEST_MAIN_WITH_SETUP(tst_app_qml, AppQmlSetup)

#include "tst_app_qml.moc"
