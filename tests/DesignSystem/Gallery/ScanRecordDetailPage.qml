import QtQuick
import Rovudova.Design
import Rovudova.Gallery
import Rovudova.Screens.Safety

// The detail of one scan: an exposed and an unsaved finding with every source state, and an
// automatic scan without findings.
PageFrame {
    title: "Scan record detail"

    Row {
        spacing: 16

        Repeater {
            model: ["findings", "clean"]

            delegate: Rectangle {
                id: frame
                required property string modelData
                width: 622
                height: 642
                color: CYColor.background
                border.width: 1
                border.color: CYColor.line

                ScanRecordDetail {
                    anchors.fill: parent
                    anchors.margins: 1
                    model: GalleryVaults.recordDetail(frame.modelData)
                }
            }
        }
    }
}
