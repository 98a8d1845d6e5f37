/*
 * Folds the theme setting, the desktop's colour scheme and the application palette into one dark
 * flag. Each input has its own trigger (a settings signal, a colour scheme signal, an event filter
 * on the application object), and all three end in update(), which works the answer out afresh.
 * One pointer shared by the process holds the installed instance, so install() has to run before
 * installed() is called.
 */
#include "DesignSystem/Appearance.h"

#include "Platform/Appearance/SystemColorScheme.h"
#include "Support/UserDefaults.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace {
Appearance *installedAppearance = nullptr;

// The palette only exists in a GUI application; a plain core application draws light.
bool applicationPaletteIsDark()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    return Appearance::isDarkPalette(QGuiApplication::palette());
}
} // namespace

Appearance::Appearance(UserDefaults &defaults, SystemColorScheme &system, QObject *parent)
    : Appearance(system, parent)
{
    // The delegated constructor has already run update() without settings, so the flag follows the
    // desktop at this point; the second update() below brings in the theme setting.
    m_defaults = &defaults;
    connect(m_defaults, &UserDefaults::valueChanged, this, [this](const QString &key) {
        if (key == QLatin1String(AppThemes::settingsKey))
            update();
    });
    update();
}

Appearance::Appearance(SystemColorScheme &system, QObject *parent)
    : QObject(parent)
    , m_system(system)
{
    connect(&m_system, &SystemColorScheme::colorSchemeChanged, this, &Appearance::update);
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
    update();
}

Appearance::~Appearance()
{
    // Another appearance may have been installed since; only the current one clears the pointer.
    if (installedAppearance == this)
        installedAppearance = nullptr;
}

void Appearance::install(Appearance *appearance) { installedAppearance = appearance; }

Appearance &Appearance::installed()
{
    if (!installedAppearance)
        qFatal("Appearance: an engine was set up before the program installed its appearance");
    return *installedAppearance;
}

AppTheme Appearance::theme() const { return m_defaults ? AppThemes::current(*m_defaults) : AppTheme::System; }

bool Appearance::isDarkPalette(const QPalette &palette) { return palette.color(QPalette::Window).lightness() < 128; }

bool Appearance::eventFilter(QObject *watched, QEvent *event)
{
    // Watches without consuming: the base class lets the event travel on to the application.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange)
        update();
    return QObject::eventFilter(watched, event);
}

void Appearance::update()
{
    bool dark = false;
    switch (theme()) {
    case AppTheme::Light:
        dark = false;
        break;
    case AppTheme::Dark:
        dark = true;
        break;
    case AppTheme::System:
        switch (m_system.colorScheme().value_or(ColorScheme::NoPreference)) {
        case ColorScheme::Dark:
            dark = true;
            break;
        case ColorScheme::Light:
            dark = false;
            break;
        case ColorScheme::NoPreference:
            dark = applicationPaletteIsDark();
            break;
        }
        break;
    }
    if (dark == m_dark)
        return;
    // Stored before the signal, so a slot that calls isDark() already sees the new value.
    m_dark = dark;
    Q_EMIT darkChanged(dark);
}
