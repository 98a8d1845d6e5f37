import QtQuick
import QtQuick.Layouts
import QtTest
import Rovudova.Design

// Sheets: the host, the keyboard in every sheet, the scaffold's hairlines, the header, the
// confirmation sheet and the bounded list.
TestCase {
    id: test
    name: "Sheets"
    visible: true
    when: windowShown
    width: 800
    height: 600

    function init() {
        failOnWarning(/.*/)
    }

    component Filler: Rectangle {
        implicitHeight: 100
        color: CYColor.sky
        Layout.fillWidth: true
    }

    Component {
        id: scaffoldSheet
        CYSheetHost {
            id: host
            property int closes: 0
            property int saves: 0
            property alias scaffold: scaffold
            property alias header: header
            property int fillers: 1
            width: 520
            height: 400
            presented: true

            CYSheetScaffold {
                id: scaffold
                showsFooter: true
                header: CYSheetHeader {
                    id: header
                    title: "Xoay vòng key"
                    onClose: {
                        host.closes += 1
                        host.presented = false
                    }
                }
                footer: CYPillButton {
                    id: save
                    text: "Lưu"
                    onClicked: host.saves += 1

                    CYKeyboardShortcut { button: save }
                }

                Repeater {
                    model: host.fillers
                    Filler {}
                }
            }
        }
    }

    function openSheet(component, properties) {
        const host = createTemporaryObject(component, test, properties)
        tryCompare(host, "opened", true)
        return host
    }

    function test_hostIsCentredAtTheGivenSize() {
        const host = openSheet(scaffoldSheet)
        compare(host.width, 520)
        compare(host.height, 400)
        const where = host.scaffold.mapToItem(test, 0, 0)
        compare(where.x, (test.width - 520) / 2)
        compare(where.y, (test.height - 400) / 2)
        compare(host.scaffold.width, 520)
        compare(host.scaffold.height, 400)
    }

    function test_escapeRunsTheCloseActionAndReturnThePrimary() {
        const host = openSheet(scaffoldSheet)
        keyClick(Qt.Key_Return)
        compare(host.saves, 1)
        compare(host.closes, 0)
        keyClick(Qt.Key_Enter)
        compare(host.saves, 2)
        keyClick(Qt.Key_Escape)
        compare(host.closes, 1)
        compare(host.presented, false)
        tryCompare(host, "visible", false)
        // A closed sheet's keys answer no more.
        keyClick(Qt.Key_Escape)
        keyClick(Qt.Key_Return)
        compare(host.closes, 1)
        compare(host.saves, 2)
    }

    function test_nonDismissableSheetSurvivesEscapeAndOutsidePresses() {
        const host = openSheet(scaffoldSheet, { dismissable: false })
        keyClick(Qt.Key_Escape)
        mouseClick(test, 10, 10)
        wait(50)
        compare(host.closes, 0)
        compare(host.presented, true)
        compare(host.opened, true)
        // Its own buttons still work, Return included.
        keyClick(Qt.Key_Return)
        compare(host.saves, 1)
        host.dismissable = true
        keyClick(Qt.Key_Escape)
        compare(host.closes, 1)
    }

    function test_outsidePressesDoNotReachWhatIsBehind() {
        let taps = 0
        const behind = createTemporaryQmlObject("import QtQuick; MouseArea { anchors.fill: parent }", test)
        behind.clicked.connect(() => taps += 1)
        const host = openSheet(scaffoldSheet)
        mouseClick(test, 10, 10)
        compare(taps, 0)
        compare(host.presented, true)
    }

    Component {
        id: confirmHost
        CYConfirmSheetHost {
            property string log
            title: "Xoá key này?"
            message: "Không thể hoàn tác."
            confirm: "Xoá"
            presented: true
            onConfirmed: log += "confirmed, presented " + presented + "; "
            onPresentedChanged: log += "presented " + presented + "; "
        }
    }

    function test_confirmSheetKeys() {
        let host = openSheet(confirmHost)
        keyClick(Qt.Key_Return)
        // Closed first, then the action.
        compare(host.log, "presented false; confirmed, presented false; ")

        host = openSheet(confirmHost)
        keyClick(Qt.Key_Escape)
        compare(host.log, "presented false; ")
        keyClick(Qt.Key_Return)
        compare(host.log, "presented false; ")
    }

    function test_confirmSheetLooks() {
        const host = openSheet(confirmHost)
        compare(host.width, 440)
        compare(host.height, 300)
        const sheet = host.contentItem.contentItem
        compare(sheet.mood, BeChot.Worried)
        compare(sheet.cancelButton.text, "Huỷ")
        compare(sheet.confirmButton.kind, CYPillButtonStyle.Danger)
        compare(sheet.cancelButton.kind, CYPillButtonStyle.Outline)
        compare(sheet.cancelButton.width, sheet.confirmButton.width)
        // A long message makes it taller rather than cut.
        host.message = "Một lời giải thích rất dài. ".repeat(40)
        tryVerify(() => host.height > 300)
    }

    function test_onlyTheSheetInFrontAnswers() {
        const below = openSheet(confirmHost)
        const above = openSheet(scaffoldSheet)
        keyClick(Qt.Key_Escape)
        compare(above.closes, 1)
        compare(below.presented, true)
        tryCompare(above, "visible", false)
        keyClick(Qt.Key_Escape)
        compare(below.presented, false)
    }

    Component {
        id: layoutPresenter
        Item {
            property alias host: host
            property alias probe: probe
            CYLayout.systemBars: true
            CYLayout.layoutWidth: 900
            CYSheetHost {
                id: host
                presented: true
                Item {
                    id: probe
                    implicitWidth: 100
                    implicitHeight: 100
                    readonly property bool systemBars: CYLayout.systemBars
                    readonly property real layoutWidth: CYLayout.layoutWidth
                }
            }
        }
    }

    function test_sheetSeesThePresentersLayoutValues() {
        const presenter = createTemporaryObject(layoutPresenter, test)
        tryCompare(presenter.host, "opened", true)
        compare(presenter.probe.systemBars, true)
        compare(presenter.probe.layoutWidth, 900)
        // The sheet's own size when the presenter gives none.
        compare(presenter.host.width, 100)
        presenter.CYLayout.systemBars = false
        compare(presenter.probe.systemBars, false)
    }

    function test_hairlinesFollowScrolling() {
        const host = openSheet(scaffoldSheet)
        const scaffold = host.scaffold
        const headerLine = findChild(scaffold, "headerHairline")
        const footerLine = findChild(scaffold, "footerHairline")
        // Short content: at the top and at the end at once, no hairline.
        verify(!scaffold.scrolled)
        verify(scaffold.atBottom)
        tryCompare(headerLine, "opacity", 0)
        tryCompare(footerLine, "opacity", 0)

        host.fillers = 8
        tryVerify(() => !scaffold.atBottom)
        verify(!scaffold.scrolled)
        tryCompare(footerLine, "opacity", 1)
        const flick = scaffold.flickable
        flick.contentY = 3
        verify(scaffold.scrolled)
        tryCompare(headerLine, "opacity", 1)
        flick.contentY = 2
        verify(!scaffold.scrolled)
        tryCompare(headerLine, "opacity", 0)
        flick.contentY = flick.contentHeight - flick.height - 2
        verify(scaffold.atBottom)
        tryCompare(footerLine, "opacity", 0)
        flick.contentY = flick.contentHeight - flick.height - 3
        verify(!scaffold.atBottom)
        // The wheel scrolls it too.
        flick.contentY = 0
        mouseWheel(flick, flick.width / 2, flick.height / 2, 0, -240)
        tryVerify(() => scaffold.scrolled)
    }

    Component {
        id: bareScaffold
        CYSheetScaffold {
            width: 700
            height: 300
            header: CYSheetHeader { title: "Tiêu đề" }
            Filler { objectName: "filler" }
        }
    }

    function test_scaffoldColumnsWithoutFooter() {
        const scaffold = createTemporaryObject(bareScaffold, test)
        const filler = findChild(scaffold, "filler")
        waitForRendering(scaffold)
        // The content column is 640 wide at most, centred, with 20 inside: 600 from x 50.
        const where = filler.mapToItem(scaffold, 0, 0)
        compare(where.x, 50)
        compare(filler.width, 600)
        compare(where.y, scaffold.flickable.y + 8)
        // No footer: 12 pixels of space under the scroll area.
        compare(scaffold.height - scaffold.flickable.y - scaffold.flickable.height, 12)
        compare(findChild(scaffold, "footerHairline").visible, false)
    }

    Component {
        id: longHeader
        Item {
            width: 420
            height: 120
            property alias header: header
            CYSheetHeader {
                id: header
                width: parent.width
                title: "Một tiêu đề rất dài của một trang cần xoay vòng ngay"
                subtitle: "sk-proj-0123456789abcdefghijklmnopqrstuvwxyz-0123456789abcdefghijklmnopqrstuvwxyz-0123456789abcdefghijklmnopqrstuvwxyz"
                mono: true
            }
        }
    }

    function test_longTitleShrinksOnOneLineAndSubtitleWrapsToTwo() {
        const item = createTemporaryObject(longHeader, test)
        const title = findChild(item.header, "title")
        const subtitle = findChild(item.header, "subtitle")
        waitForRendering(item)
        compare(title.lineCount, 1)
        verify(title.contentWidth <= title.width + 0.5)
        verify(title.fontInfo.pixelSize < 24)
        verify(title.fontInfo.pixelSize >= Math.floor(24 * 0.6))
        compare(subtitle.lineCount, 2)
        verify(subtitle.truncated)
        // Close button last, 36 across.
        compare(item.header.closeButton.width, 36)
        compare(item.header.closeButton.x + 36, item.header.width)
    }

    Component {
        id: bounded
        Item {
            width: 400
            property alias list: list
            property real rows: 200
            Column {
                width: parent.width
                CYBoundedList {
                    id: list
                    width: parent.width
                    maxHeight: 440
                    cornerRadius: 28
                    Rectangle {
                        implicitHeight: rows
                        color: CYColor.sand
                    }
                }
            }
        }
    }

    function test_boundedListGrowsToItsCapThenScrolls() {
        const box = createTemporaryObject(bounded, test)
        compare(box.list.height, 200)
        compare(box.list.interactive, false)
        box.rows = 900
        compare(box.list.height, 440)
        compare(box.list.interactive, true)
        compare(box.list.contentItem.children[0].width, 400)
        mouseWheel(box.list, 100, 100, 0, -240)
        tryVerify(() => box.list.contentY > 0)
        box.rows = 300
        compare(box.list.height, 300)
    }
}
