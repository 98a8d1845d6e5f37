#pragma once

#include "Model/Exposure.h"
#include "Model/LoginSite.h"
#include "Model/PreviousValue.h"
#include "Model/SecretField.h"
#include "Model/SecretKind.h"
#include "Model/VaultJson.h"
#include "Support/Result.h"

class Clock;

#include <QDateTime>
#include <QTimeZone>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// A (name, value) pair that a secret injects into a process's environment.
struct EnvPair {
    QString name;
    QString value;
    friend bool operator==(const EnvPair &, const EnvPair &) = default;
};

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
    // The website whose login this is: a bare host name for https on port 443, else the
    // origin of its pages (LoginSite).
    std::optional<QString> website;
    std::optional<QString> account;
    std::optional<QList<SecretField>> fields;
    // Team::id() of the team vault that holds it; absent: the personal vault.
    std::optional<QString> team;
    // Values that cloud sync set aside when another device's change came first, oldest first,
    // at most kMaxPreviousValues (the oldest go).
    QList<PreviousValue> previousValues;
    static constexpr int kMaxPreviousValues = 10;

    // Derived values: pure, computed afresh at every call, nothing cached.

    // The value fingerprint: shortFingerprint of the value, followed by each non-empty secret
    // extra value after a U+0001. Public and empty extra fields never change it.
    QString fingerprint() const;
    // The exposures, in stored order, that still count: the current fingerprint, not dismissed.
    QList<Exposure> activeExposures() const;
    // 0 to 4 (see Health). Rotation days are calendar days in `zone`, so the period is an hour
    // longer or shorter across a daylight-saving change there.
    int health(const QDateTime &now, const QTimeZone &zone) const;
    int health(const Clock &clock, const QTimeZone &zone = QTimeZone::systemTimeZone()) const;
    int health() const;

    // An environment name made from a display name: upper-cased, every character that is not
    // A-Z, a number or "_" replaced by "_", runs of "_" merged, "_" put before a leading number.
    static QString derivedEnvName(const QString &name);
    // envName as it is when not empty, else derivedEnvName(name).
    QString effectiveEnvName() const;
    // (effectiveEnvName, value) first, always; then each extra field with a name and a value.
    QList<EnvPair> envVars() const;
    // value first, even when empty; then each non-empty secret extra value.
    QStringList secretValues() const;
    // website equals the host, or one is a subdomain of the other; case-insensitive, untrimmed.
    bool matchesHost(const QString &host) const;
    // The login belongs to the page's site: same scheme and port, and matchesHost's host rule.
    bool matchesSite(const LoginSite &page) const;

    QJsonObject toJson() const;
    static Result<Secret> fromJson(const QJsonValue &json, const VaultJson::Path &path = {});

    friend bool operator==(const Secret &a, const Secret &b);
};

size_t qHash(const Secret &secret, size_t seed = 0);
