import QtQuick
import Rovudova.Design

// The section "Giao diện": the language (a language's own name reads the same in every
// language) and the colours. A stored value that is none of the options selects "Theo máy".
// `model` is the screen's SettingsModel (or the gallery's stand-in).
SettingsSection {
    id: section
    objectName: "settings.appearanceSection"

    required property var model
    // Where the page is scrolled to: the page built again in the new language starts there.
    property real scrolledTo: 0

    title: qsTr("Giao diện")

    SettingsSegmentedRow {
        title: qsTr("Ngôn ngữ")
        options: section.model.languageOptions
        titles: section.model.languageTitles
        selection: section.model.languageChoice
        segmentedName: "settings.language"
        onActivated: value => section.model.setLanguage(value, section.scrolledTo)
    }

    SettingsDivider {}

    SettingsSegmentedRow {
        title: qsTr("Màu")
        options: section.model.themeOptions
        titles: section.model.themeTitles
        selection: section.model.themeChoice
        segmentedName: "settings.theme"
        onActivated: value => section.model.setTheme(value)
    }
}
