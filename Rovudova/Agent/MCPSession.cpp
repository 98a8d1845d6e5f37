#include "Agent/MCPSession.h"

#include "Agent/LineReader.h"
#include "Agent/MCP.h"
#include "Support/Async.h"
#include "Support/Logging.h"
#include "Support/Moments.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include <cerrno>
#include <coroutine>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

// A run sent to cy-mcp and not answered yet. Completed exactly once: by its result, by the
// session's close, or when its time runs out.
struct MCPSession::PendingRun {
    std::optional<RunResult> result;
    std::coroutine_handle<> waiter;
    // Deleted later: a run may end inside its own deadline's timeout.
    QTimer *deadline = new QTimer;

    ~PendingRun() { deadline->deleteLater(); }

    void complete(const RunResult &outcome)
    {
        deadline->stop();
        result = outcome;
        if (waiter)
            std::exchange(waiter, {}).resume();
    }
};

class MCPSession::RunAwaiter {
public:
    explicit RunAwaiter(std::shared_ptr<PendingRun> run)
        : m_run(std::move(run))
    {
    }
    bool await_ready() const { return m_run->result.has_value(); }
    void await_suspend(std::coroutine_handle<> waiter) { m_run->waiter = waiter; }
    RunResult await_resume() const { return *m_run->result; }

private:
    std::shared_ptr<PendingRun> m_run;
};

std::shared_ptr<MCPSession> MCPSession::make(int fd, Host &host)
{
    return std::shared_ptr<MCPSession>(new MCPSession(fd, host));
}

MCPSession::MCPSession(int fd, Host &host)
    : m_fd(fd)
    , m_host(host)
{
}

MCPSession::~MCPSession()
{
    if (m_reader) {
        // Only when the session is dropped before its read side ended (the host goes away):
        // shutting the socket down wakes the blocked read.
        if (!m_closed)
            ::shutdown(m_fd, SHUT_RDWR);
        m_reader->wait();
    }
    if (!m_closed)
        ::close(m_fd);
}

void MCPSession::start()
{
    // Reads may now wait for ever: the peer speaks when its agent does.
    const timeval never{};
    ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &never, sizeof never);
    m_reader.reset(QThread::create(&MCPSession::readLoop, m_fd, weak_from_this()));
    m_reader->setObjectName(QStringLiteral("cy-mcp-session"));
    m_reader->start();
}

void MCPSession::readLoop(int fd, std::weak_ptr<MCPSession> session)
{
    QObject *mainThread = QCoreApplication::instance();
    LineReader reader(fd);
    while (std::optional<QString> line = reader.readLine()) {
        if (line->isEmpty())
            continue;
        QMetaObject::invokeMethod(
            mainThread,
            [session, line = std::move(*line)] {
                if (std::shared_ptr<MCPSession> self = session.lock())
                    Async::start(handleLine(std::move(self), line));
            },
            Qt::QueuedConnection);
    }
    QMetaObject::invokeMethod(
        mainThread,
        [session, tooLong = reader.lineTooLong()] {
            std::shared_ptr<MCPSession> self = session.lock();
            if (!self)
                return;
            // The peer is told why the session ends; what it wrote after is not read.
            if (tooLong)
                self->send(MCP::errorLine(MCP::Id::null(), MCP::invalidRequestCode, lineTooLongMessage()));
            self->inputEnded();
        },
        Qt::QueuedConnection);
}

QString MCPSession::lineTooLongMessage()
{
    return QStringLiteral("Request too long: more than %1 bytes without a line feed").arg(LineReader::defaultMaxLine);
}

