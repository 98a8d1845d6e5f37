#pragma once

#include "../SocketExchange.h"
#include "Core/Toaster.h"
#include "FakeAuthenticator.h"
#include "Platform/Sound/FakeSystemSounds.h"
#include "Platform/Timer/FakeOneShotTimer.h"
#include "Suggestions/SuggestionPanel.h"
#include "Vault/AppLock.h"
#include "VaultStoreFixture.h"
#include "Watchers/BrowserBridge.h"

#include <QCoroTask>
#include <QTest>

#include <cstring>
#include <future>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// A browser bridge on a socket in a temporary folder over a vault store there: the lock open,
// an authenticator that answers yes until told otherwise, clocks that stand still (the wall
// clock of the rate limit, the timer of the pairing card), silent sounds and a panel of its
// own. No host manifest is written unless a test gives the bridge places that ask for it.
struct BrowserBridgeFixture : VaultStoreFixture {
    FakeAuthenticator authenticator;
    AppLock lock{*defaults, clock, authenticator};
    FakeSystemSounds sounds;
    FakeOneShotTimer *panelTimer = new FakeOneShotTimer;
    SuggestionPanel panel{SuggestionPanel::Services{*defaults, sounds}, std::unique_ptr<OneShotTimer>(panelTimer)};
    Toaster toaster;
    FakeOneShotTimer *pairTimer = new FakeOneShotTimer;
    std::unique_ptr<BrowserBridge> bridge;

    BrowserBridgeFixture() : BrowserBridgeFixture(BrowserBridge::Places{}) {}

    explicit BrowserBridgeFixture(BrowserBridge::Places places)
    {
        lock.setLocked(false);
        lock.bindVaultStore(*store);
        load();
        if (places.socketPath.isEmpty())
            places.socketPath = socketPath();
        bridge = std::make_unique<BrowserBridge>(
            BrowserBridge::Services{*defaults, clock, lock, *store, panel, sounds, toaster},
            std::unique_ptr<OneShotTimer>(pairTimer), places);
    }

    QString socketPath() const { return dir.filePath(QStringLiteral("browser.sock")); }

    // A fresh bridge over the same settings: the next run of the application.
    void restartBridge()
    {
        pairTimer = new FakeOneShotTimer;
        const BrowserBridge::Places places = bridge ? bridge->places() : BrowserBridge::Places{socketPath(), {}, {}};
        bridge.reset();
        bridge = std::make_unique<BrowserBridge>(
            BrowserBridge::Services{*defaults, clock, lock, *store, panel, sounds, toaster},
            std::unique_ptr<OneShotTimer>(pairTimer), places);
    }
};

// A stream socket connected to the unix socket at `path`, or -1.
inline int connectTo(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Connects to the bridge's socket at `path`, sends the pieces (with a pause between them),
// then ends its side when `endSending` says so and reads until the server closes (20 s at most).
inline Exchange exchange(const QString &path, const QList<QByteArray> &pieces, bool endSending = true,
                         std::chrono::milliseconds pause = std::chrono::milliseconds(20))
{
    Exchange result;
    const int fd = connectTo(path);
    if (fd < 0)
        return result;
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
