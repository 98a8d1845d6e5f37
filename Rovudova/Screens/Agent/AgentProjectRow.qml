import QtQuick
import QtQuick.Layouts
import Rovudova.Design

// One connected project folder: a hairline, then its symbol, its name and "files · when", and
// its menu (show in the file manager, write again, disconnect). A row of AgentProjectsBlock:
// `modelData` is { entry: {path, name, detail}, host: the block }.
ColumnLayout {
    id: row

    required property var modelData
    readonly property var entry: modelData.entry
    readonly property var host: modelData.host

    objectName: "agent.project." + row.entry.name
    spacing: CYSpacing.md

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: CYColor.line
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: CYSpacing.sm
        Layout.bottomMargin: CYSpacing.sm
        spacing: CYSpacing.lg

        Rectangle {
            implicitWidth: 28
            implicitHeight: 28
            radius: width / 2
            color: CYColor.line

            CYIcon {
                anchors.centerIn: parent
                name: "folder.fill"
                size: 13
                color: CYColor.ink
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: CYSpacing.xxxs

            CYText {
                Layout.fillWidth: true
                text: row.entry.name
                font: CYFont.appFootnoteBold
                elide: Text.ElideMiddle
            }
            CYText {
                objectName: "agent.projectDetail"
                Layout.fillWidth: true
                text: row.entry.detail
                font: CYFont.appCaption
                color: CYColor.inkSecondary
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }

        CYPopMenu {
            id: menu
            objectName: "agent.projectMenu"
            menuWidth: 260
            Accessible.name: qsTr("Thêm")

            contentItem: CYMenuFace {
                size: 30
                symbolSize: 13
            }

            sections: [
                CYMenuSection {
                    CYMenuItem {
                        title: qsTr("Mở trong trình quản lý tệp")
                        icon: "folder"
                        onTriggered: row.host.model.revealProject(row.entry.path)
                    }
                    CYMenuItem {
                        title: qsTr("Ghi lại hướng dẫn")
                        icon: "arrow.clockwise"
                        onTriggered: row.host.model.rewriteProject(row.entry.path)
                    }
                },
                CYMenuSection {
                    CYMenuItem {
                        title: qsTr("Bỏ kết nối")
                        icon: "xmark"
                        detail: qsTr("không xoá tệp trong dự án")
                        destructive: true
                        onTriggered: row.host.model.removeProject(row.entry.path)
                    }
                }
            ]
        }
    }
}
