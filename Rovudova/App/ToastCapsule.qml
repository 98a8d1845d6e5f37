import QtQuick
import Rovudova.Design
import Rovudova.App

// One toast as drawn: its symbol in the danger or the success colour, the text on at most two
// lines, on a translucent surface capsule with a hairline and a soft shadow. ToastHost shows
// Toaster's toast with it.
//   ToastCapsule { text: qsTr("Đã chép"); icon: "doc.on.doc"; maximumWidth: 608 }
Item {
    id: capsule

    property string text
    property string icon
    property bool danger: Toaster.dangerIcon(icon)
    property real maximumWidth: 608
    readonly property alias label: label
    readonly property alias symbol: symbol
    readonly property color surface: CYColor.surface

    implicitWidth: Math.min(row.implicitWidth + 28, maximumWidth)
    implicitHeight: row.height + 18
    width: implicitWidth
    height: implicitHeight

    CYShadow {
        anchors.fill: parent
        cornerRadius: height / 2
        color: "black" // fixed colour: a shadow darkens
        strength: 0.14
        blur: 12
        offsetY: 4
    }

    // A translucent surface in place of a blurred material, which the software scene graph
    // cannot draw.
    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: capsule.surface
        opacity: 0.94
    }

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: "transparent"
        border.width: 0.5
        border.color: CYColor.line
        opacity: 0.7
    }

    Row {
        id: row
        x: 14
        y: 9
        spacing: CYSpacing.sm

        CYIcon {
            id: symbol
            anchors.verticalCenter: parent.verticalCenter
            name: capsule.icon
            size: 14
            color: capsule.danger ? CYColor.danger : CYColor.success
        }

        CYText {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, capsule.maximumWidth - 28 - symbol.width - row.spacing)
            text: capsule.text
            font: CYFont.appFootnoteSemibold
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
        }
    }

    Accessible.role: Accessible.AlertMessage
    Accessible.name: capsule.text
}
