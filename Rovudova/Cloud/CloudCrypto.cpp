/*
 * Seals field values with a zone key and wraps that key for each reader, using OpenSSL's X25519,
 * HKDF-SHA256 and AES-256-GCM. An account secret yields a key pair; wrapZoneKey agrees on a secret
 * between an ephemeral key and the reader's public key, and unwrapZoneKey repeats the agreement
 * from the reader's side. The zone key then serves sealValue and openValue, whose plaintext is
 * built and parsed by the field functions. Both sides must supply the same associated data, or
 * opening fails. Opening answers unusable input with an empty optional, while sealing throws
 * CloudError.
 */
#include "Cloud/CloudCrypto.h"

#include "Cloud/CloudTypes.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <memory>

namespace ck::crypto {

namespace {

// Deleters that tie OpenSSL objects to a unique_ptr, so an early return or a throw from broken()
// still frees them.
struct PkeyFree { void operator()(EVP_PKEY *p) const { EVP_PKEY_free(p); } };
struct PkeyCtxFree { void operator()(EVP_PKEY_CTX *p) const { EVP_PKEY_CTX_free(p); } };
struct CipherCtxFree { void operator()(EVP_CIPHER_CTX *p) const { EVP_CIPHER_CTX_free(p); } };
struct KdfFree { void operator()(EVP_KDF *p) const { EVP_KDF_free(p); } };
struct KdfCtxFree { void operator()(EVP_KDF_CTX *p) const { EVP_KDF_CTX_free(p); } };
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

// For failures that say nothing about received data: OpenSSL not doing its work, or a key of the
// wrong size given for sealing.
[[noreturn]] void broken(const char *what)
{
    throw CloudError(ErrorCode::InternalError, QStringLiteral("crypto: %1").arg(QLatin1String(what)));
}

// The const overload reads in place. The other goes through data(), which detaches a shared
// QByteArray first, so writing does not reach other copies.
const unsigned char *bytes(const QByteArray &data) { return reinterpret_cast<const unsigned char *>(data.constData()); }
unsigned char *bytes(QByteArray &data) { return reinterpret_cast<unsigned char *>(data.data()); }

// Null for a wrong size as well as for a key OpenSSL refuses, so callers need one test only.
Pkey x25519Private(const QByteArray &key)
{
    if (key.size() != kKeySize)
        return nullptr;
    return Pkey(EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, bytes(key), size_t(key.size())));
}

Pkey x25519Public(const QByteArray &key)
{
    if (key.size() != kKeySize)
        return nullptr;
    return Pkey(EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, bytes(key), size_t(key.size())));
}

QByteArray publicKeyOf(EVP_PKEY *key)
{
    QByteArray out(kKeySize, Qt::Uninitialized);
    // Goes in as the room in the buffer and comes back as the bytes written, hence the second
    // check after the call.
    size_t length = size_t(out.size());
    if (EVP_PKEY_get_raw_public_key(key, bytes(out), &length) != 1 || length != size_t(kKeySize))
        broken("public key");
    return out;
}

// None for a peer key that gives no shared secret (OpenSSL refuses the all-zero result).
std::optional<QByteArray> agree(EVP_PKEY *own, EVP_PKEY *peer)
{
    // The agreement is symmetric: own private with peer public gives the same secret as the
    // reverse. That is how unwrapZoneKey arrives at the key wrapZoneKey used.
    std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> ctx(EVP_PKEY_CTX_new(own, nullptr));
    size_t length = kKeySize;
    QByteArray secret(kKeySize, Qt::Uninitialized);
    if (!ctx || EVP_PKEY_derive_init(ctx.get()) != 1 || EVP_PKEY_derive_set_peer(ctx.get(), peer) != 1
        || EVP_PKEY_derive(ctx.get(), bytes(secret), &length) != 1 || length != size_t(kKeySize))
        return std::nullopt;
    return secret;
}

