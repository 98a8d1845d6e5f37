#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <variant>

// The client's field encryption: what no store ever sees in clear. Zone keys seal values with
// AES-256-GCM; each reader of a zone holds the zone key wrapped to their X25519 account key.
// Only OpenSSL 3 EVP. The forms with a given nonce or ephemeral key exist for known-answer tests.
namespace ck::crypto {

inline constexpr int kKeySize = 32;
inline constexpr int kNonceSize = 12;
inline constexpr int kTagSize = 16;
inline constexpr char kValueVersion = 1;
inline constexpr char kWrapVersion = 1;

// Bytes from the system's generator; throws CloudError(InternalError) when it has none.
QByteArray randomBytes(int count);

QByteArray hkdfSha256(const QByteArray &ikm, const QByteArray &salt, const QByteArray &info, int length);

// A user's X25519 key pair; the private key is HKDF-SHA256(secret, info "ck1 account key").
struct AccountKey {
    QByteArray privateKey;
    QByteArray publicKey;
};
// None when the secret is not 32 bytes.
std::optional<AccountKey> deriveAccountKey(const QByteArray &accountSecret);

// "ck1|owner|zone|record name|field key", with the owner's real name.
QByteArray valueAssociatedData(const QString &owner, const QString &zone, const QString &recordName,
                               const QString &fieldKey);
// version ‖ nonce ‖ ciphertext ‖ tag.
QByteArray sealValue(const QByteArray &zoneKey, const QByteArray &associatedData, const QByteArray &plaintext);
QByteArray sealValue(const QByteArray &zoneKey, const QByteArray &associatedData, const QByteArray &plaintext,
                     const QByteArray &nonce);
// None when it does not open under this key and associated data.
std::optional<QByteArray> openValue(const QByteArray &zoneKey, const QByteArray &associatedData, const QByteArray &sealed);

// A zone's first key seals values in the form above. A later key (removing a member makes one)
// seals them as 2 ‖ key version (4 bytes, big-endian) ‖ nonce ‖ ciphertext ‖ tag, the header
// bound as associated data too, so each value names the key that opens it.
inline constexpr char kVersionedValue = 2;
QByteArray sealValue(const QByteArray &zoneKey, int keyVersion, const QByteArray &associatedData,
                     const QByteArray &plaintext);
// The key version a sealed value names; none when it is no sealed value.
std::optional<int> sealedKeyVersion(const QByteArray &sealed);
std::optional<QByteArray> openValue(const QByteArray &zoneKey, int keyVersion, const QByteArray &associatedData,
                                    const QByteArray &sealed);

// What a field's value is sealed as: "t" and UTF-8 text, or "b" and the bytes.
QByteArray fieldPlaintext(const std::variant<QString, QByteArray> &value);
std::optional<std::variant<QString, QByteArray>> fieldFromPlaintext(const QByteArray &plaintext);

// "ck1 zone key|reader|owner|zone", with real names.
QByteArray wrapAssociatedData(const QString &reader, const QString &owner, const QString &zone);
// version ‖ ephemeral public key ‖ nonce ‖ ciphertext ‖ tag. The wrapping key is
// HKDF-SHA256(X25519(ephemeral, reader), salt ephemeral public ‖ reader public, info "ck1 zone key wrap").
QByteArray wrapZoneKey(const QByteArray &zoneKey, const QByteArray &readerPublicKey, const QByteArray &associatedData);
QByteArray wrapZoneKey(const QByteArray &zoneKey, const QByteArray &readerPublicKey, const QByteArray &associatedData,
                       const QByteArray &ephemeralPrivateKey, const QByteArray &nonce);
std::optional<QByteArray> unwrapZoneKey(const QByteArray &wrap, const AccountKey &reader, const QByteArray &associatedData);

} // namespace ck::crypto
