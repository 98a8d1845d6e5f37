import QtQuick
import QtQuick.Layouts
import Rovudova.Design

// The instruction text for agents that Rovudova does not reach by itself, with its copy button.
ColumnLayout {
    id: block

    // The screen's AgentScreenModel, or an object with the same properties.
    required property var model

    spacing: 10

    CYPillButton {
        id: copy
        objectName: "agent.copyInstructions"
        // The done look for 1.5 s after the newest copy.
        property bool done: false
        kind: CYPillButtonStyle.Outline
        compact: true
        text: done ? qsTr("Đã chép") : qsTr("Chép hướng dẫn")
        contentItem: CYPillLabel { button: copy; symbol: copy.done ? "checkmark" : "doc.on.doc" }
        onClicked: {
            block.model.copyInstructions()
            copy.done = true
            reset.restart()
        }

        Timer {
            id: reset
            interval: 1500
            onTriggered: copy.done = false
        }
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
