#pragma once

#include "Platform/KeyStore/KeyStore.h"

#include <QMap>

#include <functional>

// A key store in memory for tests: it holds a key or none, can be made unreachable or failing,
// and counts the calls made to it.
class FakeKeyStore final : public KeyStore {
public:
    std::optional<QByteArray> stored;
    // Named items, by name.
    QMap<QString, QByteArray> items;
    // When set, every read answers with this error.
    std::optional<Error> readError;
    // When set, every store answers with this error and keeps nothing.
    std::optional<Error> storeError;
    int reads = 0;
    int stores = 0;
    // Called at the start of every read of the vault key, on the reading thread: a test holds
    // the read there.
    std::function<void()> beforeKeyRead;

    void makeUnavailable(const QString &message = QStringLiteral("no Secret Service on the bus"))
    {
        readError = storeError = error(unavailable, message);
    }
    void makeFailing(const QString &message = QStringLiteral("the keyring is locked"))
    {
        readError = storeError = error(failed, message);
    }

    Result<std::optional<QByteArray>> readVaultKey() override
    {
        if (beforeKeyRead)
            beforeKeyRead();
        ++reads;
        if (readError)
            return *readError;
        return stored;
    }

    Result<void> storeVaultKey(const QByteArray &data) override
    {
        ++stores;
        if (storeError)
            return *storeError;
        stored = data;
        return {};
    }

    Result<std::optional<QByteArray>> readItem(const QString &name) override
    {
        ++reads;
        if (readError)
            return *readError;
        const auto it = items.constFind(name);
        return it == items.cend() ? std::optional<QByteArray>() : std::optional<QByteArray>(*it);
    }

    Result<void> storeItem(const QString &name, const QByteArray &data) override
    {
        ++stores;
        if (storeError)
            return *storeError;
        items.insert(name, data);
        return {};
    }

    Result<void> deleteItem(const QString &name) override
    {
        if (storeError)
            return *storeError;
        items.remove(name);
        return {};
    }
};