// Gives ciphertext followed by tag, kTagSize bytes longer than the plaintext. A key must not meet
// the same nonce twice, because GCM then loses both secrecy and integrity.
QByteArray gcmSeal(const QByteArray &key, const QByteArray &nonce, const QByteArray &associatedData,
                   const QByteArray &plaintext)
{
    if (key.size() != kKeySize || nonce.size() != kNonceSize)
        broken("seal: key or nonce size");
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
    QByteArray out(plaintext.size() + kTagSize, Qt::Uninitialized);
    int length = 0;
    // The order is fixed: key and nonce, associated data (a null output means authenticate only),
    // text, final step, and only then the tag. GCM adds no padding, so the final step writes
    // nothing and the tag starts at plaintext.size().
    if (!ctx || EVP_EncryptInit_ex2(ctx.get(), EVP_aes_256_gcm(), bytes(key), bytes(nonce), nullptr) != 1
        || EVP_EncryptUpdate(ctx.get(), nullptr, &length, bytes(associatedData), int(associatedData.size())) != 1
        || EVP_EncryptUpdate(ctx.get(), bytes(out), &length, bytes(plaintext), int(plaintext.size())) != 1
        || EVP_EncryptFinal_ex(ctx.get(), bytes(out) + length, &length) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, bytes(out) + plaintext.size()) != 1)
        broken("seal");
    return out;
}

// `sealed` = ciphertext ‖ tag.
std::optional<QByteArray> gcmOpen(const QByteArray &key, const QByteArray &nonce, const QByteArray &associatedData,
                                  const QByteArray &sealed)
{
    // Checking for a whole tag here keeps textSize below from going negative.
    if (key.size() != kKeySize || nonce.size() != kNonceSize || sealed.size() < kTagSize)
        return std::nullopt;
    const int textSize = int(sealed.size()) - kTagSize;
    // A copy, since the control call takes a non-const pointer and `sealed` belongs to the caller.
    QByteArray tag = sealed.right(kTagSize);
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
    QByteArray out(textSize, Qt::Uninitialized);
    int length = 0;
    // `out` is filled before anything is authenticated. Only the final step compares the tag,
    // which must be set by then, so `out` may leave this function only when that step succeeds.
    if (!ctx || EVP_DecryptInit_ex2(ctx.get(), EVP_aes_256_gcm(), bytes(key), bytes(nonce), nullptr) != 1
        || EVP_DecryptUpdate(ctx.get(), nullptr, &length, bytes(associatedData), int(associatedData.size())) != 1
        || EVP_DecryptUpdate(ctx.get(), bytes(out), &length, bytes(sealed), textSize) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, bytes(tag)) != 1
        || EVP_DecryptFinal_ex(ctx.get(), bytes(out) + length, &length) != 1)
        return std::nullopt;
    return out;
}

// The agreed secret is not used as a key directly. Both public keys go in as salt, in this order
// on both sides, which ties the result to this ephemeral key and this reader.
QByteArray wrappingKey(const QByteArray &shared, const QByteArray &ephemeralPublic, const QByteArray &readerPublic)
{
    return hkdfSha256(shared, ephemeralPublic + readerPublic, QByteArrayLiteral("ck1 zone key wrap"), kKeySize);
}

} // namespace

QByteArray randomBytes(int count)
{
    QByteArray out(count, Qt::Uninitialized);
    // Must throw on failure: `out` is uninitialised and would otherwise pass for a key or nonce.
    if (count > 0 && RAND_bytes(bytes(out), count) != 1)
        broken("no random bytes");
    return out;
}

QByteArray hkdfSha256(const QByteArray &ikm, const QByteArray &salt, const QByteArray &info, int length)
{
    std::unique_ptr<EVP_KDF, KdfFree> kdf(EVP_KDF_fetch(nullptr, OSSL_KDF_NAME_HKDF, nullptr));
    std::unique_ptr<EVP_KDF_CTX, KdfCtxFree> ctx(kdf ? EVP_KDF_CTX_new(kdf.get()) : nullptr);
    if (!ctx)
        broken("HKDF");
    char digest[] = "SHA256";
    // OSSL_PARAM takes non-const pointers and keeps them without copying, so these copies have to
    // live until the derivation is done.
    QByteArray ikmCopy = ikm, saltCopy = salt, infoCopy = info;
    // Room for digest, key, salt, info and the end marker; another parameter needs a bigger array.
    OSSL_PARAM params[5];
    int n = 0;
    params[n++] = OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0);
    params[n++] = OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, ikmCopy.data(), size_t(ikmCopy.size()));
    // Leaving the salt out means the same to HKDF as an empty one; deriveAccountKey takes this
    // path.
    if (!saltCopy.isEmpty())
        params[n++] = OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, saltCopy.data(), size_t(saltCopy.size()));
    params[n++] = OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, infoCopy.data(), size_t(infoCopy.size()));
    params[n] = OSSL_PARAM_construct_end();
    QByteArray out(length, Qt::Uninitialized);
    if (EVP_KDF_derive(ctx.get(), bytes(out), size_t(length), params) != 1)
        broken("HKDF");
    return out;
}

