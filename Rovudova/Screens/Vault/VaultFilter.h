#pragma once

#include <QList>
#include <QString>

#include <optional>

class Clock;
struct Secret;

// The vault list's filter. The case names are the raw values. Keys of the kind "other" have no
// filter of their own: they show under all, favorites and attention only.
enum class VaultFilter { all, favorites, attention, apiKey, token, password, sshKey };

namespace VaultFilters {

// Every case in declaration order, the order the filter menu lists them.
QList<VaultFilter> allCases();
QString rawValue(VaultFilter filter);
std::optional<VaultFilter> fromRawValue(const QString &raw);
// In the chosen language, looked up at each call.
QString label(VaultFilter filter);
// Attention means due for rotation, expired or exposed (health 2 or more): a key that only
// expires within the week is not yet something to act on.
bool matches(VaultFilter filter, const Secret &secret, const Clock &clock);

} // namespace VaultFilters
