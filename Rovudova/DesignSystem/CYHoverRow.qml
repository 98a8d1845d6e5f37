import QtQuick
import QtQuick.Templates as T
import Rovudova.Design

// A row of a popover list (the select's options, the pop-up menu's items): the caller's
// content on a soft highlight in a rounded rectangle while the pointer is over the row or it
// is pressed; the whole row takes the click and shows the pointing hand. No focus ring.
//   CYHoverRow { contentItem: RowLayout { … }; onClicked: … }
// `hover` follows the pointer; setting it shows the highlight without one (the gallery).
// `highlightable` off keeps the highlight away, for a row marked otherwise (a selected one).
T.AbstractButton {
    id: row

    property bool hover: pointer.hovered
    property bool highlightable: true
    readonly property bool highlighted: highlightable && (hover || down)

    padding: 0
    focusPolicy: Qt.NoFocus
    implicitWidth: Math.max(implicitBackgroundWidth, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight, implicitContentHeight + topPadding + bottomPadding)

    background: Rectangle {
        radius: CYRadius.small
        color: CYColor.softFill
        opacity: row.highlighted ? 1 : 0
        visible: opacity > 0

        Behavior on opacity {
            NumberAnimation { duration: 150; easing.type: Easing.OutCubic }
        }
    }

    HoverHandler {
        id: pointer
        cursorShape: Qt.PointingHandCursor
    }
}
