#include "DesignSystem/MarkedText.h"

#include "Support/Localization.h"

#include <QFontDatabase>
#include <QJsonValue>

namespace MarkedText {

namespace {

bool isBreak(QChar c) { return c == QLatin1Char('\n') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator; }

// StyledText reads a text the way HTML does: markup, entities, and white space collapsed
// (runs of blanks to one, line breaks to a blank, leading blanks dropped). This writes every
// character so that it shows as it is: markup characters as entities, line breaks as <br>,
// and each blank that is not between two visible characters as a non-breaking blank.
// `styles` (empty: all plain) marks the characters inside <b>…</b> and those of inline code,
// which go into a span in the monospace face.
enum Style : quint8 { plain = 0, bold = 1, code = 2 };

QString escaped(QString text, const QList<quint8> &styles = {})
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const auto visible = [&](qsizetype i) { return i >= 0 && i < text.size() && !text[i].isSpace(); };
    QString out;
    out.reserve(text.size() + 16);
    quint8 current = plain;
    const auto close = [&] {
        if (current & code)
            out += QLatin1String("</span>");
        if (current & bold)
            out += QLatin1String("</b>");
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const quint8 style = styles.isEmpty() ? quint8(plain) : styles[i];
        if (style != current) {
            close();
            if (style & bold)
                out += QLatin1String("<b>");
            if (style & code)
                out += QLatin1String("<span style=\"font-family:'") + monoFamily() + QLatin1String("'\">");
            current = style;
        }
        const QChar c = text[i];
        if (isBreak(c))
            out += QLatin1String("<br>");
        else if (c.isSpace())
            out += visible(i - 1) && visible(i + 1) ? QLatin1String(" ") : QLatin1String("&nbsp;");
        else if (c == QLatin1Char('<'))
            out += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            out += QLatin1String("&gt;");
        else if (c == QLatin1Char('&'))
            out += QLatin1String("&amp;");
        else if (c == QLatin1Char('"'))
            out += QLatin1String("&quot;");
        else
            out += c;
    }
    close();
    return out;
}

// Numbers stay numbers for "%lld". Only numbers: a value that merely converts to one (a
// character, a CBOR value) fills "%@" with its text, which must be escaped like any other.
bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double:
        return true;
    default:
        return value.metaType().flags().testFlag(QMetaType::IsEnumeration);
    }
}

} // namespace

QString monoFamily()
{
    QString family = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    // It goes into a quoted style attribute.
    family.removeIf([](QChar c) { return c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('<')
                                         || c == QLatin1Char('>') || c == QLatin1Char('&') || c == QLatin1Char(';'); });
    return family.isEmpty() ? QStringLiteral("monospace") : family;
}

QString styledText(const QString &format, const QVariantList &args)
{
    // The format's code spans first: each backtick with the next one (a last one alone stays
    // literal), their content taken as it stands. Then the "**" outside them, in pairs.
    QList<quint8> inCode(format.size(), plain);
    QList<bool> isMark(format.size(), false);
    for (qsizetype at = format.indexOf(QLatin1Char('`')); at >= 0;) {
        const qsizetype end = format.indexOf(QLatin1Char('`'), at + 1);
        if (end < 0)
            break;
        isMark[at] = isMark[end] = true;
        for (qsizetype i = at + 1; i < end; ++i)
            inCode[i] = code;
        at = format.indexOf(QLatin1Char('`'), end + 1);
    }
    QList<qsizetype> marks;
    for (qsizetype i = 0; i + 1 < format.size(); ++i) {
        if (format[i] == QLatin1Char('*') && format[i + 1] == QLatin1Char('*') && !inCode[i] && !inCode[i + 1]
            && !isMark[i] && !isMark[i + 1]) {
            marks.append(i);
            ++i;
        }
    }
    if (marks.size() % 2)
        marks.removeLast();
    for (const qsizetype at : std::as_const(marks))
        isMark[at] = isMark[at + 1] = true;

    // The characters without their marks, each with its style.
    QString text;
    QList<quint8> styles;
    text.reserve(format.size());
    styles.reserve(format.size());
    bool inBold = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (isMark[i]) {
            if (format[i] == QLatin1Char('*') && i + 1 < format.size() && isMark[i + 1] && format[i + 1] == QLatin1Char('*')) {
                inBold = !inBold;
                ++i;
            }
            continue;
        }
        text += format[i];
        styles.append(quint8((inBold ? bold : plain) | inCode[i]));
    }

    QVariantList values;
    values.reserve(args.size());
    for (const QVariant &arg : args) {
        // A JSON value counts as what it holds.
        const QVariant value = arg.metaType() == QMetaType::fromType<QJsonValue>() ? arg.value<QJsonValue>().toVariant() : arg;
        values.append(isNumber(value) ? value : QVariant(escaped(value.toString())));
    }
    return L10n::fill(escaped(text, styles), values);
}

} // namespace MarkedText
