import QtQuick
import QtQuick.Layouts
import Rovudova.Design

// The recovery code made for another computer, shown once: six groups of four characters in
// a monospaced face, what to do with it, and "Xong". The code is plain text that cannot be
// selected (a selection on X11 is offered to every client) and nothing here copies it. 420
// pixels wide, as high as its content: the presenter gives it no size.
//   CYSheetHost { RecoveryCodeSheet { groups: model.codeGroups; onDone: model.closeCode() } }
Rectangle {
    id: sheet
    objectName: "settings.codeSheet"

    property var groups: []

    signal done

    implicitWidth: 420
    implicitHeight: column.implicitHeight + 48
    color: CYColor.background

    ColumnLayout {
        id: column
        x: 24
        y: 24
        width: sheet.width - 48
        spacing: CYSpacing.xxl

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 64
            implicitHeight: 64
            radius: width / 2
            color: CYColor.mint
            border.width: 2
            border.color: CYColor.ink

            CYIcon {
                anchors.centerIn: parent
                name: "key.fill"
                size: 26
                color: CYColor.onMint
            }
        }

        CYText {
            Layout.fillWidth: true
            text: qsTr("Mã khôi phục")
            font: CYFont.displayHeadline
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }

        GridLayout {
            objectName: "settings.codeGroups"
            Layout.alignment: Qt.AlignHCenter
            columns: 3
            rowSpacing: CYSpacing.sm
            columnSpacing: CYSpacing.sm

            Repeater {
                model: sheet.groups

                Rectangle {
                    required property string modelData
                    implicitWidth: group.implicitWidth + 24
                    implicitHeight: group.implicitHeight + 14
                    radius: CYRadius.small
                    color: CYColor.surface
                    border.width: 1
                    border.color: CYColor.line

                    CYText {
                        id: group
                        anchors.centerIn: parent
                        text: parent.modelData
                        font: CYFont.mono(20, Font.DemiBold) // one-off: a recovery code to copy down
                    }
                }
            }
        }

        CYText {
            Layout.fillWidth: true
            text: qsTr("Nhập mã này trong Cài đặt của máy kia. Mã chỉ hiện một lần.")
            font: CYFont.appFootnoteRegular
            color: CYColor.inkSecondary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }

        CYPillButton {
            id: doneButton
            objectName: "settings.codeDone"
            Layout.alignment: Qt.AlignHCenter
            kind: CYPillButtonStyle.Primary
            text: qsTr("Xong")
            onClicked: sheet.done()
        }

        CYKeyboardShortcut {
            button: doneButton
            action: CYKeyboardShortcut.DefaultAction
        }
    }
}
