import QtQuick
import QtTest
import Rovudova.Design
import Rovudova.Screens.Agent

// The recovery code's sheets: the code in six groups of plain text that cannot be selected,
// "Xong" on Return; the entry answers Return with what was typed, Escape with cancel, holds
// both while busy, and shows the error under the field.
TestCase {
    id: test
    name: "RecoveryCodeSheets"
    visible: true
    when: windowShown
    width: 640
    height: 560

    function init() {
        failOnWarning(/.*/)
    }

    Component {
        id: codeHost
        CYSheetHost {
            id: host
            property string log
            presented: true
            RecoveryCodeSheet {
                groups: ["7K3M", "Q9TZ", "X2PA", "H5VN", "D8WR", "E4YC"]
                onDone: host.log += "done;"
            }
        }
    }

    Component {
        id: entryHost
        CYSheetHost {
            id: host
            property string log
            readonly property RecoveryCodeEntrySheet entrySheet: entry
            presented: true
            onOpened: entry.reset()
            RecoveryCodeEntrySheet {
                id: entry
                onConfirm: text => host.log += "confirm:" + text + ";"
                onCancel: host.log += "cancel;"
            }
        }
    }

    function test_codeSheet() {
        const host = createTemporaryObject(codeHost, test)
        tryCompare(host, "opened", true)
        const groups = findChild(host.contentItem, "settings.codeGroups")
        const texts = []
        for (let i = 0; i < groups.children.length; ++i) {
            const box = groups.children[i]
            if (box.modelData !== undefined) {
                texts.push(box.modelData)
                // Plain text: no selection, no editing.
                verify(!box.children[0].hasOwnProperty("selectByMouse"))
            }
        }
        compare(texts, ["7K3M", "Q9TZ", "X2PA", "H5VN", "D8WR", "E4YC"])
        keyClick(Qt.Key_Return)
        compare(host.log, "done;")
    }

    function test_entrySheet() {
        const host = createTemporaryObject(entryHost, test)
        tryCompare(host, "opened", true)
        const field = findChild(host.contentItem, "settings.codeField")
        tryVerify(() => field.activeFocus)
        const confirm = findChild(host.contentItem, "settings.codeConfirm")
        verify(!confirm.enabled)
        keyClick(Qt.Key_Return)
        compare(host.log, "")
        for (const ch of "abcd efgh")
            keyClick(ch === " " ? Qt.Key_Space : ch)
        verify(confirm.enabled)
        keyClick(Qt.Key_Return)
        compare(host.log, "confirm:abcd efgh;")

        const error = findChild(host.contentItem, "settings.codeError")
        verify(!error.visible)
        host.entrySheet.error = "Mã khôi phục không đúng"
        verify(error.visible)
        compare(error.text, "Mã khôi phục không đúng")

        host.entrySheet.busy = true
        verify(!confirm.enabled)
        verify(field.readOnly)
        keyClick(Qt.Key_Escape)
        compare(host.log, "confirm:abcd efgh;")
        host.entrySheet.busy = false
        keyClick(Qt.Key_Escape)
        compare(host.log, "confirm:abcd efgh;cancel;")
    }
}
