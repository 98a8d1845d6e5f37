import QtQuick
import Rovudova.Design
import Rovudova.Screens.Agent

// The settings' right column with notifications allowed (the card begins with the hot key) and
// refused (the hint and its divider first; no "Bật" on this desktop), beside the browser
// section stopped, failed (the system's message) and with "Cách cài" open.
PageFrame {
    title: "Cài đặt · Gợi ý, tiện ích trình duyệt"

    Grid {
        columns: 3
        spacing: 24

        Repeater {
            model: [{ denied: false }, { denied: true }]

            Column {
                id: column
                required property var modelData
                width: 420
                spacing: 12

                SettingsSuggestionsSection {
                    width: column.width
                    model: SettingsSample { notificationsDenied: column.modelData.denied }
                }
                SettingsAppearanceSection {
                    width: column.width
                    model: SettingsSample {}
                }
                SettingsGuideFooter {
                    width: column.width
                }
            }
        }

        Column {
            width: 420
            spacing: 12

            Repeater {
                model: [{ bridge: "stopped", open: false }, { bridge: "failed", open: false }, { bridge: "listening", open: true }]

                BrowserSettingsSection {
                    id: cell
                    required property var modelData
                    readonly property SettingsSample sample: SettingsSample { bridge: cell.modelData.bridge }
                    width: 420
                    stepsOpen: modelData.open
                    model: sample.browser
                }
            }
        }
    }
}