// Deterministic: the same secret gives the same pair again. Changing the info text would change
// the pair, and zone keys wrapped to the old one would no longer open.
std::optional<AccountKey> deriveAccountKey(const QByteArray &accountSecret)
{
    if (accountSecret.size() != kKeySize)
        return std::nullopt;
    AccountKey key;
    key.privateKey = hkdfSha256(accountSecret, {}, QByteArrayLiteral("ck1 account key"), kKeySize);
    const Pkey pkey = x25519Private(key.privateKey);
    if (!pkey)
        broken("account key");
    key.publicKey = publicKeyOf(pkey.get());
    return key;
}

// Names the place a value belongs to, for example "ck1|u|z|r|f". It is authenticated but not
// stored, so a value copied to another field of the record does not open there.
QByteArray valueAssociatedData(const QString &owner, const QString &zone, const QString &recordName,
                               const QString &fieldKey)
{
    return QStringLiteral("ck1|%1|%2|%3|%4").arg(owner, zone, recordName, fieldKey).toUtf8();
}

QByteArray sealValue(const QByteArray &zoneKey, const QByteArray &associatedData, const QByteArray &plaintext)
{
    return sealValue(zoneKey, associatedData, plaintext, randomBytes(kNonceSize));
}

// The caller answers for the nonce being new under this zone key; the overload above draws a
// random one.
QByteArray sealValue(const QByteArray &zoneKey, const QByteArray &associatedData, const QByteArray &plaintext,
                     const QByteArray &nonce)
{
    // Layout: format byte, nonce, ciphertext, tag. openValue cuts at the same offsets.
    return QByteArray(1, kValueVersion) + nonce + gcmSeal(zoneKey, nonce, associatedData, plaintext);
}

std::optional<QByteArray> openValue(const QByteArray &zoneKey, const QByteArray &associatedData, const QByteArray &sealed)
{
    if (sealed.size() < 1 + kNonceSize + kTagSize || sealed.at(0) != kValueVersion)
        return std::nullopt;
    return gcmOpen(zoneKey, sealed.mid(1, kNonceSize), associatedData, sealed.mid(1 + kNonceSize));
}

QByteArray sealValue(const QByteArray &zoneKey, int keyVersion, const QByteArray &associatedData,
                     const QByteArray &plaintext)
{
    // The first key keeps the format without a version number, which sealedKeyVersion reports as
    // 1.
    if (keyVersion <= 1)
        return sealValue(zoneKey, associatedData, plaintext);
    QByteArray header(1, kVersionedValue);
    // Four bytes, highest first: version 258 becomes 00 00 01 02.
    header.append(char((keyVersion >> 24) & 0xff)).append(char((keyVersion >> 16) & 0xff));
    header.append(char((keyVersion >> 8) & 0xff)).append(char(keyVersion & 0xff));
    const QByteArray nonce = randomBytes(kNonceSize);
    // The header is authenticated along with the associated data, so a changed version number
    // makes opening fail.
    return header + nonce + gcmSeal(zoneKey, nonce, associatedData + header, plaintext);
}

// Reads the version from the layout alone, without a key; nothing is authenticated until the value
// is opened.
std::optional<int> sealedKeyVersion(const QByteArray &sealed)
{
    if (sealed.size() >= 1 + kNonceSize + kTagSize && sealed.at(0) == kValueVersion)
        return 1;
    if (sealed.size() < 5 + kNonceSize + kTagSize || sealed.at(0) != kVersionedValue)
        return std::nullopt;
    const auto byte = [&](int i) { return int(quint8(sealed.at(i))); };
    // Bytes 00 00 01 02 give 256 + 2 = 258.
    const int version = (byte(1) << 24) | (byte(2) << 16) | (byte(3) << 8) | byte(4);
    // Version 1 has its own format, so a long header claiming 1 or less is refused.
    return version > 1 ? std::optional<int>(version) : std::nullopt;
}

