import QtQuick
import Rovudova.Design

// A context menu: the rows of a CYMenuList in a popover whose corner is at the pointer,
// opened by a right click anywhere on the item it is declared in (it fills that item and
// takes no other input). Choosing an item closes it and then runs the item's triggered().
//   CYContextMenu { sections: [CYMenuSection { CYMenuItem { … } }] }
// popup(x, y) opens it at a point of that item (tests, the keyboard's menu key).
Item {
    id: menu

    property alias sections: menuList.sections
    property real menuWidth: 260
    property alias open: popover.shown

    function popup(x: real, y: real) {
        anchor.x = x
        anchor.y = y
        popover.open()
    }

    anchors.fill: parent

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: eventPoint => menu.popup(eventPoint.position.x, eventPoint.position.y)
    }

    Item {
        id: anchor

        CYPopover {
            id: popover
            x: 0
            y: 0

            CYMenuList {
                id: menuList
                menuWidth: menu.menuWidth
                onChosen: popover.close()
            }
        }
    }
}
