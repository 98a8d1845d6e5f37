import QtQuick
import Rovudova.Design

// The section "Bảo mật": unlocking, the auto-lock delay, how long a copied key stays on the
// clipboard and whether a quick save clears it. `model` is the screen's SettingsModel (the
// gallery hands it an object with the same properties and functions).
SettingsSection {
    id: section
    objectName: "settings.securitySection"

    required property var model

    title: qsTr("Bảo mật")

    SettingsToggleRow {
        title: section.model.lockTitle
        checked: section.model.requireUnlock
        switchName: "settings.requireUnlock"
        onActivated: value => section.model.setRequireUnlock(value)
    }

    SettingsDivider {}

    SettingsSegmentedRow {
        title: qsTr("Tự khoá sau khi rời app")
        options: section.model.autoLockOptions
        titles: section.model.autoLockTitles
        selection: section.model.autoLockSeconds
        segmentedName: "settings.autoLock"
        onActivated: value => section.model.setAutoLockSeconds(value)
    }

    SettingsDivider {}

    SettingsSegmentedRow {
        title: qsTr("Xoá clipboard sau")
        options: section.model.clipboardOptions
        titles: section.model.clipboardTitles
        selection: section.model.clipboardSeconds
        segmentedName: "settings.clipboardSeconds"
        onActivated: value => section.model.setClipboardSeconds(value)
    }

    SettingsDivider {}

    SettingsToggleRow {
        title: qsTr("Xoá clipboard sau khi lưu")
        checked: section.model.clearAfterQuickSave
        switchName: "settings.clearAfterSave"
        onActivated: value => section.model.setClearAfterQuickSave(value)
    }
}
