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
    readonly property Item valueInput: valueBox.valueInput
    readonly property alias valueBox: valueBox
    readonly property alias saveButton: saveButton
    readonly property alias fieldsSection: fieldsSection
    readonly property alias noteSection: noteSection

    signal finished(string savedSecret)

    // The appear action, again whenever the presenter hands over what to edit.
    function appear() {
        // A new model is an empty quick save already.
        if (view.secretId.length > 0)
            view.model.secretId = view.secretId
        else if (view.request)
            view.model.request = view.request
        view.model.prefill()
        if (view.model.valueBox.valueFocused)
            valueBox.focusValue()
    }

    Component.onCompleted: view.appear()
    onRequestChanged: view.appear()
    onSecretIdChanged: view.appear()

    Connections {
        target: view.model
        function onClosed(savedSecret: string) {
            view.finished(savedSecret)
        }
    }

    Connections {
        target: view.model.valueBox
        function onValueFocusedChanged() {
            if (view.model.valueBox.valueFocused && !view.valueInput.activeFocus)
                valueBox.focusValue()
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
            visible: view.model.footer.showsVaultPicker
            spacing: 10
            Layout.fillWidth: true

            CYText {
                text: qsTr("Lưu vào")
                font: CYFont.appFootnoteBold
                color: CYColor.inkSecondary
            }

            CYSelect {
                objectName: "vaultSelect"
                options: view.model.footer.vaultOptions
                selection: view.model.footer.teamKey
                onActivated: value => view.model.footer.teamKey = value
            }

            Item {
                Layout.fillWidth: true
            }

            CYText {
                objectName: "teamNotice"
                visible: view.model.footer.teamKey.length > 0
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
            font: CYFont.appFootnote
            checked: view.model.footer.clearAfterSave
            onActivated: value => view.model.footer.clearAfterSave = value
        }
    ]

    // 1. The value box.
    CYCard {
        style: CYCardStyle.Mint
        radius: CYRadius.section
        padding: 16

        SecretValueBox {
            id: valueBox
            model: view.model.valueBox
            onSubmitted: {
                if (saveButton.enabled)
                    saveButton.clicked()
            }
        }
    }

    // 2. What was recognised: a quick save with a detection.
    CYCard {
        objectName: "detectionCard"
        visible: view.model.detection.showsDetection
        style: CYCardStyle.Sky
        radius: CYRadius.card
        padding: 14

        ColumnLayout {
            spacing: 6

            RowLayout {
                spacing: 8
                Layout.fillWidth: true

                CYIcon {
                    name: view.model.detection.detectionIcon
                    size: 13
                    color: CYColor.onSky
                }

                CYText {
                    objectName: "detectionTitle"
                    text: view.model.detection.detectionTitle
                    font: CYFont.appFootnoteBold
                    color: CYColor.onSky
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }

            Repeater {
                model: view.model.detection.detectionNotes

                delegate: RowLayout {
                    id: noteRow
                    required property string modelData
                    spacing: 6
                    Layout.fillWidth: true

                    CYIcon {
                        name: "sparkle"
                        size: 11
                        color: CYColor.onSky
                    }

                    CYText {
                        objectName: "detectionNote"
                        text: noteRow.modelData
                        font: CYFont.appCaption
                        color: CYColor.onSky
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                }
            }

            RowLayout {
                readonly property var line: view.model.detection.originLine
                visible: (line.text ?? "").length > 0
                spacing: 6
                Layout.fillWidth: true

                CYIcon {
                    Layout.alignment: Qt.AlignTop
                    name: parent.line.icon ?? ""
                    size: 11
                    color: parent.line.danger ? CYColor.danger : CYColor.onSky
                }

                CYText {
                    objectName: "originLine"
                    text: parent.line.text ?? ""
                    font: CYFont.appCaption
                    color: parent.line.danger ? CYColor.dangerText : CYColor.onSky
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }
        }
    }

    // 3. The value is stored already under another key: a warning, no obstacle.
    CYCard {
        objectName: "duplicateWarning"
        visible: view.model.detection.hasDuplicate
        style: CYCardStyle.Sand
        radius: CYRadius.card
        padding: 12

        RowLayout {
            spacing: 8

            CYIcon {
                name: "exclamationmark.circle.fill"
                size: 13
                color: CYColor.onSand
            }

            CYText {
                objectName: "duplicateText"
                text: L10n.fill(qsTr("Key này đã có trong kho: %@"), [view.model.detection.duplicateName])
                font: CYFont.appFootnoteSemibold
                color: CYColor.onSand
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
    }

    // 4. The identity card.
    SecretIdentityCard {
        Layout.fillWidth: true
        model: view.model.identity
    }

    // 5. The extra fields.
    EditorFieldsSection {
        id: fieldsSection
        Layout.fillWidth: true
        model: view.model.fields
        onSubmitted: {
            if (saveButton.enabled)
                saveButton.clicked()
        }
    }

    // 6. The kind.
    EditorKindSection {
        Layout.fillWidth: true
        model: view.model.identity
    }

    // 7. The rotation reminder and the expiry.
    EditorRotationSection {
        Layout.fillWidth: true
        model: view.model.dates
    }

    // 8. The note.
    EditorNoteSection {
        id: noteSection
        Layout.fillWidth: true
        model: view.model.identity
    }
}
