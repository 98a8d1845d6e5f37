import QtQuick
import QtQuick.Layouts
import Rovudova.Design

// The section "Lần truy cập gần đây": the six newest key requests that reached the bridge,
// newest first, or a line saying there was none. `model` is the screen's BridgeSectionModel
// (the gallery hands it an object with the same properties).
Column {
    id: section
    objectName: "agent.accessSection"

    required property var model

    spacing: CYSpacing.sm

    CYSection {
        title: qsTr("Lần truy cập gần đây")
    }

    Rectangle {
        width: section.width
        implicitHeight: list.implicitHeight
        radius: CYRadius.section
        color: CYColor.surface

        ColumnLayout {
            id: list
            x: 16
            width: parent.width - 32
            spacing: 0

            CYText {
                objectName: "agent.accessEmpty"
                Layout.fillWidth: true
                Layout.topMargin: CYSpacing.xl
                Layout.bottomMargin: CYSpacing.xl
                visible: section.model.accessRows.length === 0
                text: qsTr("Chưa có lệnh cy hay tool MCP nào xin key.")
                font: CYFont.appFootnoteRegular
                color: CYColor.inkSecondary
                wrapMode: Text.Wrap
            }

            Repeater {
                model: section.model.accessRows

                RowLayout {
                    id: row
                    required property var modelData
                    objectName: "agent.accessRow"
                    Layout.fillWidth: true
                    Layout.topMargin: CYSpacing.md
                    Layout.bottomMargin: CYSpacing.md
                    spacing: CYSpacing.md

                    CYIcon {
                        name: row.modelData.allowed ? "checkmark.circle.fill" : "xmark.octagon.fill"
                        size: 15
                        color: row.modelData.allowed ? CYColor.success : CYColor.danger
                    }

                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: CYSpacing.xxxs

                        CYText {
                            Layout.fillWidth: true
                            text: row.modelData.name
                            font: CYFont.monoFootnoteSemibold
                            elide: Text.ElideRight
                        }
                        CYText {
                            Layout.fillWidth: true
                            visible: row.modelData.caller.length > 0
                            text: row.modelData.caller
                            font: CYFont.appCaption
                            color: CYColor.inkSecondary
                            elide: Text.ElideRight
                        }
                    }

                    ColumnLayout {
                        spacing: CYSpacing.xxxs

                        CYText {
                            Layout.alignment: Qt.AlignRight
                            text: row.modelData.reason
                            font: CYFont.appCaption
                        }
                        CYText {
                            Layout.alignment: Qt.AlignRight
                            text: row.modelData.time
                            font: CYFont.appCaption
                            color: CYColor.inkSecondary
                        }
                    }
                }
            }
        }
    }
}
