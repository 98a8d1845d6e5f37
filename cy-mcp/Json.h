#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The little JSON the helper needs: reading the object of a run request and writing the
// compact object of its result.
namespace Json {

struct Value
{
    enum class Type { Null, Bool, Number, String, Array, Object };

    Type type = Type::Null;
    bool boolean = false;
    double number = 0;
    std::string string;
    // Elements of an array; values of an object, whose names are in `keys` at the same index.
    std::vector<Value> items;
    std::vector<std::string> keys;

    // The member named `key` of an object (the last one when a name repeats), else nothing.
    const Value *member(std::string_view key) const;
    // A string member, or nothing when it is missing or of another type.
    const std::string *stringMember(std::string_view key) const;
    // The value of a number whose value is whole and fits 64 bits (120 and 120.0 alike).
    std::optional<int64_t> integral() const;
};

// Parses one JSON text (RFC 8259) of valid UTF-8; nothing on any error, trailing text included.
std::optional<Value> parse(std::string_view text);

// Appends `utf8` as a JSON string literal with its quotes.
void appendString(std::string &out, std::string_view utf8);

} // namespace Json
