#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The 256-bit key every secret is sealed under. Made once from the secure random source and
// kept by the key store; the vault store caches it for the life of the process.
class VaultKey {
public:
    static constexpr int size = 32;

    // A fresh key from OpenSSL's secure random source; none only if that source fails.
    static std::optional<VaultKey> generate();
    // A key from stored bytes: exactly 32 of them.
    static std::optional<VaultKey> fromBytes(const QByteArray &bytes);

    const QByteArray &bytes() const { return m_bytes; }
    // A 32-byte key of its own for one purpose, so the vault key itself never keys anything
    // else: HKDF-SHA-256 (RFC 5869) with no salt and the purpose as info.
    QByteArray derive(QByteArrayView purpose) const;

    friend bool operator==(const VaultKey &, const VaultKey &) = default;

private:
    explicit VaultKey(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    QByteArray m_bytes;
};

// 12 lower-case hex digits that name a key without revealing it: the first 6 bytes of SHA-256
// over the key followed by a fixed label. Equal keys on any device give equal fingerprints.
QString keyFingerprint(const VaultKey &key);
