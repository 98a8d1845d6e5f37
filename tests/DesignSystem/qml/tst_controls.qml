import QtQuick
import QtQuick.Layouts
import QtTest
import Rovudova.Design

// The shared controls the screens are built from: the busy and the confirming pill, the round
// and the plain button, the menu made from a view model's rows and the notice card.
TestCase {
    id: test
    name: "Controls"
    visible: true
    when: windowShown
    width: 600
    height: 600

    function init() {
        failOnWarning(/.*/)
    }

    Component {
        id: spy
        SignalSpy {}
    }

    Component {
        id: busyPill
        Item {
            property alias pill: pill
            property alias clicks: clicks
            width: 300
            height: 100
            CYPillButton {
                id: pill
                x: 20
                y: 20
                compact: true
                text: "Tạo nhóm"
                symbol: "plus"
                busy: true
                CYKeyboardShortcut {
                    button: pill
                }
            }
            SignalSpy {
                id: clicks
                target: pill
                signalName: "clicked"
            }
        }
    }

    function test_busyPillShowsItsSpinnerAndRefusesClicks() {
        const holder = createTemporaryObject(busyPill, test)
        const pill = holder.pill
        const spinner = findChild(pill, "busySpinner")
        verify(spinner.visible)
        // In the symbol's place, and the pill is not faded: it is at work, not unavailable.
        compare(pill.opacity, 1)
        mouseClick(pill)
        pill.forceActiveFocus()
        keyClick(Qt.Key_Space)
        keyClick(Qt.Key_Return)
        compare(holder.clicks.count, 0)
        // Done: the symbol is back and every way in clicks again.
        pill.busy = false
        verify(!spinner.visible)
        mouseClick(pill)
        compare(holder.clicks.count, 1)
        keyClick(Qt.Key_Space)
        compare(holder.clicks.count, 2)
        keyClick(Qt.Key_Return)
        compare(holder.clicks.count, 3)
    }

    function test_busyPillWithoutLabelCentresItsSpinner() {
        const holder = createTemporaryObject(busyPill, test)
        const pill = holder.pill
        pill.text = ""
        pill.implicitWidth = 96
        const spinner = findChild(pill, "busySpinner")
        const centre = spinner.mapToItem(pill, spinner.width / 2, 0).x
        fuzzyCompare(centre, pill.width / 2, 1)
    }

    Component {
        id: copyPill
        CYPillButton {
            property int runs: 0
            x: 20
            y: 150
            compact: true
            text: "Chép link"
            symbol: "link"
            confirms: true
            onClicked: runs += 1
        }
    }

    function test_confirmingPillShowsDoneAfterEachClick() {
        const pill = createTemporaryObject(copyPill, test, { resetInterval: 300 })
        compare(pill.contentItem.text, "Chép link")
        mouseClick(pill)
        compare(pill.runs, 1)
        verify(pill.done)
        compare(pill.contentItem.text, "Đã chép")
        compare(pill.shownSymbol, "checkmark")
        // The name stays what the button does; the done state is its description.
        compare(pill.Accessible.name, "Chép link")
        compare(pill.Accessible.description, "Đã chép")
        // A second click while done runs the action again and keeps the done look.
        mouseClick(pill)
        compare(pill.runs, 2)
        verify(pill.done)
        tryCompare(pill, "done", false, 2000)
        compare(pill.contentItem.text, "Chép link")
        compare(pill.shownSymbol, "link")
    }

    function test_pillWithoutConfirmationNeverShowsDone() {
        const pill = createTemporaryObject(copyPill, test, { confirms: false })
        mouseClick(pill)
        compare(pill.runs, 1)
        verify(!pill.done)
        compare(pill.contentItem.text, "Chép link")
    }

    Component {
        id: labelledCopyPill
        CYPillButton {
            id: labelled
            x: 20
            y: 250
            compact: true
            text: "Chép lệnh"
            confirms: true
            contentItem: CYPillLabel { button: labelled; symbol: "doc.on.doc" }
        }
    }

    function test_pillLabelFollowsTheDoneLook() {
        const pill = createTemporaryObject(labelledCopyPill, test)
        compare(pill.contentItem.shownSymbol, "doc.on.doc")
        mouseClick(pill)
        compare(pill.contentItem.shownSymbol, "checkmark")
    }

    Component {
        id: rowsMenu
        CYRowsMenu {
            id: control
            property var source: [
                { header: "", items: [
                    { title: "Chép dạng .env", action: "copy", target: "env", icon: "doc.on.doc" },
                    { title: "Chuyển kho", action: "move", target: "team-1", icon: "person.2" }] },
                { header: "Nguy hiểm", items: [
                    { title: "Xoá key", destructive: true, action: "delete", icon: "trash" }] }
            ]
            property int reads: 0
            property var chosen: []
            x: 200
            y: 30
            menuWidth: 250
            namePrefix: "menu.row."
            contentItem: CYIcon { name: "ellipsis"; size: 18 }
            rows: () => { control.reads += 1; return control.source }
            onActivated: row => control.chosen.push((row.action || row.name) + ":" + (row.target || "") + ":" + control.open)
        }
    }

    function openMenu(control) {
        mouseClick(control)
        tryCompare(control, "open", true)
        waitForRendering(findChild(control, "menu"))
    }

    function menuRow(control, name) {
        const row = findChild(findChild(control, "menu"), name)
        verify(row, name)
        return row
    }

    function test_menuFromRowsEmitsTheChosenRowsAction() {
        const control = createTemporaryObject(rowsMenu, test)
        // Closed, it reads nothing and holds nothing.
        compare(control.reads, 0)
        compare(control.sections.length, 0)
        openMenu(control)
        compare(control.reads, 1)
        compare(control.sections.length, 2)
        compare(control.sections[1].header, "Nguy hiểm")
        verify(control.sections[1].items[0].destructive)
        compare(menuRow(control, "menu.row.move").Accessible.name, "Chuyển kho")
        mouseClick(menuRow(control, "menu.row.move"))
        // After the menu closed, with the row's own action and target.
        tryCompare(control, "chosen", ["move:team-1:false"])
        // Each opening reads the rows again.
        control.source = [{ items: [{ title: "Khôi phục", action: "restore", icon: "arrow.clockwise" }] }]
        openMenu(control)
        compare(control.reads, 2)
        mouseClick(menuRow(control, "menu.row.restore"))
        tryCompare(control, "chosen", ["move:team-1:false", "restore::false"])
    }

    function test_openMenuFollowsItsRows() {
        const control = createTemporaryObject(rowsMenu, test)
        openMenu(control)
        // A list given as a value (a binding that translates) is made again while open.
        control.rows = [{ items: [{ name: "custom", title: "Trường tuỳ chỉnh", icon: "plus" }] }]
        compare(control.sections.length, 1)
        compare(control.sections[0].items[0].title, "Trường tuỳ chỉnh")
        tryVerify(() => findChild(findChild(control, "menu"), "custom") !== null)
        mouseClick(menuRow(control, "custom"))
        tryCompare(control, "chosen", ["custom::false"])
    }

    Component {
        id: roundButton
        CYRoundButton {
            property int runs: 0
            x: 300
            y: 300
            size: 40
            symbol: "pencil"
            symbolSize: 16
            fill: CYColor.softFill
            help: "Sửa tên, giá trị · Ctrl+E"
            onClicked: runs += 1
        }
    }

    function test_roundButtonLooks() {
        const button = createTemporaryObject(roundButton, test)
        compare(button.width, 40)
        compare(button.height, 40)
        const circle = findChild(button, "circle")
        compare(circle.radius, 20)
        verify(Qt.colorEqual(circle.color, CYColor.softFill))
        // Its help names it unless a text does.
        compare(button.Accessible.name, "Sửa tên, giá trị · Ctrl+E")
        button.text = "Sửa"
        compare(button.Accessible.name, "Sửa")
        // The help is made when the pointer rests on it.
        compare(findChild(button, "helpTip"), null)
        mouseMove(button, 20, 20)
        tryCompare(button, "hover", true)
        tryVerify(() => findChild(button, "helpTip") !== null && findChild(button, "helpTip").opened, 3000)
        compare(findChild(button, "helpTip").text, "Sửa tên, giá trị · Ctrl+E")
        tryCompare(button, "scale", 1.05)
        mouseMove(test, 5, 5)
    }

    function test_roundButtonBusyAndDisabled() {
        const button = createTemporaryObject(roundButton, test, { busy: true })
        verify(findChild(button, "busySpinner").visible)
        compare(button.opacity, 1)
        mouseClick(button)
        button.forceActiveFocus()
        keyClick(Qt.Key_Space)
        compare(button.runs, 0)
        button.busy = false
        mouseClick(button)
        compare(button.runs, 1)
        button.enabled = false
        verify(button.opacity < 1)
        mouseClick(button)
        compare(button.runs, 1)
    }

    Component {
        id: menuWithFace
        CYPopMenu {
            x: 300
            y: 100
            sections: [CYMenuSection { CYMenuItem { title: "Xoá"; icon: "trash" } }]
            contentItem: CYMenuFace {}
        }
    }

    function test_menuFace_data() {
        return [
            // The more button of a sheet's header and of a key's action row.
            { tag: "filled, growing", props: { size: 52, fill: CYColor.softFill, hoverScale: 1.05, hoverDim: 0.06 },
              circle: true, hoverScale: 1.05 },
            // The symbol alone, at the end of a list row.
            { tag: "in a row", props: { size: 30, symbolSize: 13 }, circle: false, hoverScale: 1 },
        ]
    }

    function test_menuFace(data) {
        const menu = createTemporaryObject(menuWithFace, test)
        const face = menu.contentItem
        for (const key in data.props)
            face[key] = data.props[key]
        compare(menu.width, data.props.size)
        compare(menu.height, data.props.size)
        compare(findChild(face, "circle").visible, data.circle)
        compare(findChild(face, "circle").radius, data.props.size / 2)
        compare(findChild(face, "symbol").name, "ellipsis")
        mouseMove(menu, 10, 10)
        tryCompare(face, "hover", true)
        tryCompare(face, "scale", data.hoverScale)
        // The face is drawn only: a click reaches the menu's button, which opens the menu.
        mouseClick(menu)
        tryCompare(menu, "open", true)
        keyClick(Qt.Key_Escape)
        tryCompare(menu, "open", false)
        mouseMove(test, 5, 5)
    }

    Component {
        id: plainButton
        CYPlainButton {
            x: 20
            y: 400
            text: "Ngắt"
            color: CYColor.dangerText
        }
    }

    function test_plainButtonIsItsWords() {
        const button = createTemporaryObject(plainButton, test)
        const clicks = createTemporaryObject(spy, test, { target: button, signalName: "clicked" })
        const label = findChild(button, "label")
        compare(label.text, "Ngắt")
        verify(Qt.colorEqual(label.color, CYColor.dangerText))
        compare(button.Accessible.name, "Ngắt")
        fuzzyCompare(button.width, label.implicitWidth, 1)
        mouseClick(button)
        compare(clicks.count, 1)
    }

    Component {
        id: noticeCard
        CYNoticeCard {
            property var log: []
            x: 10
            y: 10
            tint: "warn"
            title: "Ổ đĩa sắp đầy"
            detail: "Còn 1,5 GB"
            primary: "Dọn dẹp"
            secondary: "Để sau"
            onPrimaryClicked: log.push("primary")
            onSecondaryClicked: log.push("secondary")
            onCloseClicked: log.push("close")
        }
    }

    function test_noticeCardButtons() {
        const card = createTemporaryObject(noticeCard, test)
        compare(card.width, 328)
        verify(Qt.colorEqual(card.colors.background, CYColor.sand))
        mouseClick(findChild(card, "primaryButton"))
        mouseClick(findChild(card, "secondaryButton"))
        const close = findChild(card, "closeButton")
        compare(close.Accessible.name, "Đóng")
        mouseClick(close)
        compare(card.log, ["primary", "secondary", "close"])
        // Without a secondary action its button goes.
        card.secondary = ""
        verify(!findChild(card, "secondaryButton").visible)
    }
}
