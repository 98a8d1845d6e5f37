#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

// One request of the cy protocol: connect, send one line, read the one reply line.
namespace CyClient {

struct Reply {
    // The decoded payload of an "OK" reply.
    std::string payload;
    // The message of an "ERR" reply, or why there was no usable reply; empty when OK.
    std::string failure;
    bool ok() const { return failure.empty(); }
};

Reply request(const std::string &socketPath, const std::string &line);

// The lines "NAME=base64" of a variable list as (name, value) pairs; none when a line is
// malformed or a name is no shell variable name.
std::optional<std::vector<std::pair<std::string, std::string>>> parseVariables(const std::string &list);

// An ASCII letter or "_", then letters, digits or "_".
bool isShellName(const std::string &name);

} // namespace CyClient
