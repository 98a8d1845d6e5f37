#include "App/SingleInstance.h"

#include "Platform/Process/PeerCredentials.h"
#include "Support/Logging.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <unistd.h>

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

bool SingleInstance::forward(const QString &serverPath, const ForwardedStart &start, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    InstanceConnection connection = InstanceConnection::open(serverPath, deadline, true);
    return connection.state() == InstanceConnection::State::connected && connection.handOver(start, deadline);
}

void SingleInstance::receive()
{
    // Beyond the bound the others wait their turn in the queue (a burst of clicked links), and
    // their starts keep waiting until the instance takes them.
    while (m_clients < m_limits.maxClients) {
        QLocalSocket *socket = m_server->nextPendingConnection();
        if (!socket)
            return;
        serve(socket);
    }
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
    ++m_clients;
    connect(socket, &QObject::destroyed, this, [this] {
        --m_clients;
        receive();
    });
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
    const auto take = [this, socket, maxLine] {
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
    };
    connect(socket, &QLocalSocket::readyRead, this, take);
    // A client that waited its turn may have sent its line already: read as it came in.
    if (socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(socket, take, Qt::QueuedConnection);
}
