#include "Detection/SecureRandom.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <cstring>

SecureRandom::~SecureRandom()
{
    OPENSSL_cleanse(m_buffer.data(), m_buffer.size());
}

std::optional<quint64> SecureRandom::next()
{
    if (m_used + sizeof(quint64) > m_buffer.size()) {
        if (RAND_bytes(m_buffer.data(), int(m_buffer.size())) != 1)
            return std::nullopt;
        m_used = 0;
    }
    quint64 r = 0;
    std::memcpy(&r, m_buffer.data() + m_used, sizeof r);
    OPENSSL_cleanse(m_buffer.data() + m_used, sizeof r);
    m_used += sizeof r;
    return r;
}

std::optional<quint64> SecureRandom::uniform(quint64 n)
{
    if (n == 0)
        return std::nullopt;
    // (2^64 - n) mod n, computed in 64 bits: the count of low halves to refuse.
    const quint64 threshold = (0 - n) % n;
    for (;;) {
        const std::optional<quint64> r = next();
        if (!r)
            return std::nullopt;
        const unsigned __int128 product = static_cast<unsigned __int128>(*r) * n;
        if (static_cast<quint64>(product) >= threshold)
            return static_cast<quint64>(product >> 64);
    }
}
