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
    // A lock is stale only when its process is gone; a live holder is never robbed of it.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire()
{
    if (!m_lock.tryLock(0))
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
