import QtQuick
import QtQuick.Layouts
import Rovudova.Design

// The section "Gợi ý & phím tắt": while notifications are refused a hint (with "Bật" where the
// desktop has a page to allow them), then the hot key, the suggestions from copied keys, the
// Downloads watch, the sounds and the scan of the AI agents' histories. `model` is the screen's
// SettingsModel (the gallery hands it an object with the same properties and functions).
SettingsSection {
    id: section
    objectName: "settings.suggestionsSection"

    required property var model

    title: qsTr("Gợi ý & phím tắt")

    // Made only while notifications are refused: a hidden row in the card's layout left the
    // switches of the rows below placed for its height.
    Repeater {
        model: section.model.notificationsDenied ? [section] : []

        ColumnLayout {
            id: hint

            required property var modelData

            Layout.fillWidth: true
            spacing: 0

            RowLayout {
                objectName: "settings.notificationsHint"
                Layout.fillWidth: true
                Layout.topMargin: CYSpacing.lg
                Layout.bottomMargin: CYSpacing.lg
                spacing: CYSpacing.md

                CYIcon {
                    name: "bell.slash.fill"
                    color: CYColor.danger
                    size: 18
                }

                CYText {
                    Layout.fillWidth: true
                    text: qsTr("Thông báo đang bị tắt")
                    font: CYFont.appCalloutSemibold
                    wrapMode: Text.Wrap
                }

                CYPillButton {
                    objectName: "settings.notificationsOpen"
                    visible: hint.modelData.model.canOpenNotificationSettings
                    kind: CYPillButtonStyle.Primary
                    compact: true
                    text: qsTr("Bật")
                    onClicked: hint.modelData.model.openNotificationSettings()
                }
            }

            SettingsDivider {}
        }
    }

    SettingsToggleRow {
        title: section.model.hotKeyTitle
        checked: section.model.hotKeyOn
        switchName: "settings.hotKey"
        onActivated: value => section.model.setHotKeyOn(value)
    }

    SettingsDivider {}

    SettingsToggleRow {
        title: qsTr("Gợi ý lưu khi copy key")
        checked: section.model.suggestFromClipboard
        switchName: "settings.suggest"
        onActivated: value => section.model.setSuggestFromClipboard(value)
    }

    SettingsDivider {}

    SettingsToggleRow {
        title: qsTr("Canh tệp key trong Downloads")
        subtitle: qsTr("accessKeys.csv của AWS, service account Google, AuthKey .p8, .pem, .env")
        checked: section.model.watchDownloads
        switchName: "settings.watchDownloads"
        onActivated: value => section.model.setWatchDownloads(value)
    }

    SettingsDivider {}

    SettingsToggleRow {
        title: qsTr("Âm thanh khi gợi ý")
        checked: section.model.suggestSound
        switchName: "settings.suggestSound"
        onActivated: value => section.model.setSuggestSound(value)
    }

    SettingsDivider {}

    SettingsToggleRow {
        title: qsTr("Canh lịch sử AI agent")
        checked: section.model.scanEnabled
        switchName: "settings.scanEnabled"
        onActivated: value => section.model.setScanEnabled(value)
    }
}
