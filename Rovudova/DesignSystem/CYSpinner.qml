import QtQuick
import Rovudova.Design

// A small indeterminate progress indicator: a faint ring with a dot running round it, `size`
// pixels across (14, the small control size; 10, the mini). It turns only while visible.
//   CYSpinner { size: 14; color: CYColor.inkSecondary }
Item {
    id: spinner

    property real size: 14
    property color color: CYColor.inkSecondary

    implicitWidth: size
    implicitHeight: size

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "transparent" // fixed colour: only the ring is drawn
        border.width: Math.max(1.5, spinner.size / 7)
        border.color: spinner.color
        opacity: 0.3
    }

    Rectangle {
        width: Math.max(3, spinner.size / 3.5)
        height: width
        radius: width / 2
        x: (spinner.size - width) / 2
        y: 0
        color: spinner.color
    }

    RotationAnimator on rotation {
        from: 0
        to: 360
        duration: 900
        loops: Animation.Infinite
        running: spinner.visible
    }
}