QCoro::Task<> MCPSession::handleLine(std::shared_ptr<MCPSession> self, QString line)
{
    // Counted until the coroutine ends, whichever way it returns.
    struct Handling {
        MCPSession &session;
        explicit Handling(MCPSession &s)
            : session(s)
        {
            ++session.m_handling;
        }
        ~Handling() { session.handlingDone(); }
    } handling(*self);

    static const QString resultPrefix = QStringLiteral("#RESULT ");
    if (line.startsWith(resultPrefix)) {
        self->receiveResult(QStringView(line).mid(resultPrefix.size()));
        co_return;
    }
    std::variant<MCP::Request, MCP::Rejected> message = MCP::parseMessage(line.toUtf8());
    if (const MCP::Rejected *rejected = std::get_if<MCP::Rejected>(&message)) {
        if (rejected->reason == MCP::Malformed::notJson)
            self->send(MCP::errorLine(MCP::Id::null(), MCP::parseErrorCode, QStringLiteral("Parse error")));
        else
            self->send(MCP::errorLine(rejected->id, MCP::invalidRequestCode, QStringLiteral("Invalid Request")));
        co_return;
    }
    const MCP::Request *request = std::get_if<MCP::Request>(&message);
    const QString &method = request->method;
    const MCP::Id &id = request->id;
    // A notification is never answered, and never acted on: a tools/call without an id runs
    // nothing, so that nothing can happen that the agent is not told about.
    if (id.isAbsent())
        co_return;
    if (method == QLatin1String("initialize")) {
        self->send(MCP::resultLine(id, MCP::initializeResult()));
    } else if (method == QLatin1String("notifications/initialized") || method == QLatin1String("notifications/cancelled")) {
        // A cancellation does not stop the request it names: that request is still answered.
    } else if (method == QLatin1String("ping")) {
        self->send(MCP::resultLine(id, QJsonObject{}));
    } else if (method == QLatin1String("tools/list")) {
        self->send(MCP::resultLine(id, QJsonObject{{QStringLiteral("tools"), MCP::tools()}}));
    } else if (method == QLatin1String("tools/call")) {
        const QJsonValue name = request->params.value(QLatin1String("name"));
        if (!name.isString()) {
            self->send(MCP::errorLine(id, MCP::invalidParamsCode, QStringLiteral("Missing tool name")));
            co_return;
        }
        const QJsonObject arguments = request->params.value(QLatin1String("arguments")).toObject();
        Host &host = self->m_host;
        const QByteArray reply = co_await host.callTool(self, name.toString(), arguments, id);
        self->send(reply);
    } else if (!id.isNull()) {
        self->send(MCP::errorLine(id, MCP::methodNotFoundCode, QStringLiteral("Method not found: ") + method));
    }
}

