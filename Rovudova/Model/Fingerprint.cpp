/*
 * Computes SHA-256 with OpenSSL's one-shot call and cuts the digest to a hex prefix; the short
 * form chains the two over UTF-8 text.
 */
#include "Model/Fingerprint.h"

#include <openssl/sha.h>

namespace Fingerprint {

QByteArray sha256(const QByteArray &bytes)
{
    // Left uninitialised because SHA256 writes all 32 bytes.
    QByteArray digest(SHA256_DIGEST_LENGTH, Qt::Uninitialized);
    SHA256(reinterpret_cast<const unsigned char *>(bytes.constData()), size_t(bytes.size()),
           reinterpret_cast<unsigned char *>(digest.data()));
    return digest;
}

QString hexPrefix(const QByteArray &digest, int bytes)
{
    return QString::fromLatin1(digest.left(bytes).toHex());
}

} // namespace Fingerprint

QString shortFingerprint(const QString &text) { return Fingerprint::hexPrefix(Fingerprint::sha256(text.toUtf8()), 8); }
