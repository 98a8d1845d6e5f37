#include "Watchers/BrowserConnection.h"

#include "Platform/Process/UserSocket.h"
#include "Support/Async.h"
#include "Support/NonBlockingSocket.h"
#include "Watchers/BrowserBridge.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

BrowserListener::BrowserListener(BrowserBridge &bridge, int fd, QString path)
    : QObject(&bridge)
    , m_bridge(bridge)
    , m_fd(fd)
    , m_path(std::move(path))
    , m_notifier(new QSocketNotifier(fd, QSocketNotifier::Read, this))
    , m_pause(new QTimer(this))
{
    m_pause->setSingleShot(true);
    m_pause->setInterval(std::chrono::seconds(1));
    connect(m_pause, &QTimer::timeout, this, &BrowserListener::resume);
    connect(m_notifier, &QSocketNotifier::activated, this, &BrowserListener::acceptAll);
}

BrowserListener::~BrowserListener()
{
    UserSocket::close(m_fd, m_path);
}

void BrowserListener::resume()
{
    if (m_pause->isActive()) {
        m_pause->stop();
        m_notifier->setEnabled(true);
    }
}

void BrowserListener::acceptAll()
{
    for (;;) {
        const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0) {
            m_bridge.accept(fd);
            continue;
        }
        const int error = errno;
        // A client that gave up while waiting in the queue is no reason to stop.
        if (error == EINTR || error == ECONNABORTED)
            continue;
        if (error == EAGAIN || error == EWOULDBLOCK)
            return;
        // Out of descriptors or memory for a moment: the pending clients stay queued (the
        // notifier would otherwise fire for them without end) and are taken once something
        // was freed.
        if (error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM) {
            m_notifier->setEnabled(false);
            m_pause->start();
            return;
        }
        m_notifier->setEnabled(false);
        Q_EMIT failed(QStringLiteral("accept() lỗi %1 (%2)").arg(error).arg(QString::fromLocal8Bit(std::strerror(error))));
        return;
    }
}

BrowserConnection::BrowserConnection(int fd, BrowserBridge &bridge)
    : QObject(&bridge)
    , m_fd(fd)
    , m_bridge(bridge)
    , m_deadline(new QTimer(this))
{
    if (!NonBlockingSocket::setNonBlocking(m_fd, true)) {
        finish();
        return;
    }
    // A peer that holds its connection without a whole request, or without taking its reply,
    // gives it up: a slow or silent client must not keep one of the few places.
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, &BrowserConnection::finish);
    m_deadline->start(m_bridge.receiveDeadline());
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &BrowserConnection::receive);
    receive();
}

BrowserConnection::~BrowserConnection()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_bridge.connectionClosed();
}

void BrowserConnection::receive()
{
    while (!m_finished && m_notifier && m_notifier->type() == QSocketNotifier::Read) {
        const qsizetype before = m_buffer.size();
        m_buffer.resize(before + BrowserHttp::maxReceiveBytes);
        const ssize_t received = ::recv(m_fd, m_buffer.data() + before, size_t(BrowserHttp::maxReceiveBytes), 0);
        m_buffer.resize(before + std::max<ssize_t>(received, 0));
        if (received < 0 && errno == EINTR)
            continue;
        if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (processChunk(received == 0, received < 0))
            return;
    }
}

bool BrowserConnection::processChunk(bool finished, bool failed)
{
    if (failed || m_buffer.size() > BrowserHttp::maxBufferBytes) {
        finish();
        return true;
    }
    if (const auto headers = BrowserHttp::parseHeaders(m_buffer)) {
        // A line break inside a line would let a value start a header of its own, in ours too.
        if (BrowserHttp::hasBareLineBreak(m_buffer)) {
            dropNotifier();
            send(BrowserHttp::reply(400, {{QStringLiteral("error"), QStringLiteral("bad request")}}, std::nullopt));
            return true;
        }
        if (!BrowserHttp::isExtensionOrigin(headers->value(QStringLiteral("origin")))) {
            // Said before the body comes, and without the cross-origin headers: a web page
            // learns nothing from it.
            dropNotifier();
            send(BrowserHttp::reply(403, {{QStringLiteral("error"), QStringLiteral("forbidden")}}, std::nullopt));
            return true;
        }
    }
    if (std::optional<HTTPRequest> request = BrowserHttp::parseRequest(m_buffer)) {
        dropNotifier();
        m_buffer.clear();
        // The routes may wait for the user as long as they need.
        m_deadline->stop();
        Async::start(serve(std::move(*request)));
        return true;
    }
    if (finished) {
        finish();
        return true;
    }
    return false;
}

QCoro::Task<> BrowserConnection::serve(HTTPRequest request)
{
    const QPointer<BrowserConnection> self(this);
    Q_EMIT m_bridge.requestReceived(request.method, request.path, request.headers.value(QStringLiteral("origin")));
    QByteArray reply = co_await m_bridge.route(std::move(request));
    // The bridge, and with it this connection, may have gone while the user was asked.
    if (!self)
        co_return;
    send(std::move(reply));
}

void BrowserConnection::dropNotifier()
{
    // Often called from the notifier's own signal: it goes once that has returned.
    if (QSocketNotifier *notifier = std::exchange(m_notifier, nullptr)) {
        notifier->setEnabled(false);
        notifier->deleteLater();
    }
}

void BrowserConnection::send(QByteArray reply)
{
    m_reply = std::move(reply);
    m_written = 0;
    m_deadline->start(m_bridge.receiveDeadline());
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Write, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &BrowserConnection::writeSome);
    writeSome();
}

void BrowserConnection::writeSome()
{
    if (NonBlockingSocket::sendSome(m_fd, m_reply, m_written) == NonBlockingSocket::Sent::wouldBlock)
        return;
    finish();
}

void BrowserConnection::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    dropNotifier();
    if (m_fd >= 0) {
        // Our side ends after the reply; what the peer sent beyond its request is taken off
        // first, since closing over unread bytes resets the connection and can cost the peer
        // the reply it has not read yet.
        ::shutdown(m_fd, SHUT_WR);
        char scratch[4096];
        for (int i = 0; i < 256 && ::recv(m_fd, scratch, sizeof scratch, MSG_DONTWAIT) > 0; ++i) {
        }
        ::close(std::exchange(m_fd, -1));
    }
    deleteLater();
}
