/*
 * Converts an extra field of a secret to and from JSON and gives it equality and a hash over the
 * same five members. The key names in toJson and fromJson have to stay in step, or a written field
 * can't be read back.
 */
#include "Model/SecretField.h"

#include "Model/ValueHash.h"
#include "Model/VaultJson.h"

QJsonObject SecretField::toJson() const
{
    return QJsonObject{
        {QLatin1String("id"), VaultJson::fromUuid(id)},
        {QLatin1String("label"), label},
        {QLatin1String("envName"), envName},
        {QLatin1String("value"), value},
        {QLatin1String("isSecret"), isSecret},
    };
}

Result<SecretField> SecretField::fromJson(const QJsonValue &json, const VaultJson::Path &path)
{
    VaultJson::ObjectReader in(json, path);
    SecretField field;
    field.id = in.uuid(QLatin1String("id"));
    field.label = in.text(QLatin1String("label"));
    field.envName = in.text(QLatin1String("envName"));
    field.value = in.text(QLatin1String("value"));
    field.isSecret = in.boolean(QLatin1String("isSecret"));
    // One failed read is enough to reject the field, and the values gathered so far are dropped.
    if (!in.ok())
        return in.error();
    return field;
}

bool operator==(const SecretField &a, const SecretField &b)
{
    // Under canonical equivalence a precomposed accented letter equals its decomposed spelling.
    return a.id == b.id && a.isSecret == b.isSecret && Text::canonicallyEqual(a.label, b.label)
        && Text::canonicallyEqual(a.envName, b.envName) && Text::canonicallyEqual(a.value, b.value);
}

size_t qHash(const SecretField &f, size_t seed)
{
    return ValueHash::fields(seed, f.id, f.label, f.envName, f.value, f.isSecret);
}
