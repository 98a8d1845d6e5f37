/*
 * Gives a team its identity, role label, JSON form and comparison by value. The JSON reader keeps
 * the first failure, so fromJson reads the fields in a row and checks once at the end. Equality
 * and qHash cover the same six fields and must change together.
 */
#include "Model/Team.h"

#include "Model/ValueHash.h"
#include "Model/VaultJson.h"
#include "Support/Localization.h"

QString Team::id() const { return ownerName + QLatin1Char('/') + zoneName; }

QString Team::roleLabel() const
{
    // Ownership is tested first, so an owner who also has canEdit is still labelled as owner.
    if (isOwner)
        return Tr::tr("Chủ nhóm");
    if (canEdit)
        return Tr::tr("Quản lý");
    return Tr::tr("Thành viên");
}

QJsonObject Team::toJson() const
{
    QJsonObject o{
        {QLatin1String("zoneName"), zoneName},
        {QLatin1String("ownerName"), ownerName},
        {QLatin1String("name"), name},
        {QLatin1String("isOwner"), isOwner},
        {QLatin1String("canEdit"), canEdit},
    };
    if (inviteDays)
        o.insert(QLatin1String("inviteDays"), *inviteDays);
    return o;
}

Result<Team> Team::fromJson(const QJsonValue &json, const VaultJson::Path &path)
{
    VaultJson::ObjectReader in(json, path);
    Team team;
    team.zoneName = in.text(QLatin1String("zoneName"));
    team.ownerName = in.text(QLatin1String("ownerName"));
    team.name = in.text(QLatin1String("name"));
    team.isOwner = in.boolean(QLatin1String("isOwner"));
    team.canEdit = in.boolean(QLatin1String("canEdit"));
    // A missing or null lifetime stays absent, but one of another type, such as the text "7",
    // fails the whole team.
    team.inviteDays = in.optionalInteger(QLatin1String("inviteDays"));
    if (!in.ok())
        return in.error();
    return team;
}

bool operator==(const Team &a, const Team &b)
{
    return a.isOwner == b.isOwner && a.canEdit == b.canEdit && a.inviteDays == b.inviteDays
        && Text::canonicallyEqual(a.zoneName, b.zoneName) && Text::canonicallyEqual(a.ownerName, b.ownerName)
        && Text::canonicallyEqual(a.name, b.name);
}

size_t qHash(const Team &t, size_t seed)
{
    return ValueHash::fields(seed, t.zoneName, t.ownerName, t.name, t.isOwner, t.canEdit, t.inviteDays);
}
