#pragma once

#include <cstddef>
#include <functional>
#include <string>

// The read loop of the small programs' one-request clients (cy, the browser relay): the
// application answers on their socket and closes it.
namespace ReadLoop {

enum class End {
    Enough,  // `enough` held after a read
    Closed,  // the input ended
    Failed,  // a read failed
    TooLong, // more than the limit arrived
};

// Appends what `fd` gives to `into`, up to 64 KiB a read (a read cut short by a signal is
// repeated), until `enough(into)` holds after a read, the input ends, a read fails or `into`
// holds more than `limit` bytes; what stopped it.
End readInto(int fd, std::string &into, std::size_t limit, const std::function<bool(const std::string &)> &enough = {});

} // namespace ReadLoop
