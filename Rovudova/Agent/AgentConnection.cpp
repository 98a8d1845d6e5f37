/*
 * Serves one accepted connection from its first line to its reply, driven by socket notifiers and
 * one timer that both phases share. Reading ends in lineComplete, which hands the descriptor to
 * the MCP side or has the bridge answer the command; sendReply and writeSome then deliver the
 * reply. The object deletes itself at the end of either path.
 */
#include "Agent/AgentConnection.h"

#include "Agent/AgentBridge.h"
#include "Agent/CyProtocol.h"
#include "Support/Async.h"
#include "Support/Logging.h"
#include "Support/Moments.h"
#include "Support/NonBlockingSocket.h"
#include "Support/Text.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

using NonBlockingSocket::setNonBlocking;

AgentConnection::AgentConnection(int fd, AgentCaller caller, AgentBridge &bridge)
    : QObject(&bridge)
    , m_fd(fd)
    , m_caller(std::move(caller))
    , m_bridge(bridge)
{
    m_deadline.setSingleShot(true);
    if (!setNonBlocking(m_fd, true)) {
        finish();
        return;
    }
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &AgentConnection::readSome);
    // One deadline for the whole line, however slowly its bytes trickle in.
    connect(&m_deadline, &QTimer::timeout, this, &AgentConnection::lineComplete);
    m_deadline.start(bridge.firstLineDeadline());
    // Takes bytes that have already arrived. This can complete the line inside the constructor, so
    // the notifier and the deadline must be set up before it.
    readSome();
}

AgentConnection::~AgentConnection()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QString AgentConnection::lineFromBytes(const QByteArray &bytes)
{
    return Text::trimmed(QString::fromUtf8(bytes));
}

void AgentConnection::readSome()
{
    char buffer[AgentBridge::maxLineBytes];
    while (m_line.size() < AgentBridge::maxLineBytes) {
        const size_t wanted = size_t(AgentBridge::maxLineBytes - m_line.size());
        // Look first, then take only what belongs to the line.
        const ssize_t seen = ::recv(m_fd, buffer, wanted, MSG_PEEK);
        if (seen < 0 && errno == EINTR)
            continue;
        if (seen < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (seen <= 0)
            break; // the client ended its side, or the connection failed
        const char *lineFeed = static_cast<const char *>(std::memchr(buffer, '\n', size_t(seen)));
        // For "MCP\n" followed by session data, take is 4: m_line gets the three letters, and the
        // data stays in the socket for the session's reader.
        const ssize_t take = lineFeed ? ssize_t(lineFeed - buffer) + 1 : seen;
        if (::recv(m_fd, buffer, size_t(take), 0) != take)
            break;
        if (lineFeed) {
            m_line.append(buffer, take - 1);
            lineComplete();
            return;
        }
        m_line.append(buffer, take);
    }
    // Reached at the size limit, at the end of input or on a failure; what came so far counts as
    // the line.
    lineComplete();
}

void AgentConnection::lineComplete()
{
    // No notifier means the line was already completed; a second pass would handle the request
    // twice.
    if (!m_notifier)
        return;
    m_deadline.stop();
    // The timer is reused for the reply. With this connection left in place, a stalled reply would
    // call lineComplete again, and the write notifier would let it past the check above.
    m_deadline.disconnect();
    dropNotifier();
    // Only a line without its line feed fills the limit: the feed is never part of m_line.
    if (m_line.size() >= AgentBridge::maxLineBytes) {
        qCInfo(lcAgent) << "request line longer than" << AgentBridge::maxLineBytes << "bytes refused";
        sendReply(CyProtocol::lineTooLongReply());
        return;
    }
    const QString line = lineFromBytes(m_line);
    if (line == QLatin1String("MCP")) {
        setNonBlocking(m_fd, false);
        // Leaving -1 behind keeps the destructor from closing a descriptor that now belongs to the
        // session.
        m_bridge.openMCPSession(std::exchange(m_fd, -1), m_caller);
        deleteLater();
        return;
    }
    // Neither notifier nor deadline is active while the command is handled, so an approval prompt
    // may take longer than the first-line deadline.
    Async::start(answer(line));
}

QCoro::Task<> AgentConnection::answer(QString line)
{
    sendReply(co_await m_bridge.handleCommand(std::move(line), m_caller));
}

void AgentConnection::sendReply(const QString &reply)
{
    m_reply = reply.toUtf8() + '\n';
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Write, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &AgentConnection::writeSome);
    // The limit counts from the last progress, so a large reply to a slow reader still goes.
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        qCDebug(lcAgent) << "client reads no reply: connection dropped";
        finish();
    });
    m_deadline.start(m_bridge.replyStallLimit());
    writeSome();
    Moments::mark("agent.replied");
}

void AgentConnection::writeSome()
{
    const qsizetype before = m_written;
    const NonBlockingSocket::Sent sent = NonBlockingSocket::sendSome(m_fd, m_reply, m_written);
    // Restarts the stall limit with the interval set in sendReply, but only when bytes have moved.
    if (m_written != before)
        m_deadline.start();
    if (sent == NonBlockingSocket::Sent::wouldBlock)
        return;
    finish();
}

void AgentConnection::dropNotifier()
{
    // Often called from the notifier's own signal: it goes once that has returned.
    if (QSocketNotifier *notifier = std::exchange(m_notifier, nullptr)) {
        // Disabled at once, because the deletion waits for the event loop while finish closes the
        // descriptor right away.
        notifier->setEnabled(false);
        notifier->deleteLater();
    }
}

void AgentConnection::finish()
{
    m_deadline.stop();
    dropNotifier();
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
    deleteLater();
}
