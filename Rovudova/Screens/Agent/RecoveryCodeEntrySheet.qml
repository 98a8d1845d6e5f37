import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Rovudova.Design

// Asks for the recovery code made on a computer that holds the account's key: a monospaced
// field, the last attempt's error under it, "Huỷ" (Escape) and "Xác nhận" (Return). What the
// answers do is the presenter's; `busy` holds both while a code is checked. 420 pixels wide,
// as high as its content.
//   CYSheetHost { onOpened: entry.reset()
//       RecoveryCodeEntrySheet { id: entry; error: model.entryError; busy: model.entryBusy
//           onConfirm: text => model.enterCode(text); onCancel: model.closeCodeEntry() } }
Rectangle {
    id: sheet
    objectName: "settings.entrySheet"

    property string error
    property bool busy: false

    signal confirm(string text)
    signal cancel

    // A fresh field with the focus, for each presentation.
    function reset() {
        field.text = ""
        field.forceActiveFocus()
    }

    implicitWidth: 420
    implicitHeight: column.implicitHeight + 48
    color: CYColor.background

    ColumnLayout {
        id: column
        x: 24
        y: 24
        width: sheet.width - 48
        spacing: CYSpacing.xl

        CYText {
            Layout.fillWidth: true
            text: qsTr("Nhập mã khôi phục")
            font: CYFont.displayHeadline
            wrapMode: Text.Wrap
        }

        CYText {
            Layout.fillWidth: true
            text: qsTr("Mã gồm 24 ký tự, tạo trong Cài đặt của máy đang đồng bộ tài khoản.")
            font: CYFont.appFootnoteRegular
            color: CYColor.inkSecondary
            wrapMode: Text.Wrap
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: field.implicitHeight + 24
            radius: CYRadius.medium
            color: CYColor.surface
            border.width: field.activeFocus ? 2 : 1
            border.color: sheet.error.length > 0 ? CYColor.danger : field.activeFocus ? CYColor.ink : CYColor.line

            TextInput {
                id: field
                objectName: "settings.codeField"
                x: 14
                y: 12
                width: parent.width - 28
                font: CYFont.mono(17, Font.Medium) // one-off: a recovery code typed whole
                color: CYColor.ink
                selectionColor: CYColor.mint
                selectedTextColor: CYColor.onMint
                clip: true
                readOnly: sheet.busy
                maximumLength: 64
                inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhPreferUppercase | Qt.ImhSensitiveData
                Accessible.name: qsTr("Mã khôi phục")

                CYPlaceholder {
                    text: "XXXX-XXXX-XXXX-XXXX-XXXX-XXXX"
                }
            }
        }

        CYText {
            objectName: "settings.codeError"
            Layout.fillWidth: true
            visible: text.length > 0
            text: sheet.error
            font: CYFont.appCaptionSemibold
            color: CYColor.dangerText
            wrapMode: Text.Wrap
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: CYSpacing.md

            CYPillButton {
                id: cancelButton
                objectName: "settings.codeCancel"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                kind: CYPillButtonStyle.Outline
                text: qsTr("Huỷ")
                enabled: !sheet.busy
                onClicked: sheet.cancel()
            }

            CYPillButton {
                id: confirmButton
                objectName: "settings.codeConfirm"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                kind: CYPillButtonStyle.Primary
                text: qsTr("Xác nhận")
                enabled: !sheet.busy && field.text.trim().length > 0
                onClicked: sheet.confirm(field.text)
            }
        }

        CYKeyboardShortcut {
            button: confirmButton
            action: CYKeyboardShortcut.DefaultAction
        }
        CYKeyboardShortcut {
            button: cancelButton
            action: CYKeyboardShortcut.CancelAction
        }
    }
}
