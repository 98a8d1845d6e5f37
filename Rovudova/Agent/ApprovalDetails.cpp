/*
 * Builds the labelled lines an approval prompt shows for a command, a folder, an HTTP request or a
 * cy call. cyUse reads the calling process's arguments, and for a run it passes the words after
 * "--" through commandLine for quoting and command for shortening.
 */
#include "Agent/ApprovalDetails.h"

#include "Support/Localization.h"
#include "Support/Text.h"

#include <algorithm>

namespace ApprovalDetails {

AuthRequest::Detail command(const QString &command)
{
    const qsizetype length = Text::characterCount(command);
    AuthRequest::Detail detail{Tr::tr("Lệnh"), command, true, {}};
    // Exactly 200 characters are shown whole. With 250, the first 200 and "…" are shown and the
    // note counts 50 cut.
    if (length > commandShown) {
        detail.text = Text::prefix(command, commandShown) + QStringLiteral("…");
        detail.note = Tr::count("Lệnh dài, đã cắt bớt %n ký tự ở đây; lệnh chạy là lệnh đầy đủ.", nullptr, qint64(length - commandShown));
    }
    return detail;
}

AuthRequest::Detail folder(const QString &path) { return {Tr::tr("Thư mục"), path, true, {}}; }

AuthRequest::Detail request(const QString &method, const QString &host)
{
    return {Tr::tr("Yêu cầu"), method.toUpper() + QLatin1Char(' ') + host, true, {}};
}

QString commandLine(const QStringList &arguments)
{
    QStringList words;
    for (const QString &argument : arguments) {
        // An empty argument must be quoted as '' or it would vanish from the line.
        const bool plain = !argument.isEmpty() && std::all_of(argument.cbegin(), argument.cend(), [](QChar c) {
            return c.isLetterOrNumber() || QStringView(u"_-./:=@%+,").contains(c);
        });
        if (plain) {
            words.append(argument);
        } else {
            QString quoted = argument;
            // Nothing can be escaped inside single quotes, so each inner quote closes the string,
            // adds an escaped quote and opens it again: it's becomes 'it'\''s'.
            words.append(QLatin1Char('\'') + quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\''));
        }
    }
    return words.join(QLatin1Char(' '));
}

CyUse cyUse(const QStringList &cyArguments, const QString &callerName)
{
    const QString verb = cyArguments.value(1);
    // The search starts after the program and the verb and takes the first "--"; later ones belong
    // to the command. For cy run A -- npm test, separator is 3 and the words from 4 on are shown.
    // A run with nothing after "--" falls through to the last answer.
    const qsizetype separator = cyArguments.indexOf(QStringLiteral("--"), 2);
    if (verb == QLatin1String("run") && separator > 0 && separator + 1 < cyArguments.size())
        return {Tr::tr("để chạy một lệnh qua cy run"), {command(commandLine(cyArguments.mid(separator + 1)))}};
    if (verb == QLatin1String("env"))
        return {Tr::tr("qua cy env"),
                {{QString(), Tr::tr("Giá trị sẽ được in ra đầu ra chuẩn (stdout) của cy env: chương trình hay tệp nào nhận "
                                    "đầu ra đó sẽ thấy chúng."),
                  false, {}}}};
    return {Tr::tr("qua lệnh cy"), {{QString(), Tr::text("Giá trị được trao thẳng cho %@.", callerName), false, {}}}};
}

} // namespace ApprovalDetails
