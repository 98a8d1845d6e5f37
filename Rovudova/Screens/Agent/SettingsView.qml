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
    // After a language switch, where the page before it was scrolled to: held while the
    // columns are laid out, until the user scrolls.
    property real resumeScroll: 0

    function resumedY(): real {
        return Math.min(view.resumeScroll, Math.max(0, view.contentHeight - view.height))
    }

    Component.onCompleted: view.resumeScroll = view.model.takeResumeScroll()
    onContentHeightChanged: {
        if (view.resumeScroll > 0)
            view.contentY = view.resumedY()
    }
    // Scrolled by the user (wheel, drag or scroll bar): the page stays where they put it.
    onContentYChanged: {
        if (view.resumeScroll > 0 && Math.abs(view.contentY - view.resumedY()) > 0.5)
            view.resumeScroll = 0
    }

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
            scrolledTo: view.contentY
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
