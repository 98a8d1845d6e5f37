import QtQuick
import QtTest
import Rovudova.Design

// The suggestion panel's window: its flags and place, the card's size and line limits, the
// fades, and colours that follow the desktop rather than the application's theme.
TestCase {
    name: "SuggestionWindow"
    when: windowShown

    function showDisk() {
        panelDriver.showDiskLow(1500000000)
        verify(panelDriver.window !== null)
        return panelDriver.window
    }

    function findChild(item, objectName) {
        if (!item)
            return null
        if (item.objectName === objectName)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = findChild(item.children[i], objectName)
            if (found)
                return found
        }
        return null
    }

    function cleanup() {
        panelDriver.hide()
        panelDriver.setDesktopDark(false)
        panelDriver.setTheme("light")
        tryCompare(panelDriver.window, "visible", false)
    }

    function test_flags() {
        const w = showDisk()
        verify(w.flags & Qt.Tool)
        verify(w.flags & Qt.FramelessWindowHint)
        verify(w.flags & Qt.WindowStaysOnTopHint)
        verify(w.flags & Qt.WindowDoesNotAcceptFocus)
        compare(w.color.a, 0)
    }

    function test_placeAndSize() {
        const w = showDisk()
        const area = panelDriver.availableArea
        compare(w.width, 328)
        compare(w.x, area.x + area.width - 328 - 16)
        compare(w.y, area.y + 12)
        verify(w.cardItem !== null)
        tryVerify(() => w.height === w.cardItem.height)
        // Moved away by the user, the next card is placed again.
        w.x = 10
        w.y = 10
        panelDriver.showPairing("Chromium", "chrome-extension://abc/")
        compare(w.x, area.x + area.width - 328 - 16)
        compare(w.y, area.y + 12)
    }

    function test_heightFollowsTheCard() {
        panelDriver.showExposure(["A"], ["zsh"])
        const w = panelDriver.window
        // The card's rows are laid out at the next frame.
        wait(100)
        const oneLine = w.height
        compare(oneLine, w.cardItem.height)
        panelDriver.showExposure(["A_VERY_LONG_KEY_NAME_THAT_DOES_NOT_FIT_ON_ONE_LINE_OF_THE_CARD_AT_ALL_AND_GOES_ON_AND_ON_FOR_A_WHILE_LONGER"],
                                 ["zsh"])
        tryVerify(() => w.height > oneLine)
        compare(w.cardItem.titleText.lineCount, 2)
        tryVerify(() => w.height === w.cardItem.height)
    }

    function test_lineLimits() {
        const longName = "LONG_NAME_".repeat(40)
        panelDriver.showExposure([longName], [longName, longName])
        const card = panelDriver.window.cardItem
        compare(card.titleText.lineCount, 2)
        verify(card.titleText.truncated)
        compare(card.detailText.lineCount, 5)
        verify(card.detailText.truncated)
    }

    // The pairing's id is long and without blanks: the sentence after it still ends on the card.
    function test_pairingSentenceWhole() {
        panelDriver.showPairing("Chromium", "chrome-extension://" + "abcdefghijklmnop".repeat(2) + "/")
        const card = panelDriver.window.cardItem
        tryVerify(() => card.detailText.lineCount > 1)
        verify(!card.detailText.truncated)
    }

    // A host in a title may break after its dots, not inside its words.
    function test_hostBreaksAtDots() {
        panelDriver.showPasswordSaved("dashboard.stripe.com")
        const card = panelDriver.window.cardItem
        verify(card.titleText.text.endsWith("dashboard.\u200Bstripe.\u200Bcom"))
    }

    function test_fadeIn() {
        const w = showDisk()
        verify(w.visible)
        tryCompare(w, "cardOpacity", 1, 1000)
    }

    function test_fadeOut() {
        const w = showDisk()
        tryCompare(w, "cardOpacity", 1, 1000)
        panelDriver.hide()
        verify(w.visible)
        tryCompare(w, "visible", false, 1000)
        compare(w.cardOpacity, 0)
    }

    // A card presented while the fade-out runs stays on screen after its end.
    function test_showDuringFadeOut() {
        const w = showDisk()
        tryCompare(w, "cardOpacity", 1, 1000)
        panelDriver.hide()
        wait(100)
        panelDriver.showPairing("Chromium", "chrome-extension://abc/")
        wait(250)
        verify(w.visible)
        tryCompare(w, "cardOpacity", 1, 1000)
        verify(w.visible)
    }

    function test_colorsFollowTheDesktop() {
        panelDriver.setTheme("light")
        panelDriver.setDesktopDark(true)
        const w = showDisk()
        // The warn card's dark fill and text.
        compare(w.cardItem.colors.background.toString(), "#3a3220")
        compare(w.cardItem.colors.foreground.toString(), "#ffe1a3")
        panelDriver.setDesktopDark(false)
        compare(w.cardItem.colors.background.toString(), "#fff1d6")
        // The application's theme does not reach the panel.
        panelDriver.setTheme("dark")
        compare(w.cardItem.colors.background.toString(), "#fff1d6")
    }

    function test_buttonsReachThePanel() {
        const w = showDisk()
        const close = findChild(w.cardItem, "closeButton")
        verify(close)
        mouseClick(close)
        verify(!panelDriver.panelVisible())
    }

    // One card view draws every kind: the mascot in the kind's mood, or the model's symbol on
    // the kind's circle.
    function test_oneCardDrawsEveryKind_data() {
        return [
            { tag: "suggestion", show: () => panelDriver.showSuggestion("OPENAI_API_KEY", 1), mood: BeChot.Happy },
            { tag: "exposure", show: () => panelDriver.showExposure(["OPENAI_API_KEY"], ["zsh"]), mood: BeChot.Worried },
            { tag: "diskLow", show: () => panelDriver.showDiskLow(1500000000), symbol: "internaldrive.fill", size: 14,
              circle: "#80ffffff" },
            { tag: "pairing", show: () => panelDriver.showPairing("Chromium", "chrome-extension://abc/"),
              symbol: "puzzlepiece.extension.fill", size: 13, circle: "softFill" },
        ]
    }

    function test_oneCardDrawsEveryKind(data) {
        data.show()
        const card = panelDriver.window.cardItem
        verify(card)
        const mascot = findChild(card, "cardMascot")
        const circle = findChild(card, "cardSymbol")
        compare(mascot.visible, data.mood !== undefined)
        compare(circle.visible, data.symbol !== undefined)
        if (data.mood !== undefined) {
            compare(mascot.mood, data.mood)
            return
        }
        const icon = findChild(card, "cardSymbolIcon")
        compare(icon.name, data.symbol)
        compare(icon.size, data.size)
        const fill = data.circle === "softFill" ? CYColor.softFill : data.circle
        verify(Qt.colorEqual(circle.color, fill), circle.color)
    }
}
