#include "Model/VaultKey.h"

#include "Model/Fingerprint.h"

#include <QMessageAuthenticationCode>

#include <openssl/rand.h>

namespace {
// Part of every key fingerprint already handed out: never change it.
constexpr char fingerprintLabel[] = "rvd-keyfp";
static_assert(sizeof(fingerprintLabel) - 1 == 9);
} // namespace

std::optional<VaultKey> VaultKey::generate()
{
    QByteArray bytes(size, Qt::Uninitialized);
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

QByteArray VaultKey::derive(QByteArrayView purpose) const
{
    // Extract with the default salt of zeros, then the first block of the expansion, which is
    // the whole of a 32-byte output.
    const QByteArray pseudoRandomKey =
        QMessageAuthenticationCode::hash(m_bytes, QByteArray(size, '\0'), QCryptographicHash::Sha256);
    return QMessageAuthenticationCode::hash(purpose.toByteArray() + '\x01', pseudoRandomKey, QCryptographicHash::Sha256);
}

QString keyFingerprint(const VaultKey &key)
{
    return Fingerprint::hexPrefix(Fingerprint::sha256(key.bytes() + QByteArray(fingerprintLabel)), 6);
}
