#include "ProcFsProcessTable.h"

#include <QFile>

#include <climits>
#include <unistd.h>

const ProcFsProcessTable &ProcFsProcessTable::shared()
{
    static const ProcFsProcessTable table;
    return table;
}

std::optional<QString> ProcFsProcessTable::executablePath(qint64 pid) const
{
    if (pid <= 0)
        return std::nullopt;
    const QByteArray link = "/proc/" + QByteArray::number(pid) + "/exe";
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink(link.constData(), buffer, sizeof buffer);
    // A full buffer may be a cut path: better no name than a wrong one.
    if (length <= 0 || size_t(length) >= sizeof buffer)
        return std::nullopt;
    // Paths are bytes; names are shown to the user, so invalid UTF-8 becomes U+FFFD.
    return QString::fromUtf8(buffer, length);
}

std::optional<qint64> ProcFsProcessTable::parentOf(qint64 pid) const
{
    if (pid <= 0)
        return std::nullopt;
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return std::nullopt;
    return parentFromStat(file.read(4096));
}

std::optional<qint64> ProcFsProcessTable::parentFromStat(const QByteArray &stat)
{
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    // After ") ": the state, a blank, then the parent id.
    const QList<QByteArray> fields = stat.mid(close + 1).trimmed().split(' ');
    if (fields.size() < 2)
        return std::nullopt;
    bool ok = false;
    const qint64 parent = fields.at(1).toLongLong(&ok);
    if (!ok || parent < 0)
        return std::nullopt;
    return parent;
}
