import QtQuick
import QtQuick.Layouts
import Rovudova.Design

// The section "Kết nối agent": the connect card, the AI applications on this computer, the
// project folders, the error line and the instruction text to copy by hand. `model` is the
// screen's AgentScreenModel (the gallery hands it an object with the same properties).
Column {
    id: section
    objectName: "agent.connectSection"

    property var model

    spacing: CYSpacing.sm

    CYSection {
        title: qsTr("Kết nối agent")
    }

    CYCard {
        width: section.width
        style: CYCardStyle.Surface
        radius: CYRadius.section
        padding: CYSpacing.xxl

        ColumnLayout {
            spacing: 0

            AgentConnectCard {
                Layout.fillWidth: true
                model: section.model
            }

            AgentDivider {}

            CYText {
                text: qsTr("ỨNG DỤNG AI TRÊN MÁY")
                font: CYFont.appCaptionBold
                color: CYColor.inkSecondary
            }

            Repeater {
                model: section.model.apps
                delegate: AgentAppRow {
                    Layout.fillWidth: true
                }
            }

            AgentDivider {}

            AgentProjectsBlock {
                Layout.fillWidth: true
                model: section.model
            }

            CYText {
                objectName: "agent.errorLine"
                Layout.fillWidth: true
                Layout.topMargin: CYSpacing.md
                visible: text.length > 0
                text: section.model.errorLine
                font: CYFont.appCaption
                color: CYColor.dangerText
                wrapMode: Text.Wrap
            }

            CYReveal {
                objectName: "agent.manual"
                Layout.fillWidth: true
                Layout.topMargin: CYSpacing.lg
                title: qsTr("Chép hướng dẫn thủ công")

                AgentInstructionsBlock {
                    width: parent.width
                    model: section.model
                }
            }
        }
    }
}
