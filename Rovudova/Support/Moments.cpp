#include "Support/Moments.h"

#include <chrono>

Q_LOGGING_CATEGORY(lcTiming, "com.zureriziv.rovudova.timing", QtInfoMsg)

namespace Moments {

void mark(const char *step)
{
    if (!lcTiming().isDebugEnabled())
        return;
    // steady_clock is CLOCK_MONOTONIC here: the same instant in every process on the machine.
    const double milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
    qCDebug(lcTiming, "%s %.3f", step, milliseconds);
}

} // namespace Moments
