import QtQuick
import QtQuick.Templates as T
import Rovudova.Design

// A symbol on a circle `size` across: the round button of rows, cards and action bars. `fill`
// is the circle's colour (transparent: the symbol alone, the plain look), `tint` the symbol's.
// `help` is its tool tip, made when the pointer first rests on it, and its accessible name
// unless `text` names it. Under the pointer it grows to `hoverScale` and darkens by `hoverDim`
// (1 and 0: only the pointing hand). `busy` shows a spinner in the symbol's place and refuses
// clicks; disabled, it fades.
//   CYRoundButton { symbol: "pencil"; size: 40; fill: CYColor.softFill
//       help: qsTr("Sửa"); onClicked: … }
T.AbstractButton {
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

    // A click does not take the keyboard focus (Tab reaches it).
    focusPolicy: Qt.TabFocus
    padding: 0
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
            name: control.symbol
            size: control.symbolSize
            color: control.tint
        }
        CYSpinner {
            objectName: "busySpinner"
            anchors.centerIn: parent
            visible: control.busy
            size: Math.max(10, Math.round(control.symbolSize * 0.8))
        }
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
