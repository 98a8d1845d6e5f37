#pragma once

#include <QFont>
#include <QObject>
#include <QStringList>
#include <QTextOption>
#include <QtQml/qqmlregistration.h>

// How many lines `text` takes at `width` in `font`, wrapped as a Text item with that wrap
// mode wraps it.
int wrappedLineCount(const QString &text, const QFont &font, qreal width, QTextOption::WrapMode mode);

// The font tokens in QML. Screens name a style of the type scale:
//   font: CYFont.appBody
//   font: CYFont.appFootnoteSemibold
//   font: CYFont.monoCaption
// and make a font of their own only for a one-off drawing (a wordmark, a letter sized to its
// tile), marked "// one-off" on its line:
//   font: CYFont.display(34, Font.Bold) // one-off: the wordmark
//   width: CYFont.balancedWidth(text, font, parent.width)
// Sizes are pixels; never set font.pointSize.
class CYFont : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The names of the type scale's styles, in its order (small to large text, display, mono).
    Q_PROPERTY(QStringList styles READ styles CONSTANT)
    Q_PROPERTY(QFont appMicroBold READ appMicroBold CONSTANT)
    Q_PROPERTY(QFont appSmallSemibold READ appSmallSemibold CONSTANT)
    Q_PROPERTY(QFont appSmallBold READ appSmallBold CONSTANT)
    Q_PROPERTY(QFont appCaptionRegular READ appCaptionRegular CONSTANT)
    Q_PROPERTY(QFont appCaption READ appCaption CONSTANT)
    Q_PROPERTY(QFont appCaptionSemibold READ appCaptionSemibold CONSTANT)
    Q_PROPERTY(QFont appCaptionBold READ appCaptionBold CONSTANT)
    Q_PROPERTY(QFont appFootnoteRegular READ appFootnoteRegular CONSTANT)
    Q_PROPERTY(QFont appFootnote READ appFootnote CONSTANT)
    Q_PROPERTY(QFont appFootnoteSemibold READ appFootnoteSemibold CONSTANT)
    Q_PROPERTY(QFont appFootnoteBold READ appFootnoteBold CONSTANT)
    Q_PROPERTY(QFont appCallout READ appCallout CONSTANT)
    Q_PROPERTY(QFont appCalloutSemibold READ appCalloutSemibold CONSTANT)
    Q_PROPERTY(QFont appCalloutBold READ appCalloutBold CONSTANT)
    Q_PROPERTY(QFont appBodyRegular READ appBodyRegular CONSTANT)
    Q_PROPERTY(QFont appBody READ appBody CONSTANT)
    Q_PROPERTY(QFont appBodySemibold READ appBodySemibold CONSTANT)
    Q_PROPERTY(QFont appBodyBold READ appBodyBold CONSTANT)
    Q_PROPERTY(QFont displayLarge READ displayLarge CONSTANT)
    Q_PROPERTY(QFont displayTitle READ displayTitle CONSTANT)
    Q_PROPERTY(QFont displayTitle2 READ displayTitle2 CONSTANT)
    Q_PROPERTY(QFont displayTitle3 READ displayTitle3 CONSTANT)
    Q_PROPERTY(QFont displayHeadline READ displayHeadline CONSTANT)
    Q_PROPERTY(QFont monoMicro READ monoMicro CONSTANT)
    Q_PROPERTY(QFont monoSmall READ monoSmall CONSTANT)
    Q_PROPERTY(QFont monoCaption READ monoCaption CONSTANT)
    Q_PROPERTY(QFont monoFootnote READ monoFootnote CONSTANT)
    Q_PROPERTY(QFont monoFootnoteSemibold READ monoFootnoteSemibold CONSTANT)
    Q_PROPERTY(QFont monoCallout READ monoCallout CONSTANT)
    Q_PROPERTY(QFont monoCalloutSemibold READ monoCalloutSemibold CONSTANT)
    Q_PROPERTY(QFont monoBody READ monoBody CONSTANT)
public:
    using QObject::QObject;

    Q_INVOKABLE QFont appText(int pixelSize, int weight = QFont::Normal) const;
    Q_INVOKABLE QFont display(int pixelSize, int weight = QFont::Bold) const;
    Q_INVOKABLE QFont mono(int pixelSize, int weight = QFont::Normal) const;
    // The PostScript name of the face that draws `text` in `font` (the first glyph run's).
    Q_INVOKABLE QString resolvedFace(const QFont &font, const QString &text = QStringLiteral("Aa")) const;
    // The narrowest width, at most `width`, at which `text` wrapped at word boundaries takes no
    // more lines than at `width`, and no narrower than its widest word (a word is never broken
    // inside): lines of about one length, so a title's last line is not a lone word. `width`
    // itself for a text of one line. For a wrapped, centred title:
    //   width: Math.min(parent.width, CYFont.balancedWidth(text, font, parent.width))
    Q_INVOKABLE qreal balancedWidth(const QString &text, const QFont &font, qreal width) const;

    QStringList styles() const;
    // The type scale (AppFonts::typeScale), one property per style.
    QFont appMicroBold() const;
    QFont appSmallSemibold() const;
    QFont appSmallBold() const;
    QFont appCaptionRegular() const;
    QFont appCaption() const;
    QFont appCaptionSemibold() const;
    QFont appCaptionBold() const;
    QFont appFootnoteRegular() const;
    QFont appFootnote() const;
    QFont appFootnoteSemibold() const;
    QFont appFootnoteBold() const;
    QFont appCallout() const;
    QFont appCalloutSemibold() const;
    QFont appCalloutBold() const;
    QFont appBodyRegular() const;
    QFont appBody() const;
    QFont appBodySemibold() const;
    QFont appBodyBold() const;
    QFont displayLarge() const;
    QFont displayTitle() const;
    QFont displayTitle2() const;
    QFont displayTitle3() const;
    QFont displayHeadline() const;
    QFont monoMicro() const;
    QFont monoSmall() const;
    QFont monoCaption() const;
    QFont monoFootnote() const;
    QFont monoFootnoteSemibold() const;
    QFont monoCallout() const;
    QFont monoCalloutSemibold() const;
    QFont monoBody() const;
};
