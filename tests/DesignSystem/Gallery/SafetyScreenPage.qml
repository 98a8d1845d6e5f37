import QtQuick
import Rovudova.Design
import Rovudova.Gallery
import Rovudova.Screens.Safety

// The Safety screen over a vault with every kind of trouble (exposed, overdue, expired,
// expiring, keys sharing values): wide, the two columns; narrow, one column, the left
// column's cards first.
PageFrame {
    title: "Safety screen"

    Rectangle {
        width: 1100
        height: 1000
        color: CYColor.background
        border.width: 1
        border.color: CYColor.line
        CYLayout.systemBars: true
        CYLayout.isWide: true
        CYLayout.layoutWidth: width

        SafetyView {
            anchors.fill: parent
            anchors.margins: 1
            model: GalleryVaults.safety("safety", 1)
        }
    }

    Rectangle {
        width: 440
        height: 1150
        color: CYColor.background
        border.width: 1
        border.color: CYColor.line
        CYLayout.systemBars: true
        CYLayout.isWide: false
        CYLayout.layoutWidth: width

        SafetyView {
            anchors.fill: parent
            anchors.margins: 1
            model: GalleryVaults.safety("safety", 2)
        }
    }
}
