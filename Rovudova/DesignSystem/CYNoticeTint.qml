import QtQuick
import Rovudova.Design

// The three colour schemes of a notice card (CYNoticeCard) ("normal", "danger", "warn"), each with its
// text and icon colour, its fill and its border, light or dark as the panel's engine says.
//   CYNoticeTint { id: colors; tint: "danger" }   … color: colors.foreground
QtObject {
    property string tint: "normal"

    readonly property color foreground: tint === "danger" ? CYColor.onDangerTint
                                      : tint === "warn" ? CYColor.onSand : CYColor.ink
    readonly property color background: tint === "danger" ? CYColor.dangerTint
                                      : tint === "warn" ? CYColor.sand : CYColor.surface
    readonly property color border: tint === "danger" ? CYColor.danger
                                  : tint === "warn" ? CYColor.amber
                                  : CYColor.line
    // The filled button's capsule and label.
    readonly property color buttonFill: tint === "danger" ? CYColor.danger : CYColor.ink
    readonly property color buttonText: tint === "danger" ? CYColor.onDanger
                                      : CYColor.background
}
