/*
 * Turns vault documents and secrets into sealed bytes and back. On the way in, a value becomes
 * compact JSON, which is encrypted with AES-256-GCM into one buffer and then wiped. On the way
 * out, the box is split, decrypted and authenticated before its text is parsed and decoded. The
 * associated text is not stored in the box, so opening needs the same text that sealing was given.
 * Failures come back as a Result error.
 */
#include "Model/VaultSealing.h"

#include "Model/VaultJson.h"
#include "Support/Localization.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <limits>
#include <memory>

namespace VaultSealing {

namespace {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

Error failure(ErrorCode code, const QString &message) { return Error{message, QString(errorDomain), code}; }

// Also returned for input too long for OpenSSL's int lengths, not just for failed OpenSSL calls.
Error cryptoError() { return failure(cryptoFailure, Tr::tr("Không mã hoá được dữ liệu của kho")); }

const unsigned char *bytesOf(const QByteArray &a) { return reinterpret_cast<const unsigned char *>(a.constData()); }
unsigned char *bytesOf(QByteArray &a) { return reinterpret_cast<unsigned char *>(a.data()); }

// OpenSSL takes lengths as int. Keeping 16 bytes below its maximum allows at most 2147483631
// bytes, so the int casts below cannot overflow.
bool fitsInt(qsizetype n) { return n <= std::numeric_limits<int>::max() - tagSize; }

} // namespace

Result<SealedBox> sealedBoxFromCombined(const QByteArray &bytes)
{
    // Exactly 28 bytes is accepted and gives an empty ciphertext, the sealed form of empty input.
    // Without this check the middle length would be negative.
    if (bytes.size() < overhead)
        return failure(incorrectParameterSize, QStringLiteral("sealed data is shorter than %1 bytes").arg(overhead));
    return SealedBox{bytes.left(nonceSize), bytes.mid(nonceSize, bytes.size() - overhead), bytes.right(tagSize)};
}

Result<QByteArray> seal(const QByteArray &plaintext, const VaultKey &key, const QString &associatedText)
{
    const QByteArray aad = associatedText.toUtf8();
    if (!fitsInt(plaintext.size()) || !fitsInt(aad.size()))
        return cryptoError();
    // GCM ciphertext is as long as its plaintext, so the final size is known beforehand. Five
    // bytes of input make 33: nonce at 0 to 11, ciphertext at 12 to 16, tag at 17 to 32.
    QByteArray out(overhead + plaintext.size(), Qt::Uninitialized);
    // These pointers go straight into the buffer, so it must not be resized or copied before the
    // last write.
    unsigned char *nonce = bytesOf(out);
    unsigned char *ciphertext = nonce + nonceSize;
    unsigned char *tag = ciphertext + plaintext.size();
    // GCM loses its protection if a nonce repeats under one key, so sealing stops when no random
    // bytes are available.
    if (RAND_bytes(nonce, nonceSize) != 1)
        return cryptoError();

    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int length = 0;
    // The order is fixed by GCM: key and nonce, associated text (null output), data, final, and
    // only then the tag.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytesOf(key.bytes()), nonce) != 1
        || EVP_EncryptUpdate(ctx.get(), nullptr, &length, bytesOf(aad), int(aad.size())) != 1
        || EVP_EncryptUpdate(ctx.get(), ciphertext, &length, bytesOf(plaintext), int(plaintext.size())) != 1
        || EVP_EncryptFinal_ex(ctx.get(), ciphertext + length, &length) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, tagSize, tag) != 1)
        return cryptoError();
    return out;
}

Result<QByteArray> open(const QByteArray &combined, const VaultKey &key, const QString &associatedText)
{
    const Result<SealedBox> box = sealedBoxFromCombined(combined);
    if (!box)
        return box.error();
    const QByteArray aad = associatedText.toUtf8();
    if (!fitsInt(combined.size()) || !fitsInt(aad.size()))
        return cryptoError();
    QByteArray plaintext(box->ciphertext.size(), Qt::Uninitialized);
    // A copy, because the box is const and the OpenSSL control call takes a non-const pointer.
    QByteArray tag = box->tag;

    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int length = 0;
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytesOf(key.bytes()), bytesOf(box->nonce)) != 1
        || EVP_DecryptUpdate(ctx.get(), nullptr, &length, bytesOf(aad), int(aad.size())) != 1
        || EVP_DecryptUpdate(ctx.get(), bytesOf(plaintext), &length, bytesOf(box->ciphertext),
                             int(box->ciphertext.size())) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, tagSize, tag.data()) != 1)
        return cryptoError();
    // The tag is compared only here. Until this succeeds the decrypted bytes are unauthenticated,
    // so on failure they are wiped and not returned.
    if (EVP_DecryptFinal_ex(ctx.get(), bytesOf(plaintext) + length, &length) != 1) {
        OPENSSL_cleanse(plaintext.data(), size_t(plaintext.size()));
        return failure(authenticationFailure, QStringLiteral("authentication failed: wrong key, altered data or another associated text"));
    }
    return plaintext;
}

} // namespace VaultSealing

namespace {

Result<QByteArray> sealJson(QByteArray json, const VaultKey &key, const QString &associatedText)
{
    Result<QByteArray> sealed = VaultSealing::seal(json, key, associatedText);
    // Runs before the result is looked at, so the JSON is wiped when sealing fails too.
    OPENSSL_cleanse(json.data(), size_t(json.size()));
    return sealed;
}

template <typename T>
Result<QByteArray> sealValue(const T &value, const VaultKey &key, const QString &associatedText)
{
    return sealJson(VaultJson::compactBytes(value.toJson()), key, associatedText);
}

template <typename T>
Result<T> openValue(const QByteArray &bytes, const VaultKey &key, const QString &associatedText)
{
    Result<QByteArray> plaintext = VaultSealing::open(bytes, key, associatedText);
    if (!plaintext)
        return plaintext.error();
    Result<QJsonValue> json = VaultJson::parse(plaintext.value());
    // Wiped before the parse result is checked, so text that fails to parse is cleared as well.
    OPENSSL_cleanse(plaintext.value().data(), size_t(plaintext.value().size()));
    if (!json)
        return json.error();
    return T::fromJson(json.value());
}

} // namespace

Result<QByteArray> sealVaultFile(const VaultFile &document, const VaultKey &key, const QString &associatedText)
{
    return sealValue(document, key, associatedText);
}

Result<QByteArray> sealVaultJson(QByteArray &&json, const VaultKey &key, const QString &associatedText)
{
    // The move hands over the buffer itself. If another QByteArray shared it, data() would detach
    // and the wipe would clear only a copy.
    return sealJson(std::move(json), key, associatedText);
}

Result<VaultFile> openVaultFile(const QByteArray &bytes, const VaultKey &key, const QString &associatedText)
{
    return openValue<VaultFile>(bytes, key, associatedText);
}

Result<QByteArray> sealSecret(const Secret &secret, const VaultKey &key, const QString &associatedText)
{
    return sealValue(secret, key, associatedText);
}

Result<Secret> openSecret(const QByteArray &bytes, const VaultKey &key, const QString &associatedText)
{
    return openValue<Secret>(bytes, key, associatedText);
}
