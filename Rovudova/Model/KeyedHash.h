#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <memory>

// HMAC-SHA-256 under one key, for many short messages: the key is taken in once and each
// message costs only its own blocks. Gives exactly what QMessageAuthenticationCode gives for
// the same key and message, so stored hashes keep their values.
class KeyedHash {
public:
    explicit KeyedHash(QByteArrayView key);
    ~KeyedHash();
    KeyedHash(const KeyedHash &) = delete;
    KeyedHash &operator=(const KeyedHash &) = delete;

    // The 32-byte digest of a message.
    QByteArray of(QByteArrayView message) const;

private:
    struct Context;
    std::unique_ptr<Context> m_keyed;
};
