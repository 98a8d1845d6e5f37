import QtQuick
import Rovudova.Design
import Rovudova.Gallery
import Rovudova.Screens.Safety

// The findings sheet of a source: the shell with two exposed keys (one in five files: three
// lines and "+2") and an unknown key, and a source where nothing was found.
PageFrame {
    title: "Source findings sheet"

    Row {
        spacing: 16

        Repeater {
            model: ["shell", "cursor"]

            delegate: Rectangle {
                id: frame
                required property string modelData
                width: 602
                height: 622
                color: CYColor.background
                border.width: 1
                border.color: CYColor.line

                SourceFindingsSheet {
                    anchors.fill: parent
                    anchors.margins: 1
                    model: GalleryVaults.findings(frame.modelData)
                }
            }
        }
    }
}
