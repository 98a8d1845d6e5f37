#pragma once

#include "Watchers/BrowserHttp.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QString>

class BrowserBridge;
class QSocketNotifier;
class QTimer;

// The browser bridge's listener on its unix socket: it accepts on the main thread (nothing in
// it blocks) and hands every accepted descriptor to the bridge, which checks the peer before
// anything is read. Out of descriptors, it stops accepting until a connection closes (or a
// second has passed): the waiting clients stay queued.
class BrowserListener final : public QObject {
    Q_OBJECT
public:
    // Takes the listening descriptor `fd` (non-blocking) bound at `path`.
    BrowserListener(BrowserBridge &bridge, int fd, QString path);
    ~BrowserListener() override;

    // A connection closed: accepting may go on.
    void resume();

Q_SIGNALS:
    // accept() failed for good: the listener is no use any more.
    void failed(const QString &message);

private:
    void acceptAll();

    BrowserBridge &m_bridge;
    int m_fd;
    QString m_path;
    QSocketNotifier *m_notifier;
    QTimer *m_pause;
};

// The one answer a waiting pairing request gets.
class PairWaiter final : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void answered(bool answer);
};

// One accepted connection of the browser bridge, on the main thread without ever blocking it.
// It takes what arrives, at most 64 KiB at a time, into one buffer of at most 256 KiB, refuses
// a request that is not an extension's, or whose header block cannot be trusted, as soon as
// the header block is complete, and hands the first complete request to the bridge's routes;
// then it reads no more, writes the reply and closes. A peer that ends its side without a
// whole request, a receive error, an overfull buffer or a request not whole within the
// bridge's receive deadline close it without a reply. Deletes itself.
class BrowserConnection final : public QObject {
    Q_OBJECT
public:
    BrowserConnection(int fd, BrowserBridge &bridge);
    ~BrowserConnection() override;

private:
    void receive();
    // True when the connection is done receiving (served, refused or closed).
    bool processChunk(bool finished, bool failed);
    QCoro::Task<> serve(HTTPRequest request);
    void dropNotifier();
    void send(QByteArray reply);
    void writeSome();
    void finish();

    int m_fd;
    BrowserBridge &m_bridge;
    QByteArray m_buffer;
    QByteArray m_reply;
    qsizetype m_written = 0;
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_deadline = nullptr;
    bool m_finished = false;
};
