/*
 * Holds the rules of the vault list's filters: which keys each one lets through, its raw name and
 * its label. fromRawValue() walks allCases() and compares each case's rawValue(), so the two
 * directions cannot disagree. Everything is worked out per call and nothing is kept.
 */
#include "Screens/Vault/VaultFilter.h"

#include "Model/Secret.h"
#include "Model/SecretHealth.h"
#include "Support/Localization.h"

namespace VaultFilters {

QList<VaultFilter> allCases()
{
    // A new case has to be added here by hand; left out, fromRawValue() would not find it.
    return {VaultFilter::all,    VaultFilter::favorites, VaultFilter::attention, VaultFilter::apiKey,
            VaultFilter::token, VaultFilter::password,  VaultFilter::sshKey};
}

QString rawValue(VaultFilter filter)
{
    switch (filter) {
    case VaultFilter::all:
        return QStringLiteral("all");
    case VaultFilter::favorites:
        return QStringLiteral("favorites");
    case VaultFilter::attention:
        return QStringLiteral("attention");
    case VaultFilter::apiKey:
        return QStringLiteral("apiKey");
    case VaultFilter::token:
        return QStringLiteral("token");
    case VaultFilter::password:
        return QStringLiteral("password");
    case VaultFilter::sshKey:
        return QStringLiteral("sshKey");
    }
    // Reached only by a value outside the enum; without a default label the compiler can warn
    // about an unhandled case.
    return QString();
}

std::optional<VaultFilter> fromRawValue(const QString &raw)
{
    for (VaultFilter filter : allCases()) {
        // The comparison is exact: "apiKey" is found, "apikey" gives nothing.
        if (rawValue(filter) == raw)
            return filter;
    }
    return std::nullopt;
}

QString label(VaultFilter filter)
{
    switch (filter) {
    case VaultFilter::all:
        return Tr::tr("Tất cả");
    case VaultFilter::favorites:
        return Tr::tr("Yêu thích");
    case VaultFilter::attention:
        return Tr::tr("Cần xử lý");
    case VaultFilter::apiKey:
        return Tr::tr("API key");
    case VaultFilter::token:
        return Tr::tr("Token");
    case VaultFilter::password:
        return Tr::tr("Mật khẩu");
    case VaultFilter::sshKey:
        return Tr::tr("SSH");
    }
    return QString();
}

bool matches(VaultFilter filter, const Secret &secret, const Clock &clock)
{
    switch (filter) {
    case VaultFilter::all:
        return true;
    case VaultFilter::favorites:
        return secret.isFavorite;
    case VaultFilter::attention:
        // Relies on the health levels being numbered by gravity, so one comparison takes in every
        // level from rotationDue up.
        return secret.health(clock) >= Health::rotationDue;
    case VaultFilter::apiKey:
        return secret.kind == SecretKind::apiKey;
    case VaultFilter::token:
        return secret.kind == SecretKind::token;
    case VaultFilter::password:
        return secret.kind == SecretKind::password;
    case VaultFilter::sshKey:
        return secret.kind == SecretKind::sshKey;
    }
    return false;
}

} // namespace VaultFilters
