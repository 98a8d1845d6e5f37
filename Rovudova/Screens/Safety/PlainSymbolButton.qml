import QtQuick
import QtQuick.Templates as T
import Rovudova.Design
import Rovudova.Screens.Vault

// An icon-only button in the plain style: the symbol alone, centred in its frame, with a help
// text that is also its accessible name, growing a little under the pointer.
//   PlainSymbolButton { symbol: "magnifyingglass"; help: qsTr("…"); onClicked: … }
T.AbstractButton {
    id: plain

    property string symbol
    property real symbolSize: 12
    property color tint: CYColor.inkSecondary
    property string help

    focusPolicy: Qt.TabFocus
    implicitWidth: 28
    implicitHeight: 28
    Accessible.name: plain.help

    contentItem: Item {
        CYIcon {
            anchors.centerIn: parent
            name: plain.symbol
            size: plain.symbolSize
            color: plain.tint
        }
    }

    CYHoverable {
        id: plainHover
        scale: 1.05
        dim: 0.06
    }
    HelpTip {
        text: plain.help
        shown: plainHover.hovered
    }
}
