import QtQuick
import Rovudova.Design
import Rovudova.Screens.Agent

// The settings tab: security and sync on the left; the right column holds the suggestions,
// the browser extension, the appearance and the guide. Built afresh for every showing; it
// starts nothing when shown: every control stores its setting, and a switch that drives a
// service then starts or stops it.
CYColumnsPage {
    id: view
    objectName: "settings.page"
    title: qsTr("Cài đặt")

    readonly property SettingsModel model: SettingsModel {}

    leading: [
        SettingsSecuritySection {
            model: view.model
        },

        SettingsSyncSection {
            model: view.model
        }
    ]

    trailing: [
        SettingsSuggestionsSection {
            model: view.model
        },

        BrowserSettingsSection {
            model: view.model.browser
        },

        SettingsAppearanceSection {
            model: view.model
        },

        SettingsGuideFooter {
            onOpenGuide: view.model.openGuide()
        }
    ]

    CYSheetHost {
        presented: view.model.codeShown
        dismissable: false

        RecoveryCodeSheet {
            groups: view.model.codeGroups
            onDone: view.model.closeCode()
        }
    }

    CYSheetHost {
        presented: view.model.entryShown
        onOpened: entry.reset()

        RecoveryCodeEntrySheet {
            id: entry
            error: view.model.entryError
            busy: view.model.entryBusy
            onConfirm: text => view.model.enterCode(text)
            onCancel: view.model.closeCodeEntry()
        }
    }
}
