import QtQuick
import QtTest
import Rovudova.Design

// The popover that the select, the pop-up menu and the date field open.
TestCase {
    id: test
    name: "Popover"
    visible: true
    when: windowShown
    width: 600
    height: 500

    function init() {
        failOnWarning(/.*/)
    }

    Component {
        id: anchored
        Rectangle {
            property alias popover: popover
            property alias content: content
            x: 200
            y: 60
            width: 80
            height: 30
            color: CYColor.softFill

            TapHandler {
                onTapped: popover.open()
            }

            CYPopover {
                id: popover
                Rectangle {
                    id: content
                    implicitWidth: 200
                    implicitHeight: 120
                    color: CYColor.sky
                }
            }
        }
    }

    function test_hangsUnderItsAnchorCentred() {
        const anchor = createTemporaryObject(anchored, test)
        anchor.popover.open()
        tryCompare(anchor.popover, "opened", true)
        compare(anchor.popover.width, 200)
        compare(anchor.popover.height, 120)
        const where = anchor.content.mapToItem(anchor, 0, 0)
        compare(where.x, -60)
        compare(where.y, 36)
    }

    function test_staysInsideTheWindow() {
        const anchor = createTemporaryObject(anchored, test, { x: 560 })
        anchor.popover.open()
        tryCompare(anchor.popover, "opened", true)
        const where = anchor.content.mapToItem(test, 0, 0)
        compare(where.x, test.width - 8 - 200)
    }

    function test_escapeCloses() {
        const anchor = createTemporaryObject(anchored, test)
        anchor.popover.open()
        tryCompare(anchor.popover, "opened", true)
        keyClick(Qt.Key_Escape)
        // No longer shown at once, gone after its exit animation.
        verify(!anchor.popover.shown)
        tryCompare(anchor.popover, "visible", false)
    }

    function test_shownOpensAndCloses() {
        const anchor = createTemporaryObject(anchored, test)
        anchor.popover.shown = true
        tryCompare(anchor.popover, "opened", true)
        anchor.popover.close()
        verify(!anchor.popover.shown)
        tryCompare(anchor.popover, "visible", false)
        anchor.popover.shown = true
        tryCompare(anchor.popover, "opened", true)
        anchor.popover.shown = false
        tryCompare(anchor.popover, "visible", false)
    }

    function test_outsidePressClosesButAPressOnTheAnchorDoesNot() {
        const anchor = createTemporaryObject(anchored, test)
        anchor.popover.open()
        tryCompare(anchor.popover, "opened", true)
        mouseClick(anchor)
        wait(150)
        verify(anchor.popover.visible)
        mouseClick(anchor.content)
        verify(anchor.popover.visible)
        mouseClick(test, 20, 450)
        tryCompare(anchor.popover, "visible", false)
    }
}
