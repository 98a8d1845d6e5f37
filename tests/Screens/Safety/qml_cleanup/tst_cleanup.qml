import QtQuick
import QtTest
import Rovudova.Design
import Rovudova.Screens.Safety
import CleanupTest

// The disk card in the Safety tab and the cleanup sheet it presents, driven as a user would.
TestCase {
    id: test
    name: "Cleanup"
    visible: true
    when: windowShown
    width: 1100
    height: 900

    function init() {
        Driver.reset()
    }

    Component {
        id: screen
        Item {
            anchors.fill: parent
            CYLayout.isWide: true
            CYLayout.layoutWidth: width
            CYLayout.systemBars: true

            SafetyView {
                anchors.fill: parent
            }
        }
    }

    function named(root, name) {
        const found = findChild(root, name)
        verify(found, name)
        return found
    }

    // The Safety tab with its disk card; the card's sheet host.
    function makeTab() {
        const frame = createTemporaryObject(screen, test)
        verify(frame)
        const card = named(frame, "safety.diskCard")
        waitForRendering(frame)
        return card
    }

    // The sheet presented by the card's button, once its fade ended.
    function openSheet(card) {
        mouseClick(named(card, "safety.cleanupButton"))
        tryVerify(() => card.cleanupHost.opened)
        const sheet = findChild(card.cleanupHost.contentItem, "safety.cleanupPrompt")
        verify(sheet)
        return card.cleanupHost.contentItem
    }

    function test_eachTabReadsTheDiskOnce() {
        const before = Driver.reads
        makeTab()
        compare(Driver.reads, before + 1)
        makeTab()
        compare(Driver.reads, before + 2)
    }

    function test_promptAndACancelledGrant() {
        const card = makeTab()
        const sheet = openSheet(card)
        // The sheet asked for a measurement when it opened.
        compare(Driver.measureCalls, 1)
        verify(named(sheet, "safety.cleanupPrompt").visible)
        mouseClick(named(sheet, "safety.cleanupGrantButton"))
        tryCompare(Driver, "chooseCalls", 1)
        compare(Driver.measureCalls, 1)
        verify(named(sheet, "safety.cleanupPrompt").visible)

        Driver.setChooseAnswer(true)
        mouseClick(named(sheet, "safety.cleanupGrantButton"))
        tryCompare(Driver, "measureCalls", 2)
        verify(!named(sheet, "safety.cleanupPrompt").visible)
        verify(named(sheet, "safety.cleanupEmpty").visible)
    }

    function test_busyItemKeepsItsOtherButtons() {
        Driver.setAccess(false, true)
        Driver.setItems({ "leaks": 13, "claude-old": 2 })
        Driver.setBusy(["leaks"])
        const sheet = openSheet(makeTab())
        const trash = named(sheet, "safety.cleanupItem.leaks.trash")
        verify(!trash.enabled)
        verify(trash.busy)
        verify(named(sheet, "safety.cleanupItem.claude-old.trash").enabled)

        mouseClick(named(sheet, "safety.cleanupItem.leaks.reveal"))
        compare(Driver.revealed, ["leaks"])
        mouseClick(named(sheet, "safety.cleanupItem.leaks.details"))
        const files = named(sheet, "safety.cleanupItem.leaks.files")
        tryVerify(() => files.visible && files.opacity === 1)
        verify(named(sheet, "safety.cleanupItem.leaks.file.11.trash"))
        compare(findChild(sheet, "safety.cleanupItem.leaks.file.12.trash"), null)
        compare(named(sheet, "safety.cleanupItem.leaks.more").text, "+ 1 tệp nhỏ hơn")

        // A file of the busy item still moves alone; while it moves only its row waits.
        mouseClick(named(sheet, "safety.cleanupItem.leaks.file.3.trash"))
        compare(Driver.trashKeys, ["/home/dev/.leaks/f3:1"])
        Driver.setBusy(["/home/dev/.leaks/f3"])
        // The rows are made again from the new values; the old ones go at the next turn.
        wait(0)
        verify(named(sheet, "safety.cleanupItem.leaks.trash").enabled)
        verify(!named(sheet, "safety.cleanupItem.leaks.file.3.trash").enabled)
        verify(named(sheet, "safety.cleanupItem.leaks.file.4.trash").enabled)
        mouseClick(named(sheet, "safety.cleanupItem.leaks.file.0.reveal"))
        compare(Driver.revealedFiles, ["/home/dev/.leaks/f0"])
    }

    function test_confirmationEnds() {
        Driver.setAccess(true, false)
        Driver.setItems({ "claude-old": 3 })
        const card = makeTab()
        const sheet = openSheet(card)
        // A popup is found among the objects of the sheet host, not among its items.
        const confirmHost = findChild(card.cleanupHost, "safety.cleanupConfirm")
        verify(confirmHost)

        // Cancelled with its button, then with Escape: nothing moves.
        mouseClick(named(sheet, "safety.cleanupItem.claude-old.trash"))
        tryVerify(() => confirmHost.opened)
        mouseClick(named(confirmHost.contentItem, "safety.cancelButton"))
        tryVerify(() => !confirmHost.visible)
        mouseClick(named(sheet, "safety.cleanupItem.claude-old.trash"))
        tryVerify(() => confirmHost.opened)
        keyClick(Qt.Key_Escape)
        tryVerify(() => !confirmHost.visible)
        compare(Driver.trashKeys, [])
        // The cleanup sheet itself stayed.
        verify(named(sheet, "safety.cleanupItem.claude-old.trash").visible)

        mouseClick(named(sheet, "safety.cleanupItem.claude-old.trash"))
        tryVerify(() => confirmHost.opened)
        mouseClick(named(confirmHost.contentItem, "safety.confirmButton"))
        tryVerify(() => !confirmHost.visible)
        compare(Driver.trashKeys, ["claude-old:3"])
    }

    function test_eachPresentationStartsAfresh() {
        Driver.setAccess(true, false)
        Driver.setItems({ "claude-old": 3 })
        const card = makeTab()
        let sheet = openSheet(card)
        mouseClick(named(sheet, "safety.cleanupItem.claude-old.details"))
        verify(named(sheet, "safety.cleanupItem.claude-old.files").visible)
        keyClick(Qt.Key_Escape)
        tryVerify(() => !card.cleanupHost.visible)
        sheet = openSheet(card)
        verify(!named(sheet, "safety.cleanupItem.claude-old.files").visible)
        compare(Driver.measureCalls, 2)
    }
}
