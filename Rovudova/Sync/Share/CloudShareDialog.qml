import QtQuick
import QtQuick.Layouts
import Rovudova.Design
import Rovudova.Sync

// The sharing dialog of a team's share: a contact (e-mail or phone of a cloud account) invited
// as member (read-only) or manager (read-write) with "Mời", then the share's link to copy or
// send by e-mail, and "Xong". Everything it does goes through `sheet` (the CloudShareSheet
// singleton unless a view gives another). 440 pixels wide, as high as its content.
Rectangle {
    id: dialog
    objectName: "share.dialog"

    property var sheet: CloudShareSheet
    // "member" or "manager": the role the next invitation gives.
    property string role: "member"

    function reset() {
        field.text = ""
        dialog.role = "member"
        field.forceActiveFocus()
    }

    function submit() {
        if (inviteButton.enabled)
            dialog.sheet.invite(field.text, dialog.role === "manager")
    }

    implicitWidth: 440
    implicitHeight: column.implicitHeight + 48
    color: CYColor.background

    Connections {
        target: dialog.sheet
        function onInvited() { field.text = "" }
    }

    ColumnLayout {
        id: column
        x: 24
        y: 24
        width: dialog.width - 48
        spacing: CYSpacing.xl

        CYText {
            Layout.fillWidth: true
            text: L10n.fill(qsTr("Chia sẻ nhóm %@"), [dialog.sheet.teamName])
            font: CYFont.displayHeadline
            wrapMode: Text.Wrap
        }

        CYText {
            Layout.fillWidth: true
            text: qsTr("Mời bằng email hoặc số điện thoại của tài khoản đám mây. Người được mời vào nhóm qua liên kết bên dưới.")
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
            border.color: field.activeFocus ? CYColor.ink : CYColor.line

            TextInput {
                id: field
                objectName: "share.contact"
                x: 14
                y: 12
                width: parent.width - 28
                font: CYFont.appBodyRegular
                color: CYColor.ink
                selectionColor: CYColor.mint
                selectedTextColor: CYColor.onMint
                clip: true
                readOnly: dialog.sheet.busy
                maximumLength: 200
                inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                Accessible.name: qsTr("Email hoặc số điện thoại")
                Keys.onReturnPressed: dialog.submit()
                Keys.onEnterPressed: dialog.submit()

                CYPlaceholder {
                    text: qsTr("Email hoặc số điện thoại")
                }
            }
        }

        CYSegmented {
            id: roles
            objectName: "share.role"
            Layout.fillWidth: true
            options: ["member", "manager"]
            selection: dialog.role
            title: option => option === "manager" ? qsTr("Quản lý") : qsTr("Thành viên")
            enabled: !dialog.sheet.busy
            onActivated: value => dialog.role = value
        }

        CYText {
            Layout.fillWidth: true
            text: dialog.role === "manager" ? qsTr("Quản lý xem, thêm và sửa key của nhóm.")
                                            : qsTr("Thành viên chỉ xem và dùng key của nhóm.")
            font: CYFont.appCaptionRegular
            color: CYColor.inkSecondary
            wrapMode: Text.Wrap
        }

        CYPillButton {
            id: inviteButton
            objectName: "share.invite"
            Layout.fillWidth: true
            kind: CYPillButtonStyle.Primary
            text: dialog.sheet.busy ? qsTr("Đang mời…") : qsTr("Mời")
            enabled: !dialog.sheet.busy && field.text.trim().length > 0
            onClicked: dialog.submit()
        }

        CYText {
            objectName: "share.invited"
            Layout.fillWidth: true
            visible: dialog.sheet.lastInvited.length > 0
            text: L10n.fill(qsTr("Đã mời %@"), [dialog.sheet.lastInvited])
            font: CYFont.appCaptionSemibold
            color: CYColor.success
            wrapMode: Text.Wrap
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.topMargin: CYSpacing.xxs
            implicitHeight: 1
            color: CYColor.line
        }

        CYText {
            Layout.fillWidth: true
            text: qsTr("Liên kết của nhóm")
            font: CYFont.appFootnoteSemibold
        }

        CYText {
            objectName: "share.link"
            Layout.fillWidth: true
            text: dialog.sheet.link
            font: CYFont.monoCaption
            color: CYColor.inkSecondary
            wrapMode: Text.WrapAnywhere
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: CYSpacing.md

            CYPillButton {
                id: copyButton
                objectName: "share.copyLink"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                kind: CYPillButtonStyle.Outline
                symbol: "doc.on.doc"
                text: qsTr("Chép liên kết")
                confirms: true
                enabled: dialog.sheet.link.length > 0
                onClicked: dialog.sheet.copyLink()
            }

            CYPillButton {
                objectName: "share.sendEmail"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                kind: CYPillButtonStyle.Outline
                symbol: "envelope"
                text: qsTr("Gửi qua email")
                enabled: dialog.sheet.link.length > 0
                onClicked: dialog.sheet.sendEmail()
            }
        }

        CYPillButton {
            id: doneButton
            objectName: "share.done"
            Layout.fillWidth: true
            Layout.topMargin: CYSpacing.xxs
            kind: CYPillButtonStyle.Outline
            text: qsTr("Xong")
            onClicked: dialog.sheet.close()
        }

        CYKeyboardShortcut {
            button: doneButton
            action: CYKeyboardShortcut.CancelAction
        }
    }
}
