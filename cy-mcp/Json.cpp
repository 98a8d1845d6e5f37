/*
 * Parses JSON text into a tree of Value objects, looks members up in it, and writes strings back
 * out in JSON form. parse() runs a single-use recursive parser whose methods share one cursor; a
 * false from any of them abandons the whole text, so no partial tree reaches the caller. Lookups
 * then return pointers into the tree, which are valid only while that tree lives unchanged.
 */
#include "Json.h"

#include <cmath>
#include <cstdlib>

namespace Json {

namespace {

// Deep enough for any request; shallow enough that a hostile nesting cannot exhaust the stack.
constexpr int maxDepth = 256;

// A recursive-descent parser. `at` is the next unread byte and never passes s.size(), which the
// substr calls rely on, as they throw beyond the end. Each method starts at the first byte of its
// construct and on success leaves `at` just after it.
class Parser
{
public:
    explicit Parser(std::string_view text) : s(text) {}

    std::optional<Value> document()
    {
        Value value;
        if (!parseValue(value, 0))
            return std::nullopt;
        skipSpace();
        // Anything but white space after the value fails the text, so "{} x" is refused.
        if (at != s.size())
            return std::nullopt;
        return value;
    }

private:
    std::string_view s;
    size_t at = 0;

    void skipSpace()
    {
        while (at < s.size() && (s[at] == ' ' || s[at] == '\t' || s[at] == '\n' || s[at] == '\r'))
            ++at;
    }

    bool consume(std::string_view word)
    {
        if (s.substr(at, word.size()) != word)
            return false;
        at += word.size();
        return true;
    }

    // Picks the parser from the first byte. The outermost value has depth 0 and each container
    // adds one, so a value at depth 256 is accepted and one at 257 refused. `out` must be freshly
    // made: "false" and "null" leave its other fields as they were.
    bool parseValue(Value &out, int depth)
    {
        if (depth > maxDepth)
            return false;
        skipSpace();
        if (at >= s.size())
            return false;
        switch (s[at]) {
        case '{': return parseObject(out, depth);
        case '[': return parseArray(out, depth);
        case '"': out.type = Value::Type::String; return parseString(out.string);
        case 't': out.type = Value::Type::Bool; out.boolean = true; return consume("true");
        case 'f': out.type = Value::Type::Bool; return consume("false");
        case 'n': return consume("null");
        // Any other byte ends up here, and parseNumber() refuses it unless it is a minus sign or a
        // digit.
        default: return parseNumber(out);
        }
    }

    bool parseObject(Value &out, int depth)
    {
        out.type = Value::Type::Object;
        ++at;
        skipSpace();
        if (at < s.size() && s[at] == '}') {
            ++at;
            return true;
        }
        // A comma leads back to the demand for a quoted key, so {"a":1,} fails.
        for (;;) {
            skipSpace();
            std::string key;
            if (at >= s.size() || s[at] != '"' || !parseString(key))
                return false;
            skipSpace();
            if (at >= s.size() || s[at] != ':')
                return false;
            ++at;
            Value value;
            if (!parseValue(value, depth + 1))
                return false;
            // Key and value are added together, only once both are parsed: keys[i] always belongs
            // to items[i], which member() depends on. Duplicate keys are all kept.
            out.keys.push_back(std::move(key));
            out.items.push_back(std::move(value));
            skipSpace();
            if (at < s.size() && s[at] == ',') {
                ++at;
                continue;
            }
            if (at < s.size() && s[at] == '}') {
                ++at;
                return true;
            }
            return false;
        }
    }

    bool parseArray(Value &out, int depth)
    {
        out.type = Value::Type::Array;
        ++at;
        skipSpace();
        if (at < s.size() && s[at] == ']') {
            ++at;
            return true;
        }
        for (;;) {
            Value value;
            // After a comma a value must follow: in [1,] the "]" reaches parseNumber() and fails.
            if (!parseValue(value, depth + 1))
                return false;
            out.items.push_back(std::move(value));
            skipSpace();
            if (at < s.size() && s[at] == ',') {
                ++at;
                continue;
            }
            if (at < s.size() && s[at] == ']') {
                ++at;
                return true;
            }
            return false;
        }
    }

    bool hex4(uint32_t &out)
    {
        if (at + 4 > s.size())
            return false;
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = s[at++];
            out <<= 4;
            if (c >= '0' && c <= '9')
                out |= uint32_t(c - '0');
            else if (c >= 'a' && c <= 'f')
                out |= uint32_t(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                out |= uint32_t(c - 'A' + 10);
            else
                return false;
        }
        return true;
    }

