import QtQuick
import QtQuick.Templates as T
import Rovudova.Design

// A title row with a chevron that shows or hides the content under it. Every new reveal starts
// closed: `open` is its own state, switched by a click (or Space) on the title row. The
// content items are stacked in a column as wide as the reveal (`width: parent.width`).
//   CYReveal { title: qsTr("Chép hướng dẫn thủ công")
//       CYText { text: … } }
Column {
    id: reveal

    property string title
    property bool open: false
    default property alias content: body.data
    readonly property alias header: header

    spacing: CYSpacing.md

    T.AbstractButton {
        id: header
        width: reveal.width
        implicitHeight: Math.max(chevron.implicitHeight, label.implicitHeight) + CYSpacing.sm
        focusPolicy: Qt.TabFocus
        Accessible.role: Accessible.Button
        Accessible.name: reveal.title
        onClicked: reveal.open = !reveal.open

        // Children of the button rather than its contentItem, so the header can size itself by them.
        CYIcon {
            id: chevron
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron.right"
            size: 12
            color: CYColor.inkSecondary
            rotation: reveal.open ? 90 : 0
            Behavior on rotation {
                NumberAnimation { duration: 160; easing.type: Easing.OutCubic }
            }
        }
        CYText {
            id: label
            anchors.left: chevron.right
            anchors.leftMargin: CYSpacing.xs
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: reveal.title
            font: CYFont.appFootnoteSemibold
            color: header.hovered ? CYColor.ink : CYColor.inkSecondary
            elide: Text.ElideRight
        }

        HoverHandler {
            cursorShape: Qt.PointingHandCursor
        }
    }

    Column {
        id: body
        width: reveal.width
        spacing: CYSpacing.md
        visible: reveal.open
    }
}
