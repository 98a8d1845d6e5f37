import QtQuick
import QtQuick.Layouts
import Rovudova.Design

// The hairline between the blocks of the AI-applications card, 12 pixels of space around it.
Rectangle {
    Layout.fillWidth: true
    Layout.topMargin: CYSpacing.lg
    Layout.bottomMargin: CYSpacing.lg
    implicitHeight: 1
    color: CYColor.line
}
