import QtQuick
import QtTest
import Rovudova.Design
import Rovudova.App

// The toast overlay: where it hangs, its colours, its two lines, presses passing through it,
// sheets under it and the theme it follows.
TestCase {
    id: test
    name: "ToastHost"
    visible: true
    when: windowShown
    width: 800
    height: 600

    property int presses: 0

    // Something to press where the toast shows.
    MouseArea {
        id: under
        x: 0
        y: 0
        width: test.width
        height: 120
        onClicked: test.presses += 1
    }

    ToastHost {
        id: host
    }

    Component {
        id: sheetComponent
        CYSheetHost {
            width: 400
            height: 300
            presented: true
            Rectangle {
                color: CYColor.sky
            }
        }
    }

    function init() {
        failOnWarning(/.*/)
        testSettings.setTheme("system")
        test.presses = 0
    }

    function cleanup() {
        testSettings.setTheme("system")
        test.Window.window.width = 800
    }

    function show(text, icon) {
        Toaster.show(text, icon)
        tryCompare(host.capsule, "y", 14)
        tryCompare(host.capsule, "opacity", 1)
        return host.capsule
    }

    function near(a, b, tolerance) {
        return Math.abs(a.r - b.r) <= tolerance && Math.abs(a.g - b.g) <= tolerance && Math.abs(a.b - b.b) <= tolerance
    }

    // The colour of one pixel of the window, at a point of the test's own coordinates.
    function pixel(x, y) {
        const image = grabImage(test)
        return image.pixel(Math.round(x), Math.round(y))
    }

    function test_hangsAtTheTopCentreAndFollowsTheWindow() {
        const capsule = show("Đã chép khoá", "doc.on.doc")
        compare(host.overlayLayer.width, test.Window.window.width)
        compare(capsule.x, Math.round((test.Window.window.width - capsule.width) / 2))

        test.Window.window.width = 500
        tryCompare(host.overlayLayer, "width", 500)
        compare(capsule.x, Math.round((500 - capsule.width) / 2))
        compare(capsule.y, 14)
    }

    function test_iconColours_data() {
        return [
            { tag: "xmark", icon: "xmark.octagon.fill", danger: true },
            { tag: "slash", icon: "person.2.slash", danger: true },
            { tag: "warning", icon: "exclamationmark.triangle.fill", danger: true },
            { tag: "lock", icon: "lock.fill", danger: false },
            { tag: "copy", icon: "doc.on.doc", danger: false },
        ]
    }

    function test_iconColours(data) {
        const capsule = show("Thông báo", data.icon)
        compare(capsule.symbol.name, data.icon)
        verify(Qt.colorEqual(capsule.symbol.color, data.danger ? CYColor.danger : CYColor.success))
    }

    function test_longTextIsCutAtTwoLines() {
        const longText = "Không thể đồng bộ nhóm vì máy chủ đám mây không trả lời; hãy kiểm tra kết nối mạng rồi thử lại sau ít phút nữa, hoặc mở Cài đặt để xem tài khoản đám mây của bạn có còn đăng nhập hay không."
        const capsule = show(longText, "exclamationmark.triangle.fill")
        compare(capsule.label.lineCount, 2)
        verify(capsule.label.truncated)
        verify(capsule.width <= 608)
        // A short text leaves the capsule narrow.
        const shortToast = show("Đã lưu", "checkmark")
        verify(shortToast.width < 200)
        compare(shortToast.label.lineCount, 1)
    }

    function test_pressesReachWhatLiesUnder() {
        const capsule = show("Đã chép", "doc.on.doc")
        mouseClick(test, capsule.x + capsule.width / 2, capsule.y + capsule.height / 2)
        compare(test.presses, 1)
    }

    function test_shownAboveAnOpenSheet() {
        const sheet = createTemporaryObject(sheetComponent, test)
        tryCompare(sheet, "opened", true)
        const capsule = show("Đã chép", "doc.on.doc")
        // Inside the capsule's top padding: the surface, not the dimmed window.
        const seen = pixel(capsule.x + capsule.width / 2, capsule.y + 4)
        verify(near(seen, CYColor.surface, 0.08), "pixel " + seen + " surface " + CYColor.surface)
    }

    function test_followsTheThemeSetting() {
        verify(!CYColor.dark)
        const light = show("Sáng", "doc.on.doc")
        const lightPixel = pixel(light.x + light.width / 2, light.y + 4)
        verify(near(lightPixel, CYColor.surface, 0.08))

        testSettings.setTheme("dark")
        verify(CYColor.dark)
        const dark = show("Tối", "doc.on.doc")
        verify(Qt.colorEqual(dark.surface, CYColor.surface))
        const darkPixel = pixel(dark.x + dark.width / 2, dark.y + 4)
        verify(near(darkPixel, CYColor.surface, 0.08), "pixel " + darkPixel + " surface " + CYColor.surface)
        verify(darkPixel.hslLightness < 0.3)
    }
}
