import QtQuick
import Rovudova.Design

// The round face of a button that opens a menu (a CYPopMenu's or CYRowsMenu's contentItem):
// `symbol` ("ellipsis", the more menu, unless given) at `symbolSize` on a circle `size` across
// filled with `fill` (transparent: the symbol alone, in a row). Under the pointer it grows to
// `hoverScale` and darkens by `hoverDim` (1 and 0, the default: it stays as it is); `hover`
// follows the pointer. A click goes to the menu's button: the face only draws.
//   CYRowsMenu { rows: …; contentItem: CYMenuFace { size: 52; fill: CYColor.softFill
//       hoverScale: 1.05; hoverDim: 0.06 } }
Item {
    id: face

    property string symbol: "ellipsis"
    property real size: 36
    property real symbolSize: 16
    property color fill: "transparent"
    property color tint: CYColor.ink
    property real hoverScale: 1
    property real hoverDim: 0
    readonly property alias hover: effect.hovered

    implicitWidth: face.size
    implicitHeight: face.size

    Rectangle {
        objectName: "circle"
        anchors.fill: parent
        visible: face.fill.a > 0
        radius: width / 2
        color: face.fill
    }
    CYIcon {
        objectName: "symbol"
        anchors.centerIn: parent
        name: face.symbol
        size: face.symbolSize
        color: face.tint
    }

    CYHoverable {
        id: effect
        scale: face.hoverScale
        dim: face.hoverDim
    }
}
