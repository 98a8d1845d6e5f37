#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Reads the lines of an MCP session from its socket, blocking, on the session's own thread.
// Lines end at a line feed; each comes back decoded as UTF-8 (invalid sequences become
// U+FFFD) and trimmed of white space and line breaks, a carriage return included. Does not
// own the descriptor.
class LineReader {
public:
    static constexpr qsizetype defaultChunk = 65536;
    static constexpr qsizetype defaultMaxLine = 8 * 1024 * 1024;

    explicit LineReader(int fd, qsizetype chunk = defaultChunk, qsizetype maxLine = defaultMaxLine);

    // The next line; nothing at the end of input, on a read error, or when more than maxLine
    // bytes came without a line feed. Bytes left without a line feed at the end of input are
    // the last line.
    std::optional<QString> readLine();
    // Whether reading ended at a line longer than maxLine.
    bool lineTooLong() const { return m_tooLong; }

private:
    QString take(qsizetype end, qsizetype skip);

    int m_fd;
    qsizetype m_chunk;
    qsizetype m_maxLine;
    QByteArray m_buffer;
    // Bytes before m_start were returned already; bytes before m_scanned hold no line feed.
    qsizetype m_start = 0;
    qsizetype m_scanned = 0;
    bool m_tooLong = false;
};
