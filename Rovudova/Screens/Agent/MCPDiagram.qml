import QtQuick
import Rovudova.Design

// How AI applications reach the vault: through an MCP tool that passes key names only.
// `proofSubtitle` is the second node's line: how the user approves, "· che giá trị".
Row {
    id: diagram
    objectName: "guide.mcpDiagram"

    property string proofSubtitle

    GuideDiagramNode {
        anchors.verticalCenter: parent.verticalCenter
        symbol: "sparkles"
        title: qsTr("App AI")
        subtitle: qsTr("Claude · Cursor · Codex")
        color: CYColor.lilac
        ink: CYColor.onLilac
    }

    GuideDiagramLink {
        anchors.verticalCenter: parent.verticalCenter
        width: 92
        caption: qsTr("chỉ tên key")

        Rectangle {
            width: toolText.implicitWidth + 16
            height: 24
            radius: height / 2
            color: CYColor.surface
            border.width: 1.5
            border.color: CYColor.ink

            CYText {
                id: toolText
                anchors.centerIn: parent
                text: qsTr("tool MCP")
                font: CYFont.appSmallBold
            }
        }
    }

    GuideDiagramNode {
        anchors.verticalCenter: parent.verticalCenter
        symbol: "lock.shield.fill"
        title: qsTr("Rovudova")
        subtitle: diagram.proofSubtitle
        color: CYColor.mint
        ink: CYColor.onMint
    }
}
