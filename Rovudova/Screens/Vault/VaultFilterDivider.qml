import QtQuick
import QtQuick.Layouts
import Rovudova.Design

// The hairline between the filter popover's sections.
Item {
    Layout.fillWidth: true
    implicitHeight: 9

    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        height: 1
        color: CYColor.softFill
    }
}
