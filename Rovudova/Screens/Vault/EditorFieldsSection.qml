import QtQuick
import QtQuick.Layouts
import Rovudova.Design
import Rovudova.Screens.Vault

// The editor's extra fields: the menu of templates and the custom field, then the hint or the
// card of rows. A row names its field by identity; every input asks the model, which keeps
// the draft. A secret field's value is masked while the editor hides values, and shown (never
// published to the primary selection) otherwise.
ColumnLayout {
    id: section

    required property EditorFieldsModel model
    readonly property alias addMenu: addMenu
    // Return in a shown value: the form's default action.
    signal submitted()

    spacing: 8

    // Set while the menu adds a field: only that add fades its row in; rows the editor opens
    // with, or that a paste or detection brings, are simply there.
    property bool addingFromMenu: false
    function addFromMenu(label, suffix, isSecret) {
        section.addingFromMenu = true
        section.model.addField(label, suffix, isSecret)
        section.addingFromMenu = false
    }

    // The field leaves the draft at once, so a save that follows at once never holds it;
    // what folds away is a copy of its row, standing where the row was. The card stays, and
    // the hint waits, until the last copy has folded.
    property int ghosts: 0
    function removeRow(row) {
        const ghost = ghostComponent.createObject(rows, {
            editor: row.editor, fieldId: row.fieldId, label: row.label, envName: row.envName,
            value: row.value, isSecret: row.isSecret, isLast: row.isLast, opacity: row.opacity
        })
        if (ghost) {
            section.ghosts += 1
            ghost.folded.connect(() => section.ghosts -= 1)
            CYStacking.stackAfter(ghost, row)
        }
        row.editor.removeField(row.fieldId)
        if (ghost)
            ghost.leave()
    }

    Component {
        id: ghostComponent
        FieldRow {}
    }

    component FieldRow: ColumnLayout {
        id: row

        // Return in a one-line value: the section passes it on (an inline component cannot
        // reach the section's id).
        signal submitted()

        required property EditorFieldsModel editor
        required property string fieldId
        required property string label
        required property string envName
        required property string value
        required property bool isSecret
        required property bool isLast
        readonly property bool masked: row.isSecret && !row.editor.valuesShown

        // Asks the section to drop the row (an inline component cannot reach the section).
        signal removeRequested()
        // A ghost has folded away and goes.
        signal folded()

        // A row the menu added fades in; a ghost (the copy the section leaves where a removed
        // row was) fades out and folds up, then goes.
        function appear() {
            row.opacity = 0
            appearing.start()
        }
        function leave() {
            row.leaving = true
            leavingAnimation.start()
        }
        property real fold: 1
        property bool leaving: false

        objectName: row.leaving ? "fieldRowGhost" : "fieldRow"

        spacing: 0
        Layout.fillWidth: true
        Layout.maximumHeight: row.leaving ? row.implicitHeight * row.fold : Infinity
        clip: row.leaving
        enabled: !row.leaving

        NumberAnimation {
            id: appearing
            target: row
            property: "opacity"
            to: 1
            duration: 250
            easing.type: Easing.InOutQuad
        }

        SequentialAnimation {
            id: leavingAnimation
            ParallelAnimation {
                NumberAnimation { target: row; property: "opacity"; to: 0; duration: 250; easing.type: Easing.InOutQuad }
                NumberAnimation { target: row; property: "fold"; to: 0; duration: 250; easing.type: Easing.InOutQuad }
            }
            ScriptAction {
                script: {
                    row.folded()
                    row.destroy()
                }
            }
        }

        ColumnLayout {
            spacing: 6
            Layout.fillWidth: true
            Layout.topMargin: 10
            Layout.bottomMargin: 10

            RowLayout {
                spacing: 8
                Layout.fillWidth: true

                EditorTextInput {
                    objectName: "fieldLabelInput"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    font: CYFont.appFootnoteBold
                    placeholder: qsTr("Nhãn")
                    stored: row.label
                    Accessible.name: qsTr("Nhãn")
                    onEdited: text => row.editor.setFieldLabel(row.fieldId, text)
                }

                EditorTextInput {
                    objectName: "fieldEnvNameInput"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    font: CYFont.monoCaption
                    color: CYColor.inkSecondary
                    horizontalAlignment: TextInput.AlignRight
                    placeholder: qsTr("TÊN_BIẾN")
                    stored: row.envName
                    filter: text => row.editor.sanitizeEnvName(text)
                    Accessible.name: qsTr("Tên biến môi trường")
                    onEdited: text => row.editor.setFieldEnvName(row.fieldId, text)
                }

                CYRoundButton {
                    objectName: "fieldSecretToggle"
                    size: 26
                    symbol: row.isSecret ? "lock.fill" : "lock.open"
                    fill: CYColor.softFill
                    hoverScale: 1
                    hoverDim: 0
                    help: row.isSecret ? qsTr("Bí mật — bấm để đánh dấu công khai")
                                       : qsTr("Công khai — bấm để đánh dấu bí mật")
                    Accessible.checkable: true
                    Accessible.checked: row.isSecret
                    onClicked: row.editor.toggleFieldSecret(row.fieldId)
                }

                CYRoundButton {
                    objectName: "fieldRemoveButton"
                    size: 26
                    symbol: "xmark"
                    symbolSize: 11
                    help: qsTr("Xoá trường")
                    onClicked: row.removeRequested()
                }
            }

            Item {
                Layout.fillWidth: true
                implicitHeight: row.masked ? maskedValue.implicitHeight : shownValue.implicitHeight

                // Masked: typing goes on, nothing can be copied out.
                TextInput {
                    id: maskedValue
                    objectName: "fieldValueInput"
                    visible: row.masked
                    width: parent.width
                    text: row.value
                    echoMode: TextInput.Password
                    passwordCharacter: "•"
                    font: CYFont.monoCallout
                    color: CYColor.ink
                    selectionColor: CYColor.mint
                    selectedTextColor: CYColor.onMint
                    clip: true
                    inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                    Accessible.name: qsTr("Giá trị")
                    onTextEdited: row.editor.setFieldValue(row.fieldId, maskedValue.text)
                }

                PrivateTextEdit {
                    id: shownValue
                    objectName: "fieldValueEdit"
                    visible: !row.masked
                    width: parent.width
                    text: row.value
                    font: CYFont.monoCallout
                    color: CYColor.ink
                    selectionColor: CYColor.mint
                    selectedTextColor: CYColor.onMint
                    wrapMode: TextEdit.WrapAnywhere
                    Accessible.name: qsTr("Giá trị")
                    onSubmitted: row.submitted()
                    onTextChanged: {
                        if (shownValue.text !== row.value)
                            row.editor.setFieldValue(row.fieldId, shownValue.text)
                    }
                }

                CYText {
                    anchors.fill: parent
                    visible: row.value.length === 0
                    text: qsTr("Giá trị")
                    font: CYFont.monoCallout
                    color: CYColor.inkSecondary
                    elide: Text.ElideRight
                }
            }
        }

        Rectangle {
            visible: !row.isLast
            Layout.fillWidth: true
            implicitHeight: 1
            color: CYColor.softFill
        }
    }

    RowLayout {
        Layout.fillWidth: true

        CYSection {
            title: qsTr("Trường khác")
        }

        Item {
            Layout.fillWidth: true
        }

        // The templates, then a custom field; a binding, so a language switch while the menu
        // is open translates it again.
        CYRowsMenu {
            id: addMenu
            objectName: "addFieldMenu"
            menuWidth: 240
            text: qsTr("Thêm trường")
            Accessible.name: addMenu.text
            rows: [{ items: Array.from(section.model.fieldTemplates).map(t => ({
                        name: "fieldTemplate_" + t.suffix, template: t, title: t.label, icon: t.icon }))
                    .concat([{ name: "fieldTemplate_custom", title: qsTr("Trường tuỳ chỉnh"), icon: "plus" }]) }]
            onActivated: entry => entry.template
                ? section.addFromMenu(entry.template.label, entry.template.suffix, entry.template.isSecret)
                : section.addFromMenu("", "", true)

            contentItem: Row {
                spacing: 6
                topPadding: 6

                CYIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.verticalCenterOffset: 3
                    name: "plus.circle.fill"
                    size: 14
                    color: CYColor.ink
                }
                CYText {
                    text: addMenu.text
                    font: CYFont.appFootnoteBold
                }
            }
        }
    }

    CYText {
        objectName: "fieldsHint"
        visible: !section.model.hasFields && section.ghosts === 0
        Layout.fillWidth: true
        leftPadding: 4
        text: qsTr("Key có nhiều phần? Thêm Secret Access Key, Client Secret, Region… vào cùng một key.")
        font: CYFont.appCaption
        color: CYColor.inkSecondary
        wrapMode: Text.Wrap
    }

    Rectangle {
        objectName: "fieldsCard"
        visible: section.model.hasFields || section.ghosts > 0
        Layout.fillWidth: true
        implicitHeight: rows.implicitHeight
        radius: CYRadius.section
        color: CYColor.surface

        // A Repeater, not a list view: every row exists as soon as the model has it, so a
        // field just added can be typed into at once. The rows animate themselves; the ghosts
        // of removed rows sit among them until they have folded.
        ColumnLayout {
            id: rows
            x: 16
            width: parent.width - 2 * 16
            spacing: 0

            Repeater {
                model: section.model.fieldRows
                delegate: FieldRow {}
                onItemAdded: (index, item) => {
                    item.submitted.connect(section.submitted)
                    item.removeRequested.connect(() => section.removeRow(item))
                    if (section.addingFromMenu)
                        item.appear()
                }
            }
        }
    }
}
