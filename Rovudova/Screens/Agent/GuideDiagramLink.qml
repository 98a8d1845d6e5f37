import QtQuick
import Rovudova.Design

// The link between the two nodes of a guide diagram: what it carries (`badge`) over a short
// caption, and behind them the 2-pixel ink bar that joins the nodes, 14 pixels above the
// middle so that it runs through the badge.
Item {
    id: link

    default property alias badge: badgeSlot.data
    property string caption

    implicitHeight: column.implicitHeight

    Rectangle {
        objectName: "linkBar"
        width: parent.width
        height: 2
        y: Math.round(parent.height / 2 - 14 - height / 2)
        color: CYColor.ink
    }

    Column {
        id: column
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        spacing: CYSpacing.xs

        Item {
            id: badgeSlot
            anchors.horizontalCenter: parent.horizontalCenter
            implicitWidth: childrenRect.width
            implicitHeight: childrenRect.height
            width: implicitWidth
            height: implicitHeight
        }
        CYText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: link.caption
            font: CYFont.appMicroBold
            color: CYColor.inkSecondary
            wrapMode: Text.Wrap
            maximumLineCount: 2
        }
    }
}
