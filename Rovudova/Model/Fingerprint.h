#pragma once

#include <QByteArray>
#include <QString>

// Fingerprints name a value without revealing it: the leading bytes of its SHA-256 digest in
// lower-case hexadecimal. Stored in exposures and in the dismissed suggestions, so the forms
// below never change.
namespace Fingerprint {

// The SHA-256 digest of bytes (32 bytes).
QByteArray sha256(const QByteArray &bytes);
// The first `bytes` bytes of a digest as lower-case hex digits, two per byte.
QString hexPrefix(const QByteArray &digest, int bytes);

} // namespace Fingerprint

// 16 hex digits over the text's UTF-8 bytes exactly as they are (no trimming, no
// normalisation): shortFingerprint("abc") is "ba7816bf8f01cfea".
QString shortFingerprint(const QString &text);