std::optional<QByteArray> openValue(const QByteArray &zoneKey, int keyVersion, const QByteArray &associatedData,
                                    const QByteArray &sealed)
{
    // An unreadable header gives no version, which is unequal to any number, so it is refused here
    // too.
    if (sealedKeyVersion(sealed) != keyVersion)
        return std::nullopt;
    if (keyVersion == 1)
        return openValue(zoneKey, associatedData, sealed);
    // 5 is the format byte plus the four version bytes, the same header that sealing added to the
    // associated data.
    return gcmOpen(zoneKey, sealed.mid(5, kNonceSize), associatedData + sealed.left(5), sealed.mid(5 + kNonceSize));
}

// A leading letter keeps the type through sealing: the text "hi" becomes "thi", and an empty text
// is still "t".
QByteArray fieldPlaintext(const std::variant<QString, QByteArray> &value)
{
    if (const auto *text = std::get_if<QString>(&value))
        return QByteArrayLiteral("t") + text->toUtf8();
    return QByteArrayLiteral("b") + std::get<QByteArray>(value);
}

// The inverse of fieldPlaintext; empty input or another first letter gives none.
std::optional<std::variant<QString, QByteArray>> fieldFromPlaintext(const QByteArray &plaintext)
{
    if (plaintext.startsWith('t'))
        return QString::fromUtf8(plaintext.mid(1));
    if (plaintext.startsWith('b'))
        return plaintext.mid(1);
    return std::nullopt;
}

// Binds a wrap to its reader and zone; wrapping and unwrapping must pass the same three names.
QByteArray wrapAssociatedData(const QString &reader, const QString &owner, const QString &zone)
{
    return QStringLiteral("ck1 zone key|%1|%2|%3").arg(reader, owner, zone).toUtf8();
}

QByteArray wrapZoneKey(const QByteArray &zoneKey, const QByteArray &readerPublicKey, const QByteArray &associatedData)
{
    return wrapZoneKey(zoneKey, readerPublicKey, associatedData, randomBytes(kKeySize), randomBytes(kNonceSize));
}

QByteArray wrapZoneKey(const QByteArray &zoneKey, const QByteArray &readerPublicKey, const QByteArray &associatedData,
                       const QByteArray &ephemeralPrivateKey, const QByteArray &nonce)
{
    const Pkey ephemeral = x25519Private(ephemeralPrivateKey);
    const Pkey reader = x25519Public(readerPublicKey);
    if (!ephemeral || !reader)
        broken("wrap: key size");
    const QByteArray ephemeralPublic = publicKeyOf(ephemeral.get());
    const std::optional<QByteArray> shared = agree(ephemeral.get(), reader.get());
    // Reported as a bad argument, not an internal error, since the key came from the reader and
    // had the right size.
    if (!shared)
        throw CloudError(ErrorCode::InvalidArguments, QStringLiteral("the reader's public key is unusable"));
    const QByteArray key = wrappingKey(*shared, ephemeralPublic, readerPublicKey);
    // Layout: format byte, ephemeral public key, nonce, sealed zone key, tag. The ephemeral public
    // key travels along because the reader needs it for the agreement.
    return QByteArray(1, kWrapVersion) + ephemeralPublic + nonce + gcmSeal(key, nonce, associatedData, zoneKey);
}

std::optional<QByteArray> unwrapZoneKey(const QByteArray &wrap, const AccountKey &reader, const QByteArray &associatedData)
{
    // The size is exact, as a wrap holds one key of kKeySize; the cuts below rely on it.
    if (wrap.size() != 1 + kKeySize + kNonceSize + kKeySize + kTagSize || wrap.at(0) != kWrapVersion)
        return std::nullopt;
    const QByteArray ephemeralPublic = wrap.mid(1, kKeySize);
    const Pkey own = x25519Private(reader.privateKey);
    const Pkey ephemeral = x25519Public(ephemeralPublic);
    if (!own || !ephemeral)
        return std::nullopt;
    const std::optional<QByteArray> shared = agree(own.get(), ephemeral.get());
    if (!shared)
        return std::nullopt;
    // `reader.publicKey` has to belong to the private key: it is part of the salt, and another one
    // gives a different key, so opening fails.
    const QByteArray key = wrappingKey(*shared, ephemeralPublic, reader.publicKey);
    return gcmOpen(key, wrap.mid(1 + kKeySize, kNonceSize), associatedData, wrap.mid(1 + kKeySize + kNonceSize));
}

} // namespace ck::crypto
