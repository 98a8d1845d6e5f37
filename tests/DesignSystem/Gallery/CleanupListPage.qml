import QtQuick
import Rovudova.Design
import Rovudova.Gallery
import Rovudova.Screens.Safety

// The cleanup sheet's list on a nearly full disk, the leaked-key files open with one of them
// being moved, beside the confirmation of the whole group of leaked-key files.
PageFrame {
    title: "Cleanup list"

    Row {
        spacing: 16

        Rectangle {
            width: 682
            height: 1250
            color: CYColor.background
            border.width: 1
            border.color: CYColor.line

            CleanupSheet {
                anchors.fill: parent
                anchors.margins: 1
                model: GalleryVaults.cleanupSheet("list")
            }
        }

        Rectangle {
            id: confirmFrame
            readonly property CleanupSheetModel asking: GalleryVaults.cleanupSheet("list", "leaks")
            width: confirmSheet.width + 2
            height: confirmSheet.height + 2
            color: CYColor.background
            border.width: 1
            border.color: CYColor.line

            CYConfirmSheet {
                id: confirmSheet
                x: 1
                y: 1
                title: confirmFrame.asking.confirmTitle
                message: confirmFrame.asking.confirmMessage
                confirm: qsTr("Chuyển vào Thùng rác")
                mood: BeChot.Happy
            }
        }
    }
}
