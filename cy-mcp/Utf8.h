#pragma once

#include <string>
#include <string_view>

// UTF-8 handling of the helper: everything it relays or reports is UTF-8 text, and bytes that
// are not valid UTF-8 become U+FFFD instead of passing through or failing the line.
namespace Utf8 {

bool isValid(std::string_view bytes);

// The bytes with each maximal invalid subpart replaced by U+FFFD (the Unicode recommended
// practice, so a character cut at the end of a buffer becomes exactly one U+FFFD).
std::string repaired(std::string_view bytes);

// Valid UTF-8 without the horizontal tabs and Unicode space separators (Zs) at both ends.
std::string_view trimmedBlanks(std::string_view text);

} // namespace Utf8
