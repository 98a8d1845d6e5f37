import QtQuick
import Rovudova.Design
import Rovudova.Screens.Agent

// The Agent tab before anything is connected, at 1100 pixels (wide) and at 600 (narrow), the
// bridge running.
PageFrame {
    title: "Agent"

    Repeater {
        model: [{ width: 1100, height: 1000, wide: true }, { width: 600, height: 2000, wide: false }]

        Column {
            id: sample
            required property var modelData
            spacing: 6

            CYText {
                text: sample.modelData.width + " px"
                font: CYFont.displayHeadline
            }

            Rectangle {
                width: sample.modelData.width
                height: sample.modelData.height
                color: "transparent"
                border.color: CYColor.line
                CYLayout.isWide: sample.modelData.wide
                CYLayout.systemBars: true

                CYColumnsPage {
                    anchors.fill: parent
                    anchors.margins: 1
                    title: "Agent"
                    leading: [
                        AgentPasteBanner {},
                        AgentConnectSection {
                            model: AgentSample {}
                        }
                    ]
                    trailing: [
                        AgentBridgeSection {
                            model: BridgeSample {}
                        },
                        AgentAccessSection {
                            model: BridgeSample { access: "empty" }
                        }
                    ]
                }
            }
        }
    }
}
