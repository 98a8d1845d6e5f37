import QtQuick
import Rovudova.Design

// A symbol on a circle `size` across: the round button of rows, cards and action bars. `fill`
// is the circle's colour (transparent: the symbol alone, the plain look), `tint` the symbol's.
// `help` is its tool tip, made when the pointer first rests on it, and its accessible name
// unless `text` names it. Under the pointer it grows to `hoverScale` and darkens by `hoverDim`
// (1 and 0: only the pointing hand). `busy` shows a spinner in the symbol's place and refuses
// clicks; disabled, it fades. With `confirms` a click swaps the symbol for a check mark in the
// success colour, with a small pop, until `resetInterval` ms after the newest click (CYCopyButton).
//   CYRoundButton { symbol: "pencil"; size: 40; fill: CYColor.softFill
//       help: qsTr("Sửa"); onClicked: … }
CYCopyButton {
    id: control

    property string symbol
    property real size: 28
    property real symbolSize: 12
    property color fill: "transparent"
    property color tint: CYColor.ink
    property color borderColor: "transparent"
    property real borderWidth: 0
    property string help
    property real hoverScale: 1.05
    property real hoverDim: 0.06
    property bool busy: false
    // The tool tip under the button rather than above it (at a window's top edge).
    property bool helpBelow: false
    property alias hover: effect.hover
    // The symbol and the check mark swap with a small pop.
    property real pop: 1

    confirms: false
    implicitWidth: control.size
    implicitHeight: control.size
    Accessible.role: Accessible.Button
    Accessible.name: control.text.length > 0 ? control.text : control.help
    opacity: enabled || control.busy ? 1 : 0.4

    background: Rectangle {
        objectName: "circle"
        radius: width / 2
        color: control.fill
        border.width: control.borderWidth
        border.color: control.borderColor
    }

    contentItem: Item {
        CYIcon {
            anchors.centerIn: parent
            visible: !control.busy
            scale: control.pop
            name: control.done ? "checkmark" : control.symbol
            size: control.symbolSize
            color: control.done ? CYColor.success : control.tint
        }
        CYSpinner {
            objectName: "busySpinner"
            anchors.centerIn: parent
            visible: control.busy
            size: Math.max(10, Math.round(control.symbolSize * 0.8))
        }
    }

    onDoneChanged: swap.restart()
    NumberAnimation {
        id: swap
        target: control
        property: "pop"
        from: 0.6
        to: 1
        duration: 200
        easing.type: Easing.OutBack
    }

    // While busy a press goes nowhere, nor do the keys that click.
    MouseArea {
        z: 1
        anchors.fill: parent
        enabled: control.busy
        visible: control.busy
        acceptedButtons: Qt.AllButtons
    }
    Keys.onPressed: event => event.accepted = control.busy && event.key === Qt.Key_Space
    Keys.onReleased: event => event.accepted = control.busy && event.key === Qt.Key_Space

    CYHoverable {
        id: effect
        scale: control.hoverScale
        dim: control.hoverDim
    }
    CYHelpTip {
        text: control.help
        shown: effect.hover && control.help.length > 0
        below: control.helpBelow
    }
}
