#pragma once

#include "Agent/MCP.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

// The peer's end of the connection: what cy-mcp writes to and reads from the application.
class MCPPeer {
public:
    explicit MCPPeer(int fd)
        : m_fd(fd)
    {
    }
    ~MCPPeer() { closeAll(); }

    // Writes without blocking the event loop, which the session needs to read and answer.
    bool write(const QByteArray &bytes)
    {
        qsizetype done = 0;
        QElapsedTimer clock;
        clock.start();
        while (done < bytes.size()) {
            const ssize_t n = ::send(m_fd, bytes.constData() + done, size_t(bytes.size() - done),
                                     MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n > 0) {
                done += n;
            } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                if (clock.elapsed() > 20000)
                    return false;
                // The reader is on this thread: the loop turns so that it makes room.
                QTest::qWait(1);
            } else {
                return false;
            }
        }
        return true;
    }
    bool line(const QByteArray &text) { return write(text + '\n'); }

    // Reads what is there; true while the session's side is open.
    bool pump()
    {
        char chunk[65536];
        for (;;) {
            const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, MSG_DONTWAIT);
            if (n > 0) {
                m_bytes.append(chunk, n);
                continue;
            }
            if (n == 0)
                m_ended = true;
            break;
        }
        qsizetype feed;
        while ((feed = m_bytes.indexOf('\n')) >= 0) {
            m_lines.append(m_bytes.left(feed));
            m_bytes.remove(0, feed + 1);
        }
        return !m_ended;
    }

    bool waitForLines(qsizetype count, int timeout = 10000)
    {
        return QTest::qWaitFor([&] {
            pump();
            return m_lines.size() >= count;
        }, timeout);
    }
    // The next line the session wrote; empty when none came in time.
    QByteArray next(int timeout = 10000)
    {
        if (!waitForLines(1, timeout))
            return {};
        return m_lines.takeFirst();
    }
    // The payload of the next line when it is a "#RUN" line.
    QJsonObject nextRun()
    {
        const QByteArray line = next();
        if (!line.startsWith("#RUN "))
            return {};
        return QJsonDocument::fromJson(QByteArray::fromBase64(line.mid(5))).object();
    }
    bool waitForEnd(int timeout = 10000)
    {
        return QTest::qWaitFor([&] { return !pump(); }, timeout);
    }
    const QList<QByteArray> &lines() const { return m_lines; }

    void result(const QString &id, const QJsonObject &object)
    {
        line("#RESULT " + id.toUtf8() + ' ' + QJsonDocument(object).toJson(QJsonDocument::Compact).toBase64());
    }
    void shutdownWriting() { ::shutdown(m_fd, SHUT_WR); }
    void closeAll()
    {
        if (m_fd >= 0)
            ::close(std::exchange(m_fd, -1));
    }

private:
    int m_fd;
    QByteArray m_bytes;
    QList<QByteArray> m_lines;
    bool m_ended = false;
};

// A tools/call request line.
inline QByteArray call(int id, const char *tool, const QJsonObject &arguments)
{
    return MCP::jsonLine(QJsonObject{
        {QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
        {QStringLiteral("id"), id},
        {QStringLiteral("method"), QStringLiteral("tools/call")},
        {QStringLiteral("params"),
         QJsonObject{{QStringLiteral("name"), QLatin1String(tool)}, {QStringLiteral("arguments"), arguments}}},
    });
}

inline QJsonObject parse(const QByteArray &line)
{
    return QJsonDocument::fromJson(line).object();
}

inline QString toolText(const QJsonObject &reply)
{
    return reply[u"result"][u"content"][0][u"text"].toString();
}
