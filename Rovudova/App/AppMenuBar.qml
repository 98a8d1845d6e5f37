import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Rovudova.App
import Rovudova.Design

// The application's commands, with the Linux chords: Ctrl+N, Ctrl+Alt+P, Ctrl+Shift+V, and
// Ctrl+Shift+L to lock (Ctrl+Alt+L and Super+L lock the whole screen on common desktops),
// Ctrl+Q to quit. Each item shows its chord at its trailing edge, as desktop menus do.
MenuBar {
    id: bar
    objectName: "appMenuBar"

    font: CYFont.appFootnoteRegular

    // The width of a menu whose items show their chords: its widest item's, 200 at least.
    function widthOf(menu: Menu): real {
        let widest = 200
        for (let i = 0; i < menu.count; ++i) {
            const item = menu.itemAt(i)
            if (item)
                widest = Math.max(widest, item.implicitWidth)
        }
        return widest + menu.leftPadding + menu.rightPadding
    }

    AppCommands {
        id: commands
    }

    // A menu item with its action's chord right-aligned after the text, in the secondary ink.
    component ChordItem: MenuItem {
        id: item

        // The chord as the action was given it ("Ctrl+N"); "" for an item without one.
        readonly property string chord: item.action && item.action.shortcut ? String(item.action.shortcut) : ""
        readonly property color ink: item.highlighted ? item.palette.highlightedText : item.palette.windowText

        font: CYFont.appFootnoteRegular
        implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                                implicitContentWidth + leftPadding + rightPadding)

        contentItem: RowLayout {
            spacing: CYSpacing.gutter

            CYText {
                objectName: "menuLabel"
                Layout.fillWidth: true
                text: item.text
                font: item.font
                color: item.ink
                opacity: item.enabled ? 1 : 0.4
            }
            CYText {
                objectName: "menuChord"
                visible: item.chord !== ""
                text: item.chord
                font: item.font
                color: item.ink
                opacity: item.enabled ? 0.6 : 0.3
            }
        }
    }

    Menu {
        id: fileMenu
        title: qsTr("Tệp")
        font: bar.font
        width: bar.widthOf(fileMenu)
        delegate: Component { ChordItem {} }

        Action {
            text: qsTr("Thêm key mới")
            shortcut: "Ctrl+N"
            onTriggered: AppRouter.requestQuickSave(null)
        }
        Action {
            text: qsTr("Tạo mật khẩu mạnh")
            shortcut: "Ctrl+Alt+P"
            onTriggered: AppRouter.generatePasswordCommand()
        }
        Action {
            text: qsTr("Lưu nhanh từ clipboard")
            shortcut: "Ctrl+Shift+V"
            onTriggered: commands.quickSaveFromClipboard()
        }
        MenuSeparator {}
        Action {
            text: qsTr("Thoát Rovudova")
            shortcut: "Ctrl+Q"
            onTriggered: commands.quit()
        }
    }

    Menu {
        id: vaultMenu
        title: qsTr("Kho khoá")
        font: bar.font
        width: bar.widthOf(vaultMenu)
        delegate: Component { ChordItem {} }

        Action {
            text: qsTr("Khoá ngay")
            shortcut: "Ctrl+Shift+L"
            onTriggered: AppRouter.lockNow()
        }
        Action {
            text: qsTr("Quét lịch sử AI agent")
            shortcut: "Ctrl+Shift+R"
            enabled: commands.canScan
            onTriggered: commands.scanHistory()
        }
    }

    Menu {
        id: helpMenu
        title: qsTr("Trợ giúp")
        font: bar.font
        width: bar.widthOf(helpMenu)
        delegate: Component { ChordItem {} }

        Action {
            text: qsTr("Hướng dẫn nhanh Rovudova")
            onTriggered: AppRouter.showGuide = true
        }
    }
}
