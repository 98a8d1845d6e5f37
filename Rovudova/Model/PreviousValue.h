#pragma once

#include "Model/VaultJson.h"
#include "Support/Result.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

// A value of a secret that cloud sync set aside: another device's change reached the store
// first, so that change became the value and this one is kept here rather than lost.
struct PreviousValue {
    QString value;
    QDateTime setAsideAt = VaultJson::epoch();

    QJsonObject toJson() const;
    static Result<PreviousValue> fromJson(const QJsonValue &json, const VaultJson::Path &path = {});

    friend bool operator==(const PreviousValue &a, const PreviousValue &b);
};

size_t qHash(const PreviousValue &previous, size_t seed = 0);
