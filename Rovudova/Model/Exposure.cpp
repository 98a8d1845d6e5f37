/*
 * Converts an exposure record to and from its JSON object and gives it equality and a hash.
 * Writing and reading use the same six keys, so a key changed in one must change in the other.
 * Equality and the hash take in the same six fields, and equality compares the texts by canonical
 * equivalence.
 */
#include "Model/Exposure.h"

#include "Model/ValueHash.h"
#include "Model/VaultJson.h"

QJsonObject Exposure::toJson() const
{
    return QJsonObject{
        {QLatin1String("id"), VaultJson::fromUuid(id)},
        {QLatin1String("source"), source},
        {QLatin1String("location"), location},
        {QLatin1String("detectedAt"), VaultJson::fromDate(detectedAt)},
        {QLatin1String("fingerprint"), fingerprint},
        {QLatin1String("dismissed"), dismissed},
    };
}

Result<Exposure> Exposure::fromJson(const QJsonValue &json, const VaultJson::Path &path)
{
    VaultJson::ObjectReader in(json, path);
    Exposure exposure;
    exposure.id = in.uuid(QLatin1String("id"));
    exposure.source = in.text(QLatin1String("source"));
    exposure.location = in.text(QLatin1String("location"));
    exposure.detectedAt = in.date(QLatin1String("detectedAt"));
    exposure.fingerprint = in.text(QLatin1String("fingerprint"));
    exposure.dismissed = in.boolean(QLatin1String("dismissed"));
    // The reads above run whether or not an earlier one failed, so this single check has to come
    // after the last of them; a half-filled exposure is not returned.
    if (!in.ok())
        return in.error();
    return exposure;
}

bool operator==(const Exposure &a, const Exposure &b)
{
    return a.id == b.id && a.dismissed == b.dismissed && a.detectedAt == b.detectedAt
        && Text::canonicallyEqual(a.source, b.source) && Text::canonicallyEqual(a.location, b.location)
        && Text::canonicallyEqual(a.fingerprint, b.fingerprint);
}

size_t qHash(const Exposure &e, size_t seed)
{
    return ValueHash::fields(seed, e.id, e.source, e.location, e.detectedAt, e.fingerprint, e.dismissed);
}
