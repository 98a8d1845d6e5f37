/*
 * Reads request lines of the cy protocol and formats its replies: "OK " with a base64 payload, or
 * "ERR " with plain text. Base64 contains no line feeds, so a payload of several lines, such as
 * the one variableList builds, still fits in a one-line reply.
 */
#include "Agent/CyProtocol.h"

#include "Agent/AgentInstructions.h"

#include "Support/Text.h"

#include <QSet>

namespace CyProtocol {

namespace {
QString base64(const QString &text) { return QString::fromLatin1(text.toUtf8().toBase64()); }
}

// Spaces before the command are skipped, but only one blank after it is consumed: "  get A B"
// gives GET and "A B", while a second blank would stay in the argument. "GET " has an empty
// argument with hasArgument set, "GET" has none, and a line of spaces gives an empty command.
Request parseRequest(const QString &line)
{
    qsizetype start = 0;
    while (start < line.size() && line.at(start) == QLatin1Char(' '))
        ++start;
    Request request;
    const qsizetype blank = line.indexOf(QLatin1Char(' '), start);
    request.command = Text::upper(blank < 0 ? line.mid(start) : line.mid(start, blank - start));
    if (blank >= 0) {
        request.argument = line.mid(blank + 1);
        request.hasArgument = true;
    }
    return request;
}

QStringList splitNames(const QString &argument)
{
    QStringList names;
    QString current;
    for (const QChar c : argument) {
        if (c == QLatin1Char(' ') || c == QLatin1Char(',')) {
            // Runs of separators yield no empty names: "A, B,,C" gives A, B and C. Order and
            // duplicates are kept.
            if (!current.isEmpty())
                names.append(std::exchange(current, {}));
        } else {
            current.append(c);
        }
    }
    if (!current.isEmpty())
        names.append(current);
    return names;
}

QString ok(const QString &payload) { return QStringLiteral("OK ") + base64(payload); }
QString error(const QString &message) { return QStringLiteral("ERR ") + message; }

QString emptyRequestReply() { return error(QStringLiteral("lệnh rỗng")); }
QString lockedReply() { return error(QStringLiteral("Rovudova đang khoá — mở app và xác thực trước")); }
QString unsupportedReply(const QString &command) { return error(QStringLiteral("lệnh không hỗ trợ: ") + command); }
QString missingNameReply() { return error(QStringLiteral("thiếu tên key")); }
QString unknownKeyReply(const QString &name)
{
    return error(QStringLiteral("không có key ") + name + QStringLiteral(" trong Rovudova — thêm nó trong app"));
}
QString refusedReply() { return error(QStringLiteral("bị từ chối")); }
QString vaultUnavailableReply(const QString &reason)
{
    // The reason may quote a path: a reply is one line, whatever the path holds.
    QString line = reason.isEmpty() ? QStringLiteral("không rõ lý do") : reason;
    // A line feed in the reason would end the reply early, so each control character, tabs
    // included, becomes a space.
    for (QChar &c : line) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    }
    return error(QStringLiteral("Rovudova không mở được kho: ") + line);
}
QString lineTooLongReply() { return error(QStringLiteral("yêu cầu dài quá 4096 byte, không có ký tự xuống dòng")); }

QStringList listLines(const Secret &secret, bool exposed)
{
    QString line = secret.effectiveEnvName() + QLatin1Char('\t') + secret.name;
    if (exposed)
        line += QStringLiteral("  \u26A0\uFE0E bị lộ, cần rotate");
    QStringList lines{line};
    // A secret without fields counts as having an empty list. Fields with no variable name are
    // left out, and the exposed mark stands on the secret's own line only.
    for (const SecretField &field : secret.fields.value_or(QList<SecretField>())) {
        if (!field.envName.isEmpty())
            lines.append(QStringLiteral("  ") + field.envName + QLatin1Char('\t') + secret.name
                         + QStringLiteral(" \u00B7 ") + field.label);
    }
    return lines;
}

QList<EnvPair> environment(const QList<EnvPair> &pairs)
{
    QSet<QString> seen;
    QList<EnvPair> kept;
    for (const EnvPair &pair : pairs) {
        // The first pair with a name wins: A=1, A=2 gives A=1. Names a shell would refuse are
        // dropped, which also keeps "=" and line feeds out of the names in variableList.
        if (!AgentInstructions::isShellName(pair.name) || seen.contains(pair.name))
            continue;
        seen.insert(pair.name);
        kept.append(pair);
    }
    return kept;
}

QString variableList(const QList<EnvPair> &pairs)
{
    QStringList lines;
    // Encoding each value keeps a multi-line one on its own line. Padding may add more "=" signs,
    // so the first one ends the name: A with value x becomes A=eA==.
    for (const EnvPair &pair : environment(pairs))
        lines.append(pair.name + QLatin1Char('=') + base64(pair.value));
    return lines.join(QLatin1Char('\n'));
}

} // namespace CyProtocol
