import QtQuick
import QtQuick.Layouts
import QtTest
import Rovudova.Design

// Pills, icon buttons, the copy button's done state and the hover effect: the sizes and looks
// the screens are laid out with.
TestCase {
    id: test
    name: "Buttons"
    visible: true
    when: windowShown
    width: 600
    height: 400

    function init() {
        failOnWarning(/.*/)
    }

    Component {
        id: pillInColumn
        ColumnLayout {
            property alias compact: compactPill
            property alias regular: regularPill
            width: 300
            CYPillButton {
                id: compactPill
                text: "Lưu"
                compact: true
            }
            CYPillButton {
                id: regularPill
                text: "Lưu"
            }
        }
    }

    function test_compactHugsItsLabelAndRegularFillsTheWidth() {
        const column = createTemporaryObject(pillInColumn, test)
        const compact = column.compact
        const regular = column.regular
        fuzzyCompare(compact.width, compact.contentItem.implicitWidth + 2 * 14, 1)
        compare(compact.height, 40)
        compare(compact.contentItem.font.pixelSize, 14)
        compare(regular.width, 300)
        compare(regular.height, 52)
        compare(regular.contentItem.font.pixelSize, 15)
        compare(regular.contentItem.font.weight, Font.Bold)
    }

    Component {
        id: pill
        CYPillButton {
            x: 100
            y: 100
            text: "Mở khoá"
            compact: true
        }
    }

    function capsule(button) {
        const found = findChild(button, "capsule")
        verify(found)
        return found
    }

    function veiled(colour) {
        return Qt.tint(colour, Qt.rgba(0, 0, 0, 0.07))
    }

    function test_hoverGrowsAndDarkensPressShrinks() {
        const button = createTemporaryObject(pill, test)
        compare(button.shownScale, 1)
        mouseMove(button, button.width / 2, button.height / 2)
        tryCompare(button, "hover", true)
        tryCompare(button, "shownScale", 1.02)
        // The capsule grows by whole pixels around the same centre.
        compare(button.background.width, button.width + 2 * Math.round(button.width * 0.01))
        tryVerify(() => Qt.colorEqual(capsule(button).color, veiled(CYColor.ink)))
        // Pressed wins over hovered, and the darkening goes.
        mousePress(button, button.width / 2, button.height / 2)
        tryCompare(button, "shownScale", 0.97)
        compare(button.contentItem.scale, 0.97)
        tryVerify(() => Qt.colorEqual(capsule(button).color, CYColor.ink))
        mouseRelease(button, button.width / 2, button.height / 2)
        tryCompare(button, "shownScale", 1.02)
        mouseMove(test, 5, 5)
        tryCompare(button, "hover", false)
        tryCompare(button, "shownScale", 1)
        compare(button.background.width, button.width)
    }

    function test_outlinePillTakesTheSoftFillInsteadOfVeilAndShadow() {
        const button = createTemporaryObject(pill, test, { kind: CYPillButtonStyle.Outline })
        verify(Qt.colorEqual(button.fill, "transparent"))
        verify(Qt.colorEqual(capsule(button).border.color, CYColor.ink))
        compare(capsule(button).border.width, 2)
        button.hover = true
        verify(Qt.colorEqual(button.fill, CYColor.softFill))
        verify(!button.veiled)
        compare(button.background.children[0].strength, 0)
        tryVerify(() => Qt.colorEqual(capsule(button).color, CYColor.softFill))
    }

    function test_kindColours_data() {
        return [
            { tag: "primary", kind: CYPillButtonStyle.Primary, fill: CYColor.ink, text: CYColor.background },
            { tag: "accent", kind: CYPillButtonStyle.Accent, fill: CYColor.mint, text: CYColor.onMint },
            { tag: "outline", kind: CYPillButtonStyle.Outline, fill: "transparent", text: CYColor.ink },
            { tag: "danger", kind: CYPillButtonStyle.Danger, fill: CYColor.danger, text: CYColor.onDanger },
        ]
    }

    function test_kindColours(data) {
        const button = createTemporaryObject(pill, test, { kind: data.kind })
        verify(Qt.colorEqual(button.fill, data.fill), button.fill)
        verify(Qt.colorEqual(button.contentItem.color, data.text), button.contentItem.color)
    }

    function test_disabledPillFadesAndIgnoresClicks() {
        const button = createTemporaryObject(pill, test, { enabled: false })
        const clicks = createTemporaryObject(spy, test, { target: button, signalName: "clicked" })
        verify(button.opacity < 1)
        mouseClick(button)
        compare(clicks.count, 0)
    }

    Component {
        id: spy
        SignalSpy {}
    }

    Component {
        id: iconButton
        CYIconButton {
            x: 200
            y: 200
            systemImage: "doc.on.doc"
            label: "Sao chép OPENAI_API_KEY"
            size: 40
        }
    }

    function test_iconButtonIsARoundButtonOfItsSize() {
        const button = createTemporaryObject(iconButton, test)
        compare(button.width, 40)
        compare(button.height, 40)
        compare(button.contentItem.children[0].size, 16)
        compare(button.background.radius, 20)
        compare(button.Accessible.name, "Sao chép OPENAI_API_KEY")
    }

    function test_iconButtonColours_data() {
        return [
            { tag: "surface", style: CYCardStyle.Surface, fill: CYColor.softFill, ink: CYColor.ink },
            { tag: "outlined", style: CYCardStyle.Outlined, fill: CYColor.surface, ink: CYColor.ink },
            { tag: "mint", style: CYCardStyle.Mint, fill: CYColor.mint, ink: CYColor.onMint },
            { tag: "sky", style: CYCardStyle.Sky, fill: CYColor.sky, ink: CYColor.onSky },
            { tag: "sand", style: CYCardStyle.Sand, fill: CYColor.sand, ink: CYColor.onSand },
            { tag: "lilac", style: CYCardStyle.Lilac, fill: CYColor.lilac, ink: CYColor.onLilac },
            { tag: "danger", style: CYCardStyle.Danger, fill: CYColor.dangerTint, ink: CYColor.onDangerTint },
        ]
    }

    function test_iconButtonColours(data) {
        const button = createTemporaryObject(iconButton, test, { style: data.style, confirms: true })
        verify(Qt.colorEqual(button.background.color, data.fill))
        verify(Qt.colorEqual(button.contentItem.children[0].color, data.ink))
        // An outlined icon button has no border.
        compare(button.background.border.width, 0)
        // Done: the check mark in the success colour on the same fill.
        mouseClick(button)
        compare(button.contentItem.children[0].name, "checkmark")
        verify(Qt.colorEqual(button.contentItem.children[0].color, CYColor.success))
        verify(Qt.colorEqual(button.background.color, data.fill))
    }

    function test_iconButtonWithoutConfirmationNeverShowsTheCheckMark() {
        const button = createTemporaryObject(iconButton, test)
        const clicks = createTemporaryObject(spy, test, { target: button, signalName: "clicked" })
        mouseClick(button)
        compare(clicks.count, 1)
        verify(!button.done)
        compare(button.contentItem.children[0].name, "doc.on.doc")
    }

    function test_iconButtonHoverGrowsShowsTheHelpAndDims() {
        const button = createTemporaryObject(iconButton, test)
        mouseMove(button, 20, 20)
        tryCompare(button, "hover", true)
        tryCompare(button, "scale", 1.05)
        const tip = findChild(button, "helpTip")
        compare(tip.text, "Sao chép OPENAI_API_KEY")
        tryVerify(() => tip.opened, 3000, "the help shows")
        mouseMove(test, 2, 2)
        tryCompare(button, "scale", 1)
        tryVerify(() => !tip.visible)
    }

    Component {
        id: copyButton
        CYCopyButton {
            id: copy
            property int runs: 0
            property bool doneWhenRun
            x: 10
            y: 10
            resetInterval: 300
            onClicked: { runs += 1 }
            contentItem: CYText { text: copy.done ? "Đã chép" : "Chép" }
        }
    }

    function test_copyButtonShowsDoneAndResets() {
        const button = createTemporaryObject(copyButton, test)
        mouseClick(button)
        compare(button.runs, 1)
        verify(button.done)
        compare(button.contentItem.text, "Đã chép")
        compare(button.Accessible.description, "Đã chép")
        tryCompare(button, "done", false, 2000)
        compare(button.Accessible.description, "")
    }

    function test_newestTapWins() {
        const button = createTemporaryObject(copyButton, test, { resetInterval: 400 })
        mouseClick(button)
        wait(250)
        mouseClick(button)
        compare(button.runs, 2)
        // 250 ms after the second tap the first tap's 400 ms have passed: still done.
        wait(250)
        verify(button.done)
        tryCompare(button, "done", false, 2000)
    }

    function test_copyButtonWithoutConfirmationRunsButNeverShowsDone() {
        const button = createTemporaryObject(copyButton, test, { confirms: false })
        mouseClick(button)
        compare(button.runs, 1)
        verify(!button.done)
    }

    function test_disabledCopyButtonRunsNothing() {
        const button = createTemporaryObject(copyButton, test, { enabled: false })
        mouseClick(button)
        compare(button.runs, 0)
        verify(!button.done)
    }

    Component {
        id: hoverable
        Rectangle {
            property alias effect: effect
            x: 300
            y: 50
            width: 60
            height: 30
            radius: 15
            color: CYColor.mint
            CYHoverable {
                id: effect
                scale: 1.15
                dim: 0.06
            }
        }
    }

    function test_hoverableGrowsAndDarkensAnyItem() {
        const item = createTemporaryObject(hoverable, test)
        const veil = item.effect.veil
        compare(veil.parent, item)
        compare(veil.radius, 15)
        verify(!veil.visible)
        mouseMove(item, 30, 15)
        tryCompare(item.effect, "hover", true)
        tryCompare(item, "scale", 1.15)
        tryCompare(veil, "opacity", 0.06)
        // Scaled as one picture.
        verify(item.layer.enabled)
        mouseMove(test, 2, 2)
        // At rest the veil hides and the layer goes, exactly when the spring ends: the test's
        // comparison of numbers is fuzzy and would pass a frame before that end.
        tryCompare(veil, "visible", false)
        tryVerify(() => !item.layer.enabled)
        compare(veil.opacity, 0)
        compare(item.scale, 1)
    }
}
