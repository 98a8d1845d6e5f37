import QtQuick
import QtTest
import Rovudova.App
import Rovudova.Design
import Rovudova.Screens.Vault
import SecretEditorTest

// The editor as the user meets it in its sheet: Return and Escape, the environment name
// filtered under the caret, the check box, a form taller than the sheet, and the detail
// page's edit sheet.
TestCase {
    id: test
    name: "SecretEditorView"
    visible: true
    when: windowShown
    width: 800
    height: 760

    function init() {
        Driver.reset()
        failOnWarning(/.*/)
    }

    // The editor as the root view presents it: closed by its own end.
    Component {
        id: sheetComponent
        CYSheetHost {
            id: host
            // "none" until the editor ends; then the saved key's identity, or "".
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

    Component {
        id: detailComponent
        SecretDetailView {
            anchors.fill: parent
        }
    }

    Component {
        id: tallBlock
        Item {
            implicitWidth: 10
            implicitHeight: 900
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

    // One key press per character, to whatever has the focus.
    function typeText(text) {
        for (const c of text)
            keyClick(c)
    }

    function typeInto(input, text) {
        mouseClick(input)
        verify(input.activeFocus)
        typeText(text)
    }

    function test_returnSavesOnlyWhenSaveIsEnabled() {
        const host = sheet()
        const view = host.editor
        const value = child(view, "valueInput")
        tryCompare(value, "activeFocus", true)
        compare(value.echoMode, TextInput.Password)
        verify(value.inputMethodHints & Qt.ImhSensitiveData)
        verify(value.inputMethodHints & Qt.ImhNoPredictiveText)
        const save = child(view, "saveButton")
        verify(!save.enabled)
        compare(save.opacity, 0.5)
        keyClick(Qt.Key_Return)
        compare(host.saved, "none")

        // A name first: the value would otherwise give one.
        typeInto(child(view, "nameInput"), "   ")
        typeInto(value, "sk-test-0123456789")
        compare(view.model.valueBox.rawInput, "sk-test-0123456789")
        verify(!save.enabled)
        keyClick(Qt.Key_Return)
        compare(host.saved, "none")
        compare(host.presented, true)

        typeInto(child(view, "nameInput"), "Khoa thu  ")
        verify(save.enabled)
        compare(save.opacity, 1)
        keyClick(Qt.Key_Return)
        verify(host.saved.length > 0)
        compare(host.presented, false)
        compare(Driver.names(), ["Khoa thu"])
        compare(Driver.envNameOf(host.saved), "KHOA_THU")
        compare(Driver.toastText(), "Đã cất Khoa thu vào kho")
    }

    // What the root view hands over: the request's text is the value.
    function test_requestTextFillsTheValue() {
        const host = sheet()
        const view = host.editor
        AppRouter.requestQuickSave("sk-test-FAKEfakeFAKE0042")
        view.request = AppRouter.quickSave
        AppRouter.clearQuickSave()
        compare(view.model.valueBox.rawInput, "sk-test-FAKEfakeFAKE0042")
        compare(child(view, "valueInput").text, "sk-test-FAKEfakeFAKE0042")
        verify(!view.model.valueBox.valueFocused)
    }

    // A key going to a team says so under the team's choice, and only then.
    function test_teamKeyShowsTheNotice() {
        const team = Driver.addTeam("zone-a", "Nhóm Backend")
        verify(team.length > 0)
        const host = sheet()
        const notice = findChild(host.editor, "teamNotice")
        verify(notice)
        compare(notice.visible, false)
        host.editor.model.footer.teamKey = team
        compare(notice.visible, true)
        compare(notice.text, "Cả nhóm sẽ thấy key này")
        host.editor.model.footer.teamKey = ""
        compare(notice.visible, false)
    }

    function test_escapeClosesWithNothing() {
        const host = sheet()
        const view = host.editor
        tryCompare(child(view, "valueInput"), "activeFocus", true)
        typeText("sk-test-0123456789")
        typeInto(child(view, "nameInput"), "Khong luu")
        keyClick(Qt.Key_Escape)
        compare(host.saved, "")
        compare(host.presented, false)
        compare(Driver.names(), [])
    }

    function test_envNameFilteredUnderTheCaret() {
        const host = sheet()
        const view = host.editor
        const env = child(view, "envNameInput")
        typeInto(env, "my-key.prod")
        compare(env.text, "MY_KEY_PROD")
        compare(env.cursorPosition, 11)
        compare(view.model.identity.envNameText, "MY_KEY_PROD")

        // A sign typed in the middle: the caret stays after it.
        env.cursorPosition = 2
        typeText("-")
        compare(env.text, "MY_KEY_PROD")
        compare(env.cursorPosition, 3)
        typeText("x")
        compare(env.text, "MY_XKEY_PROD")
        compare(env.cursorPosition, 4)

        // A second "_" right after one goes at once; the first stays.
        keyClick(Qt.Key_A, Qt.ControlModifier)
        typeText("aws_")
        compare(env.text, "AWS_")
        typeText("_")
        compare(env.text, "AWS_")
        compare(env.cursorPosition, 4)
        typeText("region")
        compare(env.text, "AWS_REGION")
        verify(view.model.identity.envTouched)
    }

    function test_checkBoxWritesTheSetting() {
        const host = sheet()
        const box = child(host.editor, "clearAfterSave")
        verify(box.visible)
        verify(box.checked)
        mouseClick(box)
        compare(Driver.setting("clearAfterQuickSave"), false)
        verify(!box.checked)
        verify(!child(host.editor, "vaultPicker").visible)
    }

    function test_sheetIs560By680AndTheFormScrolls() {
        const host = sheet()
        const view = host.editor
        compare(host.width, 560)
        compare(host.height, 680)
        compare(view.width, 560)
        compare(view.height, 680)
        const flick = view.flickable
        const column = flick.contentItem.children[0]
        tallBlock.createObject(column)
        tryVerify(() => flick.contentHeight > flick.height + 500)
        const saveButton = child(view, "saveButton")
        const before = saveButton.mapToItem(view, 0, 0).y
        mouseWheel(flick, flick.width / 2, flick.height / 2, 0, -480)
        tryVerify(() => flick.contentY > 0)
        // Header and footer stay where they are.
        compare(saveButton.mapToItem(view, 0, 0).y, before)
        verify(child(view, "editorHeader").mapToItem(view, 0, 0).y >= 0)
    }

    function test_detailPagePresentsTheEditInItsSheet() {
        const id = Driver.add("OpenAI", "sk-proj-FAKEfakeFAKEfake0007")
        const page = createTemporaryObject(detailComponent, test, { secretId: id })
        verify(page)
        page.editing = true
        const host = child(page, "editSheet")
        tryCompare(host, "opened", true)
        compare(host.width, 560)
        compare(host.height, 680)
        const view = host.editor
        verify(view.model.editing)
        compare(view.model.title, "Sửa key")
        compare(child(view, "saveButton").text, "Lưu thay đổi")
        verify(!child(view, "clearAfterSave").visible)
        verify(!child(view, "vaultPicker").visible)
        compare(child(view, "nameInput").text, "OpenAI")

        const env = child(view, "envNameInput")
        mouseClick(env)
        keyClick(Qt.Key_A, Qt.ControlModifier)
        typeText("openai key")
        keyClick(Qt.Key_Return)
        compare(page.editing, false)
        compare(Driver.envNameOf(id), "OPENAI_KEY")
        compare(Driver.toastText(), "Đã lưu thay đổi")

        // A new presentation is a new editor; Escape only closes it.
        tryCompare(host, "visible", false)
        page.editing = true
        tryCompare(host, "opened", true)
        compare(child(host.editor, "envNameInput").text, "OPENAI_KEY")
        keyClick(Qt.Key_Escape)
        compare(page.editing, false)
        compare(Driver.envNameOf(id), "OPENAI_KEY")
    }
}
