#pragma once

#include "Cloud/CloudTypes.h"
#include "Model/Secret.h"
#include "Support/Result.h"

#include <QByteArray>
#include <QHash>
#include <QLatin1StringView>
#include <QString>
#include <QUuid>

#include <optional>

class VaultKey;

// How a vault key travels as a cloud record and back. A personal key is a "Secret" record in
// the personal zone, sealed with the account's cloud key and bound to its record name; a team
// key is a "TeamSecret" record in the team's zone, its JSON in the zone's encrypted field.
// Pure: any thread.
namespace CloudRecordCodec {

// Sealed personal payloads are bound to this text followed by the record name. Every device
// and every version must use the same: never change it.
inline constexpr QLatin1StringView recordContextPrefix{"rovudova.rec.v1|"};
static_assert(recordContextPrefix.size() == 16);

inline const QString secretType = QStringLiteral("Secret");
inline const QString teamSecretType = QStringLiteral("TeamSecret");
inline const QString payloadKey = QStringLiteral("payload");
inline const QString keyIDKey = QStringLiteral("keyID");

// The record name of a key: its identity in upper case, without braces.
QString recordNameOf(const QUuid &id);
// The key a team is known by, from its zone: as Team::id() forms it.
QString teamKey(const ck::ZoneID &zone);
// What a personal payload of that record name is bound to.
QString associatedText(const QString &recordName);

// The record of `secret` as `id` of `type` (secretType or teamSecretType), on the system
// fields last known for that name when they are of this record; none when it cannot be sealed.
// What stays personal to each device (its vault, the favourite mark, the last copy) does not
// go into a team's record.
ck::RecordPtr encode(const Secret &secret, const ck::RecordID &id, const QString &type, const VaultKey &key,
                     const QHash<QString, QByteArray> &systemFields);
// The encrypted payload of a record; none when it has none.
std::optional<QByteArray> payloadOf(const ck::Record &record);
// A personal payload opened with `key`; none when it does not open.
std::optional<Secret> openPersonal(const QString &recordName, const QByteArray &payload, const VaultKey &key);
// A team payload read.
Result<Secret> decodeTeamPayload(const QByteArray &payload);

} // namespace CloudRecordCodec
