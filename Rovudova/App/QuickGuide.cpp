/*
 * Decides whether the guide opens by itself; the first matching test wins, so "-guide" beats
 * "-quickSave" when both are given.
 */
#include "App/QuickGuide.h"

#include "Support/UserDefaults.h"

namespace QuickGuide {

bool shouldShow(const QStringList &arguments, const UserDefaults &defaults)
{
    if (arguments.contains(QLatin1String("-guide")))
        return true;
    if (arguments.contains(QLatin1String("-quickSave")))
        return false;
    return !defaults.boolOrDefault(QLatin1String(seenKey), false);
}

} // namespace QuickGuide
