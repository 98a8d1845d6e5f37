#pragma once

#include <QLatin1StringView>

namespace AppIdentity {
// The application id: desktop file, D-Bus names, logging categories, key store attributes.
inline constexpr QLatin1StringView bundleId{"com.zureriziv.rovudova"};
inline constexpr QLatin1StringView appName{"Rovudova"};
}
