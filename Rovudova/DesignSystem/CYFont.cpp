#include "DesignSystem/CYFont.h"

#include "DesignSystem/AppFonts.h"

#include <QGlyphRun>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

QFont CYFont::appText(int pixelSize, int weight) const { return AppFonts::appText(pixelSize, weight); }
QFont CYFont::display(int pixelSize, int weight) const { return AppFonts::display(pixelSize, weight); }
QFont CYFont::mono(int pixelSize, int weight) const { return AppFonts::mono(pixelSize, weight); }

QString CYFont::resolvedFace(const QFont &font, const QString &text) const
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    return runs.isEmpty() ? QString() : AppFonts::postScriptName(runs.first().rawFont());
}

int wrappedLineCount(const QString &text, const QFont &font, qreal width, QTextOption::WrapMode mode)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(mode);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    return lines;
}

namespace {

// Whether `text` wrapped at word boundaries within `width` takes at most `lines` lines with
// every word whole: a word wider than the width would be broken inside ("OpenA" / "I").
bool fitsWholeWords(const QString &text, const QFont &font, qreal width, int lines)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int count = 0;
    bool whole = true;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++count;
        whole = whole && line.naturalTextWidth() <= width;
    }
    layout.endLayout();
    return whole && count <= lines;
}

} // namespace

qreal CYFont::balancedWidth(const QString &text, const QFont &font, qreal width) const
{
    if (text.isEmpty() || !(width > 0))
        return width;
    const int lines = wrappedLineCount(text, font, width, QTextOption::WrapAtWordBoundaryOrAnywhere);
    // One line, or a word too wide for the line already: nothing narrower keeps the words whole.
    if (lines < 2 || !fitsWholeWords(text, font, width, lines))
        return width;
    // The line count only grows as the width shrinks, and below the widest word's width a word
    // breaks: the narrowest width that keeps both, to half a pixel, then a pixel more so the
    // item's own layout keeps it too.
    qreal narrow = 0;
    qreal wide = width;
    while (wide - narrow > 0.5) {
        const qreal middle = (narrow + wide) / 2;
        if (fitsWholeWords(text, font, middle, lines))
            wide = middle;
        else
            narrow = middle;
    }
    return std::min(width, std::ceil(wide) + 1);
}

QStringList CYFont::styles() const
{
    QStringList names;
    for (const AppFonts::TypeStyle &style : AppFonts::typeScale())
        names.append(QString::fromLatin1(style.name));
    return names;
}

#define CY_TYPE_STYLE(name) \
    QFont CYFont::name() const { return AppFonts::named(#name); }
CY_TYPE_STYLE(appMicroBold)
CY_TYPE_STYLE(appSmallSemibold)
CY_TYPE_STYLE(appSmallBold)
CY_TYPE_STYLE(appCaptionRegular)
CY_TYPE_STYLE(appCaption)
CY_TYPE_STYLE(appCaptionSemibold)
CY_TYPE_STYLE(appCaptionBold)
CY_TYPE_STYLE(appFootnoteRegular)
CY_TYPE_STYLE(appFootnote)
CY_TYPE_STYLE(appFootnoteSemibold)
CY_TYPE_STYLE(appFootnoteBold)
CY_TYPE_STYLE(appCallout)
CY_TYPE_STYLE(appCalloutSemibold)
CY_TYPE_STYLE(appCalloutBold)
CY_TYPE_STYLE(appBodyRegular)
CY_TYPE_STYLE(appBody)
CY_TYPE_STYLE(appBodySemibold)
CY_TYPE_STYLE(appBodyBold)
CY_TYPE_STYLE(displayLarge)
CY_TYPE_STYLE(displayTitle)
CY_TYPE_STYLE(displayTitle2)
CY_TYPE_STYLE(displayTitle3)
CY_TYPE_STYLE(displayHeadline)
CY_TYPE_STYLE(monoMicro)
CY_TYPE_STYLE(monoSmall)
CY_TYPE_STYLE(monoCaption)
CY_TYPE_STYLE(monoFootnote)
CY_TYPE_STYLE(monoFootnoteSemibold)
CY_TYPE_STYLE(monoCallout)
CY_TYPE_STYLE(monoCalloutSemibold)
CY_TYPE_STYLE(monoBody)
#undef CY_TYPE_STYLE
