import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Rovudova.Design

// A check box before its label (`text`, already translated, in `font`), the row as wide as
// it is offered and clickable all over. The value is the caller's: the box shows `checked`
// and a click asks for the other value with activated(value); the caller writes its store,
// which flows back through the binding. A disabled check box is faded.
//   CYCheckBox { text: qsTr("Tôi đã thu hồi key cũ"); checked: vm.revokedOld
//       onActivated: value => vm.revokedOld = value }
T.AbstractButton {
    id: control

    signal activated(bool value)

    focusPolicy: Qt.TabFocus
    padding: 0
    font: CYFont.appCalloutSemibold
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    Layout.fillWidth: true
    opacity: enabled ? 1 : 0.4

    Accessible.role: Accessible.CheckBox
    Accessible.name: control.text
    Accessible.checkable: true
    Accessible.checked: control.checked

    onClicked: control.activated(!control.checked)

    contentItem: RowLayout {
        spacing: CYSpacing.md

        // The surface, the mint fill fading in over it, the ink border, the check mark. (A
        // colour animation would also run on a change of theme.)
        Rectangle {
            objectName: "box"
            Layout.preferredWidth: 22
            Layout.preferredHeight: 22
            Layout.alignment: Qt.AlignVCenter
            radius: 7 // one-off: the check box's own corner
            color: CYColor.surface

            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                color: CYColor.mint
                opacity: control.checked ? 1 : 0

                Behavior on opacity {
                    NumberAnimation { duration: 150 }
                }
            }

            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                color: "transparent"
                border.width: 1.5
                border.color: CYColor.ink
            }

            CYIcon {
                anchors.centerIn: parent
                name: "checkmark"
                size: 11
                color: CYColor.onMint
                opacity: control.checked ? 1 : 0

                Behavior on opacity {
                    NumberAnimation { duration: 150 }
                }
            }
        }

        CYText {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            text: control.text
            font: control.font
            wrapMode: Text.Wrap
        }
    }

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
}
