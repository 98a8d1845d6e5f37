import QtQuick
import QtQuick.Templates as T
import QtTest
import Rovudova.Design
import Rovudova.Screens.Safety
import ScanPanelTest

// The leak-scan panel driven as a user would: the chips under the pointer, Escape, the
// button during an automatic run, and the radar's centre.
TestCase {
    id: test
    name: "LeakScanPanel"
    visible: true
    when: windowShown
    width: 560
    height: 700

    Component {
        id: panelComponent
        LeakScanPanel {
            width: 520
        }
    }
    Component {
        id: sheetComponent
        // A sheet whose close button answers Escape, as every sheet's does.
        CYSheetHost {
            id: host
            width: 300
            height: 200
            CYPillButton {
                id: close
                text: "Close"
                onClicked: host.presented = false
                CYKeyboardShortcut {
                    button: close
                    action: CYKeyboardShortcut.CancelAction
                }
            }
        }
    }
    Component {
        id: radarComponent
        LeakScanRadar {}
    }

    function make(fields) {
        const model = Driver.make()
        Driver.set(fields)
        const panel = createTemporaryObject(panelComponent, test, { model: model })
        verify(panel)
        waitForRendering(panel)
        return panel
    }

    function named(root, name) {
        const found = findChild(root, name)
        verify(found, name)
        return found
    }

    function test_tapBesideThePendingChipsSkipButtonDoesNothing() { chipUnderThePointer("pending") }
    function test_tapBesideTheScanningChipsSkipButtonDoesNothing() { chipUnderThePointer("scanning") }

    // The skip button replaces the mark under the pointer, a tap beside it does nothing,
    // leaving brings the mark back, and the button skips the source.
    function chipUnderThePointer(state) {
        const panel = make({ hasAccess: true, isScanning: true, isManualScan: true,
                             sourceStates: { "codex": state, "shell": "clean" } })
        // Found again before each step: the chips are made again whenever one changes.
        const chip = () => named(panel, "safety.sourceChip.codex")
        const skip = () => named(chip(), "safety.skipButton.codex")
        mouseMove(chip(), 20, -10)
        tryVerify(() => !skip().visible)
        mouseMove(chip(), 20, chip().height / 2)
        tryVerify(() => skip().visible)
        // The button takes its place in the chip's row when the row is laid out again, before
        // the frame that shows it: until then it sits where the tap beside it would land.
        waitForItemPolished(named(chip(), "safety.chipRow"))
        // Beside the button: nothing opens.
        mouseClick(chip(), 20, chip().height / 2)
        compare(panel.model.openSource, "")
        // The pointer leaves: the mark is back.
        mouseMove(chip(), 20, -10)
        tryVerify(() => !skip().visible)
        // Back over the chip (moving, as a chip made again under a still pointer is not yet
        // under it), the button skips the source.
        let step = 0
        tryVerify(() => {
            mouseMove(chip(), 20 + (++step % 4), chip().height / 2)
            return skip().visible
        })
        mouseClick(skip())
        compare(Driver.calls(), ["skip codex"])
        compare(panel.model.openSource, "")
        tryCompare(chip(), "sourceState", "skipped")
    }

    function test_skippedAndCleanChipsOpen() {
        const panel = make({ hasAccess: true, isScanning: true, isManualScan: true,
                             sourceStates: { "codex": "skipped", "shell": "clean" } })
        const chip = named(panel, "safety.sourceChip.codex")
        mouseMove(chip, 20, chip.height / 2)
        verify(!named(chip, "safety.skipButton.codex").visible)
        mouseClick(chip, 20, chip.height / 2)
        compare(panel.model.openSource, "codex")
        // The findings sheet of that source shows; its close (Escape) clears the request.
        const findings = () => findChild(panel, "safety.findings")
        tryVerify(() => findings() !== null && findings().model.source === "codex")
        compare(findings().model.title, "Codex")
        keyClick(Qt.Key_Escape)
        tryCompare(panel.model, "openSource", "")
        tryVerify(() => findings() === null)
        tryVerify(() => !named(panel, "safety.findingsSheet").visible)
        compare(Driver.calls(), [])
        const shell = named(panel, "safety.sourceChip.shell")
        mouseClick(shell, 20, shell.height / 2)
        compare(panel.model.openSource, "shell")
    }

    function test_escapeStopsAManualScan() {
        const panel = make({ hasAccess: true, isScanning: true, isManualScan: true, progress: 0.3 })
        keyClick(Qt.Key_Escape)
        compare(Driver.calls(), ["stop"])
    }

    function test_withASheetInFrontEscapeOnlyClosesIt() {
        const panel = make({ hasAccess: true, isScanning: true, isManualScan: true, progress: 0.3 })
        const sheet = createTemporaryObject(sheetComponent, test)
        sheet.presented = true
        tryVerify(() => sheet.opened)
        keyClick(Qt.Key_Escape)
        tryVerify(() => !sheet.presented)
        compare(Driver.calls(), [])
        // The sheet gone, Escape reaches the panel again.
        tryVerify(() => !sheet.visible)
        keyClick(Qt.Key_Escape)
        compare(Driver.calls(), ["stop"])
    }

    function test_escapeOutsideAManualScanDoesNothing() {
        const panel = make({ hasAccess: true, isScanning: true, isManualScan: false })
        keyClick(Qt.Key_Escape)
        compare(Driver.calls(), [])
    }

    function test_scanButtonWaitsDuringAnAutomaticScan() {
        const panel = make({ hasAccess: true, isScanning: true, isManualScan: false })
        const button = named(panel, "safety.scanButton")
        verify(!button.enabled)
        verify(named(panel, "safety.autoScanBadge").visible)
        mouseClick(button)
        compare(Driver.calls(), [])
        Driver.set({ isScanning: false })
        tryVerify(() => button.enabled)
        mouseClick(button)
        compare(Driver.calls(), ["scan manual"])
    }

    function test_noAccessShowsTheIntroAndTheGrantButton() {
        const panel = make({ hasAccess: false })
        verify(named(panel, "safety.scanIntro").visible)
        verify(!named(panel, "safety.scanButton").visible)
        mouseClick(named(panel, "safety.grantButton"))
        compare(Driver.calls(), ["chooseHome"])
    }

    // The counters' labels and the grant button's words are whole at the card's width in the
    // narrowest window (the counters then under the radar, across the card) and at a wide one
    // (beside it, under the headline).
    function test_labelsWholeAtEveryWidth_data() {
        return [
            { tag: "narrowest window", width: 366, beside: false },
            { tag: "wide window", width: 520, beside: true },
        ]
    }

    function test_labelsWholeAtEveryWidth(data) {
        const panel = make({ hasAccess: false })
        panel.width = data.width
        for (const access of [false, true]) {
            Driver.set({ hasAccess: access })
            waitForRendering(panel)
            const tiles = named(panel, "safety.scanTiles")
            const radar = named(panel, "safety.scanRadar")
            const tilesAt = tiles.mapToItem(panel, 0, 0)
            compare(tilesAt.x > radar.mapToItem(panel, radar.width, 0).x, data.beside)
            verify(tilesAt.x + tiles.width <= panel.width - 20)
            for (const name of ["safety.filesTile", "safety.bytesTile", "safety.foundTile"]) {
                const label = named(named(panel, name), "safety.tileLabel")
                verify(label.width > 0 && !label.truncated, name + ": " + label.text)
            }
            const grant = named(panel, "safety.grantButton")
            compare(grant.visible, !access)
            if (!access)
                verify(!grant.contentItem.truncated && grant.contentItem.contentWidth <= grant.availableWidth, grant.text)
        }
    }

    function test_radarCentre() {
        const radar = createTemporaryObject(radarComponent, test, { scanning: true, progress: 0.004 })
        waitForRendering(radar)
        compare(named(radar, "radar.number").text, "0")
        compare(radar.Accessible.name, "Đang quét 0 phần trăm")
        verify(!named(radar, "radar.rest").visible)
        radar.scanning = false
        radar.alert = true
        compare(named(radar, "radar.rest").name, "exclamationmark")
        compare(radar.Accessible.name, "Có key bị lộ")
        radar.alert = false
        compare(named(radar, "radar.rest").name, "checkmark")
        compare(radar.Accessible.name, "An toàn")
    }

    // At rest nothing repaints; while scanning the frames come.
    function test_radarPaintsOnlyWhileScanning() {
        const radar = createTemporaryObject(radarComponent, test, { scanning: false, progress: 1, alert: true })
        waitForRendering(radar)
        const painter = radar.painter
        const before = painter.paintCount
        wait(2000)
        compare(painter.paintCount, before)
        radar.scanning = true
        tryVerify(() => painter.paintCount > before + 5, 3000)
    }
}
