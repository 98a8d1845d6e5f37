/*
 * Holds the account's key pair and the zone keys opened with it, and uses them to seal and open
 * the encrypted fields of records. setSecret() comes first; seal() and open() then ask zoneKey()
 * for the key of the record's zone, which unwraps it once and remembers the outcome. One mutex
 * guards the account key and the remembered zone keys, and it is not held while field values are
 * processed.
 */
#include "KeyRing.h"

#include "Logging.h"

#include <QMutexLocker>

namespace ck {

void KeyRing::setSecret(const QByteArray &secret)
{
    QMutexLocker lock(&m_mutex);
    if (!secret.isEmpty() && secret.size() != crypto::kKeySize)
        qCWarning(lcSync) << "an account secret must be 32 bytes; none is used";
    m_account = crypto::deriveAccountKey(secret);
    // Remembered results belong to the previous account key. Failures are dropped as well, so a
    // zone that had no key is tried again with the new secret.
    m_zoneKeys.clear();
}

std::optional<crypto::AccountKey> KeyRing::accountKey() const
{
    QMutexLocker lock(&m_mutex);
    return m_account;
}

// The result is remembered under the wrap itself, so a zone that gets a different wrap is opened
// afresh. Without a wrap the owner and zone name serve instead, as in `_ab|Vault`. The account key
// is read directly because the lock is already held.
std::optional<QByteArray> KeyRing::zoneKey(const ZoneKeyWrap &key, const QString &zoneName)
{
    QMutexLocker lock(&m_mutex);
    // Failures are remembered too, so that one zone logs once, not once per record.
    const QByteArray cacheKey = key.wrap.isEmpty() ? (key.ownerName + QLatin1Char('|') + zoneName).toUtf8() : key.wrap;
    const auto known = m_zoneKeys.constFind(cacheKey);
    if (known != m_zoneKeys.cend())
        return *known;
    std::optional<QByteArray> opened;
    if (!m_account)
        qCWarning(lcSync).noquote() << "cannot open the key of zone" << zoneName << "of" << key.ownerName
                                    << ": account key missing";
    else if (key.wrap.isEmpty())
        qCWarning(lcSync).noquote() << "cannot open the key of zone" << zoneName << "of" << key.ownerName
                                    << ": no key was given to this account";
    else if (!(opened = crypto::unwrapZoneKey(key.wrap, *m_account,
                                              crypto::wrapAssociatedData(key.readerName, key.ownerName, zoneName))))
        qCWarning(lcSync).noquote() << "cannot open the key of zone" << zoneName << "of" << key.ownerName
                                    << ": account key mismatch";
    m_zoneKeys.insert(cacheKey, opened);
    return opened;
}

// Makes a fresh random zone key, wrapped for the user's own public key, with the user as both
// reader and owner. Empty when there is no account key.
QByteArray KeyRing::newZoneWrap(const QString &userName, const QString &zoneName) const
{
    const std::optional<crypto::AccountKey> account = accountKey();
    if (!account)
        return {};
    return wrapFor(crypto::randomBytes(crypto::kKeySize), userName, account->publicKey, userName, zoneName);
}

QByteArray KeyRing::wrapFor(const QByteArray &zoneKey, const QString &reader, const QByteArray &readerPublicKey,
                            const QString &owner, const QString &zoneName)
{
    return crypto::wrapZoneKey(zoneKey, readerPublicKey, crypto::wrapAssociatedData(reader, owner, zoneName));
}

// Replaces each encrypted field with its sealed form, or returns false and leaves the record
// untouched when the zone key is not available. The caller must not store the record after false,
// as its fields are still plaintext.
bool KeyRing::seal(Record &record, const ZoneKeyWrap &key)
{
    if (record.encryptedFields().isEmpty())
        return true;
    const RecordID id = record.recordID();
    const std::optional<QByteArray> zoneKey = this->zoneKey(key, id.zoneID.zoneName);
    if (!zoneKey)
        return false;
    Fields sealed;
    // Each value is bound to owner, zone, record and field name, and open() must pass the same
    // four. The owner comes from the wrap because the zone ID may hold the placeholder for the
    // calling user.
    for (auto it = record.encryptedFields().cbegin(); it != record.encryptedFields().cend(); ++it)
        sealed.insert(it.key(), crypto::sealValue(*zoneKey,
                                                  crypto::valueAssociatedData(key.ownerName, id.zoneID.zoneName,
                                                                              id.recordName, it.key()),
                                                  crypto::fieldPlaintext(it.value())));
    record.replaceEncryptedFields(std::move(sealed));
    return true;
}

// Keeps the fields that open and drops the rest, so one damaged value does not cost the whole
// record. Without a zone key no field is kept.
void KeyRing::open(Record &record, const ZoneKeyWrap &key)
{
    if (record.encryptedFields().isEmpty())
        return;
    const RecordID id = record.recordID();
    const std::optional<QByteArray> zoneKey = this->zoneKey(key, id.zoneID.zoneName);
    Fields opened;
    if (zoneKey) {
        for (auto it = record.encryptedFields().cbegin(); it != record.encryptedFields().cend(); ++it) {
            const QByteArray *sealed = std::get_if<QByteArray>(&it.value());
            const std::optional<QByteArray> plaintext =
                sealed ? crypto::openValue(*zoneKey,
                                           crypto::valueAssociatedData(key.ownerName, id.zoneID.zoneName, id.recordName,
                                                                       it.key()),
                                           *sealed)
                       : std::nullopt;
            const auto value = plaintext ? crypto::fieldFromPlaintext(*plaintext) : std::nullopt;
            if (value)
                opened.insert(it.key(), *value);
            else
                qCWarning(lcSync).noquote() << "the value" << it.key() << "of record" << id.recordName << "does not open";
        }
    }
    // Must come before the replacement, since it compares with the sealed fields: three sealed and
    // two opened sets the flag.
    record.setHasUnopenedValues(opened.size() != record.encryptedFields().size());
    record.replaceEncryptedFields(std::move(opened));
}

} // namespace ck
