#pragma once

#include "Platform/KeyStore/SecretServiceKeyStore.h"
#include "TestSessionBus.h"

#include <QTest>

// Starts the private bus and gnome-keyring on it, and waits until the keyring answers the
// Secret Service: it needs a moment to claim its name on the bus. False with a reason when it
// never does.
inline bool startKeyringOnPrivateBus(TestSessionBus &bus, QString *why)
{
    if (!bus.start(why) || !bus.startKeyring(why))
        return false;
    SecretServiceKeyStore store;
    QString last;
    const bool ready = QTest::qWaitFor([&] {
        const Result<std::optional<QByteArray>> r = store.readVaultKey();
        last = r ? QString() : r.errorMessage();
        return r.ok();
    }, 20000);
    if (!ready && why)
        *why = QStringLiteral("the keyring never answered: ") + last;
    return ready;
}
