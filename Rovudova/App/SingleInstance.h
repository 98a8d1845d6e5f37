#pragma once

#include "App/ForwardedStart.h"
#include "App/InstanceConnection.h"

#include <QLockFile>
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

// One running application per user. The first instance holds a lock file and listens on a
// user-only local socket; a second one finds the lock taken, hands its arguments to the first
// through that socket and leaves. Whatever the holder of the lock owns (the agent socket
// above all) is therefore never taken over by a second instance.
//
// The listening side trusts nobody: a peer of another user is dropped before a byte is read,
// a client gets one line of at most `maxLineBytes` within `deadlineMs`, and at most
// `maxClients` are served at once (the others wait in the queue until one ends), so no client
// can hold the instance up or fill its memory.
class SingleInstance final : public QObject {
    Q_OBJECT
public:
    // The names the application uses in its data folder.
    static constexpr const char *lockFileName = InstanceFiles::lockFileName;
    static constexpr const char *serverFileName = InstanceFiles::serverFileName;

    struct Limits {
        qsizetype maxLineBytes = 1024 * 1024;
        int deadlineMs = 2000;
        int maxClients = 16;
    };

    // `lockPath`: the lock file; `serverPath`: the forwarding socket. Both in a private folder.
    SingleInstance(QString lockPath, QString serverPath, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process is now the one instance. A lock that no running process holds
    // is taken over, whatever host or process it names. Needs no application object, so a
    // second start can leave before it builds one.
    bool acquire();
    // Opens the forwarding socket (after acquire(), once the application object exists).
    bool listen(Limits limits);
    bool listen() { return listen(Limits{}); }

    // Hands `start` to the running instance and waits until it took it (it closes the
    // connection); true when it did. While the instance has not opened its socket yet (it
    // is starting) this keeps trying until the time is up; a listener of another user gets
    // nothing. Plain system calls, no event loop: usable before any application object exists.
    static bool forward(const QString &serverPath, const ForwardedStart &start, int timeoutMs = 5000);
    bool forward(const ForwardedStart &start, int timeoutMs = 5000) { return forward(m_serverPath, start, timeoutMs); }

    QString serverPath() const { return m_serverPath; }

Q_SIGNALS:
    // A later start handed over its arguments (command-line options, links).
    void forwarded(const ForwardedStart &start);

private:
    bool takeOverStaleLock();
    void receive();
    void serve(QLocalSocket *socket);

    QLockFile m_lock;
    QString m_serverPath;
    QLocalServer *m_server = nullptr;
    Limits m_limits;
    int m_clients = 0;
};
