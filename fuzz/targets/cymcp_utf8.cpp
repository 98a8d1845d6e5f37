// The helper's UTF-8 checks: a repaired text is valid, a valid text is left as it is, and
// trimming stays inside the text.

#include "Utf8.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

void check(bool holds, const char *what)
{
    if (!holds) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const std::string repaired = Utf8::repaired(bytes);
    check(Utf8::isValid(repaired), "a repaired text is not valid UTF-8");
    if (Utf8::isValid(bytes))
        check(repaired == bytes, "a valid text was changed by the repair");
    const std::string_view trimmed = Utf8::trimmedBlanks(repaired);
    check(trimmed.empty()
              || (trimmed.data() >= repaired.data() && trimmed.data() + trimmed.size() <= repaired.data() + repaired.size()),
          "trimming left the text");
    check(Utf8::isValid(trimmed), "trimming cut a character");
    return 0;
}
