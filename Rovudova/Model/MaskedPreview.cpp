/*
 * Turns a value into a display text with its middle or all of it masked, working on the trimmed
 * text.
 */
#include "Model/MaskedPreview.h"

#include "Support/Text.h"

QString maskedPreview(const QString &value)
{
    static const QChar bullet(0x2022);
    const QString text = Text::trimmed(value);
    if (text.startsWith(QLatin1String("-----BEGIN")))
        return QStringLiteral("-----BEGIN \u2026(khoá riêng)");
    const qsizetype count = Text::characterCount(text);
    // Zero to six characters all give six bullets, so such a length doesn't show; 7 to 10 give one
    // bullet per character.
    if (count < 7)
        return QString(6, bullet);
    if (count < 11)
        return QString(count, bullet);
    return Text::prefix(text, 4) + QString(6, bullet) + Text::suffix(text, 4);
}
