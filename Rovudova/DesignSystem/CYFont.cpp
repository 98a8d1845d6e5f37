#include "DesignSystem/CYFont.h"

#include "DesignSystem/AppFonts.h"

#include <QGlyphRun>
#include <QTextLayout>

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

QFont CYFont::displayLarge() const { return AppFonts::displayLarge(); }
QFont CYFont::displayTitle() const { return AppFonts::displayTitle(); }
QFont CYFont::displayHeadline() const { return AppFonts::displayHeadline(); }
QFont CYFont::appCaptionBold() const { return AppFonts::appCaptionBold(); }
QFont CYFont::appBody() const { return AppFonts::appBody(); }
QFont CYFont::appCaption() const { return AppFonts::appCaption(); }
