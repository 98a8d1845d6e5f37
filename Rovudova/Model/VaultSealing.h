#pragma once

#include "Model/Secret.h"
#include "Model/VaultFile.h"
#include "Model/VaultKey.h"
#include "Support/Result.h"

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>

// AES-256-GCM sealing of the vault file and of single secrets, in the combined form: a 12-byte
// nonce, the ciphertext, a 16-byte tag; no header. The associated text binds a box to its use
// (the vault file, or one sync record), so a box opens only where it was sealed for.
namespace VaultSealing {

inline constexpr int nonceSize = 12;
inline constexpr int tagSize = 16;
inline constexpr int overhead = nonceSize + tagSize;

// The associated text of every vault file ever written: never change it.
inline constexpr QLatin1StringView vaultFileText{"rovudova.vault.v1"};
static_assert(vaultFileText.size() == 17);

// Error domain and codes of opening.
inline constexpr QLatin1StringView errorDomain{"VaultSealing"};
enum ErrorCode { incorrectParameterSize = 1, authenticationFailure = 2, cryptoFailure = 3 };

struct SealedBox {
    QByteArray nonce;
    QByteArray ciphertext;
    QByteArray tag;
};

// Splits the combined bytes; fewer than 28 bytes is incorrectParameterSize.
Result<SealedBox> sealedBoxFromCombined(const QByteArray &bytes);

// Seals arbitrary bytes under a fresh random nonce, and opens them again.
Result<QByteArray> seal(const QByteArray &plaintext, const VaultKey &key, const QString &associatedText);
Result<QByteArray> open(const QByteArray &combined, const VaultKey &key, const QString &associatedText);

} // namespace VaultSealing

// The whole document as compact JSON, sealed with the vault file's text by the store's save.
Result<QByteArray> sealVaultFile(const VaultFile &document, const VaultKey &key,
                                 const QString &associatedText = QString(VaultSealing::vaultFileText));
// The same for a document already encoded (VaultFileEncoder); the JSON is wiped afterwards.
Result<QByteArray> sealVaultJson(QByteArray &&json, const VaultKey &key,
                                 const QString &associatedText = QString(VaultSealing::vaultFileText));
// Fails on size, on authentication (wrong key, a changed byte, another text) or on decoding;
// the document's version is carried as read.
Result<VaultFile> openVaultFile(const QByteArray &bytes, const VaultKey &key,
                                const QString &associatedText = QString(VaultSealing::vaultFileText));

// One secret for a private sync record; the associated text names the record.
Result<QByteArray> sealSecret(const Secret &secret, const VaultKey &key, const QString &associatedText);
Result<Secret> openSecret(const QByteArray &bytes, const VaultKey &key, const QString &associatedText);
