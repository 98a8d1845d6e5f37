#pragma once

#include <QLoggingCategory>

// Moments on the user's way through an unlock or an approval, at debug level in
// "com.zureriziv.rovudova.timing" (off unless QT_LOGGING_RULES asks): each step with the
// monotonic clock in milliseconds, so that a wait can be split into its parts by a person
// reading the log, or by a benchmark in another process, which reads the same clock.
Q_DECLARE_LOGGING_CATEGORY(lcTiming)

namespace Moments {

// Writes "<step> <milliseconds>" when the category's debug level is on; any thread.
void mark(const char *step);

} // namespace Moments
