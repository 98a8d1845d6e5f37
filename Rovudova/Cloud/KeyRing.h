#pragma once

#include "Cloud/CloudCrypto.h"
#include "Cloud/CloudTypes.h"

#include <QHash>
#include <QMutex>

#include <optional>

namespace ck {

// One device's keys: its account key and the zone keys it opened. Used on the container's store
// thread and set from the main thread, hence the lock.
class KeyRing {
public:
    // 32 bytes, or empty for none; anything else counts as none. Forgets every zone key.
    void setSecret(const QByteArray &secret);
    std::optional<crypto::AccountKey> accountKey() const;

    // The zone key in the caller's wrap; none when it cannot be opened (logged once per wrap).
    std::optional<QByteArray> zoneKey(const ZoneKeyWrap &key, const QString &zoneName);
    // The key of that version among the caller's wraps; none when it holds none that opens.
    std::optional<QByteArray> zoneKey(const ZoneKeyWrap &key, const QString &zoneName, int version);
    // Every key version the caller holds and can open, by version.
    QHash<int, QByteArray> zoneKeys(const ZoneKeyWrap &key, const QString &zoneName);
    // A new zone key wrapped to this device's account key, as the zone's creator writes it.
    QByteArray newZoneWrap(const QString &userName, const QString &zoneName) const;
    // The same zone key wrapped to another reader.
    static QByteArray wrapFor(const QByteArray &zoneKey, const QString &reader, const QByteArray &readerPublicKey,
                              const QString &owner, const QString &zoneName);

    // Seals the record's encrypted values in place with the newest key and notes its version;
    // false when that key cannot be opened.
    bool seal(Record &record, const ZoneKeyWrap &key);
    // Opens the record's encrypted values in place, each with the key version it names; a value
    // that does not open is left out and logged.
    void open(Record &record, const ZoneKeyWrap &key);

private:
    mutable QMutex m_mutex;
    std::optional<crypto::AccountKey> m_account;
    QHash<QByteArray, std::optional<QByteArray>> m_zoneKeys; // by wrap; none: does not open
};

} // namespace ck
