#include "LineReader.h"

#include "Utf8.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <unistd.h>

std::optional<std::string_view> LineReader::readLine()
{
    for (;;) {
        const size_t from = std::max(start, scanned);
        if (const void *found = std::memchr(buffer.data() + from, '\n', buffer.size() - from)) {
            const size_t end = size_t(static_cast<const char *>(found) - buffer.data());
            const std::string_view line(buffer.data() + start, end - start);
            start = scanned = end + 1;
            lineFeed = true;
            return decoded(line);
        }
        scanned = buffer.size();
        if (atEnd || !fill()) {
            atEnd = true;
            if (start >= buffer.size())
                return std::nullopt;
            const std::string_view line(buffer.data() + start, buffer.size() - start);
            start = scanned = buffer.size();
            lineFeed = false;
            return decoded(line);
        }
    }
}

bool LineReader::fill()
{
    // Drop what was returned before the buffer grows, so that a stream of short lines keeps
    // it small and a long line is never moved more than a few times.
    if (start > 0 && (start == buffer.size() || start >= buffer.size() / 2)) {
        buffer.erase(0, start);
        scanned -= start;
        start = 0;
    }
    constexpr size_t chunk = 65536;
    const size_t used = buffer.size();
    buffer.resize(used + chunk);
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data() + used, chunk);
        if (n > 0) {
            buffer.resize(used + size_t(n));
            return true;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            // A descriptor inherited in non-blocking mode: wait instead of taking it for the end.
            pollfd p{fd, POLLIN, 0};
            ::poll(&p, 1, -1);
            continue;
        }
        buffer.resize(used);
        return false;
    }
}

std::string_view LineReader::decoded(std::string_view bytes)
{
    if (Utf8::isValid(bytes))
        return bytes;
    repaired = Utf8::repaired(bytes);
    return repaired;
}
