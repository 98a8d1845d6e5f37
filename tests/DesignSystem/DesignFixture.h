#pragma once

#include <QQmlEngine>
#include <QQuickWindow>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class Appearance;
class FakeColorScheme;
class LanguageSwitcher;
class QQuickItem;
class UserDefaults;

// The design system's surroundings for a test: a settings store in a temporary folder, an
// appearance that follows a fake desktop (installed as the shared one, so CYColor follows it),
// and a QML engine set up as the application's, in an offscreen window drawn by the software
// scene graph. Every warning the engine reports is kept.
//
//   DesignFixture f;
//   QQuickItem *item = f.create(QStringLiteral("CYText { text: \"x\" }"));
//   QVERIFY2(f.warnings().isEmpty(), qPrintable(f.warnings().join('\n')));
class DesignFixture {
public:
    DesignFixture();
    ~DesignFixture();

    UserDefaults &defaults() { return *m_defaults; }
    FakeColorScheme &desktop() { return *m_desktop; }
    Appearance &appearance() { return *m_appearance; }
    // The engine retranslates at its switches.
    LanguageSwitcher &language() { return *m_language; }
    QQmlEngine &engine() { return *m_engine; }
    QQuickWindow &window() { return *m_window; }

    // Creates the QML object `qml` (with QtQuick and Rovudova.Design imported) in the window;
    // null when it does not compile, with the errors among warnings().
    QQuickItem *create(const QString &qml);
    // Sets the theme setting ("light", "dark", "system").
    void setTheme(const QString &theme);
    QImage grab();

    QStringList warnings() const { return m_warnings; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<FakeColorScheme> m_desktop;
    std::unique_ptr<Appearance> m_appearance;
    std::unique_ptr<LanguageSwitcher> m_language;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QStringList m_warnings;
};
