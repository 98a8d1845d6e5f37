#pragma once

#include "Model/Secret.h"

#include <QList>
#include <QString>
#include <QStringList>

// The two filters every text from the outside world passes before an agent sees it. Pure,
// stateless and safe on any thread.
namespace Redaction {

// Values of at most this many user-perceived characters are never replaced: too short to be
// told apart from ordinary text.
inline constexpr qsizetype shortestValue = 6;
// An encoded form of a value shorter than this is not looked for: short runs of hex or
// Base64 letters turn up in ordinary output.
inline constexpr qsizetype shortestForm = 8;
// At the end of a text that was cut, this many characters of the start of a value are
// already too many to show.
inline constexpr qsizetype shortestCutPrefix = 4;

// Whether the end of a text is the end of what the program wrote, or where a limit cut it.
enum class Ending { whole, cut };

// The texts in which programs print a value, each once, the value itself first: percent
// encoding (as the common encoders write it: the marks each keeps, either hex case, "+" or
// "%20" for a space), JSON string escaping (with or without "\/", non-ASCII letters as
// they are or as \uXXXX), shell quoting ('\'' and '"'"' inside single quotes, backslashes
// inside double quotes or before each mark), hexadecimal in both cases, and Base64 in the
// standard and URL-safe alphabets at each of the three byte alignments, so that the value
// is also found inside the encoding of a longer text ("user:" + value): the letters that
// only the value's bits decide, alone and followed by the encoding's end, with and without
// "=" fill. A Base64 or percent form that holds "/" is also looked for with "\/", as a JSON
// writer that escapes slashes echoes it. Encoded forms shorter than shortestForm code units are left out.
QStringList valueForms(const QString &value);

// Replaces every occurrence of each value longer than five characters, and of each of its
// valueForms, by "«NAME»". Longer search texts go first, a value measured in characters and
// its encoded forms in code units (stable among equal lengths, so when
// two keys share a value the earlier pair names it): a value inside another never splits the
// longer one's replacement. The text is searched once for all forms of all values, however
// many there are. A text that was cut also loses a trailing start (shortestCutPrefix
// characters or more, a final U+FFFD from the cut included) of any form of any value.
QString redactSecrets(const QString &text, const QList<EnvPair> &pairs, Ending ending = Ending::whole);

// The same replacements in bytes that are not text (a binary body about to be shown as
// Base64, where a value would no longer be found): the UTF-8 bytes of each form become the
// UTF-8 bytes of "«NAME»".
QByteArray redactBytes(const QByteArray &data, const QList<EnvPair> &pairs, Ending ending = Ending::whole);

// How many of the first `limit` bytes of `utf8` (all of them at most) hold whole characters:
// `limit`, or fewer when a character straddles it. Bytes that start no character count as
// whole; the cut is only ever moved back to the start of the character it falls in.
qsizetype wholeCharacterPrefix(const QByteArray &utf8, qsizetype limit);

// "\n…[truncated at N KB]", N being limit / 1024: what ends a text cut at `limit` bytes.
QString cutMarker(qsizetype limit);

// The text unchanged when its UTF-8 form has at most `limit` bytes; otherwise its first `limit`
// bytes (a character cut in two becomes U+FFFD) followed by cutMarker(limit).
QString truncateOutput(const QString &text, qsizetype limit);

} // namespace Redaction
