#include "Appearance.h"
#include "DesignSystem.h"
#include "FakeColorScheme.h"
#include "UserDefaults.h"

#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>

#include <memory>

// Runs every tst_*.qml of qml/ with engines set up as the application's, drawing light on a
// fake desktop with settings in a temporary folder.
class Setup : public QObject {
    Q_OBJECT
public Q_SLOTS:
    void applicationAvailable()
    {
        m_defaults = std::make_unique<UserDefaults>(m_dir.filePath(QStringLiteral("settings.json")));
        m_appearance = std::make_unique<Appearance>(*m_defaults, m_desktop);
        Appearance::setShared(m_appearance.get());
    }
    void qmlEngineAvailable(QQmlEngine *engine) { DesignSystem::setUpEngine(*engine); }
    void cleanupTestCase() { Appearance::setShared(nullptr); }

private:
    QTemporaryDir m_dir;
    FakeColorScheme m_desktop{ColorScheme::Light};
    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<Appearance> m_appearance;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_design_qml, Setup)

#include "tst_design_qml.moc"
