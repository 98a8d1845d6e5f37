/*
 * Cuts lines out of one growing buffer that is filled in chunks from the descriptor. readLine
 * searches the buffer first and reads only when it holds no line feed; take then decodes the line
 * and moves the shared offsets past it, so bytes left behind it serve the next call.
 */
#include "Agent/LineReader.h"

#include "Support/Text.h"

#include <cerrno>
#include <unistd.h>

LineReader::LineReader(int fd, qsizetype chunk, qsizetype maxLine)
    : m_fd(fd)
    , m_chunk(chunk)
    , m_maxLine(maxLine)
{
}

std::optional<QString> LineReader::readLine()
{
    for (;;) {
        const qsizetype feed = m_buffer.indexOf('\n', m_scanned);
        if (feed >= 0)
            return take(feed, 1);
        m_scanned = m_buffer.size();
        if (m_buffer.size() - m_start > m_maxLine) {
            m_tooLong = true;
            m_buffer.clear();
            m_start = m_scanned = 0;
            return std::nullopt;
        }
        // Drop what was returned before the buffer grows, so it never holds more than one
        // line and one chunk.
        if (m_start > 0) {
            m_buffer.remove(0, m_start);
            m_scanned -= m_start;
            m_start = 0;
        }
        const qsizetype size = m_buffer.size();
        m_buffer.resize(size + m_chunk);
        ssize_t got;
        do {
            got = ::read(m_fd, m_buffer.data() + size, size_t(m_chunk));
        } while (got < 0 && errno == EINTR);
        // A failed read returns -1, which must count as zero here so that exactly the bytes held
        // before the read remain.
        m_buffer.resize(size + qMax<qsizetype>(got, 0));
        if (got <= 0) {
            if (m_buffer.isEmpty())
                return std::nullopt;
            return take(m_buffer.size(), 0);
        }
    }
}

QString LineReader::take(qsizetype end, qsizetype skip)
{
    const QString line = QString::fromUtf8(m_buffer.constData() + m_start, end - m_start);
    // With "ab\ncd" buffered, the feed is at 2: "ab" is returned and both offsets become 3.
    m_start = end + skip;
    m_scanned = m_start;
    if (m_start >= m_buffer.size()) {
        m_buffer.clear();
        m_start = m_scanned = 0;
    }
    return Text::trimmed(line);
}
