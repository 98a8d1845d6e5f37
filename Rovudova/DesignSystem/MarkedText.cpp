#include "MarkedText.h"

#include "Localization.h"

#include <QJsonValue>

namespace MarkedText {

namespace {

bool isBreak(QChar c) { return c == QLatin1Char('\n') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator; }

// StyledText reads a text the way HTML does: markup, entities, and white space collapsed
// (runs of blanks to one, line breaks to a blank, leading blanks dropped). This writes every
// character so that it shows as it is: markup characters as entities, line breaks as <br>,
// and each blank that is not between two visible characters as a non-breaking blank.
// `bold` (empty: nothing bold) marks the characters inside <b>…</b>.
QString escaped(QString text, const QList<bool> &bold = {})
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const auto visible = [&](qsizetype i) { return i >= 0 && i < text.size() && !text[i].isSpace(); };
    QString out;
    out.reserve(text.size() + 16);
    bool inBold = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool b = !bold.isEmpty() && bold[i];
        if (b != inBold) {
            out += b ? QLatin1String("<b>") : QLatin1String("</b>");
            inBold = b;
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
    if (inBold)
        out += QLatin1String("</b>");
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

QString styledText(const QString &format, const QVariantList &args)
{
    // The format's characters without its paired marks, each knowing whether it is bold.
    static const QLatin1String mark("**");
    QList<qsizetype> marks;
    for (qsizetype at = format.indexOf(mark); at >= 0; at = format.indexOf(mark, at + mark.size()))
        marks.append(at);
    if (marks.size() % 2)
        marks.removeLast();
    QString text;
    QList<bool> bold;
    qsizetype from = 0;
    for (qsizetype i = 0; i <= marks.size(); ++i) {
        const qsizetype to = i < marks.size() ? marks[i] : format.size();
        text += QStringView(format).mid(from, to - from);
        bold.insert(bold.size(), to - from, i % 2 == 1);
        from = to + mark.size();
    }

    QVariantList values;
    values.reserve(args.size());
    for (const QVariant &arg : args) {
        // A JSON value counts as what it holds.
        const QVariant value = arg.metaType() == QMetaType::fromType<QJsonValue>() ? arg.value<QJsonValue>().toVariant() : arg;
        values.append(isNumber(value) ? value : QVariant(escaped(value.toString())));
    }
    return L10n::fill(escaped(text, bold), values);
}

} // namespace MarkedText
