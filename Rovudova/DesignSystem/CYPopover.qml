import QtQuick
import QtQuick.Templates as T
import Rovudova.Design

// A popover: a popup inside the window (popups cannot leave it) that hangs 6 pixels under
// the item it is declared in, centred on it, kept 8 pixels inside the window's edges, on the
// surface colour with a hairline border and a soft shadow, without an arrow. An outside
// press or Escape closes it; a press on the anchor itself does not, so the anchor's click
// can only open it. Its content is the one item declared inside it, at that item's size.
//   CYIconButton { id: more; onClicked: menu.open()
//       CYPopover { id: menu; Column { … } } }
T.Popup {
    id: popover

    // Open or opening: false from the moment it starts to close, while its exit animation still
    // shows it. Setting it opens or closes the popover.
    property bool shown: false
    readonly property real gap: 6
    readonly property real cornerRadius: CYRadius.medium

    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? parent.height + gap : 0
    margins: CYSpacing.sm
    padding: 0
    focus: true
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent
    implicitWidth: Math.max(implicitBackgroundWidth, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight, implicitContentHeight + topPadding + bottomPadding)

    background: Item {
        CYShadow {
            anchors.fill: parent
            cornerRadius: popover.cornerRadius
            strength: CYColor.dark ? 0.5 : 0.12
            color: CYColor.dark ? CYColor.background : CYColor.ink
            blur: 12
            offsetY: 4
        }

        Rectangle {
            anchors.fill: parent
            radius: popover.cornerRadius
            color: CYColor.surface
            border.width: 1
            border.color: CYColor.line
        }
    }

    onShownChanged: shown ? open() : close()
    onAboutToShow: shown = true
    onAboutToHide: shown = false

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 120; easing.type: Easing.OutCubic }
        NumberAnimation { property: "scale"; from: 0.96; to: 1; duration: 120; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 90; easing.type: Easing.InCubic }
    }
}
