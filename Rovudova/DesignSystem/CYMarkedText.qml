import QtQuick
import Rovudova.Design

// A localized text whose own ** marks are bold, with values filled into it that always show
// exactly as they are (names and places come from outside):
//   CYMarkedText { format: qsTr("Khoá **%@** đã lộ"); args: [secret.name] }
// Besides CYText the one item that reads markup, and only the markup L10n.styled() makes,
// which escapes everything else; the text item itself is not reachable from outside. It wraps
// at its width.
Item {
    id: root

    property string format
    property var args: []
    property alias font: label.font
    property alias color: label.color
    property alias horizontalAlignment: label.horizontalAlignment
    readonly property alias lineCount: label.lineCount

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight

    Text {
        id: label
        width: root.width
        text: L10n.styled(root.format, root.args)
        textFormat: Text.StyledText
        font: CYFont.appBody
        color: CYColor.ink
        wrapMode: Text.Wrap
    }
}
