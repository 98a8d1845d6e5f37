#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

// One request of the cy protocol: connect, send one line, read the one reply line. The memory
// of the program is hidden (Hardening::hideMemory) before the reply is read.
namespace CyClient {

struct Reply {
    // The decoded payload of an "OK" reply.
    std::string payload;
    // The message of an "ERR" reply, or why there was no usable reply; empty when OK.
    std::string failure;
    bool ok() const { return failure.empty(); }
};

// The most bytes of a request line, its line feed included, that the application reads.
inline constexpr size_t maxLineBytes = 4096;

// A line longer than maxLineBytes with its feed is refused here, before any connection: the
// application would refuse it too, and only after the bytes were sent.
Reply request(const std::string &socketPath, const std::string &line);
// The failure of such a line: it says which limit it is over.
std::string lineTooLongFailure(size_t bytes);

// The lines "NAME=base64" of a variable list as (name, value) pairs; none when a line is
// malformed or a name is no shell variable name.
std::optional<std::vector<std::pair<std::string, std::string>>> parseVariables(const std::string &list);

// An ASCII letter or "_", then letters, digits or "_".
bool isShellName(const std::string &name);

} // namespace CyClient
