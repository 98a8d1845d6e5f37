import QtQuick
import QtQuick.Templates as T
import QtTest
import Rovudova.Design

// The select: its face, its option list in the popover, picking, and the hover rows.
TestCase {
    id: test
    name: "Select"
    visible: true
    when: windowShown
    width: 700
    height: 760

    function init() {
        failOnWarning(/.*/)
    }

    Component {
        id: select
        CYSelect {
            id: control
            property var asked: []
            property var openWhenAsked: []
            x: 40
            y: 40
            options: [
                { value: "", title: "Kho cá nhân", icon: "person.fill" },
                { value: "team-a", title: "Nhóm Alpha", icon: "person.2.fill" },
                { value: "team-b", title: "Nhóm không biểu tượng" },
            ]
            selection: "team-a"
            onActivated: value => {
                control.asked.push(value)
                control.openWhenAsked.push(control.open)
                control.selection = value
            }
        }
    }

    function list(control) {
        const found = findChild(control, "optionList")
        verify(found)
        return found
    }

    function rows(control) {
        const column = list(control).contentItem.children[0]
        const found = []
        for (let i = 0; i < column.children.length; ++i) {
            if (column.children[i].option !== undefined)
                found.push(column.children[i])
        }
        return found
    }

    function openList(control) {
        mouseClick(control)
        tryCompare(control, "open", true)
        tryVerify(() => rows(control).length === control.options.length)
        waitForRendering(list(control))
        return rows(control)
    }

    function test_faceShowsTheCurrentOption() {
        const control = createTemporaryObject(select, test)
        compare(control.height, 34)
        const face = control.contentItem.children
        verify(face[0].visible)
        compare(face[0].name, "person.2.fill")
        compare(face[1].text, "Nhóm Alpha")
        compare(face[1].font.pixelSize, 14)
        compare(face[2].name, "chevron.up.chevron.down")
        compare(control.Accessible.name, "Nhóm Alpha")
        // An option without a symbol shows none.
        control.selection = "team-b"
        verify(!face[0].visible)
        compare(face[1].text, "Nhóm không biểu tượng")
    }

    function test_unmatchedSelectionShowsADash() {
        const control = createTemporaryObject(select, test, { selection: "gone" })
        const face = control.contentItem.children
        compare(face[1].text, "—")
        verify(!face[0].visible)
        const shown = openList(control)
        for (const row of shown) {
            verify(!row.selected)
            verify(!row.contentItem.children[0].visible)
        }
    }

    function test_listMarksTheSelectedOption() {
        const control = createTemporaryObject(select, test)
        const shown = openList(control)
        compare(shown.length, 3)
        verify(!shown[0].selected)
        verify(shown[1].selected)
        verify(shown[1].contentItem.children[0].visible) // the mint fill
        compare(shown[1].Accessible.selected, true)
        compare(shown[1].width, 224)
        compare(shown[1].height, 36)
        // Rows with and without a symbol: the title starts at the left padding without one.
        const withIcon = shown[0].contentItem.children[1].children
        const without = shown[2].contentItem.children[1].children
        verify(withIcon[0].visible)
        verify(!without[0].visible)
        compare(without[1].mapToItem(shown[2], 0, 0).x, 12)
        compare(withIcon[1].mapToItem(shown[0], 0, 0).x, 12 + 20 + 10)
    }

    function test_pickingAsksThenCloses() {
        const control = createTemporaryObject(select, test)
        const shown = openList(control)
        mouseClick(shown[2])
        compare(control.asked, ["team-b"])
        // Asked while the list was still open, closed right after.
        compare(control.openWhenAsked, [true])
        tryCompare(control, "open", false)
        compare(control.contentItem.children[1].text, "Nhóm không biểu tượng")
    }

    function test_pickingTheSelectedOptionAsksAgainAndCloses() {
        const control = createTemporaryObject(select, test)
        const shown = openList(control)
        mouseClick(shown[1])
        compare(control.asked, ["team-a"])
        tryCompare(control, "open", false)
    }

    function test_faceNeverClosesTheList() {
        const control = createTemporaryObject(select, test)
        openList(control)
        mouseClick(control)
        wait(100)
        verify(control.open)
        keyClick(Qt.Key_Escape)
        tryCompare(control, "open", false)
    }

    function test_twoOptionsMakeAShortList() {
        const control = createTemporaryObject(select, test)
        control.options = [{ value: 1, title: "Một" }, { value: 2, title: "Hai" }]
        openList(control)
        compare(list(control).height, 2 * 36 + 2 + 16)
        compare(list(control).width, 240)
        verify(!list(control).T.ScrollBar.vertical.visible)
    }

    function test_longListScrolls() {
        const control = createTemporaryObject(select, test, { y: 10 })
        const many = []
        for (let i = 0; i < 30; ++i)
            many.push({ value: i, title: "Lựa chọn " + i })
        control.options = many
        control.selection = 29
        openList(control)
        const view = list(control)
        compare(view.height, 420)
        compare(view.contentHeight, 30 * 36 + 29 * 2 + 16)
        verify(view.T.ScrollBar.vertical.visible)
        compare(view.contentY, 0)
        mouseWheel(view, 100, 200, 0, -360)
        tryVerify(() => view.contentY > 0)
    }

    function test_longTitleIsCutOnTheFace() {
        const control = createTemporaryObject(select, test)
        control.options = [{ value: 1, title: "Một tiêu đề rất rất dài của một lựa chọn trong danh sách" }]
        control.selection = 1
        control.width = 160
        waitForRendering(control)
        const title = control.contentItem.children[1]
        verify(title.truncated)
        compare(title.lineCount, 1)
    }

    Component {
        id: hoverRow
        CYHoverRow {
            x: 300
            y: 400
            width: 200
            height: 36
            contentItem: Item {}
        }
    }

    function test_hoverRowHighlightsUnderThePointerAndWhilePressed() {
        const row = createTemporaryObject(hoverRow, test)
        compare(row.background.opacity, 0)
        mouseMove(row, 100, 18)
        tryCompare(row, "hover", true)
        tryCompare(row.background, "opacity", 1)
        verify(Qt.colorEqual(row.background.color, CYColor.softFill))
        compare(row.background.radius, 10)
        mouseMove(test, 5, 5)
        tryCompare(row.background, "opacity", 0)
        // Pressed by the keyboard-less way a finger leaves it: pressed, then the pointer away.
        row.down = true
        tryCompare(row.background, "opacity", 1)
        verify(!row.hover)
    }

    Component {
        id: checkBox
        CYCheckBox {
            id: box
            property bool store: false
            property int asks: 0
            x: 20
            y: 500
            width: 400
            text: "Tôi đã thu hồi key cũ"
            checked: store
            onActivated: value => {
                box.asks += 1
                box.store = value
            }
        }
    }

    function test_checkBoxFlipsThroughItsCaller() {
        const box = createTemporaryObject(checkBox, test)
        const square = findChild(box, "box")
        compare(square.width, 22)
        compare(square.height, 22)
        verify(!box.checked)
        compare(box.Accessible.checked, false)
        mouseClick(box, 10, box.height / 2)
        compare(box.asks, 1)
        verify(box.store)
        verify(box.checked)
        compare(box.Accessible.checked, true)
        // The box follows the caller's store, also when it changes elsewhere.
        box.store = false
        verify(!box.checked)
    }

    function test_checkBoxRowIsClickableAllOver() {
        const box = createTemporaryObject(checkBox, test)
        compare(box.width, 400)
        // Right of the label, in the empty part of the row.
        mouseClick(box, 390, box.height / 2)
        compare(box.asks, 1)
        verify(box.checked)
    }

    function test_checkBoxWithoutAStoreStaysAsBound() {
        const box = createTemporaryObject(quietBox, test)
        mouseClick(box)
        verify(!box.checked)
    }

    Component {
        id: quietBox
        CYCheckBox {
            x: 20
            y: 600
            text: "Key có ngày hết hạn"
        }
    }

    Component {
        id: switchControl
        CYSwitch {
            id: toggle
            property bool store: true
            property int asks: 0
            x: 20
            y: 650
            Accessible.name: "Cầu nối"
            checked: store
            onActivated: value => {
                toggle.asks += 1
                toggle.store = value
            }
        }
    }

    function test_switchFlipsThroughItsCaller() {
        const toggle = createTemporaryObject(switchControl, test)
        compare(toggle.width, 40)
        compare(toggle.height, 24)
        const knob = findChild(toggle, "knob")
        verify(toggle.checked)
        tryCompare(knob, "x", 40 - 20 - 2)
        mouseClick(toggle)
        compare(toggle.asks, 1)
        verify(!toggle.store)
        verify(!toggle.checked)
        compare(toggle.Accessible.checked, false)
        tryCompare(knob, "x", 2)
        // Space asks too.
        toggle.forceActiveFocus()
        keyClick(Qt.Key_Space)
        compare(toggle.asks, 2)
        verify(toggle.checked)
    }

    function test_switchWithoutAStoreStaysAsBound() {
        const toggle = createTemporaryObject(quietSwitch, test)
        mouseClick(toggle)
        verify(!toggle.checked)
    }

    Component {
        id: quietSwitch
        CYSwitch {
            x: 20
            y: 700
        }
    }
}
