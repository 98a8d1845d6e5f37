#pragma once

#include "Support/Result.h"

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>

#include <optional>

// Where the vault key lives outside the vault. A backend answers three ways: the stored
// bytes, a definite "no such item", or an error. Only the definite answer may ever lead to a
// new key: a backend that cannot be reached says so with an error, never with "no item".
class KeyStore {
public:
    // Errors carry the backend's own message under this domain.
    static constexpr QLatin1StringView errorDomain{"KeychainError"};
    enum ErrorCode {
        // Nothing answers: no session bus, or no Secret Service on it.
        unavailable = 1,
        // The backend answered but failed: locked, refused, timed out, unreadable file.
        failed = 2,
        // No backend holds a key, yet a vault sealed under one exists: the key is out of
        // reach for now (its record lost, its keyring not running), not gone.
        missingForVault = 3,
    };
    static Error error(ErrorCode code, const QString &backendMessage)
    {
        return Error{backendMessage, QString(errorDomain), code};
    }

    virtual ~KeyStore() = default;

    // The stored key bytes, or none when the backend definitely holds no key.
    virtual Result<std::optional<QByteArray>> readVaultKey() = 0;
    // Adds the key. The store never replaces or deletes a stored key itself.
    virtual Result<void> storeVaultKey(const QByteArray &data) = 0;

    // Named items beside the vault key ("cloud-key.<user>"), with the same three answers as
    // the key. Unlike the vault key an item may be replaced and deleted: deleting one that is
    // not there succeeds.
    virtual Result<std::optional<QByteArray>> readItem(const QString &name) = 0;
    virtual Result<void> storeItem(const QString &name, const QByteArray &data) = 0;
    virtual Result<void> deleteItem(const QString &name) = 0;

    // Item names are ours, but they end up in file names: letters, digits and ".@+_-", not
    // starting with a dot.
    static bool isValidItemName(const QString &name)
    {
        if (name.isEmpty() || name.size() > 200 || name.startsWith(QLatin1Char('.')))
            return false;
        for (const QChar c : name) {
            const bool allowed = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
                || c == u'.' || c == u'@' || c == u'+' || c == u'_' || c == u'-';
            if (!allowed)
                return false;
        }
        return true;
    }
};
