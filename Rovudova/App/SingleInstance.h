#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;

// One running application per user. The first instance holds a lock file and listens on a
// user-only local socket; a second one finds the lock taken, hands its arguments to the first
// through that socket and leaves. Whatever the holder of the lock owns (the agent socket
// above all) is therefore never taken over by a second instance.
class SingleInstance final : public QObject {
    Q_OBJECT
public:
    // `lockPath`: the lock file; `serverPath`: the forwarding socket. Both in a private folder.
    SingleInstance(QString lockPath, QString serverPath, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process is now the one instance. A lock that no running process holds
    // is taken over, whatever host or process it names.
    bool acquire();
    // Hands the arguments to the running instance; true when it took them.
    bool forward(const QStringList &arguments, int timeoutMs = 3000);

Q_SIGNALS:
    // Arguments a later start handed over (command-line options, links).
    void forwarded(const QStringList &arguments);

private:
    bool takeOverStaleLock();
    void receive();

    QLockFile m_lock;
    QString m_serverPath;
    QLocalServer *m_server = nullptr;
};
