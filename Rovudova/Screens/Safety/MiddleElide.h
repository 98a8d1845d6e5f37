#pragma once

#include <QFont>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// A text cut in its middle so that it takes at most `lines` lines of `width` in `font`,
// wrapped anywhere (a path has no spaces to wrap at): the head and the tail stay, joined by
// "…". A text that fits comes back as it is.
namespace MiddleElide {
QString elided(const QString &text, const QFont &font, qreal width, int lines);
// How many lines the text takes, wrapped anywhere at that width.
int lineCount(const QString &text, const QFont &font, qreal width);
} // namespace MiddleElide

// The same for QML: MiddleElideText.elided(text, font, width, 2).
class MiddleElideText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QString elided(const QString &text, const QFont &font, qreal width, int lines) const
    {
        return MiddleElide::elided(text, font, width, lines);
    }
};
