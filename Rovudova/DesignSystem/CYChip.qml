import QtQuick
import QtQuick.Templates as T
import Rovudova.Design

// A capsule that acts: a symbol, its words and an optional trailing symbol on `fill` inside a
// border, all in `ink`. The chips of the screens (a kind to choose, an option to switch, an
// active filter to clear, the team a key belongs to) set the colours for their state. The
// pointer is the pointing hand; `help`, when given, is its tool tip; its accessible name is
// its text.
//   CYChip { text: qsTr("Số 0–9"); symbol: "checkmark.circle.fill"; fill: CYColor.mint
//       ink: CYColor.onMint; borderColor: CYColor.ink; onClicked: … }
T.AbstractButton {
    id: control

    property string symbol
    property real symbolSize: 11
    property string trailingSymbol
    property real trailingSymbolSize: 9
    property color fill: CYColor.surface
    property color ink: CYColor.ink
    property color borderColor: CYColor.line
    property real borderWidth: 1.5
    property string help

    // A click does not take the keyboard focus (Tab reaches it).
    focusPolicy: Qt.TabFocus
    horizontalPadding: CYSpacing.lg
    verticalPadding: 0
    font: CYFont.appCaptionBold
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: CYControl.chip
    Accessible.role: Accessible.Button
    Accessible.name: control.text

    // The border lies inside the capsule's edge.
    background: Rectangle {
        radius: height / 2
        color: control.fill
        border.width: control.borderWidth
        border.color: control.borderColor
    }

    contentItem: Row {
        spacing: CYSpacing.xs

        CYIcon {
            anchors.verticalCenter: parent.verticalCenter
            visible: control.symbol.length > 0
            name: control.symbol
            size: control.symbolSize
            color: control.ink
        }
        CYText {
            anchors.verticalCenter: parent.verticalCenter
            text: control.text
            font: control.font
            color: control.ink
            maximumLineCount: 1
        }
        CYIcon {
            anchors.verticalCenter: parent.verticalCenter
            visible: control.trailingSymbol.length > 0
            name: control.trailingSymbol
            size: control.trailingSymbolSize
            color: control.ink
            opacity: 0.7
        }
    }

    HoverHandler {
        id: pointer
        cursorShape: Qt.PointingHandCursor
    }
    CYHelpTip {
        text: control.help
        shown: pointer.hovered && control.help.length > 0
    }
}
