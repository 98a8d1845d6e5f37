import QtQuick
import QtQuick.Controls.Basic
import Rovudova.App
import Rovudova.Design

// The application's commands, with the Linux chords: Ctrl+N, Ctrl+Alt+P, Ctrl+Shift+V, and
// Ctrl+Shift+L to lock (Ctrl+Alt+L and Super+L lock the whole screen on common desktops),
// Ctrl+Q to quit.
MenuBar {
    id: bar
    objectName: "appMenuBar"

    font: CYFont.appText(13)

    AppCommands {
        id: commands
    }

    Menu {
        title: qsTr("Tệp")
        font: bar.font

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
        title: qsTr("Kho khoá")
        font: bar.font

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
        title: qsTr("Trợ giúp")
        font: bar.font

        Action {
            text: qsTr("Hướng dẫn nhanh Rovudova")
            onTriggered: AppRouter.showGuide = true
        }
    }
}
