#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The heights of the controls, read in QML, so that controls of one kind line up across screens:
//   CYHoverRow { implicitHeight: CYControl.menuRow }
//   CYPlainButton { implicitHeight: CYControl.compactPill }   beside a compact pill
// Drawings (tiles, avatars, symbols' circles) keep the size of what they draw.
class CYControl : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(qreal pill READ pill CONSTANT)
    Q_PROPERTY(qreal compactPill READ compactPill CONSTANT)
    Q_PROPERTY(qreal segmented READ segmented CONSTANT)
    Q_PROPERTY(qreal menuRow READ menuRow CONSTANT)
    Q_PROPERTY(qreal field READ field CONSTANT)
    Q_PROPERTY(qreal chip READ chip CONSTANT)
    Q_PROPERTY(qreal smallButton READ smallButton CONSTANT)
    Q_PROPERTY(qreal toggle READ toggle CONSTANT)
public:
    using QObject::QObject;

    // A regular pill button, and a row of actions made of them.
    static constexpr qreal Pill = 52;
    // A compact pill, the sidebar's rows (its pill) and a plain button beside a compact pill.
    static constexpr qreal CompactPill = 40;
    // A segmented control's segments.
    static constexpr qreal Segmented = 38;
    // A row of a menu or of a popover's list.
    static constexpr qreal MenuRow = 36;
    // The closed face of a chooser (a select, a date field) and a one-line field.
    static constexpr qreal Field = 34;
    // A chip: a capsule that acts (a kind, a filter, a variable's name).
    static constexpr qreal Chip = 30;
    // A notice's buttons and a small round button in a banner.
    static constexpr qreal SmallButton = 28;
    // A switch.
    static constexpr qreal Toggle = 24;

    qreal pill() const { return Pill; }
    qreal compactPill() const { return CompactPill; }
    qreal segmented() const { return Segmented; }
    qreal menuRow() const { return MenuRow; }
    qreal field() const { return Field; }
    qreal chip() const { return Chip; }
    qreal smallButton() const { return SmallButton; }
    qreal toggle() const { return Toggle; }
};
