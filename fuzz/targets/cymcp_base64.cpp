// The base64 of the run exchange: any text decodes or fails, and what decodes is found again
// through the encoder.

#include "Base64.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    if (const auto bytes = Base64::decode(text)) {
        if (Base64::decode(Base64::encode(*bytes)) != bytes) {
            std::fprintf(stderr, "property broken: encode and decode disagree\n");
            std::abort();
        }
    }
    if (Base64::decode(Base64::encode(text)) != std::string(text)) {
        std::fprintf(stderr, "property broken: the encoding of the bytes does not decode to them\n");
        std::abort();
    }
    return 0;
}
