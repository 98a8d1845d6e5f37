#pragma once

#include "Agent/AgentCaller.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QTimer>

class AgentBridge;
class QSocketNotifier;

// One accepted connection, served on the main thread without ever blocking it. First it
// reads the request line as the bytes arrive, never past its line feed (an MCP session goes on
// reading the same descriptor), until the line is complete, the client ends its side, or the
// first-line deadline passes. "MCP" hands the descriptor to the bridge's MCP session; any
// other line is one cy command whose reply is written as fast as the client reads it. A line
// with no line feed within 4096 bytes is refused whole, never cut: what is left of a cut list
// of names could name another key. A client that reads nothing for the stall limit is dropped. Deletes itself.
class AgentConnection final : public QObject {
    Q_OBJECT
public:
    AgentConnection(int fd, AgentCaller caller, AgentBridge &bridge);
    ~AgentConnection() override;

    // Decodes and trims the bytes of a first line (Unicode white space at both ends).
    static QString lineFromBytes(const QByteArray &bytes);

private:
    void readSome();
    void lineComplete();
    QCoro::Task<> answer(QString line);
    void sendReply(const QString &reply);
    void writeSome();
    void dropNotifier();
    void finish();

    int m_fd;
    AgentCaller m_caller;
    AgentBridge &m_bridge;
    QByteArray m_line;
    QByteArray m_reply;
    qsizetype m_written = 0;
    QSocketNotifier *m_notifier = nullptr;
    QTimer m_deadline;
};
