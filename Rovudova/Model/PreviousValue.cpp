/*
 * Writes and reads a set-aside value as a JSON object with two keys, and compares and hashes it on
 * those same two fields.
 */
#include "Model/PreviousValue.h"

#include "Model/ValueHash.h"

QJsonObject PreviousValue::toJson() const
{
    return QJsonObject{
        {QLatin1String("value"), value},
        {QLatin1String("setAsideAt"), VaultJson::fromDate(setAsideAt)},
    };
}

Result<PreviousValue> PreviousValue::fromJson(const QJsonValue &json, const VaultJson::Path &path)
{
    VaultJson::ObjectReader in(json, path);
    PreviousValue previous;
    previous.value = in.text(QLatin1String("value"));
    previous.setAsideAt = in.date(QLatin1String("setAsideAt"));
    // One check after both reads covers a failure in either, so a partly read record is not
    // returned.
    if (!in.ok())
        return in.error();
    return previous;
}

bool operator==(const PreviousValue &a, const PreviousValue &b)
{
    return a.setAsideAt == b.setAsideAt && Text::canonicallyEqual(a.value, b.value);
}

size_t qHash(const PreviousValue &p, size_t seed) { return ValueHash::fields(seed, p.value, p.setAsideAt); }
