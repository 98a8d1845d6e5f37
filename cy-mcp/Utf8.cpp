/*
 * Checks, repairs and trims UTF-8 text held in byte views. The public functions walk the bytes by
 * sequence, and sequenceLength tells them where a sequence ends and whether it is valid. The sign
 * of its result is the verdict and the magnitude is the step, which lets repaired move past bad
 * bytes. No state is kept between calls.
 */
#include "Utf8.h"

#include <cstdint>

namespace Utf8 {

namespace {

// Length of the valid sequence that starts at `at`, or the length of its maximal invalid
// subpart negated (at least 1 byte) when it is not valid.
int sequenceLength(std::string_view s, size_t at)
{
    const auto byte = [&](size_t i) { return uint8_t(s[i]); };
    const uint8_t lead = byte(at);
    if (lead < 0x80)
        return 1;
    int length;
    uint8_t low = 0x80, high = 0xBF; // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // These narrower second-byte ranges refuse overlong forms (E0, F0), surrogates (ED) and
        // code points above U+10FFFF (F4). ED A0 80 thus fails at its second byte and returns -1,
        // and repaired turns it into three U+FFFD.
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return -1;
    }
    for (int i = 1; i < length; ++i) {
        if (at + i >= s.size())
            return -i;
        const uint8_t b = byte(at + i);
        const bool ok = i == 1 ? (b >= low && b <= high) : (b >= 0x80 && b <= 0xBF);
        if (!ok)
            return -i;
    }
    return length;
}

// Needs a positive length that sequenceLength returned for this position, since nothing is checked
// here. E3 80 80 gives 3 << 12 | 0 | 0 = 0x3000, a blank.
uint32_t decodeAt(std::string_view s, size_t at, int length)
{
    const auto byte = [&](size_t i) { return uint32_t(uint8_t(s[i])); };
    switch (length) {
    case 1: return byte(at);
    case 2: return (byte(at) & 0x1F) << 6 | (byte(at + 1) & 0x3F);
    case 3: return (byte(at) & 0x0F) << 12 | (byte(at + 1) & 0x3F) << 6 | (byte(at + 2) & 0x3F);
    default:
        return (byte(at) & 0x07) << 18 | (byte(at + 1) & 0x3F) << 12 | (byte(at + 2) & 0x3F) << 6
            | (byte(at + 3) & 0x3F);
    }
}

bool isBlank(uint32_t c)
{
    // U+0009 and the general category Zs, which Unicode keeps stable.
    return c == 0x09 || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A)
        || c == 0x202F || c == 0x205F || c == 0x3000;
}

} // namespace

bool isValid(std::string_view bytes)
{
    size_t i = 0;
    while (i < bytes.size()) {
        // Most relayed lines are ASCII JSON: skip eight plain bytes at a time.
        while (i + 8 <= bytes.size()) {
            uint64_t word;
            __builtin_memcpy(&word, bytes.data() + i, 8);
            // The mask tests the top bit of all eight bytes, so one non-ASCII byte leaves the
            // block to sequenceLength.
            if (word & 0x8080808080808080ULL)
                break;
            i += 8;
        }
        // The fast loop may have used up the text, and sequenceLength reads its first byte without
        // a bounds check.
        if (i >= bytes.size())
            break;
        const int length = sequenceLength(bytes, i);
        if (length < 0)
            return false;
        i += size_t(length);
    }
    return true;
}

std::string repaired(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        const int length = sequenceLength(bytes, i);
        if (length > 0) {
            out.append(bytes.substr(i, size_t(length)));
            i += size_t(length);
        } else {
            out.append("\xEF\xBF\xBD");
            i += size_t(-length);
        }
    }
    return out;
}

std::string_view trimmedBlanks(std::string_view text)
{
    size_t begin = 0;
    while (begin < text.size()) {
        const int length = sequenceLength(text, begin);
        if (length < 0 || !isBlank(decodeAt(text, begin, length)))
            break;
        begin += size_t(length);
    }
    size_t end = text.size();
    while (end > begin) {
        size_t start = end - 1;
        while (start > begin && (uint8_t(text[start]) & 0xC0) == 0x80)
            --start;
        // The start was found by backing over continuation bytes; the sequence there must reach
        // exactly to end, otherwise the tail is malformed and trimming stops.
        const int length = sequenceLength(text, start);
        if (length != int(end - start) || !isBlank(decodeAt(text, start, length)))
            break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

} // namespace Utf8
