import QtQuick
import QtTest
import GuideTest
import Rovudova.Design
import Rovudova.Screens.Agent

// The quick guide in a sheet that only its own actions end, as the root view presents it:
// Return runs the accent button on every page; Escape and presses outside leave it open.
TestCase {
    id: test
    name: "QuickGuide"
    visible: true
    when: windowShown
    width: 800
    height: 640

    function init() {
        failOnWarning(/.*/)
        Driver.reset()
    }

    Component {
        id: hostComponent
        CYSheetHost {
            id: host
            property string log
            width: 560
            height: 520
            dismissable: false
            presented: true

            QuickGuideView {
                objectName: "guideView"
                onClosed: {
                    host.log += "closed;"
                    host.presented = false
                }
            }
        }
    }

    function show() {
        const host = createTemporaryObject(hostComponent, test)
        verify(host)
        tryCompare(host, "opened", true)
        return host
    }

    function guide(host) {
        return findChild(host.contentItem, "guideView")
    }

    function test_returnRunsTheAccentButtonOnEveryPage() {
        const host = show()
        const view = guide(host)
        const next = findChild(view, "guide.next")
        const back = findChild(view, "guide.back")
        for (let page = 0; page < 5; ++page) {
            compare(view.model.shownPage, page)
            compare(back.visible, page > 0)
            compare(next.text, "Tiếp")
            keyClick(Qt.Key_Return)
            tryCompare(view.model, "shownPage", page + 1)
        }
        compare(next.text, "Bắt đầu dùng")
        verify(!Driver.seen)
        keyClick(Qt.Key_Return)
        compare(host.log, "closed;")
        verify(Driver.seen)
    }

    function test_escapeAndOutsidePressesLeaveItOpen() {
        const host = show()
        const view = guide(host)
        keyClick(Qt.Key_Return)
        tryCompare(view.model, "shownPage", 1)
        keyClick(Qt.Key_Escape)
        mouseClick(test, 10, 10)
        mouseClick(test, test.width - 10, test.height - 10)
        wait(50)
        verify(host.opened)
        compare(host.log, "")
        verify(!Driver.seen)
        compare(view.model.shownPage, 1)
        // The back button, then the close button on the first page.
        mouseClick(findChild(view, "guide.back"))
        tryCompare(view.model, "shownPage", 0)
        mouseClick(findChild(view, "guide.close"))
        compare(host.log, "closed;")
        verify(Driver.seen)
    }

    function test_theAgentsPageShowsItsDiagramAndTheConnectButton() {
        const host = show()
        const view = guide(host)
        view.model.page = 2
        tryVerify(() => findChild(view, "guide.mcpDiagram") !== null && findChild(view, "guide.mcpDiagram").visible)
        const button = findChild(view, "guide.connectAgents")
        verify(button && button.visible)
        // Six dots, one wide.
        const dots = findChild(view, "guide.dots")
        let wide = 0
        let count = 0
        for (let i = 0; i < dots.children.length; ++i) {
            const dot = dots.children[i]
            if (dot.height !== 7)
                continue
            ++count
            if (dot.width === 18)
                ++wide
        }
        compare(count, 6)
        compare(wide, 1)
    }
}
