import QtQuick
import Rovudova.Design

// The two-column page at 1100 pixels (wide: the title over two columns) and at 600 (narrow:
// one column, the left column's cards first).
PageFrame {
    title: "CYColumnsPage"

    component Sample: CYCard {
        property alias label: caption.text
        style: CYCardStyle.Surface
        radius: 28
        padding: 16
        implicitHeight: 90
        CYText {
            id: caption
            font: CYFont.appText(14, Font.Bold)
        }
    }

    Repeater {
        model: [{ width: 1100, wide: true }, { width: 600, wide: false }]

        Column {
            id: sample
            required property var modelData
            spacing: 6

            CYText {
                text: sample.modelData.width + " px · isWide " + sample.modelData.wide
                font: CYFont.displayHeadline
            }

            Rectangle {
                width: sample.modelData.width
                height: 460
                border.color: CYColor.line
                color: "transparent"
                CYLayout.isWide: sample.modelData.wide
                CYLayout.systemBars: true

                CYColumnsPage {
                    anchors.fill: parent
                    anchors.margins: 1
                    title: "An toàn"
                    leading: [
                        Sample { label: "Trái 1"; style: CYCardStyle.Sky },
                        Sample { label: "Trái 2" }
                    ]
                    trailing: [
                        Sample { label: "Phải 1"; style: CYCardStyle.Lilac },
                        Sample { label: "Phải 2" }
                    ]
                }
            }
        }
    }
}
