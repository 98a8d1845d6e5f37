#pragma once

#include <QString>

// How urgently a secret needs the user: 0 (safe) to 4 (exposed). Secret::health computes it.
namespace Health {

inline constexpr int safe = 0;
inline constexpr int expiringSoon = 1; // expires within 7 days
inline constexpr int rotationDue = 2;
inline constexpr int expired = 3;
inline constexpr int exposed = 4;

// An expiry less than this far ahead counts as soon.
inline constexpr qint64 expiringSoonSeconds = 7 * 24 * 3600;

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
    friend bool operator==(const Rgb &, const Rgb &) = default;
};

} // namespace Health

// The level's label in the chosen language, looked up at each call.
QString healthLabel(int level);
// The level's colour; only the danger red of level 4 differs between light and dark.
Health::Rgb healthColor(int level, bool darkAppearance);
