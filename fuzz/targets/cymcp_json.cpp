// The JSON of the helper's run requests: any bytes parse or fail, and a string it reads comes
// back from its own writer as the same string.

#include "Json.h"
#include "Utf8.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

void checkStrings(const Json::Value &value)
{
    if (value.type == Json::Value::Type::String) {
        std::string written;
        Json::appendString(written, value.string);
        const auto again = Json::parse(written);
        if (!again || again->type != Json::Value::Type::String || again->string != value.string) {
            std::fprintf(stderr, "property broken: a string does not survive the writer\n");
            std::abort();
        }
    }
    for (const Json::Value &item : value.items)
        checkStrings(item);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    if (const auto value = Json::parse(text)) {
        checkStrings(*value);
        value->integral();
        value->member("id");
        value->stringMember("command");
    }
    // The writer takes any bytes the helper relays (already repaired to UTF-8).
    std::string written;
    Json::appendString(written, Utf8::repaired(text));
    if (!Json::parse(written)) {
        std::fprintf(stderr, "property broken: the writer's string does not parse\n");
        std::abort();
    }
    return 0;
}
