import QtQuick
import QtQuick.Layouts
import Rovudova.Design

// The hairline between two rows of a settings card.
Rectangle {
    Layout.fillWidth: true
    implicitHeight: 1
    color: CYColor.line
}
