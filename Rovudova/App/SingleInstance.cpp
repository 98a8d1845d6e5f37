#include "SingleInstance.h"

#include "Logging.h"
#include "PeerCredentials.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

QByteArray ForwardedStart::toLine() const
{
    QJsonObject object{{QStringLiteral("arguments"), QJsonArray::fromStringList(arguments)}};
    if (input)
        object.insert(QStringLiteral("input"), *input);
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<ForwardedStart> ForwardedStart::fromLine(const QByteArray &line)
{
    const QJsonDocument document = QJsonDocument::fromJson(line);
    const auto strings = [](const QJsonArray &array) -> std::optional<QStringList> {
        QStringList list;
        for (const QJsonValue &value : array) {
            if (!value.isString())
                return std::nullopt;
            list.append(value.toString());
        }
        return list;
    };
    ForwardedStart start;
    if (document.isArray()) {
        const std::optional<QStringList> arguments = strings(document.array());
        if (!arguments)
            return std::nullopt;
        start.arguments = *arguments;
        return start;
    }
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const std::optional<QStringList> arguments = strings(object.value(QLatin1String("arguments")).toArray());
    if (!object.value(QLatin1String("arguments")).isArray() || !arguments)
        return std::nullopt;
    start.arguments = *arguments;
    const QJsonValue input = object.value(QLatin1String("input"));
    if (input.isString())
        start.input = input.toString();
    else if (!input.isUndefined())
        return std::nullopt;
    return start;
}

SingleInstance::SingleInstance(QString lockPath, QString serverPath, QObject *parent)
    : QObject(parent)
    , m_lock(lockPath)
    , m_serverPath(std::move(serverPath))
{
    // Never stale by age: a live holder is never robbed of its lock, however long it runs.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire() { return m_lock.tryLock(0) || takeOverStaleLock(); }

bool SingleInstance::listen(Limits limits)
{
    m_limits = limits;
    if (!m_server) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::receive);
    }
    // We hold the lock: a socket file left here belongs to an instance that is gone.
    QLocalServer::removeServer(m_serverPath);
    if (!m_server->listen(m_serverPath)) {
        qCWarning(lcApp) << "forwarding to the running instance is unavailable:" << m_server->errorString();
        return false;
    }
    return true;
}

bool SingleInstance::takeOverStaleLock()
{
    if (m_lock.error() != QLockFile::LockFailedError)
        return false;
    // The holder keeps a kernel lock on the file for as long as it runs, so a file that nobody
    // holds is stale whatever host name or process id it records (a data folder copied to
    // another computer, a renamed host, a process id reused since). QLockFile alone trusts
    // the record and waits for ever on a lock of another host. removeStaleLockFile() unlinks
    // only a file whose kernel lock it can take; the ".rmlock" beside it keeps two starts
    // from both removing it, one of them the other's fresh lock.
    QLockFile removal(m_lock.fileName() + QStringLiteral(".rmlock"));
    if (!removal.tryLock(0))
        return false;
    // Fails when the holder runs (or the file went away meanwhile): the second try tells.
    if (m_lock.removeStaleLockFile())
        qCInfo(lcApp) << "took over a lock that no running process held";
    return m_lock.tryLock(0);
}

namespace {

// Waits for `events` on `fd` until `deadline`; false on time-out or error.
bool waitFor(int fd, short events, const QDeadlineTimer &deadline)
{
    for (;;) {
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, int(std::max<qint64>(0, deadline.remainingTime())));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

// A connected socket to `path`, or -1 once the deadline passed. Retries while nobody listens
// yet: an instance that has just taken the lock opens its socket a moment later.
int connectBefore(const QByteArray &path, const QDeadlineTimer &deadline)
{
    sockaddr_un address{};
    if (path.size() >= qsizetype(sizeof address.sun_path))
        return -1;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    for (;;) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            return -1;
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
            return fd;
        const int error = errno;
        if (error == EINPROGRESS || error == EAGAIN) {
            // The listener's queue is full for a moment: wait until the connection is made.
            int result = 0;
            socklen_t length = sizeof result;
            if (waitFor(fd, POLLOUT, deadline) && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &result, &length) == 0
                && result == 0)
                return fd;
        }
        ::close(fd);
        const bool notYet = error == ENOENT || error == ECONNREFUSED || error == EAGAIN || error == EINPROGRESS;
        if (!notYet || deadline.hasExpired())
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace

bool SingleInstance::forward(const QString &serverPath, const ForwardedStart &start, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    const int fd = connectBefore(QFile::encodeName(serverPath), deadline);
    if (fd < 0)
        return false;
    const QByteArray line = start.toLine();
    qsizetype sent = 0;
    bool taken = false;
    while (sent < line.size()) {
        const ssize_t n = ::send(fd, line.constData() + sent, size_t(line.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN && waitFor(fd, POLLOUT, deadline)) {
            continue;
        } else {
            break;
        }
    }
    // The instance closes the connection once it has taken the line.
    while (sent == line.size() && waitFor(fd, POLLIN, deadline)) {
        char buffer[64];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n == 0) {
            taken = true;
            break;
        }
        if (n < 0 && errno != EINTR && errno != EAGAIN)
            break;
    }
    ::close(fd);
    return taken;
}

void SingleInstance::receive()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection())
        serve(socket);
}

void SingleInstance::serve(QLocalSocket *socket)
{
    // Before a single byte is read: only this user's own programs may hand anything over.
    const std::optional<PeerCredentials> peer = peerCredentials(int(socket->socketDescriptor()));
    if (!peer || peer->uid != ::getuid()) {
        qCWarning(lcApp) << "forwarding connection of another user refused";
        socket->abort();
        socket->deleteLater();
        return;
    }
    if (m_clients >= m_limits.maxClients) {
        qCWarning(lcApp) << "too many forwarding connections at once: one dropped";
        socket->abort();
        socket->deleteLater();
        return;
    }
    ++m_clients;
    connect(socket, &QObject::destroyed, this, [this] { --m_clients; });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // Never more in memory than one line may hold.
    socket->setReadBufferSize(m_limits.maxLineBytes + 1);
    auto *deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, socket, [socket] {
        qCWarning(lcApp) << "a forwarding client sent no line in time: dropped";
        socket->abort();
        socket->deleteLater();
    });
    deadline->start(m_limits.deadlineMs);
    const qsizetype maxLine = m_limits.maxLineBytes;
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, maxLine] {
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() > maxLine) {
                qCWarning(lcApp) << "a forwarding client sent a line too long: dropped";
                socket->abort();
                socket->deleteLater();
            }
            return;
        }
        const QByteArray line = socket->readLine();
        if (line.size() > maxLine) {
            qCWarning(lcApp) << "a forwarding client sent a line too long: dropped";
            socket->abort();
            socket->deleteLater();
            return;
        }
        const std::optional<ForwardedStart> start = ForwardedStart::fromLine(line);
        // Closing is the acknowledgement: the other start may leave now.
        socket->disconnectFromServer();
        if (!start) {
            qCWarning(lcApp) << "a forwarding client sent no arguments: ignored";
            return;
        }
        Q_EMIT forwarded(*start);
    });
}
