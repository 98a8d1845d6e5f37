#include "Appearance.h"
#include "DesignSystem.h"
#include "FakeColorScheme.h"
#include "UserDefaults.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>

#include <memory>

// What the QML tests may change of the settings.
class TestSettings : public QObject {
    Q_OBJECT
public:
    explicit TestSettings(UserDefaults &defaults) : m_defaults(defaults) {}
    Q_INVOKABLE void setTheme(const QString &theme) { m_defaults.setValue(QStringLiteral("theme"), theme); }

private:
    UserDefaults &m_defaults;
};

// Runs every tst_*.qml of qml/ with engines set up as the application's, on a light desktop,
// with settings in a temporary folder; `testSettings` changes them.
class Setup : public QObject {
    Q_OBJECT
public Q_SLOTS:
    void applicationAvailable()
    {
        m_defaults = std::make_unique<UserDefaults>(m_dir.filePath(QStringLiteral("settings.json")));
        UserDefaults::setShared(m_defaults.get());
        m_appearance = std::make_unique<Appearance>(*m_defaults, m_desktop);
        Appearance::setShared(m_appearance.get());
        m_settings = std::make_unique<TestSettings>(*m_defaults);
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        DesignSystem::setUpEngine(*engine);
        engine->rootContext()->setContextProperty(QStringLiteral("testSettings"), m_settings.get());
    }
    void cleanupTestCase() { Appearance::setShared(nullptr); }

private:
    QTemporaryDir m_dir;
    FakeColorScheme m_desktop{ColorScheme::Light};
    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<Appearance> m_appearance;
    std::unique_ptr<TestSettings> m_settings;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_app_qml, Setup)

#include "tst_app_qml.moc"
