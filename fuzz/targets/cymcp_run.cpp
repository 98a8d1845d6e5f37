// The payload of a "#RUN" line: any text is a checked request or none, and never runs anything
// here (the parse is all this target reaches).

#include "RunRequest.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string home = "/home/fuzz";
    const std::string_view payload(reinterpret_cast<const char *>(data), size);
    parseRunRequest(payload, home);
    return 0;
}
