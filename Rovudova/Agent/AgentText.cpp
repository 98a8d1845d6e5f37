#include "Agent/AgentText.h"

namespace AgentText {

qsizetype trailingLineEnd(QStringView text)
{
    if (text.endsWith(u"\r\n"))
        return 2;
    return text.endsWith(u'\n') ? 1 : 0;
}

qsizetype leadingLineEnd(QStringView text)
{
    if (text.startsWith(u"\r\n"))
        return 2;
    return text.startsWith(u'\n') ? 1 : 0;
}

QString lineEnd(QStringView text)
{
    const qsizetype feed = text.indexOf(u'\n');
    return feed > 0 && text.at(feed - 1) == u'\r' ? QStringLiteral("\r\n") : QStringLiteral("\n");
}

QString withLineEnds(const QString &lines, const QString &eol)
{
    if (eol == QLatin1String("\n"))
        return lines;
    QString out = lines;
    return out.replace(QLatin1Char('\n'), eol);
}

QString appendLines(const QString &text, const QString &ours)
{
    if (text.isEmpty())
        return ours;
    const QString eol = lineEnd(text);
    if (trailingLineEnd(text) > 0)
        return text + eol + ours;
    return text + eol + eol + ours.left(ours.size() - trailingLineEnd(ours));
}

QString cutLines(const QString &text, qsizetype start, qsizetype end)
{
    QStringView before = QStringView(text).left(start);
    const QStringView after = QStringView(text).mid(end);
    const bool oursEnded = trailingLineEnd(QStringView(text).mid(start, end - start)) > 0;
    const qsizetype last = trailingLineEnd(before);
    const qsizetype blank = last > 0 ? trailingLineEnd(before.chopped(last)) : 0;
    if (last > 0 && blank > 0) {
        // An empty line before ours is the one appendLines put there, unless the user's text
        // goes on right after ours. appendLines ends it as it ends the line after it: a
        // carriage return of the user's just before it (an old Mac line end) is no part of it.
        const qsizetype ours = before.chopped(last).endsWith(before.right(last)) ? last : blank;
        if (after.isEmpty())
            before.chop(oursEnded ? last : last + ours);
        else if (leadingLineEnd(after) > 0)
            before.chop(last);
    }
    return before.toString() + after.toString();
}

} // namespace AgentText
