#pragma once

#include "Model/VaultJson.h"
#include "Support/Result.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>

// One extra named value of a secret, for keys that come in several parts.
struct SecretField {
    QUuid id;
    QString label;
    // The environment variable that carries the value; empty: the field is not injected.
    QString envName;
    QString value;
    // Secret values count in the secret's fingerprint and are looked for by the leak scanner;
    // public ones are only injected.
    bool isSecret = true;

    QJsonObject toJson() const;
    static Result<SecretField> fromJson(const QJsonValue &json, const VaultJson::Path &path = {});

    friend bool operator==(const SecretField &a, const SecretField &b);
};

size_t qHash(const SecretField &field, size_t seed = 0);
