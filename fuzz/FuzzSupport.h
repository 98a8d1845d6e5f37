#pragma once

// What the fuzz targets share: turning the fuzzer's bytes into the inputs a parser takes.

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace Fuzz {

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Outside text reaches the parsers as UTF-8 decoded by Qt (invalid sequences become U+FFFD).
inline QString text(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Several inputs in one: the pieces between record separators (0x1E), a byte no text of ours
// holds, which a fuzzer finds quickly and a person can still type into a corpus file.
inline QList<QByteArray> pieces(const uint8_t *data, size_t size)
{
    return bytes(data, size).split('\x1e');
}

// A property that does not hold is a finding like a crash: say what and stop, so that libFuzzer
// saves the input and the replay test fails on it.
[[noreturn]] inline void fail(const char *what)
{
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

inline void check(bool holds, const char *what)
{
    if (!holds)
        fail(what);
}

} // namespace Fuzz
