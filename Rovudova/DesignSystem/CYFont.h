#pragma once

#include <QFont>
#include <QObject>
#include <QTextOption>
#include <QtQml/qqmlregistration.h>

// How many lines `text` takes at `width` in `font`, wrapped as a Text item with that wrap
// mode wraps it.
int wrappedLineCount(const QString &text, const QFont &font, qreal width, QTextOption::WrapMode mode);

// The font tokens in QML:
//   font: CYFont.appBody
//   font: CYFont.appText(13, Font.DemiBold)
//   font: CYFont.display(34, Font.Bold)
//   font: CYFont.mono(13, Font.DemiBold)
//   width: CYFont.balancedWidth(text, font, parent.width)
// Sizes are pixels; never set font.pointSize.
class CYFont : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QFont displayLarge READ displayLarge CONSTANT)
    Q_PROPERTY(QFont displayTitle READ displayTitle CONSTANT)
    Q_PROPERTY(QFont displayHeadline READ displayHeadline CONSTANT)
    Q_PROPERTY(QFont appCaptionBold READ appCaptionBold CONSTANT)
    Q_PROPERTY(QFont appBody READ appBody CONSTANT)
    Q_PROPERTY(QFont appCaption READ appCaption CONSTANT)
public:
    using QObject::QObject;

    Q_INVOKABLE QFont appText(int pixelSize, int weight = QFont::Normal) const;
    Q_INVOKABLE QFont display(int pixelSize, int weight = QFont::Bold) const;
    Q_INVOKABLE QFont mono(int pixelSize, int weight = QFont::Normal) const;
    // The PostScript name of the face that draws `text` in `font` (the first glyph run's).
    Q_INVOKABLE QString resolvedFace(const QFont &font, const QString &text = QStringLiteral("Aa")) const;
    // The narrowest width, at most `width`, at which `text` wrapped at word boundaries takes no
    // more lines than at `width`: lines of about one length, so a title's last line is not a
    // lone word. `width` itself for a text of one line. For a wrapped, centred title:
    //   width: Math.min(parent.width, CYFont.balancedWidth(text, font, parent.width))
    Q_INVOKABLE qreal balancedWidth(const QString &text, const QFont &font, qreal width) const;

    QFont displayLarge() const;
    QFont displayTitle() const;
    QFont displayHeadline() const;
    QFont appCaptionBold() const;
    QFont appBody() const;
    QFont appCaption() const;
};
