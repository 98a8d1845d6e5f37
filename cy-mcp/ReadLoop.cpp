/*
 * Collects a descriptor's bytes in the caller's string and reports which condition stopped the
 * reading.
 */
#include "ReadLoop.h"

#include <cerrno>
#include <unistd.h>

namespace ReadLoop {

End readInto(int fd, std::string &into, std::size_t limit, const std::function<bool(const std::string &)> &enough)
{
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return End::Failed;
        if (n == 0)
            return End::Closed;
        into.append(buffer, std::size_t(n));
        // Checked after the append, so `into` may overshoot the limit by one read; exactly `limit`
        // bytes still pass.
        if (into.size() > limit)
            return End::TooLong;
        if (enough && enough(into))
            return End::Enough;
    }
}

} // namespace ReadLoop
