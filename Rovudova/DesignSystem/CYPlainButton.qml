import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Rovudova.Design

// A button drawn as its words alone, with an optional symbol before them: the quiet actions
// beside a card's or a sheet's main one ("Để sau", "Quên", "Ngắt kết nối"). Pressed it fades
// a little; the pointer is the pointing hand. Its accessible name is its text; `help`, when
// given, is its tool tip.
//   CYPlainButton { text: qsTr("Sao chép không cần cy"); onClicked: … }
T.AbstractButton {
    id: control

    property string symbol
    property real symbolSize: font.pixelSize
    property color color: CYColor.inkSecondary
    property string help

    // A click does not take the keyboard focus (Tab reaches it).
    focusPolicy: Qt.TabFocus
    padding: 0
    font: CYFont.appFootnoteSemibold
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    Accessible.role: Accessible.Button
    Accessible.name: control.text

    contentItem: RowLayout {
        spacing: CYSpacing.xxs
        opacity: control.down ? 0.6 : 1

        CYIcon {
            visible: control.symbol.length > 0
            name: control.symbol
            size: control.symbolSize
            color: control.color
        }
        CYText {
            objectName: "label"
            Layout.fillWidth: true
            text: control.text
            font: control.font
            color: control.color
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            maximumLineCount: 1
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
