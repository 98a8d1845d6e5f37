#include "Platform/Process/ProcFsProcessTable.h"

#include <QFile>

#include <climits>
#include <limits>
#include <unistd.h>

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

namespace {

QByteArray statOf(qint64 pid)
{
    if (pid <= 0)
        return {};
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    return file.read(4096);
}

// Field `number` of /proc/PID/stat as a number (fields counted from 1, the first after the
// name in parentheses being the third), read after the last ")": the command name may itself
// hold blanks and parentheses.
std::optional<quint64> statField(const QByteArray &stat, int number)
{
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0 || number < 3)
        return std::nullopt;
    const QList<QByteArray> fields = stat.mid(close + 1).trimmed().split(' ');
    const qsizetype index = number - 3;
    if (fields.size() <= index)
        return std::nullopt;
    bool ok = false;
    const quint64 value = fields.at(index).toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<QStringList> ProcFsProcessTable::arguments(qint64 pid) const
{
    if (pid <= 0)
        return std::nullopt;
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return std::nullopt;
    const QByteArray cmdline = file.read(64 * 1024);
    // A process that has ended, or a kernel thread, has none.
    if (cmdline.isEmpty())
        return std::nullopt;
    return argumentsFromCmdline(cmdline);
}

QStringList ProcFsProcessTable::argumentsFromCmdline(const QByteArray &cmdline)
{
    QStringList out;
    qsizetype start = 0;
    while (start < cmdline.size()) {
        qsizetype end = cmdline.indexOf('\0', start);
        if (end < 0)
            end = cmdline.size();
        // Arguments are bytes; they are shown to the user, so invalid UTF-8 becomes U+FFFD.
        out.append(QString::fromUtf8(cmdline.mid(start, end - start)));
        start = end + 1;
    }
    return out;
}

std::optional<qint64> ProcFsProcessTable::parentOf(qint64 pid) const
{
    return parentFromStat(statOf(pid));
}

std::optional<quint64> ProcFsProcessTable::startTime(qint64 pid) const
{
    return startTimeFromStat(statOf(pid));
}

std::optional<qint64> ProcFsProcessTable::parentFromStat(const QByteArray &stat)
{
    const std::optional<quint64> parent = statField(stat, 4);
    if (!parent || *parent > quint64(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return qint64(*parent);
}

std::optional<quint64> ProcFsProcessTable::startTimeFromStat(const QByteArray &stat)
{
    return statField(stat, 22);
}
