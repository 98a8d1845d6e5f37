import QtQuick
import Rovudova.Design

// A node of the guide's diagrams: a symbol, a title and a subtitle in the node's ink on its
// fill, 150 × 118 in a rounded box with a 2-pixel ink outline. A subtitle too long for one
// line wraps onto a second, centred.
CYRoundedBox {
    id: node

    property string symbol
    property string title
    property string subtitle
    property color ink: CYColor.ink

    implicitWidth: 150
    implicitHeight: 118
    radius: CYRadius.card
    borderColor: CYColor.ink
    borderWidth: 2

    Column {
        anchors.centerIn: parent
        width: parent.width - 16
        spacing: CYSpacing.xs

        CYIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: node.symbol
            size: 28
            color: node.ink
        }
        CYText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: node.title
            font: CYFont.appCalloutBold
            color: node.ink
            elide: Text.ElideRight
        }
        CYText {
            objectName: "nodeSubtitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: node.subtitle
            font: CYFont.appSmallSemibold
            color: node.ink
            opacity: 0.75
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
}
