import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Rovudova.Design

// A card: its one content item (usually a layout) inside `padding` pixels on every edge, on
// the fill of its `style` (a CYCardStyle) in a rounded rectangle of `radius`; an outlined
// card adds a 2-pixel ink border inside its edge. Every card gives all three; in a layout it
// takes the full width. Text and symbols on it use `foreground`, the style's text colour. A
// box set into the card (a value, a field) is filled with `inset`, a wash of the fill that keeps
// `foreground` readable: lighter under dark ink, darker under light ink.
//   CYCard { id: card; style: CYCardStyle.Mint; radius: CYRadius.section; padding: 18
//       ColumnLayout { CYText { text: …; color: card.foreground }
//                      Rectangle { color: card.inset; … } } }
T.Control {
    id: card

    required property int style
    required property real radius
    required padding
    default property Item content

    readonly property color fill: {
        switch (card.style) {
        case CYCardStyle.Mint: return CYColor.mint
        case CYCardStyle.Sky: return CYColor.sky
        case CYCardStyle.Sand: return CYColor.sand
        case CYCardStyle.Lilac: return CYColor.lilac
        case CYCardStyle.Danger: return CYColor.dangerTint
        default: return CYColor.surface
        }
    }
    readonly property color foreground: {
        switch (card.style) {
        case CYCardStyle.Mint: return CYColor.onMint
        case CYCardStyle.Sky: return CYColor.onSky
        case CYCardStyle.Sand: return CYColor.onSand
        case CYCardStyle.Lilac: return CYColor.onLilac
        case CYCardStyle.Danger: return CYColor.onDangerTint
        default: return CYColor.ink
        }
    }

    // A plain surface wash would darken the mint under its dark ink in the dark theme.
    readonly property color inset: Qt.tint(card.fill, Qt.alpha(card.foreground.hslLightness < 0.5
                                                               ? "white" // fixed colour: lifts a fill under dark ink
                                                               : CYColor.surface, 0.55))

    contentItem: content
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    Layout.fillWidth: true

    background: Rectangle {
        radius: card.radius
        color: card.fill
        border.width: card.style === CYCardStyle.Outlined ? 2 : 0
        border.color: CYColor.ink
    }
}
