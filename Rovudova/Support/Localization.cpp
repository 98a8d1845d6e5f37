/*
 * Walks the format one character at a time, copying plain text and putting the next argument where
 * a placeholder stands.
 */
#include "Support/Localization.h"

namespace L10n {

QString fill(const QString &format, const QVariantList &args)
{
    QString out;
    out.reserve(format.size() + 16 * args.size());
    qsizetype next = 0;
    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = format.at(i);
        if (c != QLatin1Char('%') || i + 1 >= n) {
            out.append(c);
            continue;
        }
        const QStringView rest = QStringView(format).mid(i + 1);
        if (rest.startsWith(QLatin1Char('%'))) {
            out.append(QLatin1Char('%'));
            i += 1;
            continue;
        }
        qsizetype length = 0;
        bool integer = true;
        if (rest.startsWith(QLatin1Char('@'))) {
            length = 1;
            integer = false;
        } else if (rest.startsWith(QLatin1String("lld"))) {
            length = 3;
        } else if (rest.startsWith(QLatin1String("ld"))) {
            length = 2;
        } else if (rest.startsWith(QLatin1Char('d'))) {
            length = 1;
        }
        // Only the percent sign is copied; the letters after it follow as plain text on the next
        // turns, and no argument is used up.
        if (length == 0 || next >= args.size()) {
            out.append(c);
            continue;
        }
        const QVariant &value = args.at(next++);
        out.append(integer ? QString::number(value.toLongLong()) : value.toString());
        // The loop's own step covers the percent sign: "%lld" at 0 leaves i at 3, then 4.
        i += length;
    }
    return out;
}

} // namespace L10n
