#pragma once

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignSystem.h"
#include "Platform/Appearance/FakeColorScheme.h"
#include "Support/UserDefaults.h"

#include <QObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>

#include <memory>

// What a Qt Quick test may change of the settings, as `testSettings`.
class QuickTestSettings : public QObject {
    Q_OBJECT
public:
    explicit QuickTestSettings(UserDefaults &defaults) : m_defaults(defaults) {}
    // "light", "dark" or "system".
    Q_INVOKABLE void setTheme(const QString &theme) { m_defaults.setValue(QStringLiteral("theme"), theme); }

private:
    UserDefaults &m_defaults;
};

// The setup of a Qt Quick test program: engines set up as the application's, drawing on a
// light fake desktop, with settings in a temporary folder (`defaults()`) that the tests
// change through `testSettings`.
//   QUICK_TEST_MAIN_WITH_SETUP(tst_x_qml, QuickTestSetup)
class QuickTestSetup : public QObject {
    Q_OBJECT
public:
    UserDefaults &defaults() { return *m_defaults; }

public Q_SLOTS:
    void applicationAvailable()
    {
        m_defaults = std::make_unique<UserDefaults>(m_dir.filePath(QStringLiteral("settings.json")));
        m_appearance = std::make_unique<Appearance>(*m_defaults, m_desktop);
        Appearance::install(m_appearance.get());
        m_settings = std::make_unique<QuickTestSettings>(*m_defaults);
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        DesignSystem::setUpEngine(*engine);
        engine->rootContext()->setContextProperty(QStringLiteral("testSettings"), m_settings.get());
    }
    void cleanupTestCase() { Appearance::install(nullptr); }

private:
    QTemporaryDir m_dir;
    FakeColorScheme m_desktop{ColorScheme::Light};
    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<Appearance> m_appearance;
    std::unique_ptr<QuickTestSettings> m_settings;
};
