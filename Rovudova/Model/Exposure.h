#pragma once

#include "Model/VaultJson.h"
#include "Support/Result.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>

// One place where a value of a secret was seen. It counts against the secret's health only
// while its fingerprint is the secret's current one and it is not dismissed, so replacing the
// value retires it without deleting the record.
struct Exposure {
    QUuid id;
    // The history source, as the leak scanner names it.
    QString source;
    // Where within that source.
    QString location;
    QDateTime detectedAt = VaultJson::epoch();
    // The secret's fingerprint when it was found: 16 lower-case hexadecimal digits.
    QString fingerprint;
    bool dismissed = false;

    QJsonObject toJson() const;
    static Result<Exposure> fromJson(const QJsonValue &json, const VaultJson::Path &path = {});

    friend bool operator==(const Exposure &a, const Exposure &b);
};

size_t qHash(const Exposure &exposure, size_t seed = 0);
