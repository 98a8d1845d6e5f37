#include "Model/KeyedHash.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>

#include <cstdlib>

struct KeyedHash::Context {
    EVP_MAC *mac = nullptr;
    EVP_MAC_CTX *ctx = nullptr;
    ~Context()
    {
        EVP_MAC_CTX_free(ctx);
        EVP_MAC_free(mac);
    }
};

namespace {
// OpenSSL fails these only when it is out of memory or its default provider is missing, and the
// vault's other keys would fail just the same: nothing to go on with.
void require(bool ok)
{
    if (!ok)
        std::abort();
}
} // namespace

KeyedHash::KeyedHash(QByteArrayView key) : m_keyed(std::make_unique<Context>())
{
    m_keyed->mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    require(m_keyed->mac);
    m_keyed->ctx = EVP_MAC_CTX_new(m_keyed->mac);
    require(m_keyed->ctx);
    char digest[] = "SHA256";
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                                 OSSL_PARAM_construct_end()};
    require(EVP_MAC_init(m_keyed->ctx, reinterpret_cast<const unsigned char *>(key.data()), size_t(key.size()),
                         params) == 1);
}

KeyedHash::~KeyedHash() = default;

QByteArray KeyedHash::of(QByteArrayView message) const
{
    // A copy of the keyed state per message: the key's own blocks are hashed once, in the
    // constructor.
    EVP_MAC_CTX *ctx = EVP_MAC_CTX_dup(m_keyed->ctx);
    require(ctx);
    require(EVP_MAC_update(ctx, reinterpret_cast<const unsigned char *>(message.data()), size_t(message.size())) == 1);
    QByteArray out(32, Qt::Uninitialized);
    size_t written = 0;
    require(EVP_MAC_final(ctx, reinterpret_cast<unsigned char *>(out.data()), &written, size_t(out.size())) == 1);
    EVP_MAC_CTX_free(ctx);
    require(written == size_t(out.size()));
    return out;
}
