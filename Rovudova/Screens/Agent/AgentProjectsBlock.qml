import QtQuick
import QtQuick.Layouts
import Rovudova.Design

// The project folders of the AI-applications card: the title with its count line and the add
// button, then one row per connected folder, each under a hairline. `model` is the screen's
// AgentScreenModel (the gallery hands it an object with the same properties).
ColumnLayout {
    id: block
    objectName: "agent.projects"

    required property var model
    // Each row gets its entry and this block: a delegate reads only its model data.
    readonly property var rows: block.model.projectRows.map(entry => ({ entry: entry, host: block }))

    spacing: CYSpacing.md

    RowLayout {
        Layout.fillWidth: true
        spacing: CYSpacing.lg

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            Layout.rightMargin: CYSpacing.sm
            spacing: CYSpacing.xxxs

            CYText {
                text: qsTr("THƯ MỤC DỰ ÁN")
                font: CYFont.appCaptionBold
                color: CYColor.inkSecondary
            }
            CYText {
                objectName: "agent.projectsCount"
                Layout.fillWidth: true
                text: block.model.projectsCountText
                font: CYFont.appCaption
                color: CYColor.inkSecondary
                wrapMode: Text.Wrap
            }
        }

        CYPillButton {
            id: add
            objectName: "agent.addProject"
            Layout.alignment: Qt.AlignTop
            text: qsTr("Thêm dự án…")
            kind: CYPillButtonStyle.Outline
            compact: true
            contentItem: CYPillLabel { button: add; symbol: "folder.badge.plus" }
            onClicked: block.model.addProject()
        }
    }

    Repeater {
        model: block.rows
        delegate: AgentProjectRow {
            Layout.fillWidth: true
        }
    }
}
