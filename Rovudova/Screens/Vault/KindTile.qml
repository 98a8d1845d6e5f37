import QtQuick
import Rovudova.Design
import Rovudova.Screens.Vault

// The square badge of a stored key: the first letter of its provider on the colour of its
// kind, or the kind's symbol when no provider of the catalogue is known (and for ssh keys,
// which a terminal tells better than a letter). Any size: rows use 46, the safety screens 42
// and 40. The ink border keeps its width whatever the fill.
//   KindTile { kind: "apiKey"; service: "google"; size: 46 }
Item {
    id: tile

    property string kind: "other"
    property string service
    property real size: 46

    readonly property var look: SecretLook.tile(tile.kind, tile.service)
    readonly property string monogram: look.monogram
    readonly property string symbol: look.symbol
    readonly property int style: look.style
    readonly property color fill: {
        switch (tile.style) {
        case CYCardStyle.Mint: return CYColor.mint
        case CYCardStyle.Sky: return CYColor.sky
        case CYCardStyle.Sand: return CYColor.sand
        case CYCardStyle.Lilac: return CYColor.lilac
        default: return CYColor.softFill
        }
    }
    readonly property color foreground: {
        switch (tile.style) {
        case CYCardStyle.Mint: return CYColor.onMint
        case CYCardStyle.Sky: return CYColor.onSky
        case CYCardStyle.Sand: return CYColor.onSand
        case CYCardStyle.Lilac: return CYColor.onLilac
        default: return CYColor.ink
        }
    }

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    Rectangle {
        anchors.fill: parent
        radius: tile.size * 0.32
        color: tile.fill
        border.width: 1.5
        border.color: CYColor.ink
    }

    CYText {
        objectName: "monogram"
        anchors.centerIn: parent
        visible: tile.monogram.length > 0
        text: tile.monogram
        font: CYFont.display(Math.round(tile.size * 0.42), Font.Bold) // one-off: sized to the tile
        color: tile.foreground
    }

    CYIcon {
        objectName: "symbol"
        anchors.centerIn: parent
        visible: tile.monogram.length === 0
        name: tile.symbol
        size: tile.size * 0.38
        color: tile.foreground
    }
}
