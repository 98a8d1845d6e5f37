import QtQuick
import QtTest
import Rovudova.Design
import Rovudova.Screens.Agent

// The settings' right column over a plain model that records what the controls ask: the
// notification hint before the hot key only while notifications are refused, "Bật" only where
// the desktop can open its page, the switches, the language segments, the browser section's
// rows and buttons, and the guide button.
TestCase {
    id: test
    name: "SettingsTrailing"
    visible: true
    when: windowShown
    width: 900
    height: 1400

    function init() {
        failOnWarning(/.*/)
    }

    component Browser: QtObject {
        property string log
        property bool on: true
        property string statusText: "Chỉ nghe trên máy này (127.0.0.1)"
        property var rows: [{ id: "a", browser: "Chrome", detail: "Kết nối hôm qua · ID abc" },
                            { id: "b", browser: "Brave", detail: "Kết nối 3 phút trước · ID xyz" }]
        function setOn(value) { log += "bridge=" + value + ";" }
        function unpair(id) { log += "unpair=" + id + ";" }
        function installChromeExtension() { log += "install;" }
    }

    component Recorder: QtObject {
        property string log
        property bool notificationsDenied: false
        property bool canOpenNotificationSettings: false
        property string hotKeyTitle: "Phím tắt lưu nhanh Ctrl+Alt+K"
        property bool hotKeyOn: true
        property bool suggestFromClipboard: true
        property bool watchDownloads: true
        property bool suggestSound: true
        property bool scanEnabled: true
        property var languageOptions: ["system", "vi", "en"]
        property var languageTitles: ["Theo máy", "Tiếng Việt", "English"]
        property string languageChoice: "system"
        property var themeOptions: ["system", "light", "dark"]
        property var themeTitles: ["Theo máy", "Sáng", "Tối"]
        property string themeChoice: "system"
        property Browser browser: Browser {}

        function setHotKeyOn(value) { log += "hotKey=" + value + ";" }
        function setSuggestFromClipboard(value) { log += "suggest=" + value + ";" }
        function setWatchDownloads(value) { log += "downloads=" + value + ";" }
        function setSuggestSound(value) { log += "sound=" + value + ";" }
        function setScanEnabled(value) { log += "scan=" + value + ";" }
        function setLanguage(value) { log += "language=" + value + ";" }
        function setTheme(value) { log += "theme=" + value + ";" }
        function openGuide() { log += "guide;" }
        function openNotificationSettings() { log += "notifications;" }
    }

    Component {
        id: column
        Column {
            id: trailing
            property Recorder model: Recorder {}
            width: 440
            spacing: 12
            SettingsSuggestionsSection { width: 440; model: trailing.model }
            BrowserSettingsSection { width: 440; model: trailing.model.browser }
            SettingsAppearanceSection { width: 440; model: trailing.model }
            SettingsGuideFooter { width: 440; onOpenGuide: trailing.model.openGuide() }
        }
    }

    function make(denied, canOpen) {
        const made = createTemporaryObject(column, test)
        verify(made)
        made.model.notificationsDenied = denied
        made.model.canOpenNotificationSettings = canOpen
        waitForRendering(made)
        return made
    }

    // The rows of the suggestions card the user sees, top to bottom.
    function shownRows(made) {
        const section = findChild(made, "settings.suggestionsSection")
        const rows = []
        for (let i = 0; i < section.rows.length; ++i) {
            const item = section.rows[i]
            if (!item.visible || item.height <= 0)
                continue
            // The hint comes as one item holding its row and divider.
            if (item.children.length === 2 && item.children[0].objectName === "settings.notificationsHint")
                rows.push(item.children[0], item.children[1])
            else
                rows.push(item)
        }
        rows.sort((a, b) => a.mapToItem(section, 0, 0).y - b.mapToItem(section, 0, 0).y)
        return rows
    }

    function test_hint_data() {
        return [
            { tag: "allowed", denied: false, canOpen: false, first: ["Phím tắt lưu nhanh Ctrl+Alt+K"] },
            { tag: "refused", denied: true, canOpen: false, first: ["settings.notificationsHint", "divider", "Phím tắt lưu nhanh Ctrl+Alt+K"] },
            { tag: "refused where the desktop has a page", denied: true, canOpen: true,
              first: ["settings.notificationsHint", "divider", "Phím tắt lưu nhanh Ctrl+Alt+K"] }
        ]
    }

    function test_hint(data) {
        const made = make(data.denied, data.canOpen)
        const rows = shownRows(made)
        for (let i = 0; i < data.first.length; ++i) {
            const row = rows[i]
            const seen = row.objectName.length > 0 ? row.objectName
                       : row.implicitHeight === 1 ? "divider" : row.title
            compare(seen, data.first[i], "row " + i)
        }
        const open = findChild(made, "settings.notificationsOpen")
        compare(open !== null && open.visible, data.denied && data.canOpen)
        if (open !== null && open.visible) {
            mouseClick(open)
            compare(made.model.log, "notifications;")
        }
    }

    function test_switchesAsk() {
        const made = make(false, false)
        for (const name of ["settings.hotKey", "settings.suggest", "settings.watchDownloads", "settings.suggestSound",
                            "settings.scanEnabled", "settings.browserSwitch"]) {
            const control = findChild(made, name)
            verify(control.checked, name)
            mouseClick(control)
            verify(control.checked, name)
        }
        compare(made.model.log, "hotKey=false;suggest=false;downloads=false;sound=false;scan=false;")
        compare(made.model.browser.log, "bridge=false;")
    }

    function test_appearanceAndGuide() {
        const made = make(false, false)
        const english = findChild(made, "settings.language.en")
        compare(english.text, "English")
        verify(findChild(made, "settings.language.system").selected)
        mouseClick(english)
        mouseClick(findChild(made, "settings.theme.dark"))
        mouseClick(findChild(made, "settings.guide"))
        compare(made.model.log, "language=en;theme=dark;guide;")
    }

    function test_browserRows() {
        const made = make(false, false)
        const section = findChild(made, "settings.browserSection")
        compare(findChild(section, "settings.browserStatus").text, "Chỉ nghe trên máy này (127.0.0.1)")
        const unpair = findChild(section, "settings.unpair")
        verify(unpair)
        mouseClick(unpair)
        compare(made.model.browser.log, "unpair=a;")
        made.model.browser.rows = []
        waitForRendering(section)
        compare(findChild(section, "settings.unpair"), null)
        mouseClick(findChild(section, "settings.installChrome"))
        compare(made.model.browser.log, "unpair=a;install;")
        // "Cách cài" starts closed and opens on its title.
        const steps = findChild(section, "settings.installSteps")
        verify(!steps.open)
        mouseClick(steps.header)
        verify(steps.open)
    }
}
