#pragma once

#include "AppLock.h"
#include "BrowserBridge.h"
#include "FakeAuthenticator.h"
#include "FakeOneShotTimer.h"
#include "FakeSystemSounds.h"
#include "SuggestionPanel.h"
#include "Toaster.h"
#include "VaultStoreFixture.h"
#include "../SocketExchange.h"

#include <QCoroTask>
#include <QTest>

#include <arpa/inet.h>
#include <future>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// A browser bridge on a free loopback port over a vault store in a temporary folder: the lock
// open, an authenticator that answers yes until told otherwise, clocks that stand still (the
// wall clock of the rate limit, the timer of the pairing card), silent sounds and a panel of
// its own.
struct BrowserBridgeFixture : VaultStoreFixture {
    FakeAuthenticator authenticator;
    AppLock lock{*defaults, clock, authenticator};
    FakeSystemSounds sounds;
    FakeOneShotTimer *panelTimer = new FakeOneShotTimer;
    SuggestionPanel panel{SuggestionPanel::Services{*defaults, sounds}, std::unique_ptr<OneShotTimer>(panelTimer)};
    Toaster toaster;
    FakeOneShotTimer *pairTimer = new FakeOneShotTimer;
    std::unique_ptr<BrowserBridge> bridge;

    explicit BrowserBridgeFixture(quint16 port = 0)
    {
        lock.setLocked(false);
        lock.bindVaultStore(*store);
        load();
        bridge = std::make_unique<BrowserBridge>(
            BrowserBridge::Services{*defaults, clock, lock, *store, panel, sounds, toaster},
            std::unique_ptr<OneShotTimer>(pairTimer), port);
    }

    // A fresh bridge over the same settings: the next run of the application.
    void restartBridge()
    {
        pairTimer = new FakeOneShotTimer;
        bridge = std::make_unique<BrowserBridge>(
            BrowserBridge::Services{*defaults, clock, lock, *store, panel, sounds, toaster},
            std::unique_ptr<OneShotTimer>(pairTimer), 0);
    }

    QByteArray host() const { return "127.0.0.1:" + QByteArray::number(bridge->port()); }
};

// Connects to 127.0.0.1:port, sends the pieces (with a pause between them), then ends its side
// when `endSending` says so and reads until the server closes (20 s at most).
inline Exchange exchange(quint16 port, const QList<QByteArray> &pieces, bool endSending = true,
                         std::chrono::milliseconds pause = std::chrono::milliseconds(20))
{
    Exchange result;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return result;
    }
    talk(fd, pieces, pause, endSending, true, result);
    return result;
}

// Runs `work` on another thread while this thread's event loop serves the bridge.
template <typename Work>
auto serveWhile(Work &&work, int timeoutMs = 60000)
{
    auto future = std::async(std::launch::async, std::forward<Work>(work));
    [[maybe_unused]] const bool ready = QTest::qWaitFor([&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                    timeoutMs);
    return future.get();
}
