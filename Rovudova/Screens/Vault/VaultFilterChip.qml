import QtQuick
import Rovudova.Design

// An active filter above the list's rows: a lilac capsule with the filter's icon and title
// and a cross; a click clears that filter. It fades in as it comes.
CYChip {
    id: chip
    objectName: "filterChip"

    property string title

    implicitHeight: CYControl.chip
    text: chip.title
    symbolSize: 10
    trailingSymbol: "xmark"
    font: CYFont.appFootnoteBold
    fill: CYColor.lilac
    ink: CYColor.onLilac
    borderColor: CYColor.ink

    opacity: 0
    Component.onCompleted: chip.opacity = 1
    Behavior on opacity {
        NumberAnimation { duration: 250; easing.type: Easing.OutCubic }
    }
}
