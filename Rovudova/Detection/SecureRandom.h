#pragma once

#include <QtGlobal>

#include <array>
#include <optional>

// Uniform random numbers from OpenSSL's cryptographically secure generator, for passwords.
// A failure of the source is reported as none, never papered over with a weaker generator.
// One instance per caller and thread: it buffers random bytes and is not shared.
class SecureRandom {
public:
    SecureRandom() = default;
    SecureRandom(const SecureRandom &) = delete;
    SecureRandom &operator=(const SecureRandom &) = delete;
    // Wipes the random bytes it did not hand out.
    ~SecureRandom();

    // 64 random bits.
    std::optional<quint64> next();
    // A number in 0 ..< n, every one equally likely (n ≥ 1): the high half of r × n for a
    // random r, drawn again while the low half falls in the few values that would favour
    // some results (multiply-and-reject, no modulo bias).
    std::optional<quint64> uniform(quint64 n);

private:
    std::array<unsigned char, 256> m_buffer{};
    size_t m_used = m_buffer.size();
};
