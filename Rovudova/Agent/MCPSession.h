#pragma once

#include "Agent/MCP.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <chrono>
#include <memory>

class QSocketNotifier;
class QThread;
class QTimer;

// One MCP session: a connection from the cy-mcp helper whose first line was "MCP". The session
// owns the descriptor from its creation and is the only one to close it.
//
// A thread of its own, "cy-mcp-session", only reads lines; each line is handled on the main
// thread in a task of its own, started in arrival order. A task that waits (for the user's
// approval, for a run at cy-mcp) lets later lines be handled meanwhile, so replies leave in
// the order they are ready, each with its request's id. Writing never blocks the main thread:
// what the peer does not take at once waits in a queue, and a peer that takes nothing for the
// write stall limit is disconnected.
//
// Runs go to cy-mcp as "#RUN <base64 json>" lines and come back as "#RESULT <id> <base64
// json>" lines; a run that cy-mcp never answers gives up after its time-out and a margin.
//
// The end of the session: cy-mcp half-closes its side once its agent's input has ended and its
// runs in flight have sent their results. The session then answers every request it already
// read (a run it would still need answers as helperDisconnected(): no result can come any
// more), writes what waits and only then closes, which tells cy-mcp that every answer is out.
// A peer that went away or stopped reading, and disconnect(), end it at once instead.
//
// Main thread only, apart from the reader thread. Made through make(); the host keeps the one
// lasting strong reference until the session closes.
class MCPSession final : public std::enable_shared_from_this<MCPSession> {
public:
    // What cy-mcp answered for one run.
    struct RunResult {
        QString output;
        int exit = -1;
        bool timedOut = false;
        friend bool operator==(const RunResult &, const RunResult &) = default;
    };

    // What a session asks of the application.
    class Host {
    public:
        virtual ~Host() = default;
        // The complete reply line of one tools/call ("name" is a string, "arguments" an
        // object, empty when the request had none).
        virtual QCoro::Task<QByteArray> callTool(std::shared_ptr<MCPSession> session, QString name,
                                                 QJsonObject arguments, MCP::Id id) = 0;
        // The session has closed; called once, on the main thread.
        virtual void sessionClosed(MCPSession &session) = 0;
    };

    // A run's time-out when its payload names none; also the run tool's default.
    static constexpr std::chrono::seconds defaultRunTimeout{120};
    // How long after a run's own time-out the session still waits for cy-mcp's answer. cy-mcp
    // stops the command at its time-out and then gives its output up to 5 s to drain.
    static constexpr std::chrono::milliseconds defaultAnswerMargin{15000};
    static constexpr std::chrono::milliseconds defaultWriteStallLimit{30000};
    // More waiting output than this means the peer is not reading: it is disconnected.
    static constexpr qsizetype maxQueuedBytes = 32 * 1024 * 1024;

    // Takes ownership of the connected socket `fd`.
    static std::shared_ptr<MCPSession> make(int fd, Host &host);
    ~MCPSession();
    MCPSession(const MCPSession &) = delete;
    MCPSession &operator=(const MCPSession &) = delete;

    // Removes the socket's receive time-out and starts the reader thread.
    void start();
    bool isClosed() const { return m_closed; }

    // Writes one line and its line feed, whole; nothing once the session is closed. A failed
    // write drops what is left of the line (the peer is gone; the session ends when its read
    // side does).
    void send(const QByteArray &line);

    // Sends the payload (with a fresh "id") to cy-mcp and waits for its result. A closed
    // session answers at once with helperDisconnected(); a run that gets no answer within its
    // "timeout" (seconds, else 120) plus the answer margin answers with noAnswer().
    QCoro::Task<RunResult> runOnHelper(QJsonObject payload);
    static RunResult helperDisconnected();
    // The error that a line longer than the reader's limit gets before the session closes.
    static QString lineTooLongMessage();
    static RunResult noAnswer();
    qsizetype pendingRunCount() const { return m_pendingRuns.size(); }

    void setAnswerMargin(std::chrono::milliseconds margin) { m_answerMargin = margin; }
    void setWriteStallLimit(std::chrono::milliseconds limit) { m_writeStallLimit = limit; }

    // Ends the connection from this side at once: what waits to be written is dropped, and
    // requests still being handled are not answered.
    void disconnect();

private:
    struct PendingRun;
    class RunAwaiter;

    MCPSession(int fd, Host &host);

    static void readLoop(int fd, std::weak_ptr<MCPSession> session);
    static QCoro::Task<> handleLine(std::shared_ptr<MCPSession> self, QString line);
    void receiveResult(QStringView rest);
    void finishRun(const QString &id, const RunResult &result);
    // Runs when the read loop has ended: waiting runs get helperDisconnected(), and the session
    // closes once its last answer is written (at once after disconnect()).
    void inputEnded();
    void handlingDone();
    // Closes once the input ended, no request is being handled and nothing waits to be written,
    // or at once when the peer is gone. Always from a later turn of the event loop, never
    // inside a notifier or timer of its own.
    void closeWhenDone();
    // Closes the descriptor, answers every waiting run with helperDisconnected() and tells the
    // host.
    void close();

    void flush();
    void dropOutput();

    int m_fd;
    Host &m_host;
    bool m_closed = false;
    bool m_inputEnded = false;
    // Set by disconnect() and by a failed write: nothing more can be delivered.
    bool m_peerGone = false;
    bool m_closeQueued = false;
    // Lines whose handling has started and not finished.
    int m_handling = 0;
    std::unique_ptr<QThread> m_reader;
    QHash<QString, std::shared_ptr<PendingRun>> m_pendingRuns;
    std::chrono::milliseconds m_answerMargin = defaultAnswerMargin;
    std::chrono::milliseconds m_writeStallLimit = defaultWriteStallLimit;
    // Lines the peer has not taken yet, whole, in order.
    QByteArray m_outgoing;
    std::unique_ptr<QSocketNotifier> m_writable;
    std::unique_ptr<QTimer> m_stall;
};
