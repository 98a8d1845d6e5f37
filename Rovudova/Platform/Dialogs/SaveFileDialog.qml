import QtQuick
import QtQuick.Window
import QtQuick.Dialogs

// A save dialog in a window of its own, since the services ask for one whether or not a
// screen is open. The message is shown as the description of the one file filter, the only
// line of text a file dialog has room for. Closing the window cancels.
Window {
    id: host

    required property string dialogTitle
    required property string message
    required property string acceptLabel
    required property url folder
    required property url file
    required property string fileName
    required property QtObject answer

    property bool answered: false

    function finish(chosen) {
        if (answered)
            return
        answered = true
        answer.finish(chosen)
        host.close()
    }
    function present() {
        host.show()
        host.requestActivate()
        dialog.open()
    }

    title: dialogTitle
    flags: Qt.Dialog | Qt.WindowStaysOnTopHint
    width: 760
    height: 540

    onClosing: finish("")

    FileDialog {
        id: dialog
        objectName: "dialog"
        parentWindow: host
        title: host.dialogTitle
        fileMode: FileDialog.SaveFile
        acceptLabel: host.acceptLabel
        currentFolder: host.folder
        selectedFile: host.file
        nameFilters: [host.message + " (" + host.fileName + ")"]
        onAccepted: host.finish(selectedFile)
        onRejected: host.finish("")
    }
}
