import QtQuick
import Rovudova.Design
import Rovudova.Gallery
import Rovudova.Screens.Safety

// The Safety screen of an empty vault: the calm hero and the all-clear bubble.
PageFrame {
    title: "Safety screen, all clear"

    Rectangle {
        width: 1000
        height: 640
        color: CYColor.background
        border.width: 1
        border.color: CYColor.line
        CYLayout.systemBars: true
        CYLayout.isWide: true
        CYLayout.layoutWidth: width

        SafetyView {
            anchors.fill: parent
            anchors.margins: 1
            model: GalleryVaults.safety("empty", 6)
        }
    }
}
