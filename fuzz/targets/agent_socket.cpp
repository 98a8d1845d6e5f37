// The first line a client writes to the agent socket, answered by the real bridge over a vault
// with three keys: whatever the line, the answer is exactly one line, "OK …" or "ERR …".
// Approvals are refused, so that no input changes what a later one finds.

#include "Agent/AgentConnection.h"
#include "BridgeFixture.h"
#include "FuzzSupport.h"

#include <QCoreApplication>

namespace {

BridgeFixture *fixture = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication application(*argc, *argv);
    fixture = new BridgeFixture;
    fixture->authenticator.setAnswer(false);
    fixture->add(QStringLiteral("OpenAI"), QStringLiteral("OPENAI_API_KEY"), QStringLiteral("sk-fuzz-0123456789abcdef"));
    fixture->add(QStringLiteral("Stripe"), QStringLiteral("STRIPE_KEY"), QStringLiteral("sk_live_fuzz"),
                 {field(QStringLiteral("Secret"), QStringLiteral("STRIPE_SECRET"), QStringLiteral("whsec_fuzz"))});
    fixture->add(QStringLiteral("Mật khẩu"), QString(), QStringLiteral("hunter2\nline two"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes = Fuzz::bytes(data, size);
    // The connection reads up to the first line feed, and refuses a longer line whole.
    const qsizetype lineFeed = bytes.indexOf('\n');
    if (lineFeed >= 0)
        bytes.truncate(lineFeed);
    if (bytes.size() >= AgentBridge::maxLineBytes)
        return 0;
    const QString line = AgentConnection::lineFromBytes(bytes);
    if (line == QLatin1String("MCP"))
        return 0;
    const QString reply = fixture->command(line);
    Fuzz::check(reply.startsWith(QLatin1String("OK ")) || reply.startsWith(QLatin1String("ERR ")) || reply == QLatin1String("OK"),
                "a reply that is neither OK nor ERR");
    Fuzz::check(!reply.contains(u'\n'), "a reply of more than one line");
    return 0;
}
