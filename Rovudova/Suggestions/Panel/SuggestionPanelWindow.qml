import QtQuick
import QtQuick.Window
import Rovudova.Suggestions

// The suggestion panel's floating window: one card, transparent around it, above other
// windows, never taking the focus. SuggestionWindow (C++) places it and calls present() at
// every card and dismiss() when the panel hides. A presentation fades the card in from
// nothing over 0.2 s; a hiding fades it out over 0.15 s and then takes the window away,
// unless a card was presented meanwhile (each presentation has a generation). The card, not
// the window, is faded: window opacity needs support that not every platform has.
// The user may drag the card by its background; the next card is placed again.
Window {
    id: window

    required property SuggestionCardModel card
    property int generation: 0
    property int fadeOutGeneration: -1
    // The card view in use: one view per kind of card, the one of the card's kind shown.
    readonly property Item cardItem: {
        switch (window.card.view) {
        case "suggestion": return suggestionCard
        case "exposure": return exposureCard
        case "diskLow": return diskLowCard
        case "browser": return browserCard
        default: return null
        }
    }
    readonly property alias cardOpacity: fader.opacity

    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint | Qt.WindowDoesNotAcceptFocus
    color: "transparent"
    title: "Rovudova"
    width: 328
    height: Math.max(1, cards.implicitHeight)
    visible: false

    function present() {
        window.generation += 1
        fadeOut.stop()
        fadeIn.stop()
        fader.opacity = 0
        window.visible = true
        fadeIn.start()
    }

    function dismiss() {
        fadeIn.stop()
        window.fadeOutGeneration = window.generation
        fadeOut.start()
    }

    NumberAnimation {
        id: fadeIn
        target: fader
        property: "opacity"
        to: 1
        duration: 200
    }

    NumberAnimation {
        id: fadeOut
        target: fader
        property: "opacity"
        to: 0
        duration: 150
        onFinished: {
            if (window.fadeOutGeneration === window.generation)
                window.visible = false
        }
    }

    Item {
        id: fader
        anchors.fill: parent
        opacity: 0

        // Under the card: a press on its background (not on a button) moves the window.
        MouseArea {
            anchors.fill: parent
            onPressed: window.startSystemMove()
        }

        // Only the card in use takes room in the column.
        Column {
            id: cards

            BrowserCard {
                id: browserCard
                visible: window.cardItem === browserCard
                model: window.card
            }
            SuggestionCard {
                id: suggestionCard
                visible: window.cardItem === suggestionCard
                model: window.card
            }
            ExposureCard {
                id: exposureCard
                visible: window.cardItem === exposureCard
                model: window.card
            }
            DiskLowCard {
                id: diskLowCard
                visible: window.cardItem === diskLowCard
                model: window.card
            }
        }
    }
}
