#pragma once

#include "Model/VaultJson.h"
#include "Support/Result.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// One team vault known to this device: a shared cloud zone, what it is called and what the
// user may do in it. Kept in the vault document's team list.
struct Team {
    QString zoneName;
    // The zone's owner: the current-user constant for a team the user created, the owner's
    // record name for a team the user joined.
    QString ownerName;
    QString name;
    bool isOwner = false;
    // The user may change the team's keys.
    bool canEdit = false;
    // Lifetime of a pending invitation in days: absent means 7, below 1 means never expiring.
    std::optional<qint64> inviteDays;

    // The key everything else names the team by: ownerName + "/" + zoneName, unescaped.
    QString id() const;
    // The user's own role, in the chosen language.
    QString roleLabel() const;

    QJsonObject toJson() const;
    static Result<Team> fromJson(const QJsonValue &json, const VaultJson::Path &path = {});

    friend bool operator==(const Team &a, const Team &b);
};

size_t qHash(const Team &team, size_t seed = 0);
