/*
 * Makes vault keys from random or given bytes of exactly the required size, and fingerprints a key
 * by hashing its bytes followed by a fixed label.
 */
#include "VaultKey.h"

#include "Fingerprint.h"

#include <openssl/rand.h>

namespace {
// Part of every key fingerprint already handed out: never change it.
constexpr char fingerprintLabel[] = "rvd-keyfp";
static_assert(sizeof(fingerprintLabel) - 1 == 9);
} // namespace

std::optional<VaultKey> VaultKey::generate()
{
    QByteArray bytes(size, Qt::Uninitialized);
    // Any result but 1 means the buffer holds no usable random bytes.
    if (RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), size) != 1)
        return std::nullopt;
    return VaultKey(std::move(bytes));
}

std::optional<VaultKey> VaultKey::fromBytes(const QByteArray &bytes)
{
    if (bytes.size() != size)
        return std::nullopt;
    return VaultKey(bytes);
}

QString keyFingerprint(const VaultKey &key)
{
    return Fingerprint::hexPrefix(Fingerprint::sha256(key.bytes() + QByteArray(fingerprintLabel)), 6);
}
