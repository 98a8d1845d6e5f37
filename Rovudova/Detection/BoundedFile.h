#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// One read of a small regular file that a watcher found, never more than a bound. Symbolic
// links, folders, devices and pipes are refused before anything is read, and opening never
// blocks (a pipe left in the Downloads folder must not hang the scan). Pure POSIX and QtCore,
// safe from any thread.
class BoundedFile {
public:
    // The regular file at `path`, opened for reading; none for anything else or on an error.
    static std::optional<BoundedFile> open(const QString &path);

    BoundedFile(BoundedFile &&other) noexcept;
    BoundedFile &operator=(BoundedFile &&other) noexcept;
    BoundedFile(const BoundedFile &) = delete;
    BoundedFile &operator=(const BoundedFile &) = delete;
    ~BoundedFile();

    // The size of the open file when it was opened.
    qint64 size() const { return m_size; }
    // The whole content; none on a read error or when the file holds more than maxBytes (it
    // may have grown since it was opened): a cut text is never handed on as the file's.
    std::optional<QByteArray> readAll(qint64 maxBytes) const;

    // The bytes as UTF-8 when they are valid UTF-8 (a leading byte-order mark dropped), else
    // as ISO Latin-1, which decodes any bytes.
    static QString decode(const QByteArray &bytes);

private:
    BoundedFile(int fd, qint64 size) : m_fd(fd), m_size(size) {}
    int m_fd = -1;
    qint64 m_size = 0;
};
