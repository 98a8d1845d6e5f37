#pragma once

#include <optional>
#include <string>
#include <string_view>

// Standard base64 (RFC 4648 alphabet with "+" and "/", padded with "=", no line breaks), the
// form both sides of the run exchange write.
namespace Base64 {

std::string encode(std::string_view bytes);

// Nothing when the text is not padded base64: a length that is not a multiple of four, a
// character outside the alphabet (line breaks included) or "=" anywhere but the end.
std::optional<std::string> decode(std::string_view text);

} // namespace Base64
