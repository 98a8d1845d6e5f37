import QtQuick
import QtTest
import Rovudova.Design
import Rovudova.Screens.Vault

// The install sheet: Return installs, Escape cancels, neither reaches "Vẫn chép lệnh"; the
// explanation wraps inside the 400-pixel sheet, which grows to hold it.
TestCase {
    id: test
    name: "CYNeedsInstallSheet"
    visible: true
    when: windowShown
    width: 640
    height: 520

    function init() {
        failOnWarning(/.*/)
    }

    Component {
        id: hostComponent
        CYSheetHost {
            id: host
            property string log
            presented: true

            CYNeedsInstallSheet {
                objectName: "installSheet"
                onInstall: host.log += "install;"
                onCopyAnyway: host.log += "copyAnyway;"
                onCancel: host.log += "cancel;"
            }
        }
    }

    function show() {
        const host = createTemporaryObject(hostComponent, test)
        verify(host)
        tryCompare(host, "opened", true)
        return host
    }

    function test_keys() {
        const host = show()
        keyClick(Qt.Key_Return)
        compare(host.log, "install;")
        keyClick(Qt.Key_Escape)
        compare(host.log, "install;cancel;")
        // The plain button answers a click only.
        mouseClick(findChild(host.contentItem, "copyAnywayButton"))
        compare(host.log, "install;cancel;copyAnyway;")
    }

    function test_explanationWrapsAndTheSheetGrows() {
        const host = show()
        const sheet = findChild(host.contentItem, "installSheet")
        const explanation = findChild(sheet, "explanation")
        compare(sheet.width, 400)
        compare(explanation.width, 352)
        verify(explanation.lineCount >= 2, explanation.lineCount)
        verify(!explanation.truncated)
        // Everything down to the last button lies inside the sheet, 24 pixels above its end.
        const cancel = findChild(sheet, "cancelButton")
        const bottom = cancel.mapToItem(sheet, 0, cancel.height).y
        compare(sheet.height, sheet.implicitHeight)
        verify(bottom <= sheet.height - 24 + 0.5, bottom + " / " + sheet.height)
        compare(host.height, sheet.height)
    }
}
