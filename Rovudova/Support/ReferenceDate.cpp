#include "Support/ReferenceDate.h"

#include <cmath>

namespace ReferenceDate {

double secondsSince2001(const QDateTime &date)
{
    return double(date.toMSecsSinceEpoch()) / 1000.0 - double(offsetFrom1970);
}

std::optional<QDateTime> fromSecondsSince2001(double seconds)
{
    const double msecs = std::round((seconds + double(offsetFrom1970)) * 1000.0);
    // QDateTime's own range is far wider; this keeps the conversion to qint64 exact.
    if (!std::isfinite(msecs) || std::abs(msecs) > 9.0e15)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(msecs), Qt::UTC);
}

} // namespace ReferenceDate
