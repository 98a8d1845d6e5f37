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

    padding: CYSpacing.xxxl
    focus: true
    background: Rectangle {
        color: CYColor.background
    }
    Keys.onEscapePressed: pane.cancel()

    onAnsweringChanged: if (pane.answering) field.forceActiveFocus()

    ColumnLayout {
        anchors.fill: parent
        spacing: CYSpacing.lg

        // The reason names keys and callers, which come from outside: plain text only.
        CYText {
            objectName: "reasonLabel"
            Layout.fillWidth: true
            text: pane.prompt ? pane.prompt.reason : ""
            wrapMode: Text.Wrap
            font: CYFont.appBodyBold
        }

        // What will be allowed: the command and its folder, the request, where values go.
        // Texts from outside (a command, a path): plain text, the command in the fixed-width face.
        Repeater {
            model: pane.prompt ? pane.prompt.details : []

            ColumnLayout {
                id: detail
                required property var modelData
                required property int index
                objectName: "detail" + index
                Layout.fillWidth: true
                spacing: CYSpacing.xxxs

                CYText {
                    visible: text.length > 0
                    text: detail.modelData.label
                    color: CYColor.inkSecondary
                    font: CYFont.appCaptionSemibold
                }
                Rectangle {
                    visible: detail.modelData.code
                    Layout.fillWidth: true
                    implicitHeight: codeText.implicitHeight + 12
                    radius: CYRadius.small
                    color: CYColor.softFill

                    CYText {
                        id: codeText
                        objectName: "detailCode"
                        anchors.fill: parent
                        anchors.margins: CYSpacing.xs
                        text: detail.modelData.text
                        wrapMode: Text.WrapAnywhere
                        font: CYFont.monoFootnote
                    }
                }
                CYText {
                    objectName: "detailText"
                    visible: !detail.modelData.code
                    Layout.fillWidth: true
                    text: detail.modelData.text
                    wrapMode: Text.Wrap
                }
                CYText {
                    visible: text.length > 0
                    text: detail.modelData.note
                    color: CYColor.inkSecondary
                    font: CYFont.appCaptionRegular
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: CYSpacing.xs
            CYText {
                text: qsTr("Người dùng")
                color: CYColor.inkSecondary
            }
            CYText {
                objectName: "userNameLabel"
                Layout.fillWidth: true
                text: pane.prompt ? pane.prompt.userName : ""
                elide: Text.ElideRight
                font: CYFont.appBodyBold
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
            color: CYColor.dangerText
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
            spacing: CYSpacing.sm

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
