import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Rovudova.Auth
import Rovudova.Design

// The contents of the password window: why the application asks, for which user, the
// system's question with a field, and cancel. Enter answers, Escape cancels.
Pane {
    id: pane

    required property PasswordPrompt prompt

    readonly property bool answering: pane.prompt ? pane.prompt.answering : false

    // The answer never passes through a script: the prompt takes it out of the field and
    // leaves the field empty, without undo history.
    function submit() {
        if (!pane.answering)
            return
        pane.prompt.submitFrom(field)
    }

    function cancel() {
        if (!pane.prompt)
            return
        pane.prompt.clearField(field)
        pane.prompt.cancel()
    }

    padding: 20
    focus: true
    background: Rectangle {
        color: CYColor.background
    }
    Keys.onEscapePressed: pane.cancel()

    onAnsweringChanged: if (pane.answering) field.forceActiveFocus()

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        // The reason names keys and callers, which come from outside: plain text only.
        CYText {
            objectName: "reasonLabel"
            Layout.fillWidth: true
            text: pane.prompt ? pane.prompt.reason : ""
            wrapMode: Text.Wrap
            font: CYFont.appText(15, Font.Bold)
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            CYText {
                text: qsTr("Người dùng")
                color: CYColor.inkSecondary
            }
            CYText {
                objectName: "userNameLabel"
                Layout.fillWidth: true
                text: pane.prompt ? pane.prompt.userName : ""
                elide: Text.ElideRight
                font: CYFont.appText(15, Font.Bold)
            }
        }

        CYText {
            objectName: "questionLabel"
            Layout.fillWidth: true
            visible: text.length > 0
            text: pane.prompt ? pane.prompt.question.trim() : ""
            wrapMode: Text.Wrap
        }

        TextField {
            id: field
            objectName: "answerField"
            Layout.fillWidth: true
            enabled: pane.answering
            echoMode: pane.prompt && pane.prompt.echo ? TextInput.Normal : TextInput.Password
            placeholderText: qsTr("Mật khẩu")
            inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            onAccepted: pane.submit()
            Keys.onEscapePressed: pane.cancel()
        }

        CYText {
            objectName: "errorLabel"
            Layout.fillWidth: true
            visible: text.length > 0
            text: pane.prompt ? pane.prompt.error : ""
            color: CYColor.danger
            wrapMode: Text.Wrap
        }

        CYText {
            objectName: "noticeLabel"
            Layout.fillWidth: true
            visible: text.length > 0
            text: pane.prompt ? pane.prompt.notice : ""
            wrapMode: Text.Wrap
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            BusyIndicator {
                objectName: "busyIndicator"
                Layout.preferredWidth: 24
                Layout.preferredHeight: 24
                running: pane.prompt !== null && !pane.answering && !pane.prompt.cancelled
                visible: running
            }
            Item { Layout.fillWidth: true }
            CYPillButton {
                objectName: "cancelButton"
                text: qsTr("Huỷ")
                kind: CYPillButtonStyle.Outline
                compact: true
                onClicked: pane.cancel()
            }
            CYPillButton {
                objectName: "confirmButton"
                text: qsTr("Xác nhận")
                kind: CYPillButtonStyle.Primary
                compact: true
                enabled: pane.answering
                onClicked: pane.submit()
            }
        }
    }
}
