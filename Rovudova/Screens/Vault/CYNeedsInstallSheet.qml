import QtQuick
import QtQuick.Layouts
import Rovudova.Design

// Asked before the agent command is copied while the cy tool is not installed: why agents need
// it, and three answers. What each answer does is the presenter's (install() installs and then
// copies, copyAnyway() copies, cancel() does nothing more); every answer closes the sheet
// there. Return installs and Escape cancels; neither reaches "Vẫn chép lệnh". 400 pixels wide,
// as high as its texts need: the presenter gives it no size.
//   CYSheetHost { id: needCY
//       CYNeedsInstallSheet { onInstall: …; onCopyAnyway: …; onCancel: needCY.presented = false } }
Rectangle {
    id: sheet

    signal install
    signal copyAnyway
    signal cancel

    implicitWidth: 400
    implicitHeight: column.implicitHeight + 48
    color: CYColor.background

    ColumnLayout {
        id: column
        x: 24
        y: 24
        width: sheet.width - 48
        spacing: CYSpacing.xl

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 64
            implicitHeight: 64
            radius: width / 2
            color: CYColor.sand
            border.width: 2
            border.color: CYColor.ink

            CYIcon {
                anchors.centerIn: parent
                name: "terminal.fill"
                size: 26
            }
        }

        CYText {
            objectName: "title"
            text: qsTr("Chưa cài lệnh cy")
            font: CYFont.displayHeadline
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }

        CYText {
            objectName: "explanation"
            text: qsTr("Agent cần lệnh cy trên máy này để dùng key mà không thấy giá trị. Cài một lần, mất vài giây.")
            font: CYFont.appFootnoteRegular
            color: CYColor.inkSecondary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }

        CYPillButton {
            id: installButton
            objectName: "installButton"
            kind: CYPillButtonStyle.Accent
            text: qsTr("Cài cy & chép lệnh")
            Accessible.name: text
            onClicked: sheet.install()

            contentItem: CYPillLabel {
                button: installButton
                symbol: "arrow.down.circle.fill"
            }
        }

        CYKeyboardShortcut {
            button: installButton
            action: CYKeyboardShortcut.DefaultAction
        }

        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: CYSpacing.xxl

            CYPlainButton {
                objectName: "copyAnywayButton"
                implicitHeight: CYControl.field
                text: qsTr("Vẫn chép lệnh")
                onClicked: sheet.copyAnyway()
            }

            CYPlainButton {
                id: cancelButton
                objectName: "cancelButton"
                implicitHeight: CYControl.field
                text: qsTr("Huỷ")
                onClicked: sheet.cancel()
            }
        }

        CYKeyboardShortcut {
            button: cancelButton
            action: CYKeyboardShortcut.CancelAction
        }
    }
}
