import QtQuick
import QtTest
import Rovudova.Design
import Rovudova.Screens.Agent

// A member row of the team sheet: its name beside the avatar, centred on it when no detail
// line follows.
TestCase {
    id: test
    name: "TeamMemberRow"
    visible: true
    when: windowShown
    width: 480
    height: 200

    function init() {
        failOnWarning(/.*/)
    }

    Component {
        id: rowComponent
        TeamMemberRow {
            width: 440
        }
    }

    function test_nameCentredWithoutDetail_data() {
        return [
            { tag: "no detail", detail: "", detailShown: false },
            { tag: "pending invitation", detail: "Đang chờ chấp nhận", detailShown: true },
        ]
    }

    function test_nameCentredWithoutDetail(data) {
        const row = createTemporaryObject(rowComponent, test, {
            row: { index: 0, name: "Lê Bảo", letter: "L", detail: data.detail, role: "Thành viên",
                   owner: false, pending: data.detailShown, divider: false, hasMenu: false, host: null }
        })
        verify(row)
        waitForRendering(row)
        const name = findChild(row, "teamSheet.memberName")
        const detail = findChild(row, "teamSheet.memberDetail")
        compare(detail.visible, data.detailShown)
        const nameCentre = name.mapToItem(row, 0, name.height / 2).y
        const rowCentre = (row.height - (row.row.divider ? 1 : 0)) / 2
        if (data.detailShown)
            verify(nameCentre < rowCentre - 4, "name " + nameCentre + " row " + rowCentre)
        else
            fuzzyCompare(nameCentre, rowCentre, 1)
    }
}
