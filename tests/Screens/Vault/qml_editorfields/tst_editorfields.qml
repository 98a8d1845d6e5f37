import QtQuick
import QtTest
import Rovudova.App
import Rovudova.Design
import Rovudova.Screens.Vault
import EditorFieldsTest

// The editor's lower sections as the user meets them in the quick-save sheet: the note's
// height and its Return, a secret field masked or shown with its lock and with the eye, the
// menu of templates, the kind chips and the expiry switch.
TestCase {
    id: test
    name: "EditorFields"
    visible: true
    when: windowShown
    width: 800
    height: 760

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

    // Scrolls the sheet's content so that `item` is in view.
    function reveal(view, item) {
        // Laid out first: a card that just appeared moves what lies below it.
        waitForRendering(view)
        const flick = view.flickable
        const top = item.mapToItem(flick.contentItem, 0, 0).y
        flick.contentY = Math.max(flick.originY, Math.min(top - 40, flick.contentHeight - flick.height + flick.originY))
        waitForRendering(view)
        const y = item.mapToItem(flick, 0, 0).y
        verify(y >= 0 && y + Math.min(item.height, 20) <= flick.height, "in view")
    }

    function typeText(text) {
        for (const c of text)
            keyClick(c)
    }

    function test_noteGrowsFromTwoToSixLinesAndReturnBreaksTheLine() {
        const host = sheet()
        const view = host.editor
        // A form that could be saved: Return in the note must still not save it.
        view.model.valueBox.valueEdited("note-FAKE-value-0001")
        view.model.identity.nameText = "Note test"
        verify(view.model.canSave)
        const section = view.noteSection
        const note = section.noteInput
        const box = section.noteView
        const line = section.lineHeight
        verify(line > 10)
        fuzzyCompare(box.height, 2 * line, 1)

        reveal(view, note)
        mouseClick(note, 10, 5)
        tryCompare(note, "activeFocus", true)
        typeText("mot")
        keyClick(Qt.Key_Return)
        typeText("hai")
        keyClick(Qt.Key_Return)
        typeText("ba")
        compare(view.model.identity.note, "mot\nhai\nba")
        compare(host.presented, true)
        compare(host.saved, "none")
        compare(Driver.storedCount(), 0)
        fuzzyCompare(box.height, 3 * line, 2)

        for (let i = 4; i <= 9; ++i) {
            keyClick(Qt.Key_Return)
            typeText("dong " + i)
        }
        compare(view.model.identity.note.split("\n").length, 9)
        fuzzyCompare(box.height, 6 * line, 1)
        // The caret's line stays in view.
        verify(box.contentY > 0)
        compare(host.presented, true)
    }

    function test_secretFieldFollowsItsLockAndTheEye() {
        const host = sheet()
        const view = host.editor
        view.model.fields.addField("", "", true)
        view.model.fields.addField("Region", "REGION", false)
        const section = view.fieldsSection
        const rows = findChild(section, "fieldsCard")
        verify(rows.visible)
        // Only the menu's adds fade in; these rows are there at once.
        compare(child(rows, "fieldRow").opacity, 1)
        verify(!child(section, "fieldsHint").visible)

        // The first row is the custom field: secret, masked while values are hidden.
        const masked = child(rows, "fieldValueInput")
        const shown = child(rows, "fieldValueEdit")
        reveal(view, masked)
        verify(masked.visible)
        verify(!shown.visible)
        mouseClick(masked, 10, 5)
        tryCompare(masked, "activeFocus", true)
        typeText("s3cr3t")
        compare(masked.text, "s3cr3t")
        verify(masked.displayText !== "s3cr3t")

        const lock = child(rows, "fieldSecretToggle")
        mouseClick(lock)
        verify(!masked.visible)
        verify(shown.visible)
        compare(shown.text, "s3cr3t")
        mouseClick(lock)
        verify(masked.visible)
        verify(!shown.visible)

        // The eye shows every secret field at once, and hides it again.
        view.flickable.contentY = view.flickable.originY
        wait(0)
        const eye = child(view, "eyeButton")
        mouseClick(eye)
        verify(view.model.valueBox.showValue)
        verify(!masked.visible)
        verify(shown.visible)
        mouseClick(eye)
        verify(masked.visible)

        // Typed into while shown, then Return: the form's default action, not a line break.
        view.model.valueBox.toggleShowValue()
        reveal(view, shown)
        mouseClick(shown, shown.width - 2, 5)
        tryCompare(shown, "activeFocus", true)
        keyClick(Qt.Key_End)
        typeText("!")
        compare(masked.text, "s3cr3t!")
        keyClick(Qt.Key_Return)
        compare(shown.text, "s3cr3t!")
        // Nothing to save yet: the sheet stays.
        compare(host.presented, true)
    }

    // The rows of the open menu, by title.
    function openMenu(menu) {
        mouseClick(menu)
        tryCompare(menu, "open", true)
        const list = findChild(menu, "menu")
        waitForRendering(list)
        const rows = {}
        const walk = (node) => {
            for (let i = 0; i < node.children.length; ++i) {
                const c = node.children[i]
                if (c.item !== undefined && c.item !== null && c.item.title !== undefined)
                    rows[c.item.title] = c
                else
                    walk(c)
            }
        }
        walk(list)
        return rows
    }

    function test_menuAddsAndTheCrossRemoves() {
        const host = sheet()
        const view = host.editor
        view.model.identity.service = "aws"
        const section = view.fieldsSection
        const menu = section.addMenu
        reveal(view, menu)
        const rows = openMenu(menu)
        compare(Object.keys(rows).length, 10)
        verify(rows["Trường tuỳ chỉnh"])
        mouseClick(rows["Region"])
        // Gone, not only closing: its layer takes the clicks until then.
        tryCompare(findChild(menu, "menu"), "visible", false)
        tryVerify(() => view.model.fields.hasFields)
        const row = child(section, "fieldRow")
        tryCompare(row, "opacity", 1)
        compare(child(section, "fieldEnvNameInput").text, "AWS_REGION")
        compare(child(section, "fieldLabelInput").text, "Region")
        // A public field is never masked.
        verify(child(section, "fieldValueEdit").visible)

        const remove = child(section, "fieldRemoveButton")
        reveal(view, remove)
        mouseClick(remove)
        // The field left the draft at once; a copy of its row fades and folds in its place,
        // and the hint comes back once it has gone.
        verify(!view.model.fields.hasFields)
        const ghost = child(section, "fieldRowGhost")
        verify(child(section, "fieldsCard").visible)
        tryVerify(() => ghost.opacity < 1 && ghost.height < ghost.implicitHeight)
        tryVerify(() => child(section, "fieldsHint").visible)
        verify(!child(section, "fieldsCard").visible)
        verify(!findChild(section, "fieldRowGhost"))
    }

    // Save pressed while a removed row still folds: the user asked the field gone, so the saved
    // key does not hold it; the fields kept are saved in their order.
    function test_saveRightAfterTheCross() {
        const host = sheet()
        const view = host.editor
        view.model.valueBox.valueEdited("fold-FAKE-value-0001")
        view.model.identity.nameText = "Fold test"
        view.model.fields.addField("Region", "REGION", false)
        view.model.fields.addField("Host", "HOST", false)
        view.model.fields.addField("Port", "PORT", false)
        const section = view.fieldsSection
        const named = (name) => {
            const found = []
            const walk = (node) => {
                for (let i = 0; i < node.children.length; ++i) {
                    const c = node.children[i]
                    if (c.objectName === name)
                        found.push(c)
                    else
                        walk(c)
                }
            }
            walk(child(section, "fieldsCard"))
            return found
        }
        const removes = named("fieldRemoveButton")
        compare(removes.length, 3)
        // The middle one: the rows on either side stay, and its copy folds between them.
        reveal(view, removes[1])
        mouseClick(removes[1])
        const ghost = child(section, "fieldRowGhost")
        const kept = named("fieldRow")
        compare(kept.length, 2)
        // Laid out at the next frame.
        tryVerify(() => kept[0].y < ghost.y && ghost.y < kept[1].y, 1000, "in the removed row's place")
        view.flickable.contentY = view.flickable.originY
        wait(0)
        const save = child(view, "saveButton")
        verify(save.enabled)
        mouseClick(save)
        verify(findChild(section, "fieldRowGhost"), "saved while the row still folds")
        tryVerify(() => Driver.storedCount() === 1)
        compare(Driver.storedFieldLabels(), ["Region", "Port"])
    }

    function test_kindChipsAndExpiry() {
        const host = sheet()
        const view = host.editor
        const token = child(view, "kindChip_token")
        const apiKey = child(view, "kindChip_apiKey")
        reveal(view, token)
        verify(apiKey.selected)
        mouseClick(token)
        compare(view.model.identity.kind, "token")
        const chips = ["apiKey", "token", "password", "sshKey", "other"].map(k => child(view, "kindChip_" + k))
        compare(chips.filter(c => c.selected).length, 1)
        mouseClick(token)
        compare(view.model.identity.kind, "token")
        compare(chips.filter(c => c.selected).length, 1)

        const toggle = child(view, "expiryToggle")
        const dateField = child(view, "expiryDateField")
        reveal(view, toggle)
        verify(!dateField.visible)
        mouseClick(toggle)
        verify(view.model.dates.hasExpiry)
        verify(dateField.visible)
        compare(dateField.date.getTime(), view.model.dates.expiryDate.getTime())
        mouseClick(toggle)
        verify(!view.model.dates.hasExpiry)
        // Fades out first.
        tryVerify(() => !dateField.visible)
    }
}
