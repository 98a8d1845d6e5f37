import QtQuick
import QtQuick.Controls.Basic
import Rovudova.App
import Rovudova.Design

// The main window "main": the menu bar with the application's commands over the root view.
// The desktop draws the title bar. Closing it destroys the whole content (MainWindow in C++
// builds a new window when it is opened again).
ApplicationWindow {
    id: window

    readonly property alias root: appRoot

    objectName: "main"
    title: qsTr("Rovudova")
    width: 1120
    height: 760
    minimumWidth: 1040
    minimumHeight: 640
    color: CYColor.background

    palette.window: CYColor.background
    palette.windowText: CYColor.ink
    palette.base: CYColor.surface
    palette.text: CYColor.ink
    palette.button: CYColor.background
    palette.buttonText: CYColor.ink
    palette.highlight: CYColor.mint
    palette.highlightedText: CYColor.onMint
    palette.mid: CYColor.line
    palette.light: CYColor.surface
    palette.dark: CYColor.line
    palette.midlight: CYColor.softFill

    // None over the lock screen. Hidden, its chords still work: Ctrl+Q quits from there.
    menuBar: AppMenuBar {
        visible: appRoot.screen !== "lock"
    }

    AppRootView {
        id: appRoot
        anchors.fill: parent
    }

    ToastHost {}
}
