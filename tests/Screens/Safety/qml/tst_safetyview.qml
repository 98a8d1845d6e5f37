import QtQuick
import QtQuick.Templates as T
import QtTest
import Rovudova.Design
import Rovudova.Screens.Safety
import SafetyTest

// The Safety screen as the window shows it: its two layouts, a long section, and what a
// press on a row and on its "Rotate" do.
TestCase {
    id: test
    name: "SafetyView"
    visible: true
    when: windowShown
    width: 1100
    height: 800

    function init() {
        Driver.reset()
    }

    Component {
        id: screen
        Item {
            id: frame
            property alias view: safety
            property bool wide: true
            anchors.fill: parent
            CYLayout.isWide: wide
            CYLayout.layoutWidth: width
            CYLayout.systemBars: true

            SafetyView {
                id: safety
                anchors.fill: parent
            }
        }
    }

    function make(wide) {
        const frame = createTemporaryObject(screen, test, { wide: wide })
        verify(frame)
        waitForRendering(frame)
        return frame
    }

    function named(root, name) {
        const found = findChild(root, name)
        verify(found, name)
        return found
    }

    function at(frame, item) {
        return item.mapToItem(frame, 0, 0)
    }

    function test_wideHasTwoEqualColumnsUnderTheTitle() {
        Driver.add("Leaky", "exposed")
        Driver.add("Old", "due")
        const frame = make(true)
        const hero = named(frame, "safety.hero")
        const exposed = named(frame, "safety.exposedSection")
        const rotate = named(frame, "safety.rotateSection")
        // The left column: 28 in from the edge, half of what is left after the 32 between.
        for (const item of [hero, exposed, rotate]) {
            compare(at(frame, item).x, 28)
            compare(item.width, (1100 - 56 - 32) / 2)
        }
        verify(at(frame, hero).y > 40)
        compare(at(frame, exposed).y, at(frame, hero).y + hero.height + 12)
        compare(at(frame, rotate).y, at(frame, exposed).y + exposed.height + 12)
        verify(frame.view.scrollBar.policy !== T.ScrollBar.AlwaysOff)
        verify(!named(frame, "safety.allClear").visible)
    }

    function test_narrowIsOneColumn() {
        test.width = 700
        Driver.add("Leaky", "exposed")
        const frame = make(false)
        const items = [named(frame, "safety.tipBanner"), named(frame, "safety.hero"), named(frame, "safety.exposedSection"),
                       named(frame, "safety.duplicatesSection"), named(frame, "safety.allClear")]
        const shown = items.filter(item => item.visible)
        compare(shown.length, 3)
        for (let i = 0; i < shown.length; ++i) {
            compare(at(frame, shown[i]).x, 18)
            compare(shown[i].width, 700 - 36)
            if (i > 0)
                compare(at(frame, shown[i]).y, at(frame, shown[i - 1]).y + shown[i - 1].height + 12)
        }
        // Under the title.
        verify(at(frame, shown[0]).y > 40)
        compare(frame.view.scrollBar.policy, T.ScrollBar.AlwaysOff)
        test.width = 1100
    }

    function test_emptyVaultShowsTheBubbleAndNoSection() {
        const frame = make(true)
        verify(named(frame, "safety.allClear").visible)
        verify(!named(frame, "safety.exposedSection").visible)
        verify(!named(frame, "safety.rotateSection").visible)
        verify(!named(frame, "safety.duplicatesSection").visible)
        compare(frame.view.model.heroTitle, "Mọi khoá đều ổn")
    }

    function test_unsavedKeysShowOnlyWhileThereIsOne() {
        const frame = make(true)
        const slot = named(frame, "safety.unsavedSlot")
        verify(!slot.visible)
        Driver.suggest("sk-proj-FAKEfakeFAKEfake0501FAKEfake")
        tryVerify(() => slot.visible && slot.height > 0)
        Driver.reset()
        tryVerify(() => !slot.visible)
    }

    function test_longSectionScrollsInside() {
        for (let i = 0; i < 30; ++i)
            Driver.add("Key " + i, "due")
        const frame = make(true)
        const section = named(frame, "safety.rotateSection")
        const list = section.list
        compare(list.count, 30)
        compare(list.height, 440)
        verify(list.contentHeight > 440)
        verify(list.interactive)
        // Only the rows in and near the box are made.
        let made = 0
        for (let i = 0; i < 30; ++i) {
            if (list.itemAtIndex(i))
                ++made
        }
        verify(made < 30, made)
        const pageY = frame.view.contentY
        list.positionViewAtEnd()
        waitForRendering(frame)
        verify(list.contentY > 0)
        verify(list.itemAtIndex(29))
        compare(frame.view.contentY, pageY)
    }

    function test_rotateOpensTheSheetAndLeavesTheRouter() {
        const id = Driver.add("Leaky", "exposed")
        const frame = make(true)
        const button = named(frame, "safety.row." + id + ".rotate")
        mouseClick(button)
        tryCompare(frame.view.model, "rotating", id)
        const sheet = named(frame, "safety.rotateSheet")
        tryCompare(sheet, "presented", true)
        tryVerify(() => sheet.model !== null && sheet.model.secretId === id)
        compare(Driver.routerChanges, [])
        // The sheet's own end clears the screen's state.
        sheet.presented = false
        compare(frame.view.model.rotating, "")
        tryCompare(sheet, "visible", false)
        // And a second "Rotate" presents it again.
        mouseClick(button)
        tryCompare(sheet, "presented", true)
        sheet.presented = false
    }

    function test_pressOnTheRowOpensTheKey() {
        const id = Driver.add("Old", "due")
        const frame = make(true)
        const row = named(frame, "safety.row." + id)
        mouseClick(row, 80, row.height / 2)
        compare(Driver.routerChanges, ["selectedSecret", "openTab"])
        compare(Driver.selectedSecret, id)
        compare(frame.view.model.rotating, "")
    }

    function test_tipHidesUntilANewScreen() {
        let frame = make(true)
        const banner = named(frame, "safety.tipBanner")
        const hero = named(frame, "safety.hero")
        verify(banner.height > 0)
        const before = at(frame, hero).y
        mouseClick(named(banner, "safety.tipHide"))
        tryCompare(banner, "height", 0)
        tryCompare(banner, "visible", false)
        // The cards below move up.
        tryVerify(() => at(frame, hero).y < before)
        frame.destroy()
        frame = make(true)
        verify(named(frame, "safety.tipBanner").height > 0)
    }

    function test_diceShowsAnotherTip() {
        const frame = make(true)
        const banner = named(frame, "safety.tipBanner")
        const tips = frame.view.model.tips
        for (let i = 0; i < 5; ++i) {
            const before = tips.index
            const card = banner.current
            mouseClick(named(card, "safety.tipShuffle"))
            verify(tips.index !== before)
            // A new card for the new tip; the old one leaves.
            verify(banner.current !== card)
            compare(banner.current.index, tips.index)
            verify(named(banner.current, "safety.tip." + tips.index))
            tryVerify(() => banner.current.opacity === 1)
        }
    }
}
