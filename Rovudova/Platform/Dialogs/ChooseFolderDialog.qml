import QtQuick
import QtQuick.Window
import QtQuick.Dialogs

// A folder dialog in a window of its own, since the services ask for one whether or not a
// screen is open. The message takes the dialog's title line, the one line of text a folder
// dialog shows above its list. Accepting a list without folders chooses the folder shown.
// Closing the window cancels.
Window {
    id: host

    required property string dialogTitle
    required property string message
    required property string acceptLabel
    required property url folder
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

    FolderDialog {
        id: dialog
        objectName: "dialog"
        parentWindow: host
        title: host.message
        acceptLabel: host.acceptLabel
        rejectLabel: qsTr("Huỷ")
        currentFolder: host.folder
        onAccepted: host.finish(selectedFolder.toString() !== "" ? selectedFolder : currentFolder)
        onRejected: host.finish("")
    }
}
