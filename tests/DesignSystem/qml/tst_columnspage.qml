import QtQuick
import QtQuick.Templates as T
import QtTest
import Rovudova.Design

// The two-column page wide and narrow, and the reveal's title row.
TestCase {
    id: test
    name: "ColumnsPage"
    visible: true
    when: windowShown
    width: 1100
    height: 600

    function init() {
        failOnWarning(/.*/)
    }

    Component {
        id: page
        Item {
            id: frame
            property alias page: columns
            property bool wide: true
            anchors.fill: parent
            CYLayout.isWide: wide
            CYLayout.systemBars: true

            CYColumnsPage {
                id: columns
                anchors.fill: parent
                title: "An toàn"
                leading: [
                    Rectangle { objectName: "left1"; implicitHeight: 100 },
                    Rectangle { objectName: "left2"; implicitHeight: 300 }
                ]
                trailing: [
                    Rectangle { objectName: "right1"; implicitHeight: 80 },
                    Rectangle { objectName: "hidden"; implicitHeight: 50; visible: false },
                    Rectangle { objectName: "right2"; implicitHeight: 80 }
                ]
            }
        }
    }

    function item(frame, name) {
        for (const list of [frame.page.leading, frame.page.trailing]) {
            for (let i = 0; i < list.length; ++i) {
                if (list[i].objectName === name)
                    return list[i]
            }
        }
        return null
    }

    function at(frame, name) {
        return item(frame, name).mapToItem(frame, 0, 0)
    }

    function test_wideHasTwoEqualColumnsUnderTheTitle() {
        const frame = createTemporaryObject(page, test)
        waitForRendering(frame)
        const left1 = at(frame, "left1"), left2 = at(frame, "left2")
        const right1 = at(frame, "right1"), right2 = at(frame, "right2")
        compare(item(frame, "left1").width, item(frame, "right1").width)
        // 1100 wide: 28 on each side, 32 between the columns.
        compare(item(frame, "left1").width, (1100 - 56 - 32) / 2)
        compare(left1.x, 28)
        compare(right1.x, 28 + item(frame, "left1").width + 32)
        compare(left1.y, right1.y)
        verify(left1.y > 40)
        compare(left2.y, left1.y + 100 + 12)
        compare(right2.y, right1.y + 80 + 12)
        verify(frame.page.scrollBar.policy !== T.ScrollBar.AlwaysOff)
    }

    function test_wideColumnsStopAt1180() {
        test.width = 1600
        const frame = createTemporaryObject(page, test)
        waitForRendering(frame)
        compare(item(frame, "left1").width, (1180 - 56 - 32) / 2)
        compare(at(frame, "left1").x, (1600 - 1180) / 2 + 28)
        test.width = 1100
    }

    function test_narrowIsOneColumnLeadingFirst() {
        test.width = 700
        const frame = createTemporaryObject(page, test)
        frame.wide = false
        waitForRendering(frame)
        const names = ["left1", "left2", "right1", "right2"]
        const heights = [100, 300, 80, 80]
        for (let i = 0; i < names.length; ++i) {
            compare(at(frame, names[i]).x, 18)
            compare(item(frame, names[i]).width, 700 - 36)
            if (i > 0)
                compare(at(frame, names[i]).y, at(frame, names[i - 1]).y + heights[i - 1] + 12)
        }
        compare(frame.page.scrollBar.policy, T.ScrollBar.AlwaysOff)
        // Back to wide: the same items in two columns again.
        frame.wide = true
        waitForRendering(frame)
        compare(at(frame, "left1").y, at(frame, "right1").y)
        test.width = 1100
    }

    Component {
        id: reveal
        CYReveal {
            width: 400
            title: "Chép hướng dẫn thủ công"
            property alias body: content
            Rectangle {
                id: content
                width: parent.width
                implicitHeight: 60
            }
        }
    }

    function test_revealStartsClosedAndToggles() {
        const shown = createTemporaryObject(reveal, test)
        verify(!shown.open)
        verify(!shown.body.visible)
        waitForRendering(shown)
        mouseClick(shown.header)
        verify(shown.open)
        verify(shown.body.visible)
        mouseClick(shown.header)
        verify(!shown.open)
        // Every new reveal is closed again.
        const again = createTemporaryObject(reveal, test)
        verify(!again.open)
    }
}
