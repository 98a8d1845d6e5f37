import QtQuick
import QtQuick.Templates as T
import Rovudova.Design

// A label that opens a menu (CYMenuList) in a popover under it. Choosing an item closes the
// menu first and runs the item's triggered() on a later turn of the event loop. The label is
// the caller's contentItem; `menuWidth` is the width of the menu.
//   CYPopMenu { menuWidth: 250; contentItem: CYIcon { name: "ellipsis" }
//       sections: [CYMenuSection { CYMenuItem { title: qsTr("Xoá"); icon: "trash"
//           destructive: true; onTriggered: … } }] }
// (`menuWidth` because an item's `width` is its own.)
T.AbstractButton {
    id: control

    property alias sections: menuList.sections
    property real menuWidth: 240
    property alias open: popover.shown

    // A click does not take the focus, so the open list keeps it (Escape closes it).
    focusPolicy: Qt.TabFocus
    padding: 0
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding

    Accessible.role: Accessible.ButtonMenu

    onClicked: popover.open()

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }

    CYPopover {
        id: popover

        CYMenuList {
            id: menuList
            menuWidth: control.menuWidth
            onChosen: popover.close()
        }
    }
}
