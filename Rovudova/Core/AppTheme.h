#pragma once

#include <QList>
#include <QString>

#include <optional>

class UserDefaults;

// The colour theme: follow the system, or force light or dark. Stored under "theme".
enum class AppTheme { System, Light, Dark };

namespace AppThemes {

inline constexpr const char *settingsKey = "theme";

QList<AppTheme> all();
QString rawValue(AppTheme theme);
// Exact raw values only: "Dark" is not a theme.
std::optional<AppTheme> fromRawValue(const QString &raw);
// The stored choice; missing or unknown values are System.
AppTheme current(const UserDefaults &defaults);
// The localized title shown in the settings ("Theo máy", "Sáng", "Tối").
QString title(AppTheme theme);

} // namespace AppThemes
