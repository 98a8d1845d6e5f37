import QtQuick
import QtTest
import Rovudova.Design

// The pop-up menu: its sections, and the action that runs only after the menu has closed.
TestCase {
    id: test
    name: "PopMenu"
    visible: true
    when: windowShown
    width: 600
    height: 600

    function init() {
        failOnWarning(/.*/)
    }

    Component {
        id: menu
        CYPopMenu {
            id: control
            property var log: []
            x: 200
            y: 30
            menuWidth: 250
            contentItem: CYIcon { name: "ellipsis"; size: 18 }
            sections: [
                CYMenuSection {
                    CYMenuItem {
                        title: "Chép dạng .env"
                        icon: "doc.on.doc"
                        detail: "OPENAI_API_KEY=…"
                        onTriggered: control.log.push("env, open " + control.open)
                    }
                    CYMenuItem {
                        title: "Chuyển kho"
                        icon: "person.2"
                        onTriggered: control.log.push("move")
                    }
                },
                CYMenuSection {
                    header: "Nguy hiểm"
                    CYMenuItem {
                        title: "Xoá key"
                        icon: "trash"
                        destructive: true
                        onTriggered: control.log.push("delete, open " + control.open)
                    }
                }
            ]
        }
    }

    function groups(control) {
        const column = findChild(control, "menu")
        verify(column)
        const found = []
        for (let i = 0; i < column.children.length; ++i) {
            if (column.children[i].section !== undefined)
                found.push(column.children[i])
        }
        return found
    }

    function rowsOf(group) {
        const found = []
        for (let i = 0; i < group.children.length; ++i) {
            if (group.children[i].item !== undefined)
                found.push(group.children[i])
        }
        return found
    }

    function openMenu(control) {
        mouseClick(control)
        tryCompare(control, "open", true)
        tryVerify(() => groups(control).length === control.sections.length)
        waitForRendering(findChild(control, "menu"))
        return groups(control)
    }

    function test_sectionsDividersAndHeaders() {
        const control = createTemporaryObject(menu, test)
        const shown = openMenu(control)
        compare(findChild(control, "menu").width, 250)
        // The first section has no header and no divider: it starts with its first row.
        const first = shown[0]
        verify(!first.children[0].visible)
        verify(!first.children[1].visible)
        compare(rowsOf(first)[0].y, 0)
        compare(rowsOf(first).length, 2)
        compare(rowsOf(first)[0].width, 250 - 16)
        // The next one: a divider, then its header in capitals.
        const second = shown[1]
        verify(second.children[0].visible)
        verify(Qt.colorEqual(second.children[0].color, CYColor.softFill))
        compare(second.children[0].height, 1)
        verify(second.children[1].visible)
        compare(second.children[1].text, "NGUY HIỂM")
    }

    function test_rowLooks() {
        const control = createTemporaryObject(menu, test)
        const shown = openMenu(control)
        const env = rowsOf(shown[0])[0]
        compare(env.leftPadding, 10)
        compare(env.topPadding, 8)
        const texts = env.contentItem.children[1].children
        compare(texts[0].text, "Chép dạng .env")
        verify(Qt.colorEqual(texts[0].color, CYColor.ink))
        verify(texts[1].visible)
        compare(texts[1].font.pixelSize, 10)
        verify(Qt.colorEqual(texts[1].color, CYColor.inkSecondary))
        // No detail, no second line.
        verify(!rowsOf(shown[0])[1].contentItem.children[1].children[1].visible)
        const remove = rowsOf(shown[1])[0]
        verify(Qt.colorEqual(remove.contentItem.children[1].children[0].color, CYColor.dangerText))
        verify(Qt.colorEqual(remove.contentItem.children[0].children[0].color, CYColor.dangerText))
    }

    function test_actionRunsAfterTheMenuClosed() {
        const control = createTemporaryObject(menu, test)
        const shown = openMenu(control)
        mouseClick(rowsOf(shown[1])[0])
        // The click is over: the menu is told to close, the action has not run yet.
        verify(!control.open)
        compare(control.log, [])
        tryCompare(control, "log", ["delete, open false"])
        tryCompare(control, "open", false)
    }

    function test_eachChoiceRunsOnce() {
        const control = createTemporaryObject(menu, test)
        let shown = openMenu(control)
        mouseClick(rowsOf(shown[0])[1])
        tryCompare(control, "log", ["move"])
        tryCompare(control, "open", false)
        shown = openMenu(control)
        mouseClick(rowsOf(shown[0])[0])
        tryCompare(control, "log", ["move", "env, open false"])
        wait(50)
        compare(control.log.length, 2)
    }

    function test_escapeClosesWithoutAction() {
        const control = createTemporaryObject(menu, test)
        openMenu(control)
        keyClick(Qt.Key_Escape)
        tryCompare(control, "open", false)
        wait(50)
        compare(control.log, [])
    }
}
