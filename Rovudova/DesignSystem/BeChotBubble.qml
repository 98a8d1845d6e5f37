import QtQuick
import Rovudova.Design

// The mascot (52 pixels) beside a speech bubble that fills the rest of the row, both standing
// on the row's bottom edge. The bubble holds the text, which wraps as far as it needs, and
// under it the accessory (the items declared inside; none shows only the text). The text is
// localized by the caller; its own ** marks are bold and the values in `args` show literally.
//   BeChotBubble { mood: BeChot.Worried; text: qsTr("Khoá **%@** đã lộ"); args: [secret.name]
//       CYPillButton { … } }
Item {
    id: bubble

    property string text
    property var args: []
    property int mood: BeChot.Happy
    default property alias accessory: accessoryBox.data

    readonly property real mascotSize: 52
    readonly property real spacing: CYSpacing.md
    readonly property real padding: CYSpacing.xl

    implicitWidth: mascotSize + spacing + Math.max(line.implicitWidth, accessoryBox.implicitWidth) + 2 * padding
    implicitHeight: Math.max(mascotSize, body.height)

    BeChot {
        id: mascot
        anchors.bottom: parent.bottom
        mood: bubble.mood
        size: bubble.mascotSize
    }

    // Uneven corners: the small one is next to the mascot's feet.
    CYRoundedBox {
        id: body
        objectName: "bubble"
        anchors.bottom: parent.bottom
        x: bubble.mascotSize + bubble.spacing
        width: bubble.width - x
        height: content.implicitHeight + 2 * bubble.padding
        radius: CYRadius.card
        bottomLeftRadius: 6 // one-off: the corner the bubble speaks from
        color: CYColor.surface
        borderColor: CYColor.ink
        borderWidth: 2

        Column {
            id: content
            x: bubble.padding
            y: bubble.padding
            width: parent.width - 2 * bubble.padding
            spacing: CYSpacing.md

            CYMarkedText {
                id: line
                width: parent.width
                format: bubble.text
                args: bubble.args
                font: CYFont.appCallout
                color: CYColor.ink
            }

            Item {
                id: accessoryBox
                visible: children.length > 0
                width: parent.width
                implicitWidth: childrenRect.width
                implicitHeight: childrenRect.height
                height: implicitHeight
            }
        }
    }
}
