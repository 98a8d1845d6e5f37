import QtQuick
import QtQuick.Layouts
import QtQuick.Window
import Rovudova.Design
import Rovudova.Screens.Vault

// The editor's value box: the generator and paste buttons, the value input with its eye, and
// the strength bar while a password is entered. Only the user's edits reach the model
// (valueEdited); the model's own rewrites of the input never come back to it.
//
// Hidden, the value is a masked one-line input, or for a value of several lines (a private
// key) a masked view of its lines. Shown, it is an input of 1 to 8 lines. Neither ever
// publishes the value to the X11 primary selection, which every program may read, unmarked,
// and which nobody clears: the masked input never does, and the shown one selects through
// its own pointer and key handling instead of the text control's, which would publish.
ColumnLayout {
    id: box

    required property EditorValueModel model
    // The input that has the caret now; focusValue() puts it there.
    readonly property Item valueInput: box.model.showValue ? valueEdit : (box.multiline ? maskedLines : maskedInput)
    readonly property alias generatorPopover: generatorPopover
    readonly property bool multiline: box.model.rawInput.indexOf("\n") >= 0
    // Return in the value input (one line shown): the form's default action.
    signal submitted()

    function focusValue() {
        box.valueInput.forceActiveFocus()
    }
    // A popup opens only in a window: a box made with the generator asked for opens it once
    // it is in one.
    function followGenerator() {
        if (box.Window.window)
            generatorPopover.shown = box.model.showGenerator
    }

    Window.onWindowChanged: box.followGenerator()

    spacing: CYSpacing.md

    Connections {
        target: box.model
        function onDraftChanged() {
            valueEdit.follow()
        }
        function onShowValueChanged() {
            const hadFocus = maskedInput.activeFocus || valueEdit.activeFocus || maskedLines.activeFocus
            valueEdit.follow()
            if (hadFocus)
                box.focusValue()
        }
        function onShowGeneratorChanged() {
            box.followGenerator()
        }
    }

    RowLayout {
        Layout.fillWidth: true

        CYText {
            text: qsTr("GIÁ TRỊ")
            font: CYFont.appCaptionBold
            color: CYColor.onMint
        }

        Item {
            Layout.fillWidth: true
        }

        CYPillButton {
            id: generatorButton
            objectName: "generatorButton"
            kind: CYPillButtonStyle.Outline
            compact: true
            symbol: "wand.and.stars"
            text: qsTr("Tạo mật khẩu")
            Accessible.name: text
            onClicked: box.model.openGenerator()

            CYPopover {
                id: generatorPopover
                objectName: "generatorPopover"
                onShownChanged: box.model.showGenerator = generatorPopover.shown

                // A new panel, and so a new password, at every opening.
                Loader {
                    active: generatorPopover.visible
                    sourceComponent: PasswordGeneratorPanel {
                        objectName: "generatorPanel"
                        onUse: password => box.model.useGeneratedPassword(password)
                    }
                }
            }
        }

        CYPillButton {
            objectName: "pasteButton"
            kind: CYPillButtonStyle.Primary
            compact: true
            symbol: "doc.on.clipboard"
            text: qsTr("Dán")
            Accessible.name: text
            onClicked: box.model.pasteFromClipboard()
        }
    }

    Rectangle {
        objectName: "valueInputBox"
        Layout.fillWidth: true
        implicitHeight: inputRow.implicitHeight + 2 * 14
        radius: CYRadius.medium
        color: CYColor.surface
        border.width: 2
        border.color: CYColor.ink

        RowLayout {
            id: inputRow
            x: 14
            y: 14
            width: parent.width - 2 * 14
            spacing: CYSpacing.sm

            Item {
                id: valueArea
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                implicitHeight: box.model.showValue ? shownValue.height
                                                    : (box.multiline ? maskedLines.implicitHeight : maskedInput.implicitHeight)

                // Hidden, one line: typing goes on while masked.
                TextInput {
                    id: maskedInput
                    objectName: "valueInput"
                    visible: !box.model.showValue && !box.multiline
                    width: parent.width
                    text: box.model.rawInput
                    echoMode: TextInput.Password
                    passwordCharacter: "•"
                    font: CYFont.monoCallout
                    color: CYColor.ink
                    selectionColor: CYColor.mint
                    selectedTextColor: CYColor.onMint
                    clip: true
                    // A secret: nothing learns from it, nothing completes it.
                    inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                    Accessible.name: qsTr("Giá trị")
                    onTextEdited: box.model.valueEdited(maskedInput.text)
                    onActiveFocusChanged: box.model.valueFocused = maskedInput.activeFocus

                    CYPlaceholder {
                        text: box.model.valuePlaceholder
                    }
                }

                // Hidden, several lines: one row of dots per line, never a character.
                CYText {
                    id: maskedLines
                    objectName: "maskedLines"
                    visible: !box.model.showValue && box.multiline
                    width: parent.width
                    activeFocusOnTab: true
                    text: {
                        const lines = box.model.rawInput.split("\n")
                        return lines.slice(0, 8).map(line => "•".repeat(Math.min(Math.max(line.length, 1), 64))).join("\n")
                    }
                    font: CYFont.monoCallout
                    color: CYColor.ink
                    clip: true
                    elide: Text.ElideRight
                    Accessible.name: qsTr("Giá trị")
                }

                // Shown: 1 to 8 lines, then it scrolls.
                Flickable {
                    id: shownValue
                    visible: box.model.showValue
                    width: parent.width
                    height: Math.min(valueEdit.implicitHeight, 8 * valueEdit.lineHeight)
                    contentWidth: width
                    contentHeight: valueEdit.implicitHeight
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    interactive: contentHeight > height

                    PrivateTextEdit {
                        id: valueEdit
                        objectName: "valueEdit"
                        // Set while the model's text is written in, which is no edit.
                        property bool writing: false
                        property bool inChange: false
                        readonly property real lineHeight: fontInfo.height * 1.0 + 2

                        // Shows the model's text; a rewrite puts the caret at its end.
                        function follow() {
                            if (valueEdit.text === box.model.rawInput)
                                return
                            if (valueEdit.inChange) {
                                followLater.restart()
                                return
                            }
                            valueEdit.writing = true
                            valueEdit.text = box.model.rawInput
                            valueEdit.cursorPosition = valueEdit.length
                            valueEdit.writing = false
                        }

                        // A rewrite asked for while the control is still telling of an
                        // edit waits for the next turn of the event loop.
                        Timer {
                            id: followLater
                            interval: 0
                            onTriggered: valueEdit.follow()
                        }

                        FontMetrics {
                            id: fontInfo
                            font: valueEdit.font
                        }

                        width: shownValue.width
                        font: CYFont.monoCallout
                        color: CYColor.ink
                        selectionColor: CYColor.mint
                        selectedTextColor: CYColor.onMint
                        wrapMode: TextEdit.WrapAnywhere
                        // One line shown: Return is the form's; a private key's lines break.
                        submitsOnReturn: valueEdit.text.indexOf("\n") < 0
                        Accessible.name: qsTr("Giá trị")
                        Component.onCompleted: valueEdit.follow()
                        onSubmitted: box.submitted()
                        onTextChanged: {
                            if (valueEdit.writing)
                                return
                            valueEdit.inChange = true
                            box.model.valueEdited(valueEdit.text)
                            valueEdit.inChange = false
                        }
                        onActiveFocusChanged: box.model.valueFocused = valueEdit.activeFocus
                        onCursorRectangleChanged: {
                            const r = valueEdit.cursorRectangle
                            if (r.y < shownValue.contentY)
                                shownValue.contentY = r.y
                            else if (r.y + r.height > shownValue.contentY + shownValue.height)
                                shownValue.contentY = r.y + r.height - shownValue.height
                        }
                    }
                }
            }

            CYRoundButton {
                id: eye
                objectName: "eyeButton"
                Layout.alignment: Qt.AlignTop
                size: 24
                // "eye.slash" while the value shows, "eye" while it is hidden.
                symbol: box.model.showValue ? "eye.slash" : "eye"
                symbolSize: 16
                tint: CYColor.inkSecondary
                text: box.model.showValue ? qsTr("Ẩn") : qsTr("Hiện")
                help: box.model.showValue ? qsTr("Ẩn giá trị") : qsTr("Hiện giá trị")
                onClicked: box.model.toggleShowValue()
            }
        }
    }

    PasswordStrengthBar {
        objectName: "valueStrengthBar"
        visible: box.model.showsStrengthBar
        password: visible ? box.model.rawInput : ""
        Layout.fillWidth: true
        Layout.leftMargin: CYSpacing.xxs
        Layout.rightMargin: CYSpacing.xxs
    }
}
