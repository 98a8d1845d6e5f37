/*
 * Converts the theme choice to its stored text, back again, and to a title in the interface
 * language. fromRawValue() searches all() by rawValue(), so a theme missing from all() could be
 * stored but would be read back by current() as System.
 */
#include "Core/AppTheme.h"

#include "Support/Localization.h"
#include "Support/UserDefaults.h"

namespace AppThemes {

QList<AppTheme> all() { return {AppTheme::System, AppTheme::Light, AppTheme::Dark}; }

QString rawValue(AppTheme theme)
{
    switch (theme) {
    case AppTheme::Light:
        return QStringLiteral("light");
    case AppTheme::Dark:
        return QStringLiteral("dark");
    case AppTheme::System:
        // With no default label, compilers that check switches over enums can report a theme added
        // without a case.
        break;
    }
    return QStringLiteral("system");
}

std::optional<AppTheme> fromRawValue(const QString &raw)
{
    for (AppTheme theme : all()) {
        if (rawValue(theme) == raw)
            return theme;
    }
    return std::nullopt;
}

AppTheme current(const UserDefaults &defaults)
{
    return fromRawValue(defaults.stringOrDefault(QString::fromLatin1(settingsKey))).value_or(AppTheme::System);
}

QString title(AppTheme theme)
{
    switch (theme) {
    case AppTheme::Light:
        return Tr::tr("Sáng");
    case AppTheme::Dark:
        return Tr::tr("Tối");
    case AppTheme::System:
        break;
    }
    return Tr::tr("Theo máy");
}

} // namespace AppThemes
