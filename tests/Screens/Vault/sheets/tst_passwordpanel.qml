import QtQuick
import QtTest
import Rovudova.Design
import Rovudova.Screens.Vault
import VaultSheetsTest

// The generator panel as the user meets it: the first opening without settings, a length or
// option that changes the password at once, the strength bar's levels, and settings that
// outlive the panel while its password does not.
TestCase {
    id: test
    name: "PasswordGeneratorPanel"
    visible: true
    when: windowShown
    width: 400
    height: 520

    function init() {
        failOnWarning(/.*/)
        Driver.clearPasswordSettings()
    }

    Component {
        id: panelComponent
        PasswordGeneratorPanel {}
    }

    Component {
        id: barComponent
        PasswordStrengthBar {
            width: 300
        }
    }

    function show() {
        const panel = createTemporaryObject(panelComponent, test)
        verify(panel)
        waitForRendering(panel)
        return panel
    }

    function child(item, name) {
        const found = findChild(item, name)
        verify(found, name)
        return found
    }

    function test_firstOpeningWithoutSettings() {
        const panel = show()
        const value = panel.value
        compare(value.length, 20)
        verify(/[0-9]/.test(value), value)
        verify(/[^A-Za-z0-9]/.test(value), value)
        verify(!/[0Oo1lI|`'"]/.test(value), value)
        compare(child(panel, "password").text, value)
        compare(child(panel, "lengthChoice").selection, 20)
        for (const name of ["digitsChip", "symbolsChip", "avoidAmbiguousChip"])
            verify(child(panel, name).isOn, name)
    }

    function test_lengthChangeMakesANewPasswordAtOnce() {
        const panel = show()
        const before = panel.value
        child(panel, "lengthChoice").activated(32)
        compare(panel.value.length, 32)
        verify(panel.value !== before)
        compare(child(panel, "lengthChoice").selection, 32)
        compare(Driver.setting("pwgen.length"), 32)
    }

    function test_allChipsOffGiveLettersOnly() {
        const panel = show()
        for (const name of ["digitsChip", "symbolsChip", "avoidAmbiguousChip"]) {
            const chip = child(panel, name)
            const before = panel.value
            mouseClick(chip)
            verify(!chip.isOn, name)
            verify(panel.value !== before, name)
        }
        compare(panel.value.length, 20)
        verify(/^[A-Za-z]+$/.test(panel.value), panel.value)
    }

    function test_regenerateAndUse() {
        const panel = show()
        const first = panel.value
        mouseClick(child(panel, "regenerateButton"))
        verify(panel.value !== first)
        compare(panel.value.length, 20)

        const used = signalSpy.createObject(test, { target: panel, signalName: "use" })
        mouseClick(child(panel, "useButton"))
        compare(used.count, 1)
        compare(used.signalArguments[0][0], panel.value)
    }

    // Taken only through the use button: a selection would reach the primary selection of X11.
    function test_passwordCannotBeSelected() {
        const password = child(show(), "password")
        verify(!("selectedText" in password))
        verify(!("selectByMouse" in password))
    }

    function test_newPresentationStartsEmptyAndKeepsTheSettings() {
        const first = show()
        child(first, "lengthChoice").activated(16)
        mouseClick(child(first, "symbolsChip"))
        const old = first.value
        first.destroy()
        wait(0)

        const second = show()
        compare(second.value.length, 16)
        verify(second.value !== old)
        verify(/^[A-Za-z0-9]+$/.test(second.value), second.value)
        compare(child(second, "lengthChoice").selection, 16)
        verify(!child(second, "symbolsChip").isOn)
        verify(child(second, "digitsChip").isOn)
    }

    function test_givenPasswordIsKept() {
        const panel = createTemporaryObject(panelComponent, test, { value: "có sẵn" })
        compare(panel.value, "có sẵn")
    }

    function test_strengthBar_data() {
        const weak = CYColor.danger
        const weakWords = CYColor.dangerText
        return [
            { tag: "empty", password: "", filled: 1, colour: weak, label: "Yếu · ~0 bit", labelColour: weakWords },
            { tag: "common", password: "matkhau123", filled: 1, colour: weak, label: "Yếu · ~0 bit", labelColour: weakWords },
            { tag: "fair", estimate: { level: 1, bits: 41.2 }, filled: 2, colour: CYColor.amber, label: "Tạm · ~41 bit", labelColour: CYColor.ink },
            { tag: "good", estimate: { level: 2, bits: 59.9 }, filled: 3, colour: "#7FD1AE", label: "Khá · ~59 bit", labelColour: CYColor.ink },
            { tag: "strong", estimate: { level: 3, bits: 131 }, filled: 4, colour: "#2FBF8A", label: "Mạnh · ~131 bit", labelColour: CYColor.ink },
        ]
    }

    function test_strengthBar(data) {
        const properties = data.estimate ? { estimate: data.estimate } : { password: data.password }
        const bar = createTemporaryObject(barComponent, test, properties)
        verify(bar)
        for (let i = 0; i < 4; ++i) {
            const capsule = child(bar, "capsule" + i)
            if (i < data.filled)
                tryVerify(() => Qt.colorEqual(capsule.color, data.colour), 1000, "capsule " + i)
            else
                tryVerify(() => Qt.colorEqual(capsule.color, CYColor.softFill), 1000, "capsule " + i)
        }
        compare(child(bar, "strengthLabel").text, data.label)
        verify(Qt.colorEqual(child(bar, "strengthLabel").color, data.labelColour))
    }

    function test_generatedPasswordRatesStrong() {
        const bar = child(show(), "strengthBar")
        compare(bar.level, 3)
    }

    Component {
        id: signalSpy
        SignalSpy {}
    }
}
