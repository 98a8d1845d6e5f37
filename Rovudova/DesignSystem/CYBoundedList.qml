import QtQuick
import QtQuick.Layouts
import Rovudova.Design

// A list that scrolls inside a box whose height follows its content up to `maxHeight`: as
// tall as the content while it fits (no scrolling, no bounce, the wheel goes on to what lies
// around it), `maxHeight` and scrolling once it does not. No scroll bar. Its width is the one
// it is given (in a layout, the full width).
//   CYBoundedList { maxHeight: 440; cornerRadius: CYRadius.section; cornerColor: CYColor.background
//       Column { … rows … } }
// The scene graph clips to rectangles only: with `cornerColor`, the colour of what lies
// around the box, its corners are rounded by `cornerRadius` over the content as it scrolls.
Flickable {
    id: list

    default property Item content
    property real maxHeight: Infinity
    property real cornerRadius: 0
    property color cornerColor: "transparent"

    clip: true
    contentWidth: width
    contentHeight: content ? content.implicitHeight : 0
    implicitWidth: content ? content.implicitWidth : 0
    implicitHeight: Math.min(maxHeight, contentHeight)
    interactive: contentHeight > height
    Layout.fillWidth: true

    onContentChanged: {
        if (!content)
            return
        content.parent = list.contentItem
        content.width = Qt.binding(() => list.width)
    }

    CYRoundedBox {
        parent: list
        anchors.fill: parent
        z: 1
        visible: list.cornerColor.a > 0 && list.cornerRadius > 0
        inverted: true
        radius: list.cornerRadius
        color: list.cornerColor
    }
}
