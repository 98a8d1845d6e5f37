import QtQuick
import Rovudova.Design

// A symbol by the SF name the code keeps, in one colour:
//   CYIcon { name: "person.2.fill"; size: 15; color: CYColor.success }
// `size` is the font size that a symbol is given. One rule for every symbol: its square is
// 1.2 × size pixels, so the drawing's live area (20 of its 24 units) is `size` tall. A name the
// symbol table lacks draws nothing and is logged once.
Item {
    id: root

    property string name
    property real size: 17
    property color color: CYColor.ink
    readonly property int box: Math.round(size * 1.2)
    readonly property alias source: image.source
    readonly property alias status: image.status

    implicitWidth: box
    implicitHeight: box

    Image {
        id: image
        anchors.fill: parent
        sourceSize.width: root.box
        sourceSize.height: root.box
        fillMode: Image.PreserveAspectFit
        source: CYSymbols.source(root.name, root.color)
    }
}
