#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

// The kind of a secret. The case names are also the raw values: the JSON form and identity.
enum class SecretKind { apiKey, token, password, sshKey, other };

inline size_t qHash(SecretKind kind, size_t seed = 0) { return qHash(int(kind), seed); }

namespace SecretKinds {

// The five kinds in declaration order.
QList<SecretKind> allCases();
QString rawValue(SecretKind kind);
// The kind whose raw value equals the text (case-sensitive; canonical equivalence), or none.
std::optional<SecretKind> fromRawValue(const QString &raw);
inline QString id(SecretKind kind) { return rawValue(kind); }
// The kind's label in the chosen language, looked up at each call.
QString label(SecretKind kind);

} // namespace SecretKinds
