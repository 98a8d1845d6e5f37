#include "SingleInstance.h"

#include "Logging.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>

SingleInstance::SingleInstance(QString lockPath, QString serverPath, QObject *parent)
    : QObject(parent)
    , m_lock(lockPath)
    , m_serverPath(std::move(serverPath))
{
    // Never stale by age: a live holder is never robbed of its lock, however long it runs.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire()
{
    if (!m_lock.tryLock(0) && !takeOverStaleLock())
        return false;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock: a socket file left here belongs to an instance that is gone.
    QLocalServer::removeServer(m_serverPath);
    if (!m_server->listen(m_serverPath))
        qCWarning(lcApp) << "forwarding to the running instance is unavailable:" << m_server->errorString();
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::receive);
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

bool SingleInstance::forward(const QStringList &arguments, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(m_serverPath);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact) + '\n');
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The instance closes the connection once it has taken the line.
    return socket.waitForDisconnected(timeoutMs) || socket.state() == QLocalSocket::UnconnectedState;
}

void SingleInstance::receive()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            if (!socket->canReadLine())
                return;
            const QJsonDocument document = QJsonDocument::fromJson(socket->readLine());
            QStringList arguments;
            for (const QJsonValue &value : document.array())
                arguments.append(value.toString());
            socket->disconnectFromServer();
            Q_EMIT forwarded(arguments);
        });
    }
}
