import QtQuick
import QtQuick.Layouts
import Rovudova.Design
import Rovudova.Screens.Vault

// The secret editor sheet (SecretEditorModel): a quick save of `request` (an AppRouter
// quick-save request) or, with `secretId`, an edit of that stored key. Every way out ends in
// finished(savedSecret): the stored key's identity after a save, "" when the user closed it
// (the close button, Escape). The presenter shows it at 560 × 680 and removes it then; a new
// presentation is a new editor.
//   SecretEditorView { secretId: page.secretId; onFinished: host.presented = false }
CYSheetScaffold {
    id: view
    objectName: "secretEditorView"

    property var request: null
    property string secretId
    property SecretEditorModel model: SecretEditorModel {}
    readonly property alias valueInput: valueInput
    readonly property alias saveButton: saveButton

    signal finished(string savedSecret)

    // The appear action, again whenever the presenter hands over what to edit.
    function appear() {
        // A new model is an empty quick save already.
        if (view.secretId.length > 0)
            view.model.secretId = view.secretId
        else if (view.request)
            view.model.request = view.request
        view.model.prefill()
        if (view.model.valueFocused)
            valueInput.forceActiveFocus()
    }

    Component.onCompleted: view.appear()
    onRequestChanged: view.appear()
    onSecretIdChanged: view.appear()

    Connections {
        target: view.model
        function onClosed(savedSecret: string) {
            view.finished(savedSecret)
        }
        function onValueFocusedChanged() {
            if (view.model.valueFocused)
                valueInput.forceActiveFocus()
        }
    }

    showsFooter: true

    header: CYSheetHeader {
        objectName: "editorHeader"
        mood: view.model.mood
        title: view.model.title
        subtitle: view.model.subtitle
        onClose: view.model.close()
    }

    footer: [
        RowLayout {
            objectName: "vaultPicker"
            visible: view.model.showsVaultPicker
            spacing: 10
            Layout.fillWidth: true

            CYText {
                text: qsTr("Lưu vào")
                font: CYFont.appText(13, Font.Bold)
                color: CYColor.inkSecondary
            }

            CYSelect {
                objectName: "vaultSelect"
                options: view.model.vaultOptions
                selection: view.model.teamKey
                onActivated: value => view.model.teamKey = value
            }

            Item {
                Layout.fillWidth: true
            }

            CYText {
                objectName: "teamNotice"
                visible: view.model.teamKey.length > 0
                text: qsTr("Cả nhóm sẽ thấy key này")
                font: CYFont.appCaption
                color: CYColor.inkSecondary
            }
        },
        CYPillButton {
            id: saveButton
            objectName: "saveButton"
            kind: CYPillButtonStyle.Accent
            text: view.model.saveTitle
            enabled: view.model.canSave
            opacity: enabled ? 1 : 0.5
            Accessible.name: text
            onClicked: view.model.save()

            CYKeyboardShortcut {
                button: saveButton
                action: CYKeyboardShortcut.DefaultAction
            }
        },
        CYCheckBox {
            objectName: "clearAfterSave"
            visible: !view.model.editing
            text: qsTr("Xoá clipboard sau khi lưu (tránh lỡ dán vào chat)")
            font: CYFont.appText(13, Font.Medium)
            checked: view.model.clearAfterSave
            onActivated: value => view.model.clearAfterSave = value
        }
    ]

    // 1. The value box. Until the value is recognised as it arrives, the typed text is the
    // value as it will be stored.
    CYCard {
        id: valueCard
        style: CYCardStyle.Mint
        radius: 28
        padding: 16

        ColumnLayout {
            spacing: 10

            CYText {
                text: qsTr("GIÁ TRỊ")
                font: CYFont.appText(12, Font.Bold)
                color: valueCard.foreground
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: valueInput.implicitHeight + 2 * 14
                radius: 16
                color: CYColor.surface
                border.width: 2
                border.color: CYColor.ink

                TextInput {
                    id: valueInput
                    objectName: "valueInput"
                    x: 14
                    y: 14
                    width: parent.width - 2 * 14
                    text: view.model.rawInput
                    echoMode: TextInput.Password
                    passwordCharacter: "•"
                    font: CYFont.mono(14, Font.Medium)
                    color: CYColor.ink
                    selectionColor: CYColor.mint
                    selectedTextColor: CYColor.onMint
                    clip: true
                    // A secret: nothing learns from it, nothing completes it.
                    inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                    Accessible.name: qsTr("Giá trị")
                    onTextEdited: view.model.valueEdited(valueInput.text)
                    onActiveFocusChanged: view.model.valueFocused = valueInput.activeFocus

                    CYText {
                        anchors.fill: parent
                        visible: valueInput.text.length === 0
                        text: qsTr("sk-proj-… / ghp_… / mật khẩu")
                        font: valueInput.font
                        color: CYColor.inkSecondary
                        elide: Text.ElideRight
                    }
                }
            }
        }
    }

    // 2. The detection card (a quick save with a detection) and 3. the duplicate warning
    // come here.

    // 4. The identity card.
    SecretIdentityCard {
        Layout.fillWidth: true
        model: view.model
    }

    // 5. The extra fields, 6. the kind, 7. rotation and expiry and 8. the note come here.
}
