/*
 * Converts between a Secret and its cloud record. Going out, encode() picks the record to build on
 * and then fills its payload according to the type. Coming in, payloadOf() extracts the bytes, and
 * the caller passes them to openPersonal() or decodeTeamPayload() by record type.
 */
#include "Sync/CloudRecordCodec.h"

#include "Model/VaultJson.h"
#include "Model/VaultKey.h"
#include "Model/VaultSealing.h"

namespace CloudRecordCodec {

QString recordNameOf(const QUuid &id)
{
    // Cached system fields are looked up by exact text, so case matters; QUuid itself gives lower
    // case.
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QString teamKey(const ck::ZoneID &zone)
{
    return zone.ownerName + QLatin1Char('/') + zone.zoneName;
}

QString associatedText(const QString &recordName)
{
    return QString(recordContextPrefix) + recordName;
}

ck::RecordPtr encode(const Secret &secret, const ck::RecordID &id, const QString &type, const VaultKey &key,
                     const QHash<QString, QByteArray> &systemFields)
{
    ck::RecordPtr record;
    const auto cached = systemFields.constFind(id.recordName);
    if (cached != systemFields.cend()) {
        // The system fields restore the change tag of the last known server copy, which lets the
        // store refuse a save made on an older one.
        record = ck::Record::fromSystemFields(*cached);
        // A cache entry of the same name in another zone (a key moved between vaults) is not
        // this record.
        if (record && (record->recordID() != id || record->recordType() != type))
            record.reset();
    }
    if (!record)
        record = std::make_shared<ck::Record>(type, id);

    if (type == secretType) {
        const Result<QByteArray> sealed = sealSecret(secret, key, associatedText(id.recordName));
        if (!sealed)
            return nullptr;
        record->setEncryptedValue(payloadKey, sealed.value());
        record->setValue(keyIDKey, keyFingerprint(key));
    } else {
        // What stays personal to each device never leaves it.
        Secret copy = secret;
        // The receiving side fills these in again: the team from the record's zone, the other two
        // from its local copy.
        copy.team.reset();
        copy.isFavorite = false;
        copy.lastCopiedAt.reset();
        record->setEncryptedValue(payloadKey, VaultJson::compactBytes(copy.toJson()));
    }
    return record;
}

std::optional<QByteArray> payloadOf(const ck::Record &record)
{
    const std::optional<ck::FieldValue> field = record.encryptedValue(payloadKey);
    // A field holding another type than bytes gives null here and counts as no payload.
    const QByteArray *bytes = field ? std::get_if<QByteArray>(&*field) : nullptr;
    if (!bytes)
        return std::nullopt;
    return *bytes;
}

std::optional<Secret> openPersonal(const QString &recordName, const QByteArray &payload, const VaultKey &key)
{
    // The name must be the one used for sealing: a payload moved under another record name does
    // not open.
    Result<Secret> opened = openSecret(payload, key, associatedText(recordName));
    if (!opened)
        return std::nullopt;
    return std::move(opened).value();
}

Result<Secret> decodeTeamPayload(const QByteArray &payload)
{
    const Result<QJsonValue> json = VaultJson::parse(payload);
    return json ? Secret::fromJson(json.value()) : Result<Secret>::failure(json.errorMessage());
}

} // namespace CloudRecordCodec
