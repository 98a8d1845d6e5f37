import QtQuick
import Rovudova.Design

// Flows of chips in 150, 300 and 520 pixels, one offered no width (a single line), and a
// chip wider than its flow.
PageFrame {
    title: "Flow"

    component Chip: Rectangle {
        property alias label: text.text
        implicitWidth: text.implicitWidth + 24
        implicitHeight: 30
        radius: 15
        color: CYColor.sky

        CYText {
            id: text
            anchors.centerIn: parent
            font: CYFont.appText(13, Font.DemiBold)
            color: CYColor.onSky
        }
    }

    component Sample: Column {
        id: sample
        property alias label: caption.text
        property real flowWidth
        property bool oversized: false
        spacing: 6

        CYText {
            id: caption
            font: CYFont.appCaption
            color: CYColor.inkSecondary
        }

        Rectangle {
            width: flow.width
            height: flow.height
            color: "transparent"
            border.color: CYColor.line

            CYFlow {
                id: flow
                width: sample.flowWidth > 0 ? sample.flowWidth : implicitWidth
                spacing: 8

                Chip { label: "Chữ số" }
                Chip { label: "Ký hiệu" }
                Chip { label: "Tránh ký tự dễ nhầm" }
                Chip {
                    visible: sample.oversized
                    label: "Một con chip rất dài, rộng hơn cả hàng của nó"
                }
                Chip { label: "OPENAI_API_KEY" }
                Chip { label: "AWS" }
            }
        }
    }

    Sample { label: "150 pixels"; flowWidth: 150 }
    Sample { label: "300 pixels"; flowWidth: 300 }
    Sample { label: "520 pixels"; flowWidth: 520 }
    Sample { label: "no width offered: one line"; flowWidth: 0 }
    Sample { label: "a chip wider than 200 pixels"; flowWidth: 200; oversized: true }
}
