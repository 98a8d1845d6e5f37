#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The corner radii of boxes, as a small scale read in QML:
//   CYCard { style: CYCardStyle.Surface; radius: CYRadius.section; padding: 16 }
//   Rectangle { radius: CYRadius.medium; color: card.inset }
// A capsule or a circle takes half its height or width (radius: height / 2), and a drawing whose
// corners are part of its geometry (a dot, a bar, a mascot) keeps its own.
class CYRadius : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(qreal small READ small CONSTANT)
    Q_PROPERTY(qreal medium READ medium CONSTANT)
    Q_PROPERTY(qreal card READ card CONSTANT)
    Q_PROPERTY(qreal section READ section CONSTANT)
    Q_PROPERTY(qreal hero READ hero CONSTANT)
public:
    using QObject::QObject;

    // Menu rows, icon tiles up to 40 pixels, small code boxes.
    static constexpr qreal Small = 10;
    // Boxes set into a card (a value, a command, a notice) and larger tiles.
    static constexpr qreal Medium = 14;
    // Rows of a list and the small cards among them.
    static constexpr qreal Card = 22;
    // A screen's section cards and sheets' cards.
    static constexpr qreal Section = 28;
    // The one large card at the head of a screen.
    static constexpr qreal Hero = 36;

    qreal small() const { return Small; }
    qreal medium() const { return Medium; }
    qreal card() const { return Card; }
    qreal section() const { return Section; }
    qreal hero() const { return Hero; }
};
