import QtQuick
import QtQuick.Layouts
import Rovudova.Design

// The hairline between the blocks of the AI-applications card, 12 pixels of space around it.
Rectangle {
    Layout.fillWidth: true
    Layout.topMargin: 12
    Layout.bottomMargin: 12
    implicitHeight: 1
    color: CYColor.line
}
