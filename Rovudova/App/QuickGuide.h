#pragma once

#include <QStringList>

class UserDefaults;

// The rule by which the main window opens the quick guide by itself. The guide's screen
// stores `seenKey` when the user finishes or closes it.
namespace QuickGuide {

inline constexpr const char *seenKey = "quickGuideSeen";

// "-guide" always shows it; otherwise "-quickSave" (a demonstration start) never does;
// otherwise it shows until it was seen.
bool shouldShow(const QStringList &arguments, const UserDefaults &defaults);

} // namespace QuickGuide
