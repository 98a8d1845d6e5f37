import QtQuick
import QtQuick.Layouts
import Rovudova.Design

// The instruction text for agents that Rovudova does not reach by itself, with its copy button.
ColumnLayout {
    id: block

    // The screen's AgentScreenModel, or an object with the same properties.
    required property var model

    spacing: CYSpacing.md

    CYPillButton {
        id: copy
        objectName: "agent.copyInstructions"
        kind: CYPillButtonStyle.Outline
        compact: true
        text: qsTr("Chép hướng dẫn")
        confirms: true
        contentItem: CYPillLabel { button: copy; symbol: "doc.on.doc" }
        onClicked: block.model.copyInstructions()
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: text.implicitHeight + 28
        radius: CYRadius.medium
        color: CYColor.line

        CYSelectableText {
            id: text
            objectName: "agent.instructions"
            x: 14
            y: 14
            width: parent.width - 28
            text: block.model.instructions
            font: CYFont.monoSmall
        }
    }
}
