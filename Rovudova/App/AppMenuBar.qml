import QtQuick
import QtQuick.Controls.Basic
import Rovudova.App
import Rovudova.Design

// The application's commands, with the Linux chords: Ctrl+Shift+L locks (Ctrl+Alt+L and
// Super+L lock the whole screen on common desktops).
MenuBar {
    id: bar

    // The root view on screen, or null while the lock screen shows.
    property Item rootView

    font: CYFont.appText(13)

    AppCommands {
        id: commands
    }

    Menu {
        title: qsTr("Kho khoá")
        font: bar.font

        Action {
            text: qsTr("Khoá ngay")
            shortcut: "Ctrl+Shift+L"
            onTriggered: commands.lockNow()
        }
        Action {
            text: qsTr("Quét lịch sử AI agent")
            shortcut: "Ctrl+Shift+R"
            // Comes with the leak scanner.
            enabled: commands.canScan
            onTriggered: commands.scanHistory()
        }
    }
}
