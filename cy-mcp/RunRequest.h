#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One run request of the application ("#RUN " + base64 of a JSON object), checked.
struct RunRequest
{
    std::string id;
    std::string command;
    std::vector<std::pair<std::string, std::string>> env;
    std::string cwd;
    int64_t timeout = 120;
};

// The request of a "#RUN" payload: padded base64 of a UTF-8 JSON object with the strings "id"
// and "command"; "env" is used only when every member is a string, "cwd" (else `home`) and a
// whole-number "timeout" when present. Nothing for anything else: such a request is dropped.
std::optional<RunRequest> parseRunRequest(std::string_view payload, const std::string &home);
