import QtQuick
import Rovudova.Design
import Rovudova.Gallery
import Rovudova.Screens.Safety

// The scan history with one scan per badge (exposed, unsaved, stopped, clean; manual and
// automatic), and without any scan (no menu).
PageFrame {
    title: "Scan history sheet"

    Row {
        spacing: 16

        Repeater {
            model: ["full", "empty"]

            delegate: Rectangle {
                id: frame
                required property string modelData
                width: 642
                height: 560
                color: CYColor.background
                border.width: 1
                border.color: CYColor.line

                ScanHistorySheet {
                    anchors.fill: parent
                    anchors.margins: 1
                    model: GalleryVaults.history(frame.modelData)
                }
            }
        }
    }
}
