import QtQuick
import QtQuick.Window
import Rovudova.Design
import Rovudova.Sync

// The sharing dialog in a window of its own: closing the window closes the sheet.
Window {
    id: window
    objectName: "share.window"
    title: qsTr("Chia sẻ nhóm")
    flags: Qt.Dialog
    color: CYColor.background
    width: dialog.implicitWidth
    height: dialog.implicitHeight
    minimumWidth: dialog.implicitWidth
    minimumHeight: dialog.implicitHeight

    onVisibleChanged: {
        if (visible)
            dialog.reset()
    }
    onClosing: CloudShareSheet.close()

    CloudShareDialog {
        id: dialog
        anchors.fill: parent
    }
}
