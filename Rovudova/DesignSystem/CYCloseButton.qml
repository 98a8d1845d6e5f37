import QtQuick
import Rovudova.Design

// The round close button of a sheet: "xmark" on the soft fill, 36 pixels across, with the
// tool tip and accessible name "Đóng". Escape clicks it (the sheet's cancel action).
//   CYCloseButton { onClicked: host.presented = false }
CYIconButton {
    id: control

    systemImage: "xmark"
    style: CYCardStyle.Surface
    size: 36
    symbolSize: 13
    label: qsTr("Đóng")

    CYKeyboardShortcut {
        button: control
        action: CYKeyboardShortcut.CancelAction
    }
}
