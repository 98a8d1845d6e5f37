import QtQuick
import QtQuick.Layouts
import Rovudova.Design
import Rovudova.Screens.Vault
import Rovudova.Screens.Safety

// One file of an open cleanup card: its name and folder, date and size, a button that shows
// it in the file manager and one that moves it alone to the Trash, at once. Its entry comes
// from CleanupSheetModel.items (an item's files).
ColumnLayout {
    id: row

    required property var modelData
    readonly property CleanupSheetModel host: row.modelData.host

    spacing: 0

    RowLayout {
        spacing: CYSpacing.md
        Layout.topMargin: CYSpacing.sm
        Layout.bottomMargin: CYSpacing.sm
        Layout.fillWidth: true

        CYIcon {
            name: "doc"
            size: 12
            color: CYColor.inkSecondary
        }

        ColumnLayout {
            spacing: CYSpacing.xxxs
            Layout.fillWidth: true

            CYText {
                objectName: "fileName"
                text: row.modelData.name
                font: CYFont.appCaptionSemibold
                elide: Text.ElideMiddle
                maximumLineCount: 1
                Layout.fillWidth: true
            }
            CYText {
                objectName: "fileFolder"
                text: row.modelData.folder
                font: CYFont.monoMicro
                color: CYColor.inkSecondary
                elide: Text.ElideMiddle
                maximumLineCount: 1
                Layout.fillWidth: true
            }
        }

        CYText {
            text: row.modelData.date
            font: CYFont.appCaption
            color: CYColor.inkSecondary
            Layout.leftMargin: CYSpacing.sm
        }

        CYText {
            text: row.modelData.sizeText
            font: CYFont.appCaptionBold
            horizontalAlignment: Text.AlignRight
            Layout.preferredWidth: 70
        }

        CYRoundButton {
            objectName: "safety.cleanupItem." + row.modelData.itemId + ".file." + row.modelData.index + ".reveal"
            size: 24
            symbol: "magnifyingglass"
            symbolSize: 13
            tint: CYColor.inkSecondary
            help: qsTr("Hiện trong trình quản lý tệp")
            onClicked: row.host.revealFile(row.modelData.path)
        }

        CYRoundButton {
            objectName: "safety.cleanupItem." + row.modelData.itemId + ".file." + row.modelData.index + ".trash"
            size: 24
            symbol: "trash"
            symbolSize: 13
            tint: CYColor.danger
            busy: row.modelData.busy
            enabled: !row.modelData.busy
            help: qsTr("Chuyển tệp này vào Thùng rác")
            onClicked: row.host.trashFile(row.modelData.path)
        }
    }

    Rectangle {
        implicitHeight: 1
        color: CYColor.softFill
        Layout.fillWidth: true
    }
}
