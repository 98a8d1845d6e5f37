#pragma once

#include "Exposure.h"
#include "Result.h"
#include "SecretField.h"
#include "SecretKind.h"
#include "VaultJson.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// One stored key. A plain value: the vault store owns the one list of them, the vault file
// and cloud sync carry them as JSON. Texts compare by canonical equivalence, dates as exact
// instants, optionals as "both absent or both equal".
struct Secret {
    QUuid id;
    QString name;
    // Empty: derived from the name (see effectiveEnvName).
    QString envName;
    SecretKind kind = SecretKind::other;
    // The provider's identity in the detection catalogue; empty when none is known.
    QString service;
    QString value;
    QString note;
    bool isFavorite = false;
    QDateTime createdAt = VaultJson::epoch();
    QDateTime updatedAt = VaultJson::epoch();
    // The start of the rotation period: when the value or a secret extra value last changed.
    QDateTime rotatedAt = VaultJson::epoch();
    // Rotation period in calendar days; absent: rotation is never due.
    std::optional<qint64> rotateEveryDays;
    std::optional<QDateTime> expiresAt;
    std::optional<QDateTime> lastCopiedAt;
    std::optional<QDateTime> lastAgentUseAt;
    QList<Exposure> exposures;
    // Host name of the website whose login this is.
    std::optional<QString> website;
    std::optional<QString> account;
    std::optional<QList<SecretField>> fields;
    // Team::id() of the team vault that holds it; absent: the personal vault.
    std::optional<QString> team;

    QJsonObject toJson() const;
    static Result<Secret> fromJson(const QJsonValue &json, const QString &path = {});

    friend bool operator==(const Secret &a, const Secret &b);
};

size_t qHash(const Secret &secret, size_t seed = 0);
