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
    // The card on show: one view draws every kind, from the model's tint, icon and texts.
    readonly property Item cardItem: window.card.hasCard ? card : null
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

        // Sized by the card it shows.
        Column {
            id: cards

            PanelNoticeCard {
                id: card
                visible: window.card.hasCard
                model: window.card
            }
        }
    }
}
