import QtQuick
import QtQuick.Templates as T
import Rovudova.Design

// The scroll bar of a list that can scroll: a thin capsule along its edge, shown only while
// the content is larger than the view, a little stronger under the pointer or while dragged.
//   Flickable { T.ScrollBar.vertical: CYScrollBar {} }
T.ScrollBar {
    id: bar

    padding: CYSpacing.xxxs
    minimumSize: 0.1
    visible: policy !== T.ScrollBar.AlwaysOff && size < 1
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding

    contentItem: Rectangle {
        implicitWidth: 6
        implicitHeight: 6
        radius: Math.min(width, height) / 2
        color: CYColor.inkSecondary
        opacity: bar.pressed ? 0.7 : bar.hovered ? 0.55 : 0.35
    }
}
