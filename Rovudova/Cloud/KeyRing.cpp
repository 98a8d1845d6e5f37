/*
 * Keeps one account key and the zone keys it could unwrap, and uses them to seal and open the
 * encrypted fields of records. A secret becomes the account key, the account key unwraps a zone
 * key, and the zone key seals or opens single field values. seal and open reach zone keys through
 * the zoneKey overloads, which share one cache under the mutex; the work on the values runs on
 * copies, outside the lock. Until setSecret has supplied a usable secret no wrap opens, and each
 * later call of it empties the cache.
 */
#include "Cloud/KeyRing.h"

#include "Support/Logging.h"

#include <QMutexLocker>

namespace ck {

void KeyRing::setSecret(const QByteArray &secret)
{
    QMutexLocker lock(&m_mutex);
    if (!secret.isEmpty() && secret.size() != crypto::kKeySize)
        qCWarning(lcSync) << "an account secret must be 32 bytes; none is used";
    m_account = crypto::deriveAccountKey(secret);
    // Remembered failures must go as well as keys: a wrap that failed without a secret would
    // otherwise keep failing after the right one is set.
    m_zoneKeys.clear();
}

std::optional<crypto::AccountKey> KeyRing::accountKey() const
{
    QMutexLocker lock(&m_mutex);
    return m_account;
}

std::optional<QByteArray> KeyRing::zoneKey(const ZoneKeyWrap &key, const QString &zoneName)
{
    // The mutex is not recursive, so the other methods call this one without holding it.
    QMutexLocker lock(&m_mutex);
    // Failures are remembered too, so that one zone logs once, not once per record.
    const QByteArray cacheKey = key.wrap.isEmpty() ? (key.ownerName + QLatin1Char('|') + zoneName).toUtf8() : key.wrap;
    const auto known = m_zoneKeys.constFind(cacheKey);
    // The entry itself may be empty, meaning an earlier attempt failed; that is returned without a
    // second attempt or log line.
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

std::optional<QByteArray> KeyRing::zoneKey(const ZoneKeyWrap &key, const QString &zoneName, int version)
{
    if (version == key.version)
        return zoneKey(key, zoneName);
    // With version 3 current and 1 and 2 in earlier, asking for 2 swaps in that wrap; asking for 4
    // gives none and logs nothing.
    const auto earlier = key.earlier.constFind(version);
    if (earlier == key.earlier.cend())
        return std::nullopt;
    ZoneKeyWrap older = key;
    older.wrap = *earlier;
    older.version = version;
    return zoneKey(older, zoneName);
}

QHash<int, QByteArray> KeyRing::zoneKeys(const ZoneKeyWrap &key, const QString &zoneName)
{
    QHash<int, QByteArray> keys;
    QList<int> versions = key.earlier.keys();
    versions.append(key.version);
    for (const int version : std::as_const(versions))
        if (const std::optional<QByteArray> opened = zoneKey(key, zoneName, version))
            keys.insert(version, *opened);
    return keys;
}

QByteArray KeyRing::newZoneWrap(const QString &userName, const QString &zoneName) const
{
    const std::optional<crypto::AccountKey> account = accountKey();
    if (!account)
        return {};
    // The creator is owner and first reader at once, hence userName in both places.
    return wrapFor(crypto::randomBytes(crypto::kKeySize), userName, account->publicKey, userName, zoneName);
}

QByteArray KeyRing::wrapFor(const QByteArray &zoneKey, const QString &reader, const QByteArray &readerPublicKey,
                            const QString &owner, const QString &zoneName)
{
    // Unwrapping must pass the same reader, owner and zone, as zoneKey does, or the wrap does not
    // open.
    return crypto::wrapZoneKey(zoneKey, readerPublicKey, crypto::wrapAssociatedData(reader, owner, zoneName));
}

bool KeyRing::seal(Record &record, const ZoneKeyWrap &key)
{
    if (record.encryptedFields().isEmpty())
        return true;
    const RecordID id = record.recordID();
    const std::optional<QByteArray> zoneKey = this->zoneKey(key, id.zoneID.zoneName);
    if (!zoneKey)
        return false;
    // Collected aside, so the record stays unchanged until every value is sealed.
    Fields sealed;
    for (auto it = record.encryptedFields().cbegin(); it != record.encryptedFields().cend(); ++it)
        sealed.insert(it.key(), crypto::sealValue(*zoneKey, key.version,
                                                  crypto::valueAssociatedData(key.ownerName, id.zoneID.zoneName,
                                                                              id.recordName, it.key()),
                                                  crypto::fieldPlaintext(it.value())));
    record.replaceEncryptedFields(std::move(sealed));
    record.setKeyVersion(key.version);
    return true;
}

void KeyRing::open(Record &record, const ZoneKeyWrap &key)
{
    if (record.encryptedFields().isEmpty())
        return;
    const RecordID id = record.recordID();
    // Opened once for the whole record: a zone whose key cannot be opened logs that, not every value.
    const bool newestOpens = this->zoneKey(key, id.zoneID.zoneName).has_value();
    Fields opened;
    // Even when the newest wrap fails, values sealed with an earlier version may still open, so
    // the loop runs if any earlier wrap exists.
    if (newestOpens || !key.earlier.isEmpty()) {
        for (auto it = record.encryptedFields().cbegin(); it != record.encryptedFields().cend(); ++it) {
            const QByteArray *sealed = std::get_if<QByteArray>(&it.value());
            const std::optional<int> version = sealed ? crypto::sealedKeyVersion(*sealed) : std::nullopt;
            const std::optional<QByteArray> zoneKey = version ? this->zoneKey(key, id.zoneID.zoneName, *version) : std::nullopt;
            const std::optional<QByteArray> plaintext =
                zoneKey ? crypto::openValue(*zoneKey, *version,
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
    // Compared before the replacement below, which discards the sealed count: 3 sealed and 2
    // opened sets the flag.
    record.setHasUnopenedValues(opened.size() != record.encryptedFields().size());
    record.replaceEncryptedFields(std::move(opened));
}

} // namespace ck
