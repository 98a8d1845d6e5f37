#pragma once

#include "Secret.h"

#include <QList>
#include <QString>

// The two filters every text from the outside world passes before an agent sees it. Pure,
// stateless and safe on any thread.
namespace Redaction {

// Values of at most this many user-perceived characters are never replaced: too short to be
// told apart from ordinary text.
inline constexpr qsizetype shortestValue = 6;

// Replaces every occurrence of each value longer than five characters, and of the standard
// Base64 of its UTF-8 bytes, by "«NAME»". Longer search texts go first (stable among equal
// lengths, so when two keys share a value the earlier pair names it): a value inside another
// never splits the longer one's replacement. The text is searched once for all values,
// however many there are.
QString redactSecrets(const QString &text, const QList<EnvPair> &pairs);

// The same replacements in bytes that are not text (a binary body about to be shown as
// Base64, where a value would no longer be found): each value's UTF-8 bytes, and the Base64 of
// them, become the UTF-8 bytes of "«NAME»", longest first.
QByteArray redactBytes(const QByteArray &data, const QList<EnvPair> &pairs);

// How many of the first `limit` bytes of `utf8` (all of them at most) hold whole characters:
// `limit`, or fewer when a character straddles it. Bytes that start no character count as
// whole; the cut is only ever moved back to the start of the character it falls in.
qsizetype wholeCharacterPrefix(const QByteArray &utf8, qsizetype limit);

// The text unchanged when its UTF-8 form has at most `limit` bytes; otherwise its first `limit`
// bytes (a character cut in two becomes U+FFFD) followed by "\n…[truncated at N KB]", N being
// limit / 1024.
QString truncateOutput(const QString &text, qsizetype limit);

} // namespace Redaction
