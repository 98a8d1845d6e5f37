#pragma once

#include <QDateTime>

#include <optional>

// Dates kept as seconds since 1 January 2001 00:00 UTC: the form that a few stored lists (the
// agent projects, the browser pairings) use, unlike every other JSON we write.
namespace ReferenceDate {

// 2001-01-01 00:00:00 UTC in seconds since 1970.
inline constexpr qint64 offsetFrom1970 = 978307200;

double secondsSince2001(const QDateTime &date);
// None for a number no date can stand for (not finite, or far out of range).
std::optional<QDateTime> fromSecondsSince2001(double seconds);

} // namespace ReferenceDate
