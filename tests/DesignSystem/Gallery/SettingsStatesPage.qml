import QtQuick
import Rovudova.Design
import Rovudova.Screens.Agent

// The sync section in each state of cloud sync and of the account, and the security section
// with stored values that are no option (120 s of auto-lock: no segment) and "Ngay".
PageFrame {
    title: "Cài đặt · Đồng bộ"

    Grid {
        columns: 3
        spacing: 24

        Repeater {
            model: [
                { sync: "off", account: "ready" },
                { sync: "ready", account: "ready" },
                { sync: "error", account: "ready" },
                { sync: "setup", account: "ready" },
                { sync: "waiting", account: "waiting" },
                { sync: "noAccount", account: "signedOut" },
                { sync: "reconnecting", account: "ready" },
                { sync: "problems", account: "ready" }
            ]

            SettingsSyncSection {
                id: cell
                required property var modelData
                width: 420
                model: SettingsSample { sync: cell.modelData.sync; account: cell.modelData.account }
            }
        }

        SettingsSecuritySection {
            width: 420
            model: SettingsSample { autoLockSeconds: 120; clipboardSeconds: 30 }
        }

        SettingsSecuritySection {
            width: 420
            model: SettingsSample { autoLockSeconds: 0; clipboardSeconds: 120 }
        }
    }
}
