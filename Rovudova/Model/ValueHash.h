#pragma once

#include "Support/Text.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QList>

#include <optional>

// Hashing that agrees with the value types' equality: texts by canonical equivalence, dates
// by instant, absent optionals apart from every present value. In-memory tables only: the
// values are seeded per process and never stored or sent.
namespace ValueHash {

inline size_t combine(size_t seed, size_t value)
{
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

inline size_t of(const QString &text, size_t seed) { return Text::canonicalHash(text, seed); }
inline size_t of(const QDateTime &date, size_t seed) { return qHash(date.toMSecsSinceEpoch(), seed); }
template <typename T>
size_t of(const T &value, size_t seed)
{
    return qHash(value, seed);
}

template <typename T>
size_t of(const QList<T> &values, size_t seed)
{
    size_t h = combine(seed, size_t(values.size()));
    for (const T &v : values)
        h = combine(h, of(v, seed));
    return h;
}

template <typename T>
size_t of(const std::optional<T> &value, size_t seed)
{
    return value ? combine(1, of(*value, seed)) : combine(0, seed);
}

// Folds every argument into one hash, in order.
template <typename... Fields>
size_t fields(size_t seed, const Fields &...values)
{
    size_t h = seed;
    ((h = combine(h, of(values, seed))), ...);
    return h;
}

// Canonical equality of optional texts: both absent, or both present and equivalent.
inline bool equalText(const std::optional<QString> &a, const std::optional<QString> &b)
{
    return a.has_value() == b.has_value() && (!a || Text::canonicallyEqual(*a, *b));
}

} // namespace ValueHash
