import QtQuick
import QtTest
import Rovudova.Design
import Rovudova.Screens.Agent

// The settings sections over a plain model that records what the controls ask: a control only
// asks, the shown value is the model's; a stored value that is no option selects no segment;
// the resync button follows the model; the account row offers the button of its state.
TestCase {
    id: test
    name: "SettingsSections"
    visible: true
    when: windowShown
    width: 900
    height: 900

    function init() {
        failOnWarning(/.*/)
    }

    component Recorder: QtObject {
        property string log
        property bool requireUnlock: true
        property int autoLockSeconds: 120
        property int clipboardSeconds: 60
        property bool clearAfterQuickSave: true
        property bool cloudSync: true
        property string lockTitle: "Khoá bằng mật khẩu máy tính"
        property var autoLockOptions: [0, 60, 300, 900]
        property var autoLockTitles: ["Ngay", "1 phút", "5 phút", "15 phút"]
        property var clipboardOptions: [30, 60, 120]
        property var clipboardTitles: ["30 giây", "60 giây", "120 giây"]
        property string syncStatusText: "Sẵn sàng"
        property var syncProblems: []
        property bool resyncEnabled: true
        property string accountTitle: "An"
        property string accountDetail: "Khoá đồng bộ sẵn sàng trên máy này"
        property string accountAction: "makeCode"

        function setRequireUnlock(value) { log += "requireUnlock=" + value + ";" }
        function setAutoLockSeconds(value) { log += "autoLock=" + value + ";" }
        function setClipboardSeconds(value) { log += "clipboard=" + value + ";" }
        function setClearAfterQuickSave(value) { log += "clearAfterSave=" + value + ";" }
        function setCloudSync(value) { log += "cloud=" + value + ";" }
        function resync() { log += "resync;" }
        function makeRecoveryCode() { log += "makeCode;" }
        function openCodeEntry() { log += "enterCode;" }
    }

    // The model belongs to the column, so that it outlives the sections that read it.
    Component {
        id: sections
        Column {
            id: column
            property Recorder model: Recorder {}
            width: 440
            spacing: 24
            SettingsSecuritySection { width: 440; model: column.model }
            SettingsSyncSection { width: 440; model: column.model }
        }
    }

    function make() {
        const column = createTemporaryObject(sections, test)
        verify(column)
        waitForRendering(column)
        return { model: column.model, column: column }
    }

    // The segments of a CYSegmented, in order.
    function segments(segmented) {
        const row = segmented.contentItem
        const list = []
        for (let i = 0; i < row.children.length; ++i) {
            if (row.children[i].hasOwnProperty("selected"))
                list.push(row.children[i])
        }
        return list
    }

    function test_unknownStoredValueSelectsNothingAndStays() {
        const made = make()
        const autoLock = findChild(made.column, "settings.autoLock")
        const shown = segments(autoLock)
        compare(shown.length, 4)
        compare(shown[0].text, "Ngay")
        for (const segment of shown)
            verify(!segment.selected, segment.text)
        // A tap asks; until the model changes, nothing is selected.
        mouseClick(shown[1])
        compare(made.model.log, "autoLock=60;")
        for (const segment of shown)
            verify(!segment.selected, segment.text)
        made.model.autoLockSeconds = 60
        verify(shown[1].selected)
    }

    function test_switchesAskAndShowTheModel() {
        const made = make()
        const cloud = findChild(made.column, "settings.cloudSwitch")
        verify(cloud.checked)
        mouseClick(cloud)
        compare(made.model.log, "cloud=false;")
        verify(cloud.checked)
        mouseClick(findChild(made.column, "settings.requireUnlock"))
        mouseClick(findChild(made.column, "settings.clearAfterSave"))
        compare(made.model.log, "cloud=false;requireUnlock=false;clearAfterSave=false;")
        made.model.cloudSync = false
        verify(!cloud.checked)
    }

    function test_resyncFollowsTheModel() {
        const made = make()
        const resync = findChild(made.column, "settings.resync")
        verify(resync.enabled)
        mouseClick(resync)
        compare(made.model.log, "resync;")
        made.model.resyncEnabled = false
        verify(!resync.enabled)
        mouseClick(resync)
        compare(made.model.log, "resync;")
    }

    function test_accountButtons() {
        const made = make()
        const makeCode = findChild(made.column, "settings.makeCode")
        const enterCode = findChild(made.column, "settings.enterCode")
        verify(makeCode.visible)
        verify(!enterCode.visible)
        mouseClick(makeCode)
        made.model.accountAction = "enterCode"
        verify(!makeCode.visible)
        verify(enterCode.visible)
        mouseClick(enterCode)
        made.model.accountAction = ""
        verify(!makeCode.visible && !enterCode.visible)
        compare(made.model.log, "makeCode;enterCode;")
    }
}
