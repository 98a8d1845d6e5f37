import QtQuick
import QtQuick.Window
import Rovudova.Auth

// The password prompt in a window of its own, kept above the others: the question often
// comes while the user works in a terminal. Closing the window cancels.
Window {
    id: window

    required property PasswordPrompt prompt

    title: "Rovudova"
    flags: Qt.Dialog | Qt.WindowStaysOnTopHint
    width: 400
    height: Math.max(pane.implicitHeight, 200)
    minimumWidth: 320
    minimumHeight: pane.implicitHeight

    onClosing: pane.cancel()

    PasswordPromptPane {
        id: pane
        anchors.fill: parent
        prompt: window.prompt
    }
}