void MCPSession::receiveResult(QStringView rest)
{
    // "<id> <base64>": the id runs to the first blank after it, the payload is the rest.
    qsizetype start = 0;
    while (start < rest.size() && rest[start] == u' ')
        ++start;
    const qsizetype blank = rest.indexOf(u' ', start);
    if (blank < 0 || blank + 1 >= rest.size())
        return;
    const QString id = rest.mid(start, blank - start).toString();
    if (!m_pendingRuns.contains(id))
        return;
    // A payload that does not decode still ends the wait: nothing else would ever end it.
    const auto decoded = QByteArray::fromBase64Encoding(rest.mid(blank + 1).toUtf8(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    const QJsonObject object = decoded ? QJsonDocument::fromJson(*decoded).object() : QJsonObject();
    const QJsonValue output = object.value(QLatin1String("output"));
    const QJsonValue timedOut = object.value(QLatin1String("timedOut"));
    const qint64 exit = object.value(QLatin1String("exit")).toInteger(-1);
    finishRun(id, RunResult{output.isString() ? output.toString() : QString(),
                            exit >= INT_MIN && exit <= INT_MAX ? int(exit) : -1,
                            timedOut.isBool() && timedOut.toBool()});
}

QCoro::Task<MCPSession::RunResult> MCPSession::runOnHelper(QJsonObject payload)
{
    // After the end of its input, cy-mcp sends no more results.
    if (m_closed || m_inputEnded)
        co_return helperDisconnected();
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    payload.insert(QStringLiteral("id"), id);
    const QByteArray json = QJsonDocument(payload).toJson(QJsonDocument::Compact);

    const qint64 seconds = payload.value(QLatin1String("timeout")).toInteger(defaultRunTimeout.count());
    const std::chrono::milliseconds wait = std::chrono::seconds(std::clamp<qint64>(seconds, 0, 86400)) + m_answerMargin;
    auto run = std::make_shared<PendingRun>();
    run->deadline->setSingleShot(true);
    QObject::connect(run->deadline, &QTimer::timeout, run->deadline, [session = weak_from_this(), id] {
        if (std::shared_ptr<MCPSession> self = session.lock()) {
            qCWarning(lcAgent) << "cy-mcp did not answer a run in time; the run is given up";
            self->finishRun(id, noAnswer());
        }
    });
    run->deadline->start(wait);
    m_pendingRuns.insert(id, run);
    send("#RUN " + json.toBase64());
    Moments::mark("agent.runSent");
    co_return co_await RunAwaiter(run);
}

void MCPSession::finishRun(const QString &id, const RunResult &result)
{
    if (const std::shared_ptr<PendingRun> run = m_pendingRuns.take(id))
        run->complete(result);
}

MCPSession::RunResult MCPSession::helperDisconnected()
{
    return RunResult{QStringLiteral("Rovudova: helper disconnected"), -1, false};
}

MCPSession::RunResult MCPSession::noAnswer()
{
    return RunResult{QStringLiteral("Rovudova: no answer from the helper"), -1, true};
}

void MCPSession::send(const QByteArray &line)
{
    if (m_closed)
        return;
    m_outgoing.append(line);
    m_outgoing.append('\n');
    if (m_outgoing.size() > maxQueuedBytes) {
        qCWarning(lcAgent) << "MCP peer reads nothing; the session is ended";
        dropOutput();
        disconnect();
        return;
    }
    flush();
}

void MCPSession::flush()
{
    qsizetype written = 0;
    while (written < m_outgoing.size()) {
        const ssize_t n = ::send(m_fd, m_outgoing.constData() + written, size_t(m_outgoing.size() - written),
                                 MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
            written += n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        } else {
            // The peer is gone: what waits can never be delivered.
            m_peerGone = true;
            dropOutput();
            closeWhenDone();
            return;
        }
    }
    m_outgoing.remove(0, written);
    if (m_outgoing.isEmpty()) {
        dropOutput();
        closeWhenDone();
        return;
    }
    if (!m_writable) {
        m_writable = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Write);
        QObject::connect(m_writable.get(), &QSocketNotifier::activated, m_writable.get(), [this] { flush(); });
        m_stall = std::make_unique<QTimer>();
        m_stall->setSingleShot(true);
        QObject::connect(m_stall.get(), &QTimer::timeout, m_stall.get(), [this] {
            qCWarning(lcAgent) << "MCP peer took no output for" << m_writeStallLimit.count() << "ms; the session is ended";
            dropOutput();
            disconnect();
        });
    }
    m_writable->setEnabled(true);
    // The limit counts from the last byte the peer took.
    if (written > 0 || !m_stall->isActive())
        m_stall->start(m_writeStallLimit);
}

void MCPSession::dropOutput()
{
    m_outgoing.clear();
    if (m_writable)
        m_writable->setEnabled(false);
    if (m_stall)
        m_stall->stop();
}

void MCPSession::disconnect()
{
    if (m_closed)
        return;
    m_peerGone = true;
    dropOutput();
    // Wakes the reader if it still reads; the session closes when it has ended.
    ::shutdown(m_fd, SHUT_RDWR);
    closeWhenDone();
}

void MCPSession::inputEnded()
{
    m_inputEnded = true;
    // A peer that closed its whole end (not only its sending side) reads no answer any more;
    // the session then ends without waiting for requests still being handled.
    pollfd state{m_fd, 0, 0};
    if (::poll(&state, 1, 0) > 0 && (state.revents & (POLLHUP | POLLERR)))
        m_peerGone = true;
    const auto pending = std::exchange(m_pendingRuns, {});
    for (const std::shared_ptr<PendingRun> &run : pending)
        run->complete(helperDisconnected());
    closeWhenDone();
}

void MCPSession::handlingDone()
{
    --m_handling;
    closeWhenDone();
}

void MCPSession::closeWhenDone()
{
    if (m_closed || m_closeQueued || !m_inputEnded)
        return;
    if (!m_peerGone && (m_handling > 0 || !m_outgoing.isEmpty()))
        return;
    m_closeQueued = true;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [session = weak_from_this()] {
            if (std::shared_ptr<MCPSession> self = session.lock())
                self->close();
        },
        Qt::QueuedConnection);
}

void MCPSession::close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_writable.reset();
    m_stall.reset();
    m_outgoing.clear();
    ::close(m_fd);
    const auto pending = std::exchange(m_pendingRuns, {});
    for (const std::shared_ptr<PendingRun> &run : pending)
        run->complete(helperDisconnected());
    m_host.sessionClosed(*this);
}
