#pragma once

#include "Agent/MCPServer.h"
#include "BridgeFixture.h"
#include "MCPPeer.h"
#include "Platform/Sound/FakeSystemSounds.h"
#include "Platform/Timer/FakeOneShotTimer.h"
#include "Suggestions/SuggestionPanel.h"

#include <sys/socket.h>

// The MCP server over the bridge fixture, with a suggestion panel whose sounds and time are
// fakes, and one session whose cy-mcp end (the peer) the test plays.
struct MCPServerFixture : BridgeFixture {
    static inline const AgentCaller claude = BridgeFixture::claude();

    FakeSystemSounds sounds;
    // Owned by the panel.
    FakeOneShotTimer *hideTimer = nullptr;
    std::unique_ptr<SuggestionPanel> panel;
    std::unique_ptr<MCPServer> server;
    std::unique_ptr<MCPPeer> peer;

    MCPServerFixture()
    {
        auto timer = std::make_unique<FakeOneShotTimer>();
        hideTimer = timer.get();
        panel = std::make_unique<SuggestionPanel>(SuggestionPanel::Services{*defaults, sounds}, std::move(timer));
        server = std::make_unique<MCPServer>(
            MCPServer::Services{*bridge, lock, *store, clock, QStringLiteral("/home/real"), *panel});
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
            qFatal("socketpair failed");
        server->open(fds[0], claude);
        peer = std::make_unique<MCPPeer>(fds[1]);
    }

    ~MCPServerFixture()
    {
        // The session ends when its peer goes; the server then lets it go on the main thread.
        peer.reset();
        QTest::qWaitFor([this] { return server->sessionCount() == 0; });
    }

    // The reply to one tools/call.
    QJsonObject callTool(int id, const char *tool, const QJsonObject &arguments)
    {
        peer->line(call(id, tool, arguments));
        return parse(peer->next());
    }
};

// 2,000 characters in which no four in a row come back elsewhere: long enough for a cut to
// fall inside.
inline QString longValue()
{
    QString value;
    for (int i = 0; value.size() < 2000; ++i)
        value += QStringLiteral("k%1-").arg(i, 4, 16, QLatin1Char('0'));
    value.truncate(2000);
    return value;
}

inline bool isError(const QJsonObject &reply)
{
    return reply[u"result"][u"isError"].toBool();
}
