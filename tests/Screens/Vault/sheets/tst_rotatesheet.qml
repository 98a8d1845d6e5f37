import QtQuick
import QtTest
import Rovudova.Design
import Rovudova.Screens.Vault
import VaultSheetsTest

// The rotate sheet as the user meets it, with a key of the vault: the old key pasted again,
// the caught label that follows the latest source of the value, the reminder, the provider's
// page, Escape and the save, and the clipboard watcher's hook that lives as long as the sheet.
TestCase {
    id: test
    name: "RotateSheet"
    visible: true
    when: windowShown
    width: 700
    height: 700

    function init() {
        failOnWarning(/.*/)
    }

    Component {
        id: hostComponent
        RotateSheetHost {
            presented: true
        }
    }

    function show(service) {
        const id = Driver.seedKey(service === undefined ? "openai" : service)
        const host = createTemporaryObject(hostComponent, test, { secretId: id })
        verify(host)
        tryCompare(host, "opened", true)
        verify(host.model)
        return host
    }

    function child(host, name) {
        const found = findChild(host.contentItem, name)
        verify(found, name)
        return found
    }

    function test_pastedOldKeyCannotBeSaved() {
        const host = show()
        Driver.copy(Driver.oldKey)
        mouseClick(child(host, "pasteButton"))
        verify(child(host, "preview").visible)
        const warning = child(host, "oldValueWarning")
        verify(warning.visible)
        verify(Qt.colorEqual(warning.color, CYColor.dangerText))
        const save = child(host, "saveButton")
        verify(!save.enabled)
        compare(save.opacity, 0.5)
        mouseClick(save)
        keyClick(Qt.Key_Return)
        compare(host.presented, true)
        compare(Driver.storedValue(), Driver.oldKey)
    }

    function test_caughtLabelFollowsTheLatestSource() {
        const host = show()
        const caught = child(host, "caughtLabel")
        verify(!caught.visible)
        verify(child(host, "waiting").visible)
        verify(Driver.offer(host.model, "New key: " + Driver.newKey))
        tryVerify(() => caught.visible)
        verify(!child(host, "waiting").visible)
        verify(!child(host, "oldValueWarning").visible)
        compare(child(host, "saveButton").opacity, 1)

        Driver.copy(Driver.otherKey)
        mouseClick(child(host, "pasteButton"))
        verify(!caught.visible)
        verify(child(host, "preview").visible)

        verify(Driver.offer(host.model, Driver.newKey))
        tryVerify(() => caught.visible)
    }

    function test_reminderOnlyWithANewValueAndTheBoxUnticked() {
        const host = show()
        const reminder = child(host, "reminder")
        const box = child(host, "revokedCheck")
        verify(!reminder.visible)
        mouseClick(box)
        verify(box.checked)
        verify(!reminder.visible)
        mouseClick(box)
        verify(!box.checked)

        verify(Driver.offer(host.model, Driver.newKey))
        tryVerify(() => reminder.visible)
        mouseClick(box)
        verify(!reminder.visible)
        mouseClick(box)
        verify(reminder.visible)
    }

    function test_providerButton_data() {
        return [
            { tag: "catalogue provider", service: "openai", shown: true, text: "Mở platform.openai.com" },
            { tag: "provider without a page", service: "ssh", shown: false },
            { tag: "free text", service: "máy chủ nội bộ", shown: false },
        ]
    }

    function test_providerButton(data) {
        const host = show(data.service)
        const button = child(host, "providerButton")
        compare(button.visible, data.shown)
        if (data.shown)
            compare(button.text, data.text)
    }

    function test_escapeClosesThroughDone() {
        const host = show()
        verify(Driver.offer(host.model, Driver.newKey))
        keyClick(Qt.Key_Escape)
        compare(host.presented, false)
        compare(host.model, null)
        compare(Driver.storedValue(), Driver.oldKey)
    }

    function test_returnSavesAndCloses() {
        const host = show()
        verify(Driver.offer(host.model, Driver.newKey))
        tryVerify(() => child(host, "saveButton").enabled)
        keyClick(Qt.Key_Return)
        compare(host.presented, false)
        compare(Driver.storedValue(), Driver.newKey)
        compare(Driver.toastText(), "Đã rotate Khoá thử")
    }

    // A new presentation starts afresh.
    function test_reopenedSheetStartsEmpty() {
        const host = show()
        verify(Driver.offer(host.model, Driver.newKey))
        tryVerify(() => host.model.hasNewValue)
        host.presented = false
        host.presented = true
        tryCompare(host, "opened", true)
        verify(!host.model.hasNewValue)
        verify(child(host, "waiting").visible)
    }

    function test_hookLivesWithTheSheet_data() {
        return [
            { tag: "saved", end: "save" },
            { tag: "Escape", end: "escape" },
            { tag: "close button", end: "close" },
            { tag: "window closed", end: "destroy" },
        ]
    }

    // While the sheet shows, a copied key goes to it and is not suggested; once the sheet has
    // gone, however it went, the next copy reaches the suggestions.
    function test_hookLivesWithTheSheet(data) {
        const host = show()
        verify(Driver.capturing())
        const shown = Driver.suggestionsShown()
        Driver.copy("Your new key: " + Driver.newKey)
        Driver.poll()
        tryVerify(() => host.model.hasNewValue)
        verify(host.model.autoCaught)
        compare(Driver.suggestionsShown(), shown)

        if (data.end === "save")
            keyClick(Qt.Key_Return)
        else if (data.end === "escape")
            keyClick(Qt.Key_Escape)
        else if (data.end === "close")
            host.sheetItem.close()
        else
            host.destroy()
        tryVerify(() => !Driver.capturing())
        if (data.end === "save")
            compare(Driver.storedValue(), Driver.newKey)

        Driver.copy(Driver.otherKey)
        Driver.poll()
        compare(Driver.suggestionsShown(), shown + 1)
    }
}
