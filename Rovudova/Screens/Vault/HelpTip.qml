import QtQuick
import Rovudova.Design

// A control's help (a CYToolTip) made only when it is first to show: a page has many controls
// with help that are never pointed at, and each tool tip is a popup with items of its own.
// Put it inside the control, where a CYToolTip would go:
//   HelpTip { text: qsTr("Sửa"); shown: hover.hovered }
Item {
    id: help

    property string text
    property bool shown: false
    // The tool tip once made, else null.
    property CYToolTip tip: null

    function make() {
        if (!help.shown || help.tip || !help.parent)
            return
        help.tip = tipComponent.createObject(help.parent, {
            objectName: "helpTip",
            text: Qt.binding(() => help.text),
            visible: Qt.binding(() => help.shown)
        })
    }

    onShownChanged: help.make()
    Component.onCompleted: help.make()

    Component {
        id: tipComponent
        CYToolTip {}
    }
}
