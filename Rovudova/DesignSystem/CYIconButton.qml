import QtQuick
import Rovudova.Design

// The round button in a card's colours: a CYRoundButton whose circle and symbol take the
// colours of `style` (a CYCardStyle), the symbol at `symbolSize` (0.4 × `size` unless given),
// 34 pixels across unless `size` says otherwise. `label` is its tool tip and its accessible
// name; with `confirms` a click shows the check mark for a moment (a copy button).
//   CYIconButton { systemImage: "doc.on.doc"; style: CYCardStyle.Surface; size: 34
//       label: qsTr("Sao chép"); confirms: true; onClicked: … }
CYRoundButton {
    id: control

    property string systemImage
    property int style: CYCardStyle.Surface
    property string label

    // The circle's fill and the symbol's colour; an outlined button draws no border.
    fill: {
        switch (control.style) {
        case CYCardStyle.Outlined: return CYColor.surface
        case CYCardStyle.Mint: return CYColor.mint
        case CYCardStyle.Sky: return CYColor.sky
        case CYCardStyle.Sand: return CYColor.sand
        case CYCardStyle.Lilac: return CYColor.lilac
        case CYCardStyle.Danger: return CYColor.dangerTint
        default: return CYColor.softFill
        }
    }
    tint: {
        switch (control.style) {
        case CYCardStyle.Mint: return CYColor.onMint
        case CYCardStyle.Sky: return CYColor.onSky
        case CYCardStyle.Sand: return CYColor.onSand
        case CYCardStyle.Lilac: return CYColor.onLilac
        case CYCardStyle.Danger: return CYColor.onDangerTint
        default: return CYColor.ink
        }
    }
    // The symbol's colour as drawn: the success colour while done.
    readonly property color foreground: control.done ? CYColor.success : control.tint

    symbol: control.systemImage
    size: 34
    symbolSize: control.size * 0.4
    help: control.label
}
