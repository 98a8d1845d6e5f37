#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include <sys/stat.h>

// What may stand where a program reads a whole file: a FIFO (a plain read waits for a
// writer), a link to /dev/zero (a plain read never ends), a sparse file one byte over the
// reader's bound (no disk space taken), or a folder. The reader must refuse each at once.
namespace HostileFile {

inline const QStringList &kinds()
{
    static const QStringList all{QStringLiteral("fifo"), QStringLiteral("zero"), QStringLiteral("huge"), QStringLiteral("folder")};
    return all;
}

// Puts one of kinds() at `path`, which must not exist; `bound` is the reader's size limit.
inline bool make(const QString &path, const QString &kind, qint64 bound)
{
    if (kind == QLatin1String("fifo"))
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    if (kind == QLatin1String("zero"))
        return QFile::link(QStringLiteral("/dev/zero"), path);
    if (kind == QLatin1String("huge")) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.resize(bound + 1);
    }
    return kind == QLatin1String("folder") && QDir().mkpath(path);
}

} // namespace HostileFile
