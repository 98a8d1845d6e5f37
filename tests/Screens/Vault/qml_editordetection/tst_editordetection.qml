import QtQuick
import QtTest
import Rovudova.App
import Rovudova.Design
import Rovudova.Screens.Vault
import EditorDetectionTest

// The value box as the user meets it in the quick-save sheet: a typed NAME=value line
// rewritten with the caret at its end, the eye over a one-line value and over a private key's
// lines, the generator's popover, Return in the shown value, the detection card and the
// duplicate warning.
TestCase {
    id: test
    name: "EditorDetection"
    visible: true
    when: windowShown
    width: 800
    height: 760

    function init() {
        Driver.reset()
    }

    Component {
        id: sheetComponent
        CYSheetHost {
            id: host
            property string saved: "none"
            property alias editor: view
            width: 560
            height: 680
            presented: true
            SecretEditorView {
                id: view
                onFinished: savedSecret => {
                    host.saved = savedSecret
                    host.presented = false
                }
            }
        }
    }

    function sheet() {
        const host = createTemporaryObject(sheetComponent, test)
        verify(host)
        tryCompare(host, "opened", true)
        return host
    }

    function child(item, name) {
        const found = findChild(item, name)
        verify(found, name)
        return found
    }

    function typeText(text) {
        for (const c of text)
            keyClick(c)
    }

    function test_typedNameLineIsRewrittenWithTheCaretAtItsEnd() {
        const view = sheet().editor
        const input = child(view, "valueInput")
        tryCompare(input, "activeFocus", true)
        typeText("OPENAI_API_KEY=sk-proj-abc")
        compare(input.text, "sk-proj-abc")
        compare(input.cursorPosition, input.text.length)
        compare(view.model.identity.envNameText, "OPENAI_API_KEY")
        typeText("d")
        compare(input.text, "sk-proj-abcd")
        compare(view.model.valueBox.rawInput, "sk-proj-abcd")
        // A passphrase keeps its spaces as typed.
        keyClick(Qt.Key_A, Qt.ControlModifier)
        typeText("one two ")
        compare(view.model.valueBox.rawInput, "one two ")
    }

    function test_eyeShowsAndHidesAOneLineValue() {
        const host = sheet()
        const view = host.editor
        const input = child(view, "valueInput")
        const eye = child(view, "eyeButton")
        compare(eye.symbol, "eye")
        compare(eye.text, "Hiện")
        compare(input.echoMode, TextInput.Password)
        tryCompare(input, "activeFocus", true)
        typeText("hunter2 x")
        mouseClick(eye)
        compare(view.model.valueBox.showValue, true)
        compare(eye.symbol, "eye.slash")
        compare(eye.text, "Ẩn")
        const edit = child(view, "valueEdit")
        verify(edit.visible)
        verify(!input.visible)
        compare(edit.text, "hunter2 x")
        verify(edit.inputMethodHints & Qt.ImhSensitiveData)
        tryCompare(edit, "activeFocus", true)
        // Typing goes on in the shown input; the model hears only edits.
        edit.cursorPosition = edit.length
        typeText("y")
        compare(view.model.valueBox.rawInput, "hunter2 xy")
        // Shift+Home selects through the box's own keys.
        keyClick(Qt.Key_Home, Qt.ShiftModifier)
        compare(edit.selectedText, "hunter2 xy")
        mouseClick(eye)
        compare(view.model.valueBox.showValue, false)
        verify(input.visible)
        tryCompare(input, "activeFocus", true)
        mouseClick(eye)
        tryCompare(edit, "activeFocus", true)
        // Return in one shown line saves, as in any one-line input of the form.
        compare(view.model.identity.nameText.length > 0, true)
        keyClick(Qt.Key_Return)
        verify(host.saved.length > 0 && host.saved !== "none")
    }

    function test_privateKeyIsMaskedLineByLine() {
        const view = sheet().editor
        Driver.copy(Driver.privateKey())
        mouseClick(child(view, "pasteButton"))
        const masked = child(view, "maskedLines")
        verify(masked.visible)
        const lines = masked.text.split("\n")
        compare(lines.length, Math.min(8, Driver.privateKey().split("\n").length))
        for (const line of lines)
            verify(/^•+$/.test(line), line)
        const eye = child(view, "eyeButton")
        compare(eye.symbol, "eye")
        mouseClick(eye)
        const edit = child(view, "valueEdit")
        verify(edit.visible)
        verify(!masked.visible)
        compare(edit.text, Driver.privateKey())
        // Several lines: at most eight shown, the rest scrolls.
        verify(edit.parent.parent.height <= 8 * edit.lineHeight + 1)
        mouseClick(eye)
        verify(masked.visible)
    }

    function test_emptyClipboardPastesNothing() {
        const view = sheet().editor
        mouseClick(child(view, "pasteButton"))
        compare(view.model.valueBox.rawInput, "")
        verify(!child(view, "detectionCard").visible)
    }

    function test_generatorPopoverUsesThePassword() {
        const view = sheet().editor
        const popover = child(view, "generatorPopover")
        mouseClick(child(view, "generatorButton"))
        tryCompare(popover, "opened", true)
        compare(view.model.valueBox.showGenerator, true)
        const panel = child(popover.contentItem, "generatorPanel")
        tryVerify(() => panel.value.length === 20)
        const password = panel.value
        mouseClick(child(panel, "useButton"))
        tryCompare(popover, "visible", false)
        compare(view.model.valueBox.showGenerator, false)
        compare(view.model.valueBox.rawInput, password)
        compare(view.model.identity.nameText, "Mật khẩu mới")
        compare(view.model.identity.envNameText, "PASSWORD")
        verify(child(view, "valueStrengthBar").visible)
        verify(!child(view, "detectionCard").visible)
        compare(Driver.clipboardText(), password)
        compare(Driver.toastText(), "Đã tạo & chép mật khẩu · tự xoá sau 60s")

        // Opened again: a new panel with a new password.
        mouseClick(child(view, "generatorButton"))
        tryCompare(popover, "opened", true)
        const again = child(popover.contentItem, "generatorPanel")
        tryVerify(() => again.value.length === 20)
        verify(again.value !== password)
        keyClick(Qt.Key_Escape)
        tryCompare(popover, "visible", false)
        compare(view.model.valueBox.showGenerator, false)
        compare(view.model.valueBox.rawInput, password)
    }

    function test_cardAndDuplicateWarning() {
        Driver.add("OpenAI cũ", Driver.openaiKey())
        const view = sheet().editor
        Driver.copy("OPENAI_API_KEY=" + Driver.openaiKey())
        mouseClick(child(view, "pasteButton"))
        const card = child(view, "detectionCard")
        verify(card.visible)
        compare(child(card, "detectionTitle").text, "Nhận diện: OpenAI · OPENAI_API_KEY")
        compare(child(card, "detectionNote").text, "Đã tách tên biến OPENAI_API_KEY")
        verify(!child(card, "originLine").visible)
        const warning = child(view, "duplicateWarning")
        verify(warning.visible)
        compare(child(warning, "duplicateText").text, "Key này đã có trong kho: OpenAI cũ")
        // Another value: no warning.
        const input = child(view, "valueInput")
        mouseClick(input)
        keyClick("x")
        verify(!warning.visible)
    }
}
