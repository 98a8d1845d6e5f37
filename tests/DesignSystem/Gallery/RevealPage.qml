import QtQuick
import Rovudova.Design

// A reveal as it is built (closed) and opened.
PageFrame {
    title: "CYReveal"

    Repeater {
        model: [false, true]

        CYCard {
            id: card
            required property bool modelData
            width: 460
            style: CYCardStyle.Surface
            radius: 28
            padding: 16

            CYReveal {
                title: "Chép hướng dẫn thủ công"
                open: card.modelData

                Rectangle {
                    width: parent.width
                    implicitHeight: body.implicitHeight + 28
                    radius: 16
                    color: CYColor.line
                    CYSelectableText {
                        id: body
                        x: 14
                        y: 14
                        width: parent.width - 28
                        text: "## Secrets (Rovudova)\nAvailable: OPENAI_API_KEY, GITHUB_TOKEN"
                        font: CYFont.mono(11, Font.Medium)
                    }
                }
            }
        }
    }
}
