import QtQuick
import Rovudova.Design
import Rovudova.Screens.Agent

// The settings tab at 1100 pixels (wide) and at 600 (narrow): synced a moment ago, the
// account's key on this computer, notifications allowed, the browser bridge listening with two
// extensions paired.
PageFrame {
    title: "Cài đặt"

    Repeater {
        model: [{ width: 1100, height: 1240, wide: true }, { width: 600, height: 2300, wide: false }]

        Column {
            id: sample
            required property var modelData
            readonly property SettingsSample settings: SettingsSample {}
            spacing: 6

            CYText {
                text: sample.modelData.width + " px"
                font: CYFont.displayHeadline
            }

            Rectangle {
                width: sample.modelData.width
                height: sample.modelData.height
                color: "transparent"
                border.color: CYColor.line
                CYLayout.isWide: sample.modelData.wide
                CYLayout.systemBars: true

                CYColumnsPage {
                    anchors.fill: parent
                    anchors.margins: 1
                    title: qsTranslate("SettingsView", "Cài đặt")
                    leading: [
                        SettingsSecuritySection {
                            model: SettingsSample {}
                        },
                        SettingsSyncSection {
                            model: SettingsSample {}
                        }
                    ]
                    trailing: [
                        SettingsSuggestionsSection {
                            model: SettingsSample {}
                        },
                        BrowserSettingsSection {
                            model: sample.settings.browser
                        },
                        SettingsAppearanceSection {
                            model: SettingsSample {}
                        },
                        SettingsGuideFooter {}
                    ]
                }
            }
        }
    }
}
