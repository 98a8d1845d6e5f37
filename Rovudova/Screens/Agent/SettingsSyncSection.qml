import QtQuick
import QtQuick.Layouts
import Rovudova.Design

// The section "Đồng bộ": the cloud account and its key, the cloud switch with sync's status
// under it and a line per key that does not sync, the full re-upload, and the note on encryption. `model` is the screen's
// SettingsModel (the gallery hands it an object with the same properties and functions).
SettingsSection {
    id: section
    objectName: "settings.syncSection"

    required property var model

    title: qsTr("Đồng bộ")

    SettingsAccountRow {
        model: section.model
    }

    SettingsDivider {}

    SettingsToggleRow {
        title: qsTr("Đám mây")
        subtitle: section.model.syncStatusText
        checked: section.model.cloudSync
        switchName: "settings.cloudSwitch"
        onActivated: value => section.model.setCloudSync(value)
    }

    // The keys that do not sync, each on a line that names it.
    Repeater {
        model: section.model.syncProblems

        RowLayout {
            objectName: "settings.syncProblem"
            required property string modelData
            Layout.fillWidth: true
            Layout.bottomMargin: CYSpacing.sm
            spacing: CYSpacing.xs

            CYIcon {
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: CYSpacing.xxxs
                name: "exclamationmark.triangle.fill"
                size: 13
                color: CYColor.danger
            }
            CYText {
                Layout.fillWidth: true
                text: parent.modelData
                font: CYFont.appCaption
                color: CYColor.inkSecondary
                wrapMode: Text.Wrap
            }
        }
    }

    SettingsDivider {}

    RowLayout {
        objectName: "settings.resyncRow"
        Layout.fillWidth: true
        Layout.topMargin: CYSpacing.md
        Layout.bottomMargin: CYSpacing.md
        spacing: CYSpacing.sm

        ColumnLayout {
            Layout.fillWidth: true
            spacing: CYSpacing.xxxs

            CYText {
                Layout.fillWidth: true
                text: qsTr("Đồng bộ lại toàn bộ")
                font: CYFont.appCalloutSemibold
                wrapMode: Text.Wrap
            }
            CYText {
                Layout.fillWidth: true
                text: qsTr("Đẩy lại mọi key của bạn lên đám mây nếu máy kia thiếu key.")
                font: CYFont.appCaption
                color: CYColor.inkSecondary
                wrapMode: Text.Wrap
            }
        }

        CYPillButton {
            objectName: "settings.resync"
            text: qsTr("Đồng bộ lại")
            kind: CYPillButtonStyle.Outline
            compact: true
            enabled: section.model.resyncEnabled
            onClicked: section.model.resync()
        }
    }

    SettingsDivider {}

    RowLayout {
        objectName: "settings.note"
        Layout.fillWidth: true
        Layout.topMargin: CYSpacing.lg
        Layout.bottomMargin: CYSpacing.lg
        spacing: CYSpacing.xs

        CYIcon {
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: CYSpacing.xxxs
            name: "lock.shield"
            size: 14
            color: CYColor.inkSecondary
        }
        CYText {
            Layout.fillWidth: true
            text: qsTr("Mã hoá trên máy trước khi lên đám mây. Không máy chủ, không analytics.")
            font: CYFont.appCaption
            color: CYColor.inkSecondary
            wrapMode: Text.Wrap
        }
    }
}
