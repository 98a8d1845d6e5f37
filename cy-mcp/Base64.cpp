/*
 * Converts between bytes and padded base64 by packing each group of three bytes into a 24-bit
 * number and cutting it into four 6-bit digits, or the reverse. Both directions rest on the same
 * alphabet, since the decoding table is derived from it at compile time.
 */
#include "Base64.h"

#include <array>
#include <cstdint>

namespace Base64 {

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Maps each byte to its digit, or to -1 outside the alphabet. "=" is also -1, which is how
// decode() refuses padding in the wrong place.
constexpr std::array<int8_t, 256> makeValues()
{
    std::array<int8_t, 256> values{};
    for (auto &v : values)
        v = -1;
    for (int i = 0; i < 64; ++i)
        values[uint8_t(alphabet[i])] = int8_t(i);
    return values;
}

constexpr std::array<int8_t, 256> values = makeValues();

} // namespace

std::string encode(std::string_view bytes)
{
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Without the uint8_t casts, a byte from 0x80 up could sign-extend and overwrite its
        // neighbours' bits.
        const uint32_t n = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8
            | uint8_t(bytes[i + 2]);
        out += alphabet[n >> 18];
        out += alphabet[(n >> 12) & 63];
        out += alphabet[(n >> 6) & 63];
        out += alphabet[n & 63];
    }
    const size_t rest = bytes.size() - i;
    if (rest > 0) {
        // A single byte "A" (0x41) gives n = 0x410000, whose top two digits are both 16: "QQ==".
        uint32_t n = uint32_t(uint8_t(bytes[i])) << 16;
        if (rest == 2)
            n |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        out += alphabet[n >> 18];
        out += alphabet[(n >> 12) & 63];
        out += rest == 2 ? alphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::string> decode(std::string_view text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    size_t padding = 0;
    if (!text.empty() && text.back() == '=')
        padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        const size_t digits = last ? 4 - padding : 4;
        uint32_t n = 0;
        for (size_t k = 0; k < 4; ++k) {
            // Padding places add zero bits, so n is always a full 24 bits and the shifts below
            // hold.
            int v = 0;
            if (k < digits) {
                v = values[uint8_t(text[i + k])];
                if (v < 0)
                    return std::nullopt;
            }
            n = n << 6 | uint32_t(v);
        }
        // Two digits yield one byte, three yield two, and four yield three.
        out += char(n >> 16);
        if (digits > 2)
            out += char((n >> 8) & 0xFF);
        if (digits > 3)
            out += char(n & 0xFF);
    }
    return out;
}

} // namespace Base64
