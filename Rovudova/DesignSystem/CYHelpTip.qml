import QtQuick
import Rovudova.Design

// A control's help (a CYToolTip) made only when it is first to show: a page has many controls
// with help that are never pointed at, and each tool tip is a popup with items of its own.
// Put it inside the control, where a CYToolTip would go:
//   CYHelpTip { text: qsTr("Sửa"); shown: hover.hovered }
// `below` puts it under the control, its right edge on the control's (at a window's top edge).
Item {
    id: help

    property string text
    property bool shown: false
    property bool below: false
    // The tool tip once made, else null.
    property CYToolTip tip: null

    function make() {
        if (!help.shown || help.tip || !help.parent)
            return
        const control = help.parent
        help.tip = tipComponent.createObject(control, {
            objectName: "helpTip",
            text: Qt.binding(() => help.text),
            visible: Qt.binding(() => help.shown)
        })
        if (help.below) {
            help.tip.y = Qt.binding(() => control.height + 6)
            help.tip.x = Qt.binding(() => control.width - help.tip.width)
        }
    }

    onShownChanged: help.make()
    Component.onCompleted: help.make()

    Component {
        id: tipComponent
        CYToolTip {}
    }
}