    // Appends the UTF-8 form of one code point, in one to four bytes. 0xE9 takes the two-byte
    // branch: 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9. The caller must have replaced surrogates
    // already.
    static void appendCodePoint(std::string &out, uint32_t c)
    {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | c >> 6);
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | c >> 12);
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | c >> 18);
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }

    bool parseString(std::string &out)
    {
        ++at; // the opening quote
        for (;;) {
            if (at >= s.size())
                return false;
            const char c = s[at++];
            if (c == '"')
                return true;
            // Raw control characters must be escaped in JSON. The cast matters: where char is
            // signed, bytes from 0x80 up would otherwise compare below 0x20 and UTF-8 text would
            // be refused.
            if (uint8_t(c) < 0x20)
                return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at >= s.size())
                return false;
            switch (s[at++]) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                uint32_t unit;
                if (!hex4(unit))
                    return false;
                // Code points above 0xFFFF are written as two escapes, a high and then a low
                // surrogate, so the next escape is read ahead here.
                if (unit >= 0xD800 && unit <= 0xDBFF && s.substr(at, 2) == "\\u") {
                    const size_t mark = at;
                    at += 2;
                    uint32_t low;
                    if (!hex4(low))
                        return false;
                    if (low >= 0xDC00 && low <= 0xDFFF) {
                        appendCodePoint(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                        break;
                    }
                    at = mark; // not a pair: the second escape stands on its own
                }
                // A lone surrogate has no UTF-8 form.
                appendCodePoint(out, unit >= 0xD800 && unit <= 0xDFFF ? 0xFFFD : unit);
                break;
            }
            default: return false;
            }
        }
    }

    // Walks the JSON number grammar before converting, because strtod alone would also take forms
    // such as "inf" or hexadecimal. "-", ".5" and "1." fail here.
    bool parseNumber(Value &out)
    {
        const size_t begin = at;
        const auto digits = [&] {
            const size_t from = at;
            while (at < s.size() && s[at] >= '0' && s[at] <= '9')
                ++at;
            return at > from;
        };
        if (at < s.size() && s[at] == '-')
            ++at;
        // A leading zero stands alone: for "01" the number ends after "0", and the leftover "1"
        // makes the caller fail.
        if (at < s.size() && s[at] == '0')
            ++at;
        else if (!digits())
            return false;
        if (at < s.size() && s[at] == '.') {
            ++at;
            if (!digits())
                return false;
        }
        if (at < s.size() && (s[at] == 'e' || s[at] == 'E')) {
            ++at;
            if (at < s.size() && (s[at] == '+' || s[at] == '-'))
                ++at;
            if (!digits())
                return false;
        }
        out.type = Value::Type::Number;
        // The helper never sets a locale, so strtod reads the JSON form; it also turns an
        // exponent out of range into an infinity or zero instead of failing the text.
        out.number = std::strtod(std::string(s.substr(begin, at - begin)).c_str(), nullptr);
        return true;
    }
};

} // namespace

const Value *Value::member(std::string_view key) const
{
    if (type != Type::Object)
        return nullptr;
    // Searching from the back makes the last of several equal keys win: {"a":1,"a":2} gives 2 for
    // "a".
    for (size_t i = keys.size(); i-- > 0;) {
        if (keys[i] == key)
            return &items[i];
    }
    return nullptr;
}

// Null covers both a missing member and one of another type, so callers need a single check.
const std::string *Value::stringMember(std::string_view key) const
{
    const Value *value = member(key);
    return value && value->type == Type::String ? &value->string : nullptr;
}

std::optional<int64_t> Value::integral() const
{
    // The value decides, not the spelling: 1e3 gives 1000 and 1.5 gives nothing. Infinity needs
    // its own test, since it equals its own truncation.
    if (type != Type::Number || !std::isfinite(number) || std::trunc(number) != number)
        return std::nullopt;
    // 2^63 is the first double outside int64_t.
    if (number < -9223372036854775808.0 || number >= 9223372036854775808.0)
        return std::nullopt;
    return int64_t(number);
}

std::optional<Value> parse(std::string_view text)
{
    return Parser(text).document();
}

// Adds the text to `out` with its surrounding quotes. Stretches that need no escape are copied in
// one piece, and bytes from 0x80 up count among them, so UTF-8 passes through unchanged.
void appendString(std::string &out, std::string_view utf8)
{
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    size_t plain = 0; // start of the run of bytes that need no escape
    for (size_t i = 0; i < utf8.size(); ++i) {
        const uint8_t c = uint8_t(utf8[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(utf8.substr(plain, i - plain));
        plain = i + 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    // Copies what follows the last escape, or the whole text when there was none.
    out.append(utf8.substr(plain));
    out += '"';
}

} // namespace Json
