#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The code that carries an account's cloud key to another computer: 120 random bits written
// as 24 characters of Crockford's base32 (digits and capital letters without I, L, O and U),
// shown in six groups of four. The store keeps the key sealed under the code (the escrow);
// the code itself exists only on the screen it was shown on and in the user's hands.
namespace RecoveryCode {

inline constexpr int kBytes = 15;
inline constexpr int kCharacters = 24;
inline constexpr char kEscrowVersion = 1;

// Fresh random bits for a code.
QByteArray generate();
// "ABCD-EFGH-…": six groups of four.
QString format(const QByteArray &code);
// What a person typed, as the code reads it: upper-cased, spaces and hyphens dropped, O read
// as 0, I and L as 1.
QString normalize(const QString &typed);
// The code's bits; none unless the text is exactly a code after normalizing.
std::optional<QByteArray> parse(const QString &typed);

// version ‖ 12-byte nonce ‖ AES-256-GCM(cloud key) ‖ tag under HKDF-SHA256(code, salt = user
// record name, info "rovudova key escrow v1"), with "rovudova key escrow v1|" + user record
// name as associated data, so one user's escrow never opens as another's.
QByteArray sealEscrow(const QByteArray &code, const QString &userName, const QByteArray &cloudKey);
QByteArray sealEscrow(const QByteArray &code, const QString &userName, const QByteArray &cloudKey,
                      const QByteArray &nonce);
// The cloud key; none when the code, the user or the bytes are not the ones it was sealed with.
std::optional<QByteArray> openEscrow(const QByteArray &code, const QString &userName, const QByteArray &sealed);

} // namespace RecoveryCode
