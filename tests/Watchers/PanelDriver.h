/*
 * Lets Qt Quick test code put the suggestion panel into a chosen state and then inspect the window
 * built over it. The show and hide calls go straight to the panel. The theme is written to the
 * caller's settings, and the desktop scheme to the fake that the appearance object is built on.
 */
#pragma once

#include "Core/AppLanguage.h"
#include "DesignSystem/Appearance.h"
#include "Platform/Appearance/FakeColorScheme.h"
#include "Platform/Sound/FakeSystemSounds.h"
#include "Platform/Timer/FakeOneShotTimer.h"
#include "Suggestions/Panel/SuggestionWindow.h"
#include "Suggestions/SuggestionPanel.h"
#include "Support/UserDefaults.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QRect>
#include <QScreen>
#include <QTemporaryDir>
#include <QUuid>

#include <memory>

// The suggestion panel and its window over test doubles, for the Qt Quick tests as
// `panelDriver`: the shared settings (whose theme the test sets), a desktop whose colour
// scheme the test sets, sounds and an automatic hiding that never play or fire on their own.
class PanelDriver : public QObject {
    Q_OBJECT
    Q_PROPERTY(QQuickWindow *window READ window)
    Q_PROPERTY(QRect availableArea READ availableArea)
public:
    // The settings are borrowed and must outlive the driver. The timer passes to the panel with no
    // pointer kept, so a test closes the panel through hide() instead of firing the timer here.
    explicit PanelDriver(UserDefaults &defaults)
        : m_defaults(defaults)
        , m_panel(SuggestionPanel::Services{defaults, m_sounds}, std::make_unique<FakeOneShotTimer>())
        , m_window(m_panel, m_appearance, m_language)
    {
    }

    QQuickWindow *window() const { return m_window.window(); }
    QRect availableArea() const { return QGuiApplication::primaryScreen()->availableGeometry(); }

    // The value stays in the shared settings after this driver is gone, so a later test sees it
    // unless it sets its own.
    Q_INVOKABLE void setTheme(const QString &theme) { m_defaults.setValue(QStringLiteral("theme"), theme); }
    Q_INVOKABLE void setDesktopDark(bool dark) { m_desktop.setColorScheme(dark ? ColorScheme::Dark : ColorScheme::Light); }

    Q_INVOKABLE void showSuggestion(const QString &envName, int total)
    {
        // The secret and its kind are fixed; only the name and the total vary between tests.
        Detection detection;
        detection.value = QStringLiteral("sk-proj-driverValue0123456789abcdefghij");
        detection.kind = SecretKind::apiKey;
        detection.envName = envName;
        m_panel.showSuggestion(SecretSuggestion{detection, SecretSuggestion::Clipboard{}}, total);
    }
    Q_INVOKABLE void showExposure(const QStringList &names, const QStringList &sources) { m_panel.showExposure(names, sources); }
    // Script numbers are doubles, and a byte count such as 3000000000 would overflow a 32-bit int.
    // The cast drops any fraction: 1.9 becomes 1.
    Q_INVOKABLE void showDiskLow(double available) { m_panel.showDiskLow(qint64(available)); }
    Q_INVOKABLE void showPairing(const QString &browser, const QString &origin) { m_panel.showPairing(browser, origin); }
    Q_INVOKABLE void showPasswordSaved(const QString &host) { m_panel.showPasswordSaved(host, {}, {}); }
    Q_INVOKABLE void hide() { m_panel.hide(); }
    Q_INVOKABLE bool panelVisible() const { return m_panel.isVisible(); }

private:
    UserDefaults &m_defaults;
    // Declaration order matters from here on: the panel takes the sounds, the appearance takes the
    // desktop, and the window takes the panel, appearance and language. Destruction runs in
    // reverse, so the window goes before what it refers to.
    FakeSystemSounds m_sounds;
    FakeColorScheme m_desktop{ColorScheme::Light};
    Appearance m_appearance{m_desktop};
    LanguageSwitcher m_language;
    SuggestionPanel m_panel;
    SuggestionWindow m_window;
};
