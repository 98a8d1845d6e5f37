import QtQuick
import Rovudova.Design

// The small tile of a detected key: the first character of its provider's name (else of its
// kind's label), as it stands, on the colours of its kind.
//   KindTileSmall { kind: "token"; letter: "G" }
Item {
    id: tile

    property string kind: "other"
    property string letter

    implicitWidth: 34
    implicitHeight: 34
    width: 34
    height: 34

    Rectangle {
        anchors.fill: parent
        radius: CYRadius.small
        color: {
            switch (tile.kind) {
            case "apiKey": return CYColor.mint
            case "token": return CYColor.sky
            case "password": return CYColor.sand
            case "sshKey": return CYColor.lilac
            default: return CYColor.softFill
            }
        }
        border.width: 1.5
        border.color: CYColor.ink
    }

    CYText {
        anchors.centerIn: parent
        text: tile.letter
        font: CYFont.display(14, Font.Bold) // one-off: the letter sized to its tile
        color: {
            switch (tile.kind) {
            case "apiKey": return CYColor.onMint
            case "token": return CYColor.onSky
            case "password": return CYColor.onSand
            case "sshKey": return CYColor.onLilac
            default: return CYColor.ink
            }
        }
    }
}
