import QtQuick
import Rovudova.Design
import Rovudova.Gallery
import Rovudova.Screens.Safety

// The cleanup sheet without a list: the Home access prompt, the first measurement and a
// measurement that found nothing.
PageFrame {
    title: "Cleanup sheet"

    Row {
        spacing: 16

        Repeater {
            model: ["prompt", "measuring", "empty"]

            delegate: Rectangle {
                id: frame
                required property string modelData
                width: 682
                height: 440
                color: CYColor.background
                border.width: 1
                border.color: CYColor.line

                CleanupSheet {
                    anchors.fill: parent
                    anchors.margins: 1
                    model: GalleryVaults.cleanupSheet(frame.modelData)
                }
            }
        }
    }
}
