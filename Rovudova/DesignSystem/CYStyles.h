#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The named styles of the design system's controls, as enumerations QML reads by name:
//   CYCard { style: CYCardStyle.Outlined; radius: 22; padding: 16 }
//   CYPillButton { kind: CYPillButtonStyle.Accent; compact: true }
// Properties that hold them are declared `int` in QML.

// The seven looks of a card (fill, text colour, border) and of a round icon button.
namespace CYCardStyle {
Q_NAMESPACE
QML_ELEMENT

enum Style {
    Surface,
    Outlined,
    Mint,
    Sky,
    Sand,
    Lilac,
    Danger,
};
Q_ENUM_NS(Style)
} // namespace CYCardStyle

// The four kinds of the capsule pill button.
namespace CYPillButtonStyle {
Q_NAMESPACE
QML_ELEMENT

enum Kind {
    Primary,
    Accent,
    Outline,
    Danger,
};
Q_ENUM_NS(Kind)
} // namespace CYPillButtonStyle
