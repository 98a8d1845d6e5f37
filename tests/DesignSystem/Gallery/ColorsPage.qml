import QtQuick
import Rovudova.Design

// Every colour token: swatch, name and value in the theme being drawn, then the four tint pairs
// and mint with their text colours.
PageFrame {
    title: "Colour tokens"

    Grid {
        columns: 3
        columnSpacing: 36
        rowSpacing: 12

        Repeater {
            model: CYColor.names

            Row {
                id: token
                required property string modelData
                spacing: 12

                Rectangle {
                    width: 44
                    height: 44
                    radius: 12
                    color: CYColor[token.modelData]
                    border.color: CYColor.line
                    border.width: 1
                }

                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2

                    CYText {
                        text: token.modelData
                        font: CYFont.appText(14, Font.Bold)
                    }

                    CYText {
                        text: String(CYColor[token.modelData]).toUpperCase()
                        font: CYFont.mono(12)
                        color: CYColor.inkSecondary
                    }
                }
            }
        }
    }

    Row {
        spacing: 12

        Repeater {
            model: [
                { fill: "mint", ink: "onMint" },
                { fill: "sky", ink: "onSky" },
                { fill: "sand", ink: "onSand" },
                { fill: "lilac", ink: "onLilac" },
                { fill: "dangerTint", ink: "onDangerTint" },
                { fill: "ink", ink: "background" },
            ]

            Rectangle {
                id: pair
                required property var modelData
                width: 150
                height: 64
                radius: 22
                color: CYColor[modelData.fill]

                CYText {
                    anchors.centerIn: parent
                    horizontalAlignment: Text.AlignHCenter
                    text: pair.modelData.ink + "\non " + pair.modelData.fill
                    font: CYFont.appText(13, Font.DemiBold)
                    color: CYColor[pair.modelData.ink]
                }
            }
        }
    }
}
