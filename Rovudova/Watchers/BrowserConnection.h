#pragma once

#include "BrowserHttp.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QTcpServer>

class BrowserBridge;
class QSocketNotifier;

// The browser bridge's listener: it hands every accepted descriptor to the bridge, which
// checks the peer before anything is read.
class BrowserListener final : public QTcpServer {
    Q_OBJECT
public:
    explicit BrowserListener(BrowserBridge &bridge);

protected:
    void incomingConnection(qintptr fd) override;

private:
    BrowserBridge &m_bridge;
};

// The one answer a waiting pairing request gets.
class PairWaiter final : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void answered(bool answer);
};

// One accepted connection of the browser bridge, on the main thread without ever blocking it.
// It takes what arrives, at most 64 KiB at a time, into one buffer of at most 256 KiB, refuses
// a page that is not an extension's as soon as the header block is complete, and hands the
// first complete request to the bridge's routes; then it reads no more, writes the reply and
// closes. A peer that ends its side without a whole request, a receive error or an overfull
// buffer close it without a reply. There is no idle time-out: a peer that sends half a request
// holds its connection until it goes or passes the limit. Deletes itself.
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
    bool m_finished = false;
};
